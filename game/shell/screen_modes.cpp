// Screen modes: the choice of the race's resolution and depth, changes of the
// race screen, and the counted wrappers around screen and window opens.
#include "game/shell/screen_modes.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/track/track_graphics.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"

// Turns the resolution, depth and renderer wanted in GameConfig into a mode the display offers,
// and moves the race screen to it. PickResolution does the search whose answer
// ChooseStartResolution and FindNearestAvailableRes write back to the settings. SelectScreenMode
// passes the settings to ScreenResolution, which takes down the port and screen and builds them
// again in a fixed order. The Log wrappers keep the open counts and the last depth in S, and
// ScreenResolution compares that depth to skip a needless change. The zero row ends the table for
// loops that walk it by width.
const Resolution Resolutions[RESOLUTION_ROWS + 1] = {
    {320, 200},  {320, 240},  {400, 300},   {512, 384},   {640, 400},
    {640, 480},  {720, 480},  {720, 576},   {800, 600},   {1024, 768},
    {1152, 864}, {1280, 1024}, {1600, 1200}, {0, 0},
};

namespace {

// The last answer of FindNearestAvailableRes; valid is 0 until there has been one.
struct NearestChoice {
    u16 valid;
    u16 width, height;
    i16 colourMode;
    u16 software;
};

struct ScreenModeState {
    u16 screens, windows; // opened through the wrappers and not yet closed
    u16 lastDepth;        // of the last screen opened
    NearestChoice nearest;
};
ScreenModeState S;

// Folds any non-zero flag to exactly 1, which the renderer ^= 1 in PickResolution and the
// comparison with the cached choice rely on.
u16 Software(u16 flag) { return flag ? 1 : 0; }

i16 ValidColourMode(i32 mode) { return mode >= 0 && mode <= 2 ? (i16)mode : 0; }

u16 HardwarePresent() { return (SystemFlags & SF_HW3D_DEVICE) ? 1 : 0; }

// Puts the current palette in force again (a new screen starts without it).
void RestorePalette() {
    // SetCurrentPalette takes a slot number, so the slot is found by comparing pointers. If no
    // slot holds the current palette, nothing is set.
    for (i16 k = 0; k < MAXPALETTES; ++k)
        if (Palettes[k] && Palettes[k] == CurrentPalette) {
            SetCurrentPalette(k);
            return;
        }
}

// Call it only once RaceViewWidth and RaceViewHeight hold the new size, because the scanner is
// laid out from them.
void ReinitialiseRaceCameras() {
    InitCamera(CameraControls[0], 1, (u16)PlayerCar[0], 0, 1);
    if (SplitScreen) InitCamera(CameraControls[1], 2, (u16)PlayerCar[1], 0, 1);
    ApplyDetailLevel();
    ResetPanelTitle();
    InitScanner((u16)RaceViewWidth, (u16)RaceViewHeight);
}

} // namespace

u16 ColourModeBits(i32 colourMode) {
    if (colourMode == 1) return 16;
    if (colourMode == 2) return 32;
    return 8;
}

// The software renderer draws in 8 bits only: 800 x 600 x 16 is refused with software set, even
// when the display lists it.
bool ModeUsable(u16 width, u16 height, u16 bits, u16 software) {
    if (ScreenModeFlags(width, height, bits) & SMF_NOT_LISTED) return false;
    return !software || bits == 8;
}

bool ModeUsableForConfig(u16 width, u16 height, u16 bits) {
    return ModeUsable(width, height, bits, Software(GameConfig.UseQenRender));
}

// Prefers 640 x 480, then takes the first table row that fits. Returns 0 when found; on 255 width
// and height are left as they were.
u8 FindModeForDepth(u16 *width, u16 *height, u16 bits, u16 software) {
    // Stricter than ModeUsable, which lets through a mode carrying neither flag: a size picked
    // here must be positively listed.
    auto offered = [&](u16 w, u16 h) {
        return ModeUsable(w, h, bits, software) && (ScreenModeFlags(w, h, bits) & SMF_LISTED);
    };
    if (offered(640, 480)) {
        *width = 640;
        *height = 480;
        return 0;
    }
    for (const Resolution *r = Resolutions; r->width; ++r)
        if (offered(r->width, r->height)) {
            *width = r->width;
            *height = r->height;
            return 0;
        }
    return 255;
}

u8 FindModeForConfigDepth(u16 *width, u16 *height, u16 bits) {
    return FindModeForDepth(width, height, bits, Software(GameConfig.UseQenRender));
}

// Keeps as much of the request as it can: first the renderer, then the depth, then the size. From
// colour mode 1 the depths are tried as 16, 32, 8, each with the wanted size before any other.
// With software asked for, 16 and 32 fail in ModeUsable, so 8 bits is the outcome if a mode
// exists. The arguments change only on success.
i16 PickResolution(u16 *width, u16 *height, i16 *colourMode, u16 *software, u16 hardwarePresent) {
    i16 start = ValidColourMode(*colourMode);
    u16 renderer = hardwarePresent ? Software(*software) : 1;
    // Without 3D hardware the software renderer is the only candidate; with it, the second try
    // flips to the other renderer.
    for (u32 tries = hardwarePresent ? 2 : 1; tries > 0; --tries, renderer ^= 1) {
        for (i16 k = 0; k < 3; ++k) {
            i16 mode = (i16)((start + k) % 3);
            u16 bits = ColourModeBits(mode);
            u16 w = *width, h = *height;
            if (!ModeUsable(w, h, bits, renderer) && FindModeForDepth(&w, &h, bits, renderer) != 0)
                continue;
            *width = w;
            *height = h;
            *colourMode = mode;
            *software = renderer;
            return 0;
        }
    }
    return -1;
}

// Settles the settings on a mode that exists and saves them at once. On -1 they are neither
// changed nor saved.
i16 ChooseStartResolution() {
    u16 width = (u16)GameConfig.GameScreenResolution[0], height = (u16)GameConfig.GameScreenResolution[1];
    i16 mode = GameConfig.ColourDepth;
    u16 software = GameConfig.UseQenRender;
    if (PickResolution(&width, &height, &mode, &software, HardwarePresent()) != 0) {
        Printf("No valid resolutions found\n");
        return -1;
    }
    GameConfig.GameScreenResolution[0] = (i16)width;
    GameConfig.GameScreenResolution[1] = (i16)height;
    GameConfig.ColourDepth = mode;
    GameConfig.UseQenRender = (u8)software;
    SaveGameConfig(BasePath, &GameConfig);
    return 0;
}

void ResetNearestAvailableRes() { S.nearest = NearestChoice(); }

// Returns at once while the four settings still equal the last answer, so repeated calls cost no
// search. Changing any of them, or calling ResetNearestAvailableRes, brings the search back.
void FindNearestAvailableRes() {
    GameConfigRecord &c = GameConfig;
    const NearestChoice &last = S.nearest;
    if (last.valid && last.width == (u16)c.GameScreenResolution[0] &&
        last.height == (u16)c.GameScreenResolution[1] && last.colourMode == c.ColourDepth &&
        last.software == c.UseQenRender)
        return;
    c.ColourDepth = ValidColourMode(c.ColourDepth);
    c.UseQenRender = (u8)Software(c.UseQenRender);
    u16 width = (u16)c.GameScreenResolution[0], height = (u16)c.GameScreenResolution[1];
    i16 mode = c.ColourDepth;
    u16 software = c.UseQenRender;
    if (PickResolution(&width, &height, &mode, &software, HardwarePresent()) != 0) {
        Printf("Error: FindNearestAvailableRes could not find a valid resolution\n");
        return;
    }
    c.GameScreenResolution[0] = (i16)width;
    c.GameScreenResolution[1] = (i16)height;
    c.ColourDepth = mode;
    c.UseQenRender = (u8)software;
    S.nearest = {1, width, height, mode, software};
}

void SelectScreenMode(u16 force) {
    GameConfigRecord &c = GameConfig;
    // A width of 0 means no race resolution has been set, so the size of the screen is taken.
    if (c.GameScreenResolution[0] == 0) {
        c.GameScreenResolution[0] = c.ScreenWidth;
        c.GameScreenResolution[1] = c.ScreenHeight;
    }
    u16 width = (u16)c.GameScreenResolution[0], height = (u16)c.GameScreenResolution[1];
    u16 bits = ColourModeBits(c.ColourDepth);
    if (!ModeUsableForConfig(width, height, bits)) {
        Printf("Resolution %dx%dx%d not supported\n", width, height, bits);
        // Only the size may change here, not the depth. The substitute stays in the locals, so
        // GameScreenResolution keeps what was asked for.
        if (FindModeForConfigDepth(&width, &height, bits) != 0) {
            Error(ERR_FATAL, EC_TABLES,
                  "Could not get screen resolution for this number of colours, depth(%d)\n", bits);
            return;
        }
        Printf("Using mode %dx%dx%d\n", width, height, bits);
    }
    if (ScreenResolution(width, height, bits) || force) SetUpRender();
}

void SetDefaultScreenResolution() { ScreenResolution(640, 480, 16); }

// Returns true when the screen was changed, which tells SelectScreenMode to set up the renderer
// again. False means that size, depth and race window already matched.
bool ScreenResolution(u16 width, u16 height, u16 bits) {
    GameConfigRecord &c = GameConfig;
    Printf("ScreenResolution( %d x %d )\n", width, height);
    // The settings' screen size is the last one saved (or stored in a replay
    // file), not always the screen open now: the race window must have the
    // size too.
    const Window *race = RaceWindow != 0xFFFF ? WindowPointer(RaceWindow) : nullptr;
    const bool windowFits = !race || (race->Width == width && race->Height == height);
    if ((u16)c.ScreenWidth == width && (u16)c.ScreenHeight == height && S.lastDepth == bits && windowFits) {
        Printf("Mode already set\n");
        return false;
    }
    RaceScreenWidth = (i16)width;
    RaceScreenHeight = (i16)height;
    ClearMessageTimers();
    // The port draws into the race window, so it goes before the screen and window change, and is
    // opened again only after the window has its new size.
    if (RacePort != 0xFFFF) CloseSpritePort(RacePort);
    RacePort = 0xFFFF;
    LogCloseScreen();
    RaceViewWidth = (i16)width;
    RaceViewHeight = (i16)height;
    c.ScreenWidth = (i16)width;
    c.ScreenHeight = (i16)height;
    c.WindowWidth = (i16)width;
    c.WindowHeight = (i16)height;
    ReloadHudFonts();
    LogOpenScreen(width, height, bits);
    Printf("ChangeWindow( %d,%d,%d )\n", width, height, bits);
    // Centred on the new screen, which it fills: at the corner.
    u16 x = (u16)((RaceScreenWidth - c.WindowWidth) / 2), y = (u16)((RaceScreenHeight - c.WindowHeight) / 2);
    if (RaceWindow != 0xFFFF) ReopenWindow(RaceWindow, width, height, bits, x, y);
    if (RaceWindow != 0xFFFF) RacePort = OpenSpritePort(0, 0, width, height, RaceWindow);
    ReinitialiseRaceCameras();
    RestorePalette();
    return true;
}

// Resizes the race window alone and leaves the screen mode as it is. The result is 1 in either
// case, changed or not.
i16 ResizeRaceView(u16 width, u16 height) {
    if ((u16)RaceViewWidth == width && (u16)RaceViewHeight == height) return 1;
    if (RacePort != 0xFFFF) CloseSpritePort(RacePort);
    RacePort = 0xFFFF;
    if (RaceWindow != 0xFFFF) LogCloseWindow(RaceWindow);
    RaceViewWidth = (i16)width;
    RaceViewHeight = (i16)height;
    // Centred on the screen.
    u16 screenWidth = (u16)GameConfig.ScreenWidth, screenHeight = (u16)GameConfig.ScreenHeight;
    // A view wider than the screen is placed at 0 instead of wrapping round to a huge unsigned
    // position. A 512 view on a 640 screen starts at 64.
    u16 x = (u16)((screenWidth > width ? screenWidth - width : 0) / 2);
    u16 y = (u16)((screenHeight > height ? screenHeight - height : 0) / 2);
    RaceWindow = LogOpenWindow(width, height, x, y, ScreenBits);
    if (RaceWindow != 0xFFFF) RacePort = OpenSpritePort(0, 0, width, height, RaceWindow);
    ReinitialiseRaceCameras();
    return 1;
}

namespace {

u16 ScreenWide() { return (u16)GameConfig.ScreenWidth; }

// Keeps the screen's proportions: on 640 x 480 a width of 512 gives 512 * 480 / 640 = 384. A
// screen width of 0 would divide by zero, so the width itself is returned.
u16 HeightAtAspect(u16 width) {
    u16 screenWidth = ScreenWide();
    return screenWidth ? (u16)((u32)width * (u16)GameConfig.ScreenHeight / screenWidth) : width;
}

} // namespace

// Steps down by 16 to no less than half the screen width, or 16 if that is more. On a 640 screen
// 640 becomes 624, and 336 or anything narrower becomes 320.
i16 ShrinkRaceView() {
    u16 least = ScreenWide() / 2 > 16 ? (u16)(ScreenWide() / 2) : 16;
    u16 width = (u16)RaceViewWidth > least + 16 ? (u16)(RaceViewWidth - 16) : least;
    return ResizeRaceView(width, HeightAtAspect(width));
}

// Steps up by 16 and stops at the full screen width, so 630 on a 640 screen gives 640.
i16 GrowRaceView() {
    u16 width = (u16)RaceViewWidth + 16 < ScreenWide() ? (u16)(RaceViewWidth + 16) : ScreenWide();
    return ResizeRaceView(width, HeightAtAspect(width));
}

// Switches the settings to the software renderer in 8 bits before asking, because
// ModeUsableForConfig reads the renderer from them. They stay switched even on -1. A substitute
// size only proves that a mode exists and is not stored.
i16 CheckGraphicsModes() {
    GameConfig.UseQenRender = 1;
    GameConfig.ColourDepth = 0;
    u16 width = (u16)GameConfig.GameScreenResolution[0], height = (u16)GameConfig.GameScreenResolution[1];
    if (ModeUsableForConfig(width, height, 8) || FindModeForConfigDepth(&width, &height, 8) == 0) return 0;
    Error(ERR_MINOR, EC_TABLES, "No 3D Hardware and No 256 colour graphics modes available !\n");
    return -1;
}

void LogOpenScreen(u16 width, u16 height, u16 bits) {
    ++S.screens;
    GameConfig.ScreenWidth = (i16)width;
    GameConfig.ScreenHeight = (i16)height;
    // Resolved before it is remembered, so that lastDepth can be compared with a real depth later.
    if (bits == 0xFFFF) bits = ScreenBits;
    S.lastDepth = bits;
    if (GameConfig.Debug) Printf("%d. OpenScreen( %dx%dx%d )\n", S.screens, width, height, bits);
    SetScreenMode(width, height, bits);
}

u16 LogOpenWindow(u16 width, u16 height, u16 x, u16 y, u16 bits) {
    GameConfig.WindowWidth = (i16)width;
    GameConfig.WindowHeight = (i16)height;
    // Here 0xFFFF means the depth of the settings, not that of the current screen as in
    // LogOpenScreen.
    if (bits == 0xFFFF) bits = ColourModeBits(GameConfig.ColourDepth);
    u16 window = OpenWindow(width, height, bits, x, y);
    ++S.windows;
    if (GameConfig.Debug) Printf("%d.OpenWindow( %dx%d@%d,%d )\n", S.windows, width, height, x, y);
    return window;
}

void LogCloseWindow(u16 window) {
    if (S.windows) --S.windows;
    if (GameConfig.Debug) Printf("%d. CloseWindow()\n", S.windows);
    CloseWindow(window);
}

void LogCloseScreen() {
    // The count stops at 0, so a close without a matching open cannot wrap it to 65535.
    if (S.screens) --S.screens;
    if (GameConfig.Debug) Printf("%d. CloseScreen()\n", S.screens);
    RestoreScreenMode();
}

u16 OpenScreenCount() { return S.screens; }
u16 OpenWindowCount() { return S.windows; }
u16 LastScreenDepth() { return S.lastDepth; }
// Forgets the counts, the last depth and the cached choice, but closes nothing. With lastDepth at
// 0, the next ScreenResolution for a real depth makes the full change.
void ResetScreenModes() { S = ScreenModeState(); }
