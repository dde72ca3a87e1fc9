// The palette table: opening, closing and choosing the palette in force.
#include "engine/display2d/palette.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"

// Keeps palette records in a fixed table whose slot number is the handle callers pass, with one
// record as the palette in force. Opening builds a complete record before storing it in the first
// empty slot; closing takes it out and frees it. Opening leaves CurrentPalette alone, so selecting
// is a separate call. The two bulk routines also cover the free-standing shade tables in
// ShadeTableSlots, which belong to no palette.
Palette *Palettes[MAXPALETTES];
Palette *CurrentPalette;

namespace {

// Accepts a half-built record: a block is freed only if its pointer is set, which relies on
// OpenPalette zeroing the record first.
void FreePaletteRecord(Palette *p) {
    for (u8 *&table : p->Remap) {
        if (table) QFree(table);
        table = nullptr;
    }
    if (p->Blend) QFree(p->Blend);
    if ((p->Flags & PAL_OWNS_RGB) && p->Rgb) QFree(p->Rgb);
    QFree(p);
}

} // namespace

// Drops the pointers without freeing them, unlike ReleasePaletteTables.
void ClearPaletteTables() {
    for (u8 *&slot : ShadeTableSlots) slot = nullptr;
    for (Palette *&slot : Palettes) slot = nullptr;
    CurrentPalette = nullptr;
}

void ReleasePaletteTables() {
    for (u8 *&slot : ShadeTableSlots) {
        if (slot) QFree(slot);
        slot = nullptr;
    }
    for (i16 p = 0; p < (i16)MAXPALETTES; ++p)
        if (Palettes[p]) ClosePalette(p);
    CurrentPalette = nullptr;
}

i16 OpenPalette(u8 *colours) {
    i16 handle = 0;
    while (handle < (i16)MAXPALETTES && Palettes[handle]) ++handle;
    if (handle == (i16)MAXPALETTES) {
        ErrorMessage("No more palettes!", "", ERR_FATAL, EC_TABLES);
        return -1;
    }
    Palette *p = (Palette *)QMalloc(sizeof(Palette), "Memory for a new palette.");
    if (!p) return -1;
    memset(p, 0, sizeof *p);
    // Every table starts as the identity, so shading through a palette whose
    // tables were never calculated or loaded leaves colours as they are.
    bool complete = true;
    for (u8 *&table : p->Remap) {
        table = (u8 *)QMalloc(REMAP_TABLE_BYTES, "Memory for a remap table.");
        if (!table) {
            complete = false;
            break;
        }
        for (u32 c = 0; c < REMAP_TABLE_BYTES; ++c) table[c] = (u8)c;
    }
    if (complete) {
        p->Blend = (u8 *)QMalloc(BLEND_TABLE_BYTES, "Memory for palette indirection table.");
        // Zeros here, not an identity: every pair blends to index 0 until the table is filled.
        if (p->Blend) memset(p->Blend, 0, BLEND_TABLE_BYTES);
        complete = p->Blend != nullptr;
    }
    if (complete) {
        // A caller's colours are used in place, not copied, so they must outlive the palette;
        // without PAL_OWNS_RGB they are not freed with it.
        p->Rgb = colours;
        if (!colours) {
            p->Rgb = (u8 *)QMalloc(PALETTE_RGB_BYTES, "Memory for a palette.");
            if (p->Rgb) memset(p->Rgb, 0, PALETTE_RGB_BYTES);
            p->Flags = PAL_OWNS_RGB;
            complete = p->Rgb != nullptr;
        }
    }
    if (!complete) {
        FreePaletteRecord(p);
        return -1;
    }
    // Stored only now, so a failed open leaves the slot free.
    Palettes[handle] = p;
    return handle;
}

i16 ClosePalette(i16 palette) {
    Palette *p = PalettePointer(palette);
    if (!p) {
        ErrorMessage("Trying to close a NULL palette.", "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    // Nothing may go on drawing through a palette that no longer exists.
    if (CurrentPalette == p) CurrentPalette = nullptr;
    Palettes[palette] = nullptr;
    FreePaletteRecord(p);
    return 0;
}

i16 SetCurrentPalette(i16 palette) {
    Palette *p = PalettePointer(palette);
    if (!p) {
        ErrorMessage("Trying to set a NULL palette as current.", "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    CurrentPalette = p;
    return 0;
}

// An out-of-range handle, such as the -1 of a failed OpenPalette, gives null just as an empty slot
// does.
Palette *PalettePointer(i16 palette) {
    if (palette < 0 || palette >= (i16)MAXPALETTES) return nullptr;
    return Palettes[palette];
}

i16 SetPalettePointer(i16 palette, Palette *record) {
    if (palette < 0 || palette >= (i16)MAXPALETTES) return -1;
    Palettes[palette] = record;
    return 0;
}

u8 *CurrentPaletteRgb() {
    return CurrentPalette ? CurrentPalette->Rgb : nullptr;
}
