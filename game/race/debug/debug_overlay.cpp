// The debug overlay, drawn in the small font into the race port.
#include "game/race/debug/debug_overlay.h"
#include <cstdio>
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/camera_control.h"
#include "game/race/cars.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_state.h"
#include "game/shell/shell_utilities.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/scanner.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_data_files.h"
#include "game/track/track_records.h"

namespace {

constexpr u16 OVERLAY_COLOUR = 15;
constexpr u32 BAR_COLOUR = 12;

void ViewRect(const CameraControl *camera, i32 r[4]) {
    r[0] = camera->ViewPortRect[0];
    r[1] = camera->ViewPortRect[1];
    r[2] = camera->ViewPortRect[2] ? camera->ViewPortRect[2] : RaceViewWidth;
    r[3] = camera->ViewPortRect[3] ? camera->ViewPortRect[3] : RaceViewHeight;
}

void ViewedSections(const CameraControl *camera) {
    const i16 s = CarIsValid((i16)camera->FollowedCar) ? CarTable[camera->FollowedCar]->TrackSection : -1;
    if (s < 0 || s >= NumSections() || s >= (i32)MAX_TRACK_SECTIONS) return;
    i16 row[VIEW_SECTION_ROW_ENTRIES];
    i32 n = 0;
    while (n < (i32)VIEW_SECTION_ROW_ENTRIES && ViewSectionList[s].Sections[n] != 0xFFFF) {
        row[n] = (i16)ViewSectionList[s].Sections[n];
        ++n;
    }
    DrawSectionNumbers(row, n);
    char text[32];
    snprintf(text, sizeof text, "Current Section %d", EditSection);
    DrawString(text, 64, 16, Font4x7, OVERLAY_COLOUR);
}

void WheelBars(const CameraControl *camera, i32 x, i32 y) {
    if (!CarIsValid((i16)camera->FollowedCar)) return;
    const CarControl *c = CarTable[camera->FollowedCar];
    for (i32 k = 0; k < 4; ++k) DrawValueBar(x + 6 * k, y, c->wheelheight[k], -512, 512, 32, BAR_COLOUR);
}

}  // namespace

void DrawDebugOverlay() {
    const CameraControl *camera = CameraControls[0];
    if (!camera) return;
    if (RacePort != NO_HANDLE) SetCurrentSpritePort(RacePort);
    i32 r[4];
    ViewRect(camera, r);
    if (ToolSwitches.Scanner) DrawScanner(camera);
    if (ToolSwitches.Graph) {
        DrawDebugLines();
        DrawHistory(r[0], r[1] + r[3] / 2, r[2], r[3] / 2);
    }
    if (Font4x7 == 0xFFFF) return;
    static char text[READOUT_BYTES];
    if (DebugAllCars > 0) {
        FormatOverlayLine(DebugAllCars, text, sizeof text);
        DrawString(text, r[0] + 2, r[1] + 2, Font4x7, OVERLAY_COLOUR);
        const char *state = OverlayModeEnabled(DebugAllCars) ? "ENABLED" : "DISABLED";
        DrawString(state, r[0] + r[2] - 2 - StringWidth(state, Font4x7), r[1] + 2, Font4x7, OVERLAY_COLOUR);
        if (DebugAllCars == 8) ViewedSections(camera);
    }
    if (DebugDisplay && DebugAllCars <= 1) {
        FormatReadout(ReadoutNumber, camera, text, sizeof text);
        DrawTextLines(text, r[0] + 2, r[1] + 12, Font4x7, OVERLAY_COLOUR);
        if (ReadoutNumber == 6) WheelBars(camera, r[0] + 4, r[1] + 24);
    }
}

void ClearDebugText() {
    DebugTextA[0] = 0;
    DebugTextB[0] = 0;
}
