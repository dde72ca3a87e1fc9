// The HUD's layout per race view, the panel title bar, the players' display
// panel statuses and the lap value each car's last lap left on show.
#include <cstdio>
#include <cstring>
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/messages.h"
#include "game/presentation/replay.h"
#include "game/presentation/race_keys_table.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"

namespace {

struct HudLayoutState {
    i16 margin;
    MessageArea message;
    // The title bar: its height slides toward the title's while open.
    bool titleOpen;
    i16 titleHeight, titleSpeed;
    u16 sinceToggle;  // frames since the key last toggled the bar
    i32 shownLap[MAX_CARS];
};
HudLayoutState L;

i32 Height(const char *text, u16 font) { return FontIsOpen(font) ? StringHeight(text, font) : 0; }

// The toggle waits this many frames after the last, so a held key does not
// make the bar flicker.
constexpr u16 TITLE_TOGGLE_FRAMES = 5;
constexpr i16 TITLE_TOP_SPEED = 4;

// The title row's items, small layout then large: the two title marks and the
// number beside them.
struct TitleRowPlaces {
    i16 mark[2][2];
    i16 number[2];
};
constexpr TitleRowPlaces TITLE_ROW[2] = {
    {{{4, 2}, {20, 2}}, {36, 4}},
    {{{8, 4}, {40, 4}}, {72, 8}},
};

// Player 2's byte serves camera 2 only while the screen is split.
u8 &StatusByte(const CameraControl *camera) {
    const bool second = SplitScreen && camera && camera == CameraControls[1];
    return GameConfig.DisplayPanelStatus[second ? 1 : 0];
}

}  // namespace

i16 HudMargin() { return L.margin; }
MessageArea HudMessageArea() { return L.message; }

// The camera's own panel is laid out with it (the camera calls this alone).
void LayoutMessagesAndPanel(CameraControl *camera) {
    // A race started on the screen mode already set finds its fonts closed
    // by the last race's unloading.
    if (!FontIsOpen(HudFont)) LoadHudFonts();
    L.margin = (i16)(RaceViewWidth * 4 / 320);
    MessageLineHeight = (u16)(Height("ABCD-+0.12:34", HudFont) + 2 * L.margin);
    L.message.x = 0;
    L.message.y = (u16)(RaceViewHeight - MessageLineHeight);
    L.message.width = (u16)RaceViewWidth;
    LayoutPanel(camera);
}

void InitPBPanel(u16 port) {
    ResetPanelTitle();
    if (port == 0xFFFF || SetCurrentSpritePort(port) != 0) return;
    SpritePortOn();
    SetSpritePortNoClear();
}

void ResetPanelTitle() {
    L.titleOpen = false;
    L.titleHeight = 0;
    L.titleSpeed = 1;
    L.sinceToggle = TITLE_TOGGLE_FRAMES;
}

bool PanelTitleClosed() { return !L.titleOpen && L.titleHeight == 0; }
bool PanelTitleOpen() { return L.titleOpen; }
i16 PanelTitleHeight() { return L.titleHeight; }

void StepPanelTitle() {
    if (L.sinceToggle < TITLE_TOGGLE_FRAMES) ++L.sinceToggle;
    const bool toggle = PlayBackActive && L.sinceToggle >= TITLE_TOGGLE_FRAMES && KeyNewlyPressed(SC_PANEL_TITLE);
    // The bar is the replay's: left open, the live race's messages (drawn
    // only while it is closed) would never show again.
    if (toggle || (L.titleOpen && !PlayBackActive)) {
        L.titleOpen = !L.titleOpen;
        L.titleSpeed = 1;
        L.sinceToggle = 0;
    }
    const i16 target = L.titleOpen ? (i16)Height("!\"", HudFonts.Title) : 0;
    if (GameConfig.WindowHeight > 240 && !SplitScreen) {
        L.titleHeight = target;
        return;
    }
    if (L.titleHeight == target) return;
    const i16 gap = (i16)(target - L.titleHeight);
    const i16 size = gap > 0 ? gap : (i16)-gap;
    const i16 step = size < L.titleSpeed ? size : L.titleSpeed;
    L.titleHeight = (i16)(L.titleHeight + (gap > 0 ? step : -step));
    if (L.titleSpeed < TITLE_TOP_SPEED) ++L.titleSpeed;
}

void DrawReplayTitleRow(i32 number) {
    if (!L.titleOpen) return;
    const TitleRowPlaces &at = TITLE_ROW[GameConfig.WindowHeight > 240 ? 1 : 0];
    static const char *const MARKS[2] = {"!", "\""};
    if (FontIsOpen(HudFonts.Title))
        for (u16 k = 0; k < 2; ++k) DrawString(MARKS[k], at.mark[k][0], at.mark[k][1], HudFonts.Title, 0);
    char text[12];
    snprintf(text, sizeof text, "%04d", number);
    if (FontIsOpen(Font4x7)) DrawString(text, at.number[0], at.number[1], Font4x7, 0);
}

u8 DisplayPanelStatus(const CameraControl *camera) {
    const u8 status = StatusByte(camera);
    return status > 3 ? 0 : status;
}

void CycleDisplayPanelStatus(CameraControl *camera) {
    const u8 next = (u8)(DisplayPanelStatus(camera) + 1);
    StatusByte(camera) = next > 3 ? 0 : next;
}

bool DisplayPanelIsOn(const CameraControl *camera) { return DisplayPanelStatus(camera) != 3; }

void SetLapTimeDisplay(u16 car, i32 time) {
    if (car >= MAX_CARS || !CarTable[car]) return;
    L.shownLap[car] = time;
    CarTable[car]->TimeHoldCount = (i16)LAP_DISPLAY_TICKS;
}

i32 ShownLapValue(u16 car) { return car < MAX_CARS ? L.shownLap[car] : 0; }
