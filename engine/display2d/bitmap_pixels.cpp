// Pixel-level work on registered pictures: the key block, colour statistics,
// per-pixel reads and writes, and shrinking 8-bit pictures in place.
#include "platform/device3d.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_internal.h"
#include "engine/display2d/bitmap_palette.h"

namespace {

// Reads the bytes low end first, whatever the processor's order: 1F F8 gives 0xF81F.
u32 PixelValue(const u8 *p, u32 bytes) {
    u32 v = 0;
    for (u32 k = 0; k < bytes; ++k) v |= (u32)p[k] << (8 * k);
    return v;
}

// Compares all 64 pixels with the top left one, byte for byte. The caller must keep x + 7 and y +
// 7 inside the picture, as there is no bounds check here.
bool SquareIsUniform(const u8 *pixels, u32 rowBytes, u32 bytes, i32 x, i32 y) {
    const u8 *corner = pixels + (u32)y * rowBytes + (u32)x * bytes;
    for (u32 row = 0; row < 8; ++row)
        for (u32 col = 0; col < 8; ++col)
            if (memcmp(corner + row * rowBytes + col * bytes, corner, bytes) != 0) return false;
    return true;
}

// The record of bitmap n when it holds pixels and (x, y) lies inside it.
const Bitmap *PixelRecord(u16 n, i32 x, i32 y) {
    const Bitmap *b = BitmapPointer(n);
    if (!b || !b->Pixels) return nullptr;
    // Rejecting negative coordinates here lets the callers cast x and y to u32 when they work out
    // an offset.
    if (x < 0 || y < 0 || x >= b->Width || y >= b->Height) return nullptr;
    return b;
}

} // namespace

// Scans row by row from the top left, so the first uniform square in that order wins. The result
// is a raw pixel value in the picture's own depth, not an RGB colour.
u32 FindKeyBlock(const u8 *pixels, u16 width, u16 height, u16 bits) {
    u32 bytes = PictureBytesPerPixel(bits);
    if (pixels && bytes >= 1 && bytes <= 4) {
        u32 rowBytes = (u32)width * bytes;
        // Signed bounds: a picture of 8 rows or columns or fewer has no block.
        for (i32 y = 0; y < (i32)height - 8; ++y) {
            const u8 *row = pixels + (u32)y * rowBytes;
            for (i32 x = 0; x < (i32)width - 8; ++x) {
                const u8 *p = row + (u32)x * bytes;
                // A cheap test of the right and lower neighbours rules out most positions before
                // the 64-pixel comparison. The loop bounds keep both neighbours inside the
                // picture.
                if (memcmp(p + bytes, p, bytes) != 0 || memcmp(p + rowBytes, p, bytes) != 0)
                    continue;
                if (SquareIsUniform(pixels, rowBytes, bytes, x, y)) return PixelValue(p, bytes);
            }
        }
    }
    if (bits == 16) return 0xF81F;
    if (bits == 15) return 0x7C1F;
    return 0;
}

// The result depends on the depth: an 8-bit picture returns its most frequent index and leaves
// rgbOut alone, a 16-bit one returns 0 and puts its average in rgbOut. Other depths return 0 and
// write nothing.
u16 BitmapKeyStats(const u8 *pixels, u16 width, u16 height, u16 bits, u8 *rgbOut) {
    if (!pixels) return 0;
    u32 count = (u32)width * height;
    if (bits == 8) {
        u32 histogram[256] = {};
        for (u32 k = 0; k < count; ++k) ++histogram[pixels[k]];
        // Index 0 is never a candidate, so a picture made up of zeros alone returns 1. The strict
        // comparison below lets the lowest index win a tie.
        u16 best = 1;
        for (u16 i = 2; i < 256; ++i)
            if (histogram[i] > histogram[best]) best = i;
        return best;
    }
    if (bits != 16) return 0;
    // The sums need 64 bits: a 65535 x 65535 picture of bright pixels would overflow 32.
    u64 r = 0, g = 0, b = 0, counted = 0;
    for (u32 k = 0; k < count; ++k) {
        u32 p = ReadLe16(pixels + 2 * k);
        if (p == ColourKey) continue;
        // Each component is scaled to 8 bits with its low bits zero, so full red counts as 248 and
        // full green as 252.
        r += (p >> 8) & 0xF8;
        g += (p >> 3) & 0xFC;
        b += (p & 0x1F) * 8;
        ++counted;
    }
    if (rgbOut) {
        // A picture that is all key has no colour to average.
        rgbOut[0] = counted ? (u8)(r / counted) : 0;
        rgbOut[1] = counted ? (u8)(g / counted) : 0;
        rgbOut[2] = counted ? (u8)(b / counted) : 0;
    }
    return 0;
}

i32 GetBitmapPixelIndex(u16 n, i32 x, i32 y) {
    const Bitmap *b = PixelRecord(n, x, y);
    if (!b) return -1;
    return b->Pixels[(u32)y * b->Width + (u32)x];
}

// Gives 0x00RRGGBB, so a colour is never negative and cannot be confused with the -1 for a bad
// record or position.
i32 GetBitmapPixelRgb(u16 n, i32 x, i32 y) {
    const Bitmap *b = PixelRecord(n, x, y);
    if (!b) return -1;
    u32 bytes = PictureBytesPerPixel(b->Bits);
    const u8 *p = b->Pixels + ((u32)y * b->Width + (u32)x) * bytes;
    switch (b->Bits) {
    case 8:
        // A picture with NO_PALETTE still gets a colour, because BitmapPalettePointer falls back
        // to PlanarPalette for numbers outside the table.
        return (i32)BitmapPaletteRgb(b->Palette, p[0]);
    case 15: {
        u32 v = ReadLe16(p);
        // Moves three 5-bit fields to the top of their bytes: 0x7C1F becomes 0xF800F8.
        return (i32)(((v >> 7) & 0xF8) << 16 | ((v >> 2) & 0xF8) << 8 | ((v << 3) & 0xFF));
    }
    case 16: {
        u32 v = ReadLe16(p);
        return (i32)(((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xFF));
    }
    case 24:
    case 32:
        return (i32)((u32)p[2] << 16 | (u32)p[1] << 8 | p[0]);
    default:
        return 0;
    }
}

// The value is stored unconverted, low byte first, so it must already be in the picture's format.
// Surplus high bytes are dropped: 0x11223344 in a 24-bit picture stores 44 33 22.
i16 SetBitmapPixel(u16 n, i32 x, i32 y, u32 value) {
    const Bitmap *b = PixelRecord(n, x, y);
    if (!b) return -1;
    u32 bytes = 0;
    switch (b->Bits) {
    case 8:
        bytes = 1;
        break;
    case 16:
        bytes = 2;
        break;
    case 24:
        bytes = 3;
        break;
    case 32:
        bytes = 4;
        break;
    default:
        return 0;
    }
    u8 *p = b->Pixels + ((u32)y * b->Width + (u32)x) * bytes;
    for (u32 k = 0; k < bytes; ++k) p[k] = (u8)(value >> (8 * k));
    WMarkTextureChanged(BitmapPointer(n));
    return 0;
}

i16 ShrinkBitmap(u16 n, u32 xStep, u32 yStep) {
    Bitmap *b = BitmapPointer(n);
    if (!b || !b->Pixels || b->Bits != 8) return -1;
    // Steps are 16.16 scale factors: 0x8000 halves and 0x10000 keeps the size. Anything larger
    // would enlarge the picture and break the in-place rewrite.
    if (xStep < 1 || xStep > 0x10000 || yStep < 1 || yStep > 0x10000) return -1;
    u32 width = b->Width, height = b->Height;
    u32 newWidth = (u32)(((u64)width * xStep) >> 16);
    u32 newHeight = (u32)(((u64)height * yStep) >> 16);
    // With no columns or rows left, newWidth - 1 or newHeight - 1 would wrap round, so no pixel is
    // moved.
    if (newWidth && newHeight) {
        // Every target lies at or before its source, so the block is rewritten in place.
        u8 *pixels = b->Pixels;
        for (u32 y = 0; y < height; ++y) {
            u32 row = (u32)(((u64)y * yStep) >> 16);
            if (row > newHeight - 1) row = newHeight - 1;
            for (u32 x = 0; x < width; ++x) {
                u32 column = (u32)(((u64)x * xStep) >> 16);
                // Rounding can point one past the end: width 3 at 0x8000 gives newWidth 1, yet x =
                // 2 maps to column 1 and is pulled back to 0.
                if (column > newWidth - 1) column = newWidth - 1;
                // Several sources may share a target and the last one stays; nothing is averaged.
                pixels[row * newWidth + column] = pixels[y * width + x];
            }
        }
    }
    b->Width = (u16)newWidth;
    b->Height = (u16)newHeight;
    WMarkTextureChanged(b);
    return 0;
}
