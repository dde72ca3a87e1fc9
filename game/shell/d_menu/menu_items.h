// The front end's menu tree: the items read from "menu.mnu" (each a text, an
// optional label, a depth, keyword flags, a handler slot and where and how it is
// drawn), their child lists and the references between them.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 DMAXNUMMENUITEMS = 200;
constexpr u16 DMAXMENUCHILDREN = 50;
constexpr u32 DMENU_TEXT_BYTES = 128;
constexpr u32 DMENU_LABEL_BYTES = 13;
// Blanks and text of one line stay below this many characters.
constexpr u32 DMENU_LINE_LIMIT = 130;
// Handler slots 0..143 hold routines; a menu naming any other is refused.
constexpr i16 DMENU_HANDLER_SLOTS = 144;
// The line reader's buffer.
constexpr i16 DMENU_READ_BYTES = 256;

// Item flags: the keyword bits, with 0x2 for an item made by reference and 0x20
// for an item with a handler.
enum : u32 {
    MF_GAMESETUPMENU = 0x1,
    MF_REFERENCE = 0x2,
    MF_NEVERHIGHLIGHT = 0x4,
    MF_HANDLER = 0x20,
    MF_DISABLEALWAYS = 0x40,
    MF_RMENU = 0x80,
    MF_CREDITS = 0x100,
    MF_ENABLE_IF_CHAMP_STARTED = 0x200,
    MF_DISABLE_IN_ONEPLAYER = 0x400,
    MF_STARTRACE = 0x800,
    MF_DISABLE_IF_NO_RACE_RESULTS = 0x1000,
    MF_DISABLE_IF_NO_GRID_POSITIONS = 0x2000,
    MF_DISABLE_IF_NO_TYRE_WEAR = 0x4000,
    MF_STARTGAME = 0x8000,
    MF_STARTPRACTICE = 0x10000,
    MF_QUALIFY = 0x20000,
    MF_DISABLE_IF_NETGAME = 0x40000,
    MF_DISABLEINCHAMPIONSHIP = 0x80000,
    MF_DISABLEWHENCHAMPIONSHIPINPROGRESS = 0x100000,
    MF_DISABLE_WHEN_ACE = 0x200000,
    MF_LOBBYMENU = 0x400000,
    MF_DISABLE_WHEN_NO_LEAGUE = 0x800000,
    MF_DISABLE_IF_HOST_CANT_START = 0x1000000,
    MF_DISABLE_WHEN_INGAME = 0x2000000,
    MF_LONGCLICK = 0x4000000,
};

struct DMenuItem {
    char text[DMENU_TEXT_BYTES];   // also the format its handler fills in
    char label[DMENU_LABEL_BYTES]; // letters and digits; "Q.VARNE" by default
    u16 depth;
    u32 flags;
    i16 function;                  // handler slot, with MF_HANDLER
    u16 childCount;
    u16 children[DMAXMENUCHILDREN];
    i16 wallpaper, font, x, y, style;
};

// The item array (null while the menus are closed) and the items read.
extern DMenuItem *DMenuItems;
extern u16 DNumMenuItems;

// Allocates the items ("Memory for Menu structures.") and sets the defaults;
// 0 / -1.
i16 DMenuAllocate();
// Every item back to its defaults, nothing read.
void DMenuSetDefaults();
// Reads "d\menu.mnu" under the front-end path and links it: 0, or -1 when the
// file cannot be opened (no report) or a fatal report was dropped by Warnings
// (the items then freed).
i16 DMenuInitialize();
// The menu description's name as DMenuInitialize reads it, in a buffer each
// call rewrites.
const char *DMenuFileName();
i16 DMenuLinkChildren();
i16 DDerefItem(u16 index);
i16 DMenuFree();
void DMenuDump();
// The first item with the label, or -1.
i16 DFindMenuLabel(const char *label);
// Whether a reference item found the item it names.
bool DMenuItemResolved(u16 index);
