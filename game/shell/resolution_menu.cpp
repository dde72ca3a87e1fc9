// The in-race resolution menu: one line per resolution the display lists at
// the current depth, marked "! ... !" where the 3D device does not render;
// the mouse moves the cursor and a click chooses.
#include "game/shell/resolution_menu.h"
#include <cstdio>
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/messages.h"
#include "game/presentation/overlay_menu.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/sound_effects.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/screen_modes.h"
#include "platform/platform.h"

namespace {

// Runs a small loop of its own inside the race. ResolutionMenu fills the overlay menu, then
// redraws when needed, waits for the vertical blank and watches for a click until a row or the
// exit is chosen. LEAVE and TITLE lie above the table's rows, so one comparison tells them from a
// resolution.
constexpr u16 LEAVE = 0xFFFF;
constexpr u16 TITLE = 0xFFFE;

void DrawMenuFrame(u16 window) {
    RelockPortSurface(window);
    DrawRaceFrame();
    if (RacePort != 0xFFFF && SpritePorts[RacePort]) {
        SetCurrentSpritePort(RacePort);
        DrawOverlayMenu(HudFont);
    }
    DumpWindow(window);
}

}  // namespace

i16 ResolutionMenu(u16 window) {
    const u16 bits = ColourModeBits(GameConfig.ColourDepth);
    ClearOverlayMenu();
    AddOverlayMenuItem("SCREEN RESOLUTION", TITLE, false);
    char line[32];
    for (u16 row = 0; row < RESOLUTION_ROWS; ++row) {
        const Resolution r = Resolutions[row];
        const u16 flags = ScreenModeFlags(r.width, r.height, bits);
        if (flags & SMF_NOT_LISTED) continue;
        snprintf(line, sizeof line, (flags & SMF_ACCELERATED) ? "%d x %d" : "! %d x %d !", r.width, r.height);
        // The value is the table row, not the line's place in the menu, since skipped modes make
        // the two differ.
        if (AddOverlayMenuItem(line, row, true) != 0) break;
    }
    AddOverlayMenuItem("EXIT", LEAVE, true);

    i16 chosen = -1;
    u16 held = 0;
    bool redraw = true;
    for (;;) {
        if (redraw) DrawMenuFrame(window);
        WWaitVerticalBlank();
        WProcessMessages();
        if (WQuitRequested()) break;
        redraw = MoveOverlayMenuCursor();
        const u16 buttons = OverlayMenuButtons();
        // Only the pass on which the button goes down counts; a button still held from the pass
        // before is no new click.
        const bool click = (buttons & 1) && !(held & 1);
        held = buttons;
        if (!click) continue;
        const u16 value = OverlayMenuChoice();
        // EXIT carries LEAVE and ends here, with chosen still -1.
        if (value >= RESOLUTION_ROWS) break;
        chosen = (i16)value;
        const Resolution r = Resolutions[value];
        snprintf(line, sizeof line, "CHOSEN RESOLUTION %dX%d", r.width, r.height);
        const i16 player = PlayerCar[0];
        if (player >= 0) ShowMessage((u16)player, line);
        GameConfig.GameScreenResolution[0] = (i16)r.width;
        GameConfig.GameScreenResolution[1] = (i16)r.height;
        // Without force the renderer is set up again only if the screen really changes.
        SelectScreenMode(0);
        break;
    }
    // Every way out of the loop is a break, quitting included, so the sounds resume however the
    // menu ends.
    ResumeAllSfx();
    return chosen;
}
