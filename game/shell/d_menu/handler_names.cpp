// Handlers of names (drivers, teams, the human player): the name shown, and its
// editing through the menu loop's per-frame callback.
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"

namespace {

constexpr u32 NAME_BYTES = 32;
// Names fit their 32-byte fields and the width of the name column.
constexpr u32 NAME_CHARS = NAME_BYTES - 1;
constexpr i32 NAME_WIDTH = 300;

struct EntryState {
    char *target;              // the field written back
    char buffer[NAME_BYTES];   // the text being typed
    u16 fontSlot;              // the item's font, which measures the width
};
EntryState E;

char *NameField(i32 which) {
    if (which < 0) return nullptr;
    i32 kind = which / 64, index = which % 64;
    switch (kind) {
    case NAME_RIDER: return index < 24 ? RiderNameEntry(&GameConfig, (u32)index) : nullptr;
    case NAME_TEAM: return index < 12 ? GameConfig.TeamNamesA + NAME_BYTES * index : nullptr;
    case NAME_HUMAN: return GameConfig.HumanPlayerName1;
    default: return index < 2 ? RiderNameEntry(&GameConfig, (u32)index) : nullptr;
    }
}

void EntryFrame() {
    bool shift = DKeyHeld(42) || DKeyHeld(54);
    for (u8 scan; (scan = DNextTypedKey()) != 0;) {
        if (DTextEntryKey(E.buffer, scan, shift, NAME_CHARS, NAME_WIDTH, E.fontSlot)) {
            if (E.target) snprintf(E.target, NAME_BYTES, "%s", E.buffer);
            E.target = nullptr;
            DSetFrameCallback(nullptr);
            DRequestRedraw();
            return;
        }
    }
}

} // namespace

i16 DNamesFamily(DMenuItem *item, i16, i16 message, char *outText, i32 which) {
    char *field = NameField(which);
    if (!field) return 0;
    if (message == DM_TEXT) {
        char shown[NAME_BYTES + 1];
        // While it is edited the name shows what has been typed, with a cursor.
        if (E.target == field)
            snprintf(shown, sizeof shown, "%s_", E.buffer);
        else
            snprintf(shown, sizeof shown, "%.*s", (int)NAME_CHARS, field);
        DItemText(item, outText, "s", shown);
        return 0;
    }
    if (message != DM_ACTIVATE) return 0;
    snprintf(E.buffer, sizeof E.buffer, "%.*s", (int)NAME_CHARS, field);
    if (!E.buffer[0]) {
        i32 kind = which / 64;
        if (kind == NAME_RIDER || kind == NAME_TEAM || kind == NAME_RIDER_AB)
            FormatCheckedText(E.buffer, sizeof E.buffer,
                              ClassText(kind == NAME_TEAM ? FT_TEAM_NAME_FORMAT : FT_RIDER_NAME_FORMAT),
                              "d", which % 64 + 1);
    }
    E.target = field;
    E.fontSlot = item->font >= 0 && item->font < DFONT_SLOTS ? (u16)item->font : (u16)DF_TEXT;
    // Keys typed before the entry began are not part of it.
    while (DNextTypedKey()) {
    }
    DSetFrameCallback(EntryFrame);
    return 0;
}
