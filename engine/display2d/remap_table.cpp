// A palette's 32 brightness remap tables and its two-colour blend table:
// calculated from the colours or loaded from a blend-table file.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/palette_internal.h"

namespace {

struct RemapTableState {
    u8 scratch[BLEND_TABLE_BYTES]; // a file is read here whole before it replaces the table
};
RemapTableState R;

const char NO_PALETTE_FOR_BLEND[] = "Need to have Opened a palette before calling LoadRemapTable.";

void ShadeFrom(const Colours8 *colours, i32 level, u8 *table) {
    for (u32 c = 0; c < 256; ++c) {
        i32 rgb[3];
        for (int k = 0; k < 3; ++k) {
            i64 v = (i64)colours->c[3 * c + k] * level >> 16;
            rgb[k] = (i32)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        table[c] = NearestIn(colours, rgb[0], rgb[1], rgb[2]);
    }
}

} // namespace

void CalcShadeTable(const u8 *colours, i32 level, u8 *table) {
    if (!colours || !table) return;
    if (!CurrentPalette) {
        // Every search would answer 0, so say it once and answer it.
        ErrorMessage("Load a palette before calling NearestColour.", "", ERR_MINOR, EC_TABLES);
        memset(table, 0, REMAP_TABLE_BYTES);
        return;
    }
    Colours8 expanded;
    ExpandColours(colours, &expanded);
    ShadeFrom(&expanded, level, table);
}

i16 CalcShadeTables() {
    if (!CurrentPalette) {
        ErrorMessage("Can't calc shade tables for a NULL palette.", "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    if (!CurrentPalette->Rgb) return -1;
    Colours8 expanded;
    ExpandColours(CurrentPalette->Rgb, &expanded);
    for (u32 k = 0; k < PALETTE_REMAP_TABLES; ++k)
        if (CurrentPalette->Remap[k])
            ShadeFrom(&expanded, (i32)(4096 * (k + 1)), CurrentPalette->Remap[k]);
    return 0;
}

i16 CalcRemapTable() {
    if (!CurrentPalette) {
        ErrorMessage(NO_PALETTE_FOR_BLEND, "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    if (!CurrentPalette->Rgb || !CurrentPalette->Blend) return -1;
    Colours8 expanded;
    ExpandColours(CurrentPalette->Rgb, &expanded);
    u8 *blend = CurrentPalette->Blend;
    // The average does not depend on the order of the two colours: search once
    // per pair and write both entries.
    for (u32 a = 0; a < 256; ++a) {
        const i32 *ca = expanded.c + 3 * a;
        for (u32 b = a; b < 256; ++b) {
            const i32 *cb = expanded.c + 3 * b;
            u8 nearest =
                NearestIn(&expanded, (ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2, (ca[2] + cb[2]) / 2);
            blend[a * 256 + b] = nearest;
            blend[b * 256 + a] = nearest;
        }
    }
    return 0;
}

i16 LoadRemapTable(const char *name) {
    if (!CurrentPalette) {
        ErrorMessage(NO_PALETTE_FOR_BLEND, "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return -1;
    u32 got = FileRead(handle, R.scratch, BLEND_TABLE_BYTES);
    FileClose(handle);
    if (got != BLEND_TABLE_BYTES) {
        // A short file would leave the table half old, half new.
        ErrorMessage("Can't read all of the file : ", name, ERR_SERIOUS, EC_FILES);
        return -1;
    }
    if (!CurrentPalette->Blend) return -1;
    memcpy(CurrentPalette->Blend, R.scratch, BLEND_TABLE_BYTES);
    return 0;
}
