// The menu description file "d\menu.mnu": its items and keyword lines read into
// the item array, the children linked by depth and the ':' references copied
// from the items they name.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/game_cfg.h"
#include "game/shell/message_texts.h"

// One block for the whole menu, made by DMenuAllocate and released by DMenuFree. Items refer to
// their children by index into it, so their order must not change after linking.
DMenuItem *DMenuItems;
u16 DNumMenuItems;

namespace {

// A keyword sets its flag, or with a field fills the field from its number.
enum KeywordField : u8 { KF_NONE, KF_WALLPAPER, KF_FONT, KF_X, KF_Y, KF_LABEL, KF_FUNCTION, KF_STYLE };
// The flag is used by plain keywords and by FUNCTION=; the other fields ignore it. A name that
// takes a number includes the '=', so the value starts right after the matched prefix.
struct Keyword {
    const char *name;
    u32 flag;
    KeywordField field;
};
// Matched by prefix in this order: the first name that begins the text wins.
const Keyword KEYWORDS[] = {
    {"DISABLEWHENCHAMPIONSHIPINPROGRESS", MF_DISABLEWHENCHAMPIONSHIPINPROGRESS, KF_NONE},
    {"DISABLE_IF_NO_GRID_POSITIONS", MF_DISABLE_IF_NO_GRID_POSITIONS, KF_NONE},
    {"DISABLE_IF_NO_TYRE_WEAR", MF_DISABLE_IF_NO_TYRE_WEAR, KF_NONE},
    {"DISABLE_IF_NETGAME", MF_DISABLE_IF_NETGAME, KF_NONE},
    {"DISABLE_IF_HOST_CANT_START", MF_DISABLE_IF_HOST_CANT_START, KF_NONE},
    {"DISABLE_IF_NO_RACE_RESULTS", MF_DISABLE_IF_NO_RACE_RESULTS, KF_NONE},
    {"DISABLE_IN_ONEPLAYER", MF_DISABLE_IN_ONEPLAYER, KF_NONE},
    {"ENABLE_IF_CHAMP_STARTED", MF_ENABLE_IF_CHAMP_STARTED, KF_NONE},
    {"DISABLEINCHAMPIONSHIP", MF_DISABLEINCHAMPIONSHIP, KF_NONE},
    {"DISABLE_WHEN_ACE", MF_DISABLE_WHEN_ACE, KF_NONE},
    {"DISABLE_WHEN_NO_LEAGUE", MF_DISABLE_WHEN_NO_LEAGUE, KF_NONE},
    {"DISABLE_WHEN_INGAME", MF_DISABLE_WHEN_INGAME, KF_NONE},
    {"LOBBYMENU", MF_LOBBYMENU, KF_NONE},
    {"GAMESETUPMENU", MF_GAMESETUPMENU, KF_NONE},
    {"STARTPRACTICE", MF_STARTPRACTICE, KF_NONE},
    {"QUALIFY", MF_QUALIFY, KF_NONE},
    {"STARTRACE", MF_STARTRACE, KF_NONE},
    {"STARTGAME", MF_STARTGAME, KF_NONE},
    {"RMENU", MF_RMENU, KF_NONE},
    {"CREDITS", MF_CREDITS, KF_NONE},
    {"NEVERHIGHLIGHT", MF_NEVERHIGHLIGHT, KF_NONE},
    {"DISABLEALWAYS", MF_DISABLEALWAYS, KF_NONE},
    {"WALLPAPER=", 0, KF_WALLPAPER},
    {"FONT=", 0, KF_FONT},
    {"XPOS=", 0, KF_X},
    {"YPOS=", 0, KF_Y},
    {"LABEL=", 0, KF_LABEL},
    {"FUNCTION=", MF_HANDLER, KF_FUNCTION},
    {"STYLE=", 0, KF_STYLE},
    {"LONGCLICK", MF_LONGCLICK, KF_NONE},
};

struct MenuFileState {
    // Whether each reference item has found its item; kept apart from flags so
    // the flags stay those the file gave.
    u8 resolved[DMAXNUMMENUITEMS];
    char fileName[2 * sizeof FrontEndHdPath + 16];
};
MenuFileState M;

// In font, position and style, -1 means not given, which zero could not express. The default label
// holds a full stop, which CopyLabel never copies, so no label from the file can match an
// unlabelled item.
void DefaultItem(DMenuItem *item) {
    memset(item, 0, sizeof *item);
    strcpy(item->label, "Q.VARNE");
    item->font = item->x = item->y = item->style = -1;
}

// Up to 12 letters and digits from text.
void CopyLabel(char *label, const char *text) {
    u32 n = 0;
    // Stops at the first character that is not a letter or digit, so "MAIN MENU" becomes "MAIN".
    // The cast matters because isalnum is undefined for negative char values.
    while (n < DMENU_LABEL_BYTES - 1 && isalnum((u8)text[n])) {
        label[n] = text[n];
        ++n;
    }
    label[n] = 0;
}

// A decimal number, as the keyword's field takes it (clamped to i16's range).
i16 FieldNumber(const char *text) {
    // Text without a number gives 0, not the -1 of a field left out.
    long v = strtol(text, nullptr, 10);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return (i16)v;
}

// The first matching keyword ends the search. Text that matches none is ignored without a report.
void ApplyKeyword(DMenuItem *item, const char *text) {
    for (const Keyword &k : KEYWORDS) {
        size_t n = strlen(k.name);
        if (strncmp(text, k.name, n) != 0) continue;
        const char *value = text + n;
        switch (k.field) {
        case KF_NONE: item->flags |= k.flag; break;
        case KF_WALLPAPER: item->wallpaper = FieldNumber(value); break;
        case KF_FONT: item->font = FieldNumber(value); break;
        case KF_X: item->x = FieldNumber(value); break;
        case KF_Y: item->y = FieldNumber(value); break;
        case KF_STYLE: item->style = FieldNumber(value); break;
        case KF_LABEL: CopyLabel(item->label, value); break;
        case KF_FUNCTION: {
            // Tested as a long before narrowing: 65540 cast to i16 would be 4, a slot that exists.
            long v = strtol(value, nullptr, 10);
            // An empty slot would be called as a routine: refused like a number
            // outside the table.
            if (v < 0 || v >= DMENU_HANDLER_SLOTS) {
                Error(ERR_SERIOUS, EC_TABLES, "Function out of range in DMenuInitialize()");
                break;
            }
            item->function = (i16)v;
            // The flag is what marks an item as having a handler, since a function of 0 is also a
            // real slot. It is set only after the number is accepted.
            item->flags |= k.flag;
            break;
        }
        }
        return;
    }
}

// A fatal report that Warnings dropped: nothing half-read is kept.
i16 Abandon(u16 handle) {
    // The handle is closed here because the caller returns this result at once.
    FileClose(handle);
    DMenuFree();
    return -1;
}

} // namespace

// Needs the array to be allocated. It clears the slots beyond the count too, so a shorter menu
// read later finds no remains of a longer one.
void DMenuSetDefaults() {
    for (u16 i = 0; i < DMAXNUMMENUITEMS; ++i) DefaultItem(&DMenuItems[i]);
    memset(M.resolved, 0, sizeof M.resolved);
    DNumMenuItems = 0;
}

// An existing array is reused, but its contents are reset either way. A result of -1 means there
// was no memory.
i16 DMenuAllocate() {
    if (!DMenuItems) {
        DMenuItems = (DMenuItem *)QMalloc(sizeof(DMenuItem) * DMAXNUMMENUITEMS,
                                          "Memory for Menu structures.");
        if (!DMenuItems) return -1;
    }
    DMenuSetDefaults();
    return 0;
}

// Clearing the count and pointer lets the item searches stop early and the next DMenuInitialize
// allocate again. Freeing with no array returns -1 and does no harm.
i16 DMenuFree() {
    DNumMenuItems = 0;
    if (!DMenuItems) return -1;
    QFree(DMenuItems);
    DMenuItems = nullptr;
    return 0;
}

const char *DMenuFileName() {
    // The name is built in a shared buffer, so the returned pointer is good only until the next
    // call rewrites it.
    snprintf(M.fileName, sizeof M.fileName, "%s%smenu.mnu", FrontEndHdPath, "d\\");
    return M.fileName;
}

// Checks the heading, reads the items in file order, then links them. A file that is missing or
// can't be opened leaves an earlier menu as it was, because the defaults are set only after
// opening. A failure during reading frees the whole menu.
i16 DMenuInitialize() {
    if (!DMenuItems && DMenuAllocate() != 0) return -1;
    const char *name = DMenuFileName();
    if (!FileExists(name)) return -1;
    u16 handle = FileOpen(name, "rb");
    if (handle == 0xFFFF) return -1;
    DMenuSetDefaults();

    char line[DMENU_READ_BYTES];
    if (FileReadLine(handle, line, FRL_CONFIG, DMENU_READ_BYTES) != 0 ||
        strncmp(line, "MNU", 3) != 0) {
        Error(ERR_FATAL, EC_FILES, "Wrong File type in DMenuInitialize()");
        return Abandon(handle);
    }
    bool itemRead = false;
    while (FileReadLine(handle, line, FRL_CONFIG, DMENU_READ_BYTES) == 0) {
        u32 blanks = 0;
        while (line[blanks] == ' ') ++blanks;
        const char *rest = line + blanks;
        char form = rest[0];
        bool counted = form == '"' || form == 'T' || form == ':' || form == '@';
        // Tested before the slot's address is used, so nothing is written past the array.
        if (counted && DNumMenuItems >= DMAXNUMMENUITEMS) {
            Error(ERR_FATAL, EC_TABLES,
                  "Menu Item overflow in DMenuInitialize() - Increase DMAXNUMMENUITEMS!");
            return Abandon(handle);
        }
        // The blanks and the rest make up the full line, and the limit also holds for lines that
        // are otherwise skipped.
        if (blanks + strlen(rest) >= DMENU_LINE_LIMIT) {
            Error(ERR_FATAL, EC_FILES, "Line Length overflow in DMenuInitialize()");
            return Abandon(handle);
        }
        // Blank lines and lines opening with another character are passed over.
        if (!counted) continue;
        DMenuItem *item = &DMenuItems[DNumMenuItems];
        if (form == '@') {
            // Before any item there is nothing for it to describe.
            if (itemRead) ApplyKeyword(item, rest + 1);
            continue;
        }
        if (form == '"') {
            // Without a closing quote the text runs to the end of the line. It is cut if needed to
            // leave room for the ending zero.
            const char *end = strchr(rest + 1, '"');
            size_t n = end ? (size_t)(end - rest - 1) : strlen(rest + 1);
            if (n > DMENU_TEXT_BYTES - 1) n = DMENU_TEXT_BYTES - 1;
            memcpy(item->text, rest + 1, n);
            item->text[n] = 0;
        } else if (form == 'T') {
            long number = strtol(rest + 1, nullptr, 10);
            // A negative number would turn into a huge index when cast to u32, so it gives an
            // empty text. The text is copied into the item rather than pointed to.
            const char *text = number < 0 ? "" : ClassText((u32)number);
            snprintf(item->text, sizeof item->text, "%s", text);
        } else {
            // A ':' line keeps only the label of the item it stands for; the contents arrive when
            // DMenuLinkChildren resolves it.
            CopyLabel(item->label, rest + 1);
            item->text[0] = 0;
            item->flags |= MF_REFERENCE;
        }
        // Each leading space is one level of depth, so the indentation of the file is the menu
        // tree.
        item->depth = (u16)blanks;
        ++DNumMenuItems;
        itemRead = true;
    }
    FileClose(handle);
    return DMenuLinkChildren();
}

// An item's descendants are the deeper items directly after it, and its children those exactly one
// level down. For depths 0, 1, 2, 1, 0 the first item gets children 1 and 3, while item 2 belongs
// to item 1. Children past DMAXMENUCHILDREN are not linked.
i16 DMenuLinkChildren() {
    for (u16 i = 0; i < DNumMenuItems; ++i) {
        DMenuItem &item = DMenuItems[i];
        item.childCount = 0;
        for (u16 j = i + 1; j < DNumMenuItems && DMenuItems[j].depth > item.depth; ++j) {
            if (DMenuItems[j].depth != item.depth + 1) continue;
            if (item.childCount < DMAXMENUCHILDREN) item.children[item.childCount++] = j;
        }
    }
    // References are resolved in a second pass because DDerefItem copies the child list, which
    // must already be complete. A reference that fails does not change the result.
    for (u16 i = 0; i < DNumMenuItems; ++i)
        if (DMenuItems[i].flags & MF_REFERENCE) DDerefItem(i);
    return 0;
}

// Copies the first other item with the same label over the reference, children included, so both
// lead to the same submenu. Anything indented under the reference itself is lost from its child
// list.
i16 DDerefItem(u16 index) {
    if (!DMenuItems || index >= DNumMenuItems) return -1;
    DMenuItem &item = DMenuItems[index];
    for (u16 j = 0; j < DNumMenuItems; ++j) {
        const DMenuItem &other = DMenuItems[j];
        if (j == index || strcmp(other.label, item.label) != 0) continue;
        // A reference that has not found its own item yet has nothing to give.
        if ((other.flags & MF_REFERENCE) && !M.resolved[j]) continue;
        // The copy overwrites the whole item, so its place in the tree is saved first, and its own
        // flags are added to the copied ones. MF_REFERENCE therefore stays set after resolving.
        u16 depth = item.depth;
        u32 flags = item.flags;
        item = other;
        item.depth = depth;
        item.flags |= flags;
        M.resolved[index] = 1;
        return 0;
    }
    // The item stays an unresolved reference with its empty text, and DMenuItemResolved returns
    // false for it.
    Error(ERR_SERIOUS, EC_TABLES, "Label not recognised in DDerefItem()");
    return -1;
}

// Ordinary items give false as well, since only DDerefItem sets the mark; test MF_REFERENCE first
// to tell the two apart.
bool DMenuItemResolved(u16 index) {
    return index < DMAXNUMMENUITEMS && M.resolved[index];
}

// Returns the lowest index when labels repeat. A reference shares its target's label, so one
// placed earlier in the file is found before the target.
i16 DFindMenuLabel(const char *label) {
    if (!DMenuItems) return -1;
    for (u16 i = 0; i < DNumMenuItems; ++i)
        if (strcmp(DMenuItems[i].label, label) == 0) return (i16)i;
    return -1;
}

void DMenuDump() {
    if (!DMenuItems) return;
    for (u16 i = 0; i < DNumMenuItems; ++i) {
        const DMenuItem &item = DMenuItems[i];
        Printf("Title:%s\n", item.text);
        Printf("Label:%s\n", item.label);
        Printf("Level:%d\n", (int)item.depth);
        // The flags are printed as a signed decimal, so a set top bit shows as a negative number.
        Printf("Flags:%d\n", (int)item.flags);
    }
}
