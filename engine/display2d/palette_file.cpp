// "PAL!" palette files: colours and remap tables loaded into the current palette.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"

namespace {

// Loads a palette file in two stages. The header and whichever blocks its flag word announces are
// read into a static buffer, colours before remap tables, and only when all of them have arrived
// is the current palette changed. A missing current palette, a file that will not open, and a
// short or wrongly marked file all give -1 before that point. Memory for colours or remap tables
// is allocated only where the palette has none yet.
constexpr u32 REMAP_BLOCK_BYTES = PALETTE_REMAP_TABLES * REMAP_TABLE_BYTES;

// Everything a file holds is read here first, so a file that ends early
// leaves the palette as it was.
struct PaletteFileState {
    u8 colours[PALETTE_RGB_BYTES];
    u8 remaps[REMAP_BLOCK_BYTES];
};
// Bytes of an earlier load stay in here, so a block may be copied out only under the same flag bit
// that made this load read it.
PaletteFileState P;

i16 NotAPaletteFile(const char *name, u16 handle) {
    ErrorMessage(name, " does not appear to be a valid palette file.", ERR_SERIOUS, EC_TABLES);
    FileClose(handle);
    return -1;
}

} // namespace

i16 LoadPalette(const char *name) {
    if (!CurrentPalette) {
        ErrorMessage("Need to have Opened a palette before calling LoadPalette.", "", ERR_SERIOUS,
                     EC_TABLES);
        return -1;
    }
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return -1;
    u8 header[6];
    if (FileRead(handle, header, sizeof header) != sizeof header || memcmp(header, "PAL!", 4) != 0)
        return NotAPaletteFile(name, handle);
    // Low byte first: bytes 0x03 0x00 give flags 3.
    const u16 flags = (u16)(header[4] | header[5] << 8);
    if ((flags & PALFILE_COLOURS) &&
        FileRead(handle, P.colours, PALETTE_RGB_BYTES) != PALETTE_RGB_BYTES)
        return NotAPaletteFile(name, handle);
    if ((flags & PALFILE_REMAPS) &&
        FileRead(handle, P.remaps, REMAP_BLOCK_BYTES) != REMAP_BLOCK_BYTES)
        return NotAPaletteFile(name, handle);
    FileClose(handle);

    Palette *p = CurrentPalette;
    if (flags & PALFILE_COLOURS) {
        if (!p->Rgb) {
            p->Rgb = (u8 *)QMalloc(PALETTE_RGB_BYTES, "Memory for a palette.");
            if (!p->Rgb) return -1;
            p->Flags |= PAL_OWNS_RGB;
        }
        memcpy(p->Rgb, P.colours, PALETTE_RGB_BYTES);
        // Reduces the components to 5, 6 and 5 bits in place, so white 255,255,255 becomes
        // 31,63,31. The planar copy below is made afterwards and holds the reduced values too.
        if (SystemFlags & SF_RGB565) {
            for (u32 i = 0; i < 256; ++i) {
                p->Rgb[3 * i] >>= 3;
                p->Rgb[3 * i + 1] >>= 2;
                p->Rgb[3 * i + 2] >>= 3;
            }
        }
        for (u32 i = 0; i < 256; ++i)
            for (u32 k = 0; k < 3; ++k) PlanarPalette[k][i] = p->Rgb[3 * i + k];
        ++PaletteGeneration;
    }
    if (flags & PALFILE_REMAPS) {
        for (u32 k = 0; k < PALETTE_REMAP_TABLES; ++k) {
            if (!p->Remap[k]) {
                p->Remap[k] = (u8 *)QMalloc(REMAP_TABLE_BYTES, "Memory for a remap table.");
                if (!p->Remap[k]) return -1;
            }
            memcpy(p->Remap[k], P.remaps + k * REMAP_TABLE_BYTES, REMAP_TABLE_BYTES);
        }
    }
    return 0;
}
