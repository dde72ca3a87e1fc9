// The debug overlay, drawn in the small font into the race port.
#include "game/race/debug/debug_overlay.h"
#include <cstdio>
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_attitude.h"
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
// The palette's full yellow and full green.
constexpr u32 WHEEL_BAR_COLOUR = 59, STEP_BAR_COLOUR = 91;
// Bars stand under the readout's line; a wheel's group is its own bar and
// up to eight sub-step bars 4 apart (the zero line is 4 wide).
constexpr i32 BAR_LEFT = 4, BAR_TOP = 24, BAR_HEIGHT = 32, WHEEL_GROUP = 48, STEP_LEFT = 8, STEP_PITCH = 4;
constexpr i32 WHEEL_RANGE = 512, STEP_RANGE = 64;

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

// Readout 6's bars, a group per wheel from the left: the wheel's height
// above its ground, then for each sub-step of its last ground probe the
// ground met there against the ground the wheel stood on before the move (the
// rise the bump keeps). A bar that would leave the view is not drawn. They
// are drawn from the right so that the number printed for a value out of
// range lies over its neighbours' boxes, not under them.
void WheelBars(const CameraControl *camera, const i32 r[4]) {
    if (!CarIsValid((i16)camera->FollowedCar)) return;
    const i32 x0 = r[0] + BAR_LEFT, y = r[1] + BAR_TOP;
    if (y + BAR_HEIGHT > r[1] + r[3]) return;
    // Columns are 3 wide (the zero line reaches one to their left).
    auto fits = [&](i32 x) { return x + 3 <= r[0] + r[2]; };
    const CarControl *c = CarTable[camera->FollowedCar];
    const GroundSteps *g = CarGroundSteps(camera->FollowedCar);
    const i32 steps = !g ? 0 : g->Steps < MAX_GROUND_STEPS ? g->Steps : MAX_GROUND_STEPS;
    for (i32 w = 3; w >= 0; --w) {
        const i32 x = x0 + w * WHEEL_GROUP;
        for (i32 k = steps - 1; k >= 0; --k) {
            const i32 sx = x + STEP_LEFT + k * STEP_PITCH;
            if (!fits(sx)) continue;
            const i64 rise = (i64)g->Height[w][k] - g->Before[w];
            DrawValueBar(sx, y, (i32)(rise < -0x7FFFFFFF ? -0x7FFFFFFF : rise > 0x7FFFFFFF ? 0x7FFFFFFF : rise),
                         -STEP_RANGE, STEP_RANGE, BAR_HEIGHT, STEP_BAR_COLOUR);
        }
        if (fits(x)) DrawValueBar(x, y, c->wheelheight[w], -WHEEL_RANGE, WHEEL_RANGE, BAR_HEIGHT, WHEEL_BAR_COLOUR);
    }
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
        if (ReadoutNumber == 6) WheelBars(camera, r);
    }
}

void ClearDebugText() {
    DebugTextA[0] = 0;
    DebugTextB[0] = 0;
}
