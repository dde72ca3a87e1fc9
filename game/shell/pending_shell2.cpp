// Stand-ins until message texts and screen modes arrive (Shell 2): every
// text is empty and formatting copies it.
#include <cstdio>
#include "game/shell/pending_shell.h"

const char *GameText(u16) { return ""; }

// The arguments after the number are not read. A size of 0 leaves the buffer untouched; otherwise
// the result is null-terminated and cut to fit.
void FormatGameText(char *out, u32 bytes, u16 number, ...) {
    if (bytes) snprintf(out, bytes, "%s", GameText(number));
}

void SelectScreenMode(u16) {}
void SetDefaultScreenResolution() {}

#include "engine/core/system.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/track/track_list.h"

namespace {
// Set when OpenGame finds the system not yet open, so CloseGame closes only a system that OpenGame
// had to open.
bool OwnSystem;
u16 GameWindow = NO_HANDLE;
i16 GamePalette = -1;
}

i16 OpenGame() {
    // A program that opened the system itself (a benchmark) keeps it.
    OwnSystem = !(SystemFlags & SF_SYSTEM_OPEN);
    if (OwnSystem && OpenSystem(0x18) != 0) return -1;
    ReadConfigFile();
    GameWindow = OpenWindow(640, 480, 16, 0, 0);
    // The tests run left to right and stop at the first failure, so 3D is not opened without the
    // window and 2D. CloseGame then undoes whatever did open.
    if (GameWindow == NO_HANDLE || Open2d("config2d.dat") != 0 ||
        Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0) {
        CloseGame();
        return -1;
    }
    SetCurrentWindow(GameWindow);
    GamePalette = OpenPalette(nullptr);
    SetCurrentPalette(GamePalette);
    LoadGlobalInfo(BasePath, &GlobalInfo);
    // The name is set for this one load and cleared straight after it.
    SetGameConfigName("magdemo.cfg");
    LoadGameConfig(BasePath, &GameConfig);
    SetGameConfigName(nullptr);
    ReadTrackList();
    return 0;
}

// Copes with a half-finished OpenGame because each part is closed only if its handle or flag shows
// it open. The order is the reverse of opening, with the system last, and the handles are reset so
// that a second call does not close them again.
void CloseGame() {
    if (GamePalette >= 0) ClosePalette(GamePalette);
    GamePalette = -1;
    if (SystemFlags & SF_3D_OPEN) Close3d(0);
    if (SystemFlags & SF_2D_OPEN) Close2d();
    if (GameWindow != NO_HANDLE) CloseWindow(GameWindow);
    GameWindow = NO_HANDLE;
    if (OwnSystem) CloseSystem();
    OwnSystem = false;
}
