// The menu loop: one pass per vertical blank shows the current item's screen,
// follows the mouse and the keys, moves between items and sends the handlers
// their messages; confirmations run as passes of the same kind.
#include "game/shell/d_menu/menu_loop.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/timer.h"
#include "engine/display2d/mouse.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/sound_effects.h"
#include "game/race/race_globals.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_rules.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"
#include "game/shell/text_numbers.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

namespace {

constexpr u8 SC_SCREENSHOT = 70;
constexpr u16 SFX_CLICK = 24;
constexpr u32 FIRST_REPEAT_TICKS = 50;

struct LoopState {
    DFrameCallback callback;
    u16 current;
    i32 previous;        // -1 none
    bool redraw;
    bool dirty;          // something on the screen changed
    bool drawAgain;      // drawn in the last pass: the other buffer of a flip is still old
    // Auto-repeat of the control last used.
    bool repeating;
    i16 lastFunction, lastParam;
    u16 lastItem;
    u32 nextRepeat;
};
LoopState L;

void Click() {
    PlaySfx(SFX_CLICK, 0);
    SetSfxVolume(SFX_CLICK, 127);
}

void Present() {
    if (FrontEndWindow != 0xFFFF) DumpWindow(FrontEndWindow);
    WWaitVerticalBlank();
}

void Draw(u16 item) {
    DShowInfoMenu(item);
}

// Step a: a change of item asks the old one to leave and the new one to enter.
void ChangeItem() {
    if ((i32)L.current != L.previous) {
        if (L.previous >= 0) {
            char text[DMENU_OUT_BYTES];
            DMenuItem *old = &DMenuItems[L.previous];
            if ((old->flags & MF_HANDLER) && DCallHandler(old, 0, DM_LEAVE, text) != 0)
                L.current = (u16)L.previous;
        }
        if ((i32)L.current != L.previous) {
            char text[DMENU_OUT_BYTES];
            DMenuItem *now = &DMenuItems[L.current];
            if (now->flags & MF_HANDLER) DCallHandler(now, 0, DM_ENTER, text);
            FrontEnd.tracks.shownTrack = -1;
        }
        L.previous = L.current;
    }
    L.redraw = false;
    L.dirty = true;
}

void Screenshot() {
    if (!DKeyPressed(SC_SCREENSHOT) || FrontEndWindow == 0xFFFF) return;
    const char *name = "snap.raw";
    if (SaveWindow(FrontEndWindow, name) == 0) Printf("Saved screenshot %s\n", name);
}

// Step e for a held button over an active control; 1 when a STARTGAME item ends
// the loop.
i16 UseControl(const DActiveControl &c, bool newPress) {
    DMenuItem *item = &DMenuItems[c.item];
    if (item->function != L.lastFunction || c.param != L.lastParam || c.item != L.lastItem)
        L.repeating = false;
    if (c.param == DP_SLIDER_SET) {
        // The slider's left edge is the control's.
        i32 v = DMouse.x - c.x0;
        DHandlers.sliderMouse = (i16)(v < 0 ? 0 : v > 99 ? 99 : v);
    }
    char text[DMENU_OUT_BYTES];
    u32 now = ReadTimer();
    if (newPress) {
        L.nextRepeat = now + FIRST_REPEAT_TICKS;
        if (DItemIsDisabled(item)) return 0;
        if (item->flags & MF_STARTGAME) return 1;
        if (item->flags & MF_HANDLER) {
            Click();
            L.repeating = true;
            L.lastFunction = item->function;
            L.lastParam = c.param;
            L.lastItem = c.item;
            DCallHandler(item, c.param, DM_ACTIVATE, text);
            L.dirty = true;
        }
        return 0;
    }
    if (!L.repeating || !(item->flags & MF_LONGCLICK)) return 0;
    if (c.param == DP_SLIDER_SET || (i32)(now - L.nextRepeat) >= 0) {
        if (c.param != DP_SLIDER_SET) L.nextRepeat = now + 1;
        if (item->flags & MF_STARTGAME) return 1;
        DCallHandler(item, c.param, DM_ACTIVATE, text);
        L.dirty = true;
    }
    return 0;
}

// Step e; 1 when the loop ends.
i16 Input() {
    i16 tab = DMenuChildAt();
    const DActiveControl *control = DActiveControlUnderMouse();
    if (FrontEnd.quit) return 1;
    if (DEscapePressed()) {
        L.redraw = true;
        Click();
        if (FrontEnd.inRace || DConfirm(ClassText(FT_QUIT_QUESTION))) {
            FrontEnd.result = FRONT_END_LEAVE;
            return 1;
        }
        return 0;
    }
    if (!DMouse.buttons) {
        L.repeating = false;
        return 0;
    }
    L.redraw = true;
    bool newPress = DMouse.pressed != 0;
    if (newPress && tab >= 0) {
        u16 child = DMenuItems[0].children[tab];
        if (!DItemIsDisabled(&DMenuItems[child])) {
            Click();
            L.current = child;
        }
        return 0;
    }
    if (control && UseControl(*control, newPress)) {
        FrontEnd.result = FRONT_END_RACE;
        return 1;
    }
    return 0;
}

// Step g: a started network game leaves for its race.
i16 NetworkStart() {
    GameConfig.Multiplayer = 0;
    if (NetworkGame.status != NGS_HostedGameStarted && NetworkGame.status != NGS_JoinedGameStarted)
        return 0;
    SavePreNetConfig();
    GameConfig.Multiplayer = 2;
    GameConfig.NetPlayers = NetworkGame.players;
    const i16 exchanged = SetUpNetworkGame();
    Printf("After SetUpNetworkGame NetworkGame.status=%d\n", NetworkGame.status);
    if (exchanged != 0) {
        // The network closed: no race, the settings as before the exchange,
        // and the network menu again with the news.
        LoadPreNetConfig();
        NoteNetworkGameAbandoned();
        L.redraw = true;
        return 0;
    }
    MyCar = GetLocalPlayer();
    FrontEnd.result = FRONT_END_RACE;
    return 1;
}

} // namespace

void DSetFrameCallback(DFrameCallback callback) {
    L.callback = callback;
}

DFrameCallback DGetFrameCallback() {
    return L.callback;
}

u16 DCurrentItem() {
    return L.current;
}

void DRequestRedraw() {
    L.redraw = true;
}

i16 DEscapePressed() {
    return DKeyPressed(SC_ESCAPE) ? 1 : 0;
}

i16 DMenuOpen() {
    EnsureFrontTexts();
    if (DMenuAllocate() != 0) return -1;
    DClearTabBoxes();
    DResetMouse();
    DResetHandlerState();
    DForgetKeys();
    // Without its menus the front end has nothing to show or start: the end of
    // the program, saying which file, not a silent return to the shell.
    if (DMenuInitialize() != 0) {
        ErrorMessage("Can't read the menu description.", DMenuFileName(), ERR_FATAL, EC_FILES);
        return -1;
    }
    if (DOpenFrontEndFonts() != 0) return -1;
    DOpenMenuScreen();
    if (FrontEndWindow != 0xFFFF) {
        ClearWindow(FrontEndWindow);
        DumpWindow(FrontEndWindow);
    }
    SetMouseRange(640, 480, 10000);
    return 0;
}

i16 DConfirm(const char *text) {
    DConfirmShowing = true;
    i16 answer = -1;
    bool anyKey = UserData.Language != 0;
    while (answer < 0) {
        Draw(L.current);
        u16 font = DFont(DF_TEXT);
        if (font != 0xFFFF) {
            const char *second = GameText(TEXT_DCONFIRM_SECOND_LINE);
            DrawString(text, 320 - StringWidth(text, font) / 2, 240, font, 0);
            DrawString(second, 320 - StringWidth(second, font) / 2, 259, font, 0);
        }
        Present();
        PlenWindowsMaintenance(0);
        DReadKeys();
        DTrackMouse();
        if (DKeyPressed(SC_Y)) answer = 1;
        if (DKeyPressed(SC_N)) answer = 0;
        if (anyKey && answer < 0)
            for (u32 scan = 1; scan < 256 && answer < 0; ++scan)
                if (DKeyPressed((u8)scan)) answer = 1;
    }
    DConfirmShowing = false;
    L.redraw = true;
    return answer;
}

void DMenuLoopBegin(u16 startItem) {
    EndDemoRace();
    FrontEnd.result = FRONT_END_LEAVE;
    FrontEnd.quit = 0;
    L.current = DMenuItems && startItem < DNumMenuItems ? startItem : 0;
    L.previous = -1;
    L.redraw = true;
    L.drawAgain = false;
    L.repeating = false;
    L.lastFunction = L.lastParam = -1;
    L.callback = nullptr;
}

i16 DMenuPass() {
    if (!DMenuItems || DNumMenuItems == 0) return 1;
    // The lobby polls the network where it draws its status: while it is shown
    // it is drawn every pass, so that it moves on whether or not the mouse does.
    if (DMenuItems[L.current].flags & MF_LOBBYMENU) L.dirty = true;
    // A screen that changed is drawn in this pass and the next, so that both
    // buffers of a flipped window show it (a closed question stays closed).
    const bool changed = L.redraw || L.dirty || DMouse.moved;
    if (changed || L.drawAgain) {
        if (L.redraw) ChangeItem();
        Draw(L.current);
        L.dirty = false;
    }
    L.drawAgain = changed;
    Present();
    DReadKeys();
    Screenshot();
    DTrackMouse();
    if (PlenWindowsMaintenance(0)) return 0;
    if (!FrontEnd.inRace) UpdateCdMusic();
    if (L.callback) {
        L.callback();
        L.dirty = true;
        if (L.callback) return 0;
    }
    if (Input() || NetworkStart()) {
        L.callback = nullptr;
        return 1;
    }
    return 0;
}

i16 DMenuLoop(u16 startItem) {
    DMenuLoopBegin(startItem);
    while (!DMenuPass()) {
    }
    return FrontEnd.result;
}
