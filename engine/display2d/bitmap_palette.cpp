// Bitmap palettes: 8-bit pictures with byte-identical colour lists share one
// planar record, found by the CRC-32 of the colours and counted by its users.
#include "engine/display2d/bitmap_palette.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"

BitmapPalette *BitmapPalettes;
const u8 (*CurrentBitmapPalette)[256] = PlanarPalette;

namespace {

struct PaletteTableState {
    u16 count; // records of BitmapPalettes, fixed at open
};
PaletteTableState P;

// Palettes are held in 5-6-5 precision while the display takes 5-6-5 values,
// in 8 bits per component otherwise.
bool HeldReduced() {
    return (SystemFlags & SF_RGB565) != 0;
}

} // namespace

i16 OpenBitmapPaletteTable() {
    if (BitmapPalettes) return 0;
    i32 wanted = MaxBitmapPalettes;
    // Numbers are u16 with 0xFFFF meaning none.
    P.count = (u16)(wanted < 0 ? 0 : wanted > 0xFFFF ? 0xFFFF : wanted);
    u32 records = P.count ? P.count : 1;
    BitmapPalettes = (BitmapPalette *)QMalloc(records * (u32)sizeof(BitmapPalette),
                                              "Memory for bitmap palette structures.");
    if (!BitmapPalettes) {
        P.count = 0;
        return -1;
    }
    memset(BitmapPalettes, 0, records * sizeof(BitmapPalette));
    ++PaletteGeneration;
    CurrentBitmapPalette = PlanarPalette;
    return 0;
}

void CloseBitmapPaletteTable() {
    if (!BitmapPalettes) return;
    for (u16 n = 0; n < P.count; ++n) BitmapPalettes[n].UseCount = 0;
    QFree(BitmapPalettes);
    BitmapPalettes = nullptr;
    ++PaletteGeneration;
    P.count = 0;
    CurrentBitmapPalette = PlanarPalette;
}

u16 BitmapPaletteCount() {
    return P.count;
}

u16 AddBitmapPalette(const u8 *rgb, u16 count) {
    // The planes hold 256 colours; a longer list cannot be kept.
    if (!rgb || count > 256 || !BitmapPalettes) return NO_PALETTE;
    u32 checksum = Crc32(rgb, (u32)count * 3);
    for (u16 n = 0; n < P.count; ++n) {
        BitmapPalette &p = BitmapPalettes[n];
        if (p.UseCount && p.Checksum == checksum) {
            if (p.UseCount < 0xFFFF) ++p.UseCount;
            return n;
        }
    }
    for (u16 n = 0; n < P.count; ++n) {
        BitmapPalette &p = BitmapPalettes[n];
        if (p.UseCount) continue;
        memset(p.Planes, 0, sizeof p.Planes);
        bool reduce = HeldReduced();
        for (u16 i = 0; i < count; ++i) {
            p.Planes[0][i] = reduce ? rgb[3 * i] >> 3 : rgb[3 * i];
            p.Planes[1][i] = reduce ? rgb[3 * i + 1] >> 2 : rgb[3 * i + 1];
            p.Planes[2][i] = reduce ? rgb[3 * i + 2] >> 3 : rgb[3 * i + 2];
        }
        ++PaletteGeneration;
        p.ColourCount = count;
        p.UseCount = 1;
        p.Checksum = checksum;
        return n;
    }
    ErrorMessage("No more palettes. Increase MaxBitmapPalettes\n", "", 1, 7);
    return NO_PALETTE;
}

u16 AddPicturePalette() {
    if (PicturePalette.Count == 0) return NO_PALETTE;
    return AddBitmapPalette(PicturePalette.Rgb, PicturePalette.Count);
}

void ReleaseBitmapPalette(u16 n) {
    if (n >= P.count || !BitmapPalettes) return;
    // A record released once too often stays free instead of wrapping round.
    if (BitmapPalettes[n].UseCount) --BitmapPalettes[n].UseCount;
}

const u8 (*BitmapPalettePointer(u16 n))[256] {
    if (n >= P.count || !BitmapPalettes) return PlanarPalette;
    return BitmapPalettes[n].Planes;
}

void SetCurrentBitmapPalette(u16 n) {
    CurrentBitmapPalette = BitmapPalettePointer(n);
}

u32 BitmapPaletteRgb(u16 n, u8 i) {
    const u8(*planes)[256] = BitmapPalettePointer(n);
    u32 r = planes[0][i], g = planes[1][i], b = planes[2][i];
    if (HeldReduced()) r = (r << 3) & 0xF8, g = (g << 2) & 0xFC, b = (b << 3) & 0xF8;
    return r << 16 | g << 8 | b;
}

u16 BitmapPaletteColour565(u16 n, u8 i) {
    const u8(*planes)[256] = BitmapPalettePointer(n);
    u32 r = planes[0][i], g = planes[1][i], b = planes[2][i];
    if (!HeldReduced()) r >>= 3, g >>= 2, b >>= 3;
    return (u16)((r & 31) << 11 | (g & 63) << 5 | (b & 31));
}

i32 OpenDefaultPalette() {
    return OpenPalette(nullptr);
}
