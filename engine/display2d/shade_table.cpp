// Shade tables by id: the current palette's remap tables and the free-standing
// tables, made, loaded from ".shd" files and recoloured.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/palette.h"

// Keeps 256-entry byte tables that map one palette index to another, and reaches them by id. Low
// ids resolve to the current palette's own remap tables, while ids from FIRST_SHADE_ID upward
// resolve to these slots, where null means free. Loading and recolouring both go through
// ShadeTablePointer, so they work on either kind. Recolouring also needs a current palette,
// because it matches colours against that palette's RGB values.
u8 *ShadeTableSlots[MAXSHADES];

namespace {

constexpr i16 LAST_SHADE_ID = FIRST_SHADE_ID + (i16)MAXSHADES - 1;

void FillIdentity(u8 *table) {
    for (u32 c = 0; c < REMAP_TABLE_BYTES; ++c) table[c] = (u8)c;
}

// The name must not be null. Case is ignored, and a bare ".shd" passes.
bool HasShadeExtension(const char *name) {
    size_t n = strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".shd") == 0;
}

// Returns i16 so that a negative result can mean "no colour"; the meaning of args belongs to the
// routine chosen.
typedef i16 (*Recolour)(const u8 *colours, u8 index, const i32 *args);

i16 ScaleEntry(const u8 *colours, u8 index, const i32 *a) {
    return ScaleColour(colours, index, a[0], a[1], a[2]);
}

i16 ShiftEntry(const u8 *colours, u8 index, const i32 *a) {
    return ShiftColourHsv(colours, index, a[0], a[1], a[2]);
}

i16 RecolourShadeTable(u16 id, Recolour recolour, const i32 *args, u16 compose) {
    // Checked before a table is made, so a failure leaves no slot behind.
    if (!CurrentPalette || !CurrentPalette->Rgb) return -1;
    // Id 0xFFFF asks for a new table, and its real id is what the caller gets back.
    i16 resolved = (i16)id;
    if (id == 0xFFFF) {
        resolved = NewShadeTable();
        if (resolved < 0) return -1;
    }
    u8 *table = ShadeTablePointer(resolved);
    if (!table) return -1;
    if (!compose) FillIdentity(table);
    for (u32 c = 0; c < REMAP_TABLE_BYTES; ++c) {
        // Reading table[c] rather than c is what makes compose stack effects: if entry 10 already
        // maps to 40, colour 40 is recoloured. A negative result keeps the entry.
        i16 colour = recolour(CurrentPalette->Rgb, table[c], args);
        if (colour >= 0) table[c] = (u8)colour;
    }
    return resolved;
}

} // namespace

i16 NewShadeTable() {
    u16 slot = 0;
    while (slot < MAXSHADES && ShadeTableSlots[slot]) ++slot;
    if (slot == MAXSHADES) {
        ErrorMessage("No more free shade tables.", "Increase MAXSHADES.", ERR_FATAL, EC_TABLES);
        return -1;
    }
    u8 *table = (u8 *)QMalloc(REMAP_TABLE_BYTES, "Memory for a Shade table.");
    if (!table) return -1;
    FillIdentity(table);
    ShadeTableSlots[slot] = table;
    return (i16)(FIRST_SHADE_ID + slot);
}

i16 FreeShadeTable(i16 id) {
    if (id < FIRST_SHADE_ID || id > LAST_SHADE_ID) return -1;
    // Nulling the slot is what lets NewShadeTable hand it out again; freeing an empty slot
    // succeeds too.
    u8 *&slot = ShadeTableSlots[id - FIRST_SHADE_ID];
    if (slot) QFree(slot);
    slot = nullptr;
    return 0;
}

u8 *ShadeTablePointer(i16 id) {
    // Resolved against the palette current at the call, so the same low id can give another table
    // after a palette change.
    if (id >= 0 && id < (i16)PALETTE_REMAP_TABLES)
        return CurrentPalette ? CurrentPalette->Remap[id] : nullptr;
    if (id >= FIRST_SHADE_ID && id <= LAST_SHADE_ID) return ShadeTableSlots[id - FIRST_SHADE_ID];
    return nullptr;
}

i16 SetShadeTablePointer(i16 id, u8 *table) {
    if (id < FIRST_SHADE_ID || id > LAST_SHADE_ID) return -1;
    ShadeTableSlots[id - FIRST_SHADE_ID] = table;
    return 0;
}

i16 LoadShadeTable(i16 id, const char *name) {
    u8 *table = ShadeTablePointer(id);
    if (!table) return -1;
    if (!HasShadeExtension(name)) return 0;
    u16 handle = FileOpen(name, "rt");
    if (handle == NO_HANDLE) return -1;
    char line[256];
    u32 c = 0;
    for (; c < REMAP_TABLE_BYTES; ++c) {
        if (FileReadLine(handle, line, FRL_CONFIG, sizeof line) == 0xFFFF) break;
        // Each line is one decimal entry, cut to a byte: 256 is stored as 0, as is a line without
        // a number.
        table[c] = (u8)strtol(line, nullptr, 10);
    }
    FileClose(handle);
    if (c < REMAP_TABLE_BYTES) {
        // The entries the file did not give keep their own colour.
        for (; c < REMAP_TABLE_BYTES; ++c) table[c] = (u8)c;
        ErrorMessage("Can't read all of the file : ", name, ERR_MINOR, EC_FILES);
    }
    return 0;
}

i16 ScaleShadeTable(u16 id, i32 rScale, i32 gScale, i32 bScale, u16 compose) {
    const i32 args[3] = {rScale, gScale, bScale};
    return RecolourShadeTable(id, ScaleEntry, args, compose);
}

i16 ShiftShadeTableHsv(u16 id, i32 hueShift, i32 satScale, i32 valueScale, u16 compose) {
    const i32 args[3] = {hueShift, satScale, valueScale};
    return RecolourShadeTable(id, ShiftEntry, args, compose);
}
