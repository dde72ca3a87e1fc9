// Colour conversion for the drawing depth: palette indices and RGB colours to
// pixels through the colour tables OpenSystem builds, a picture's colour key, and
// the bit-by-bit square root.
#include "engine/display2d/colour_convert.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"

namespace {

// Turns palette indices and RGB colours into pixels, scaling brightness by an intensity that is
// cut to 255 because it indexes tables. IndexToPixel follows PixelBytes: one byte goes through the
// palette's remap tables, two bytes through PaletteColour8 and RgbToPixel16, and other sizes
// return the index unchanged. The key search and the square root stand apart from this path.
constexpr u16 FULL_INTENSITY = 255;
constexpr u32 KEY_BLOCK = 8;

u16 CutIntensity(u16 intensity) {
    return intensity > FULL_INTENSITY ? FULL_INTENSITY : intensity;
}

// The offset counts pixels, not bytes. The value is put together bytewise, lowest byte first, so
// the pixel needs no alignment.
u32 PixelAt(const u8 *pixels, u32 offset, u32 bytes) {
    const u8 *p = pixels + offset * bytes;
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return (u32)(p[0] | p[1] << 8);
    case 3:
        return (u32)(p[0] | p[1] << 8 | p[2] << 16);
    default:
        return (u32)(p[0] | p[1] << 8 | p[2] << 16) | (u32)p[3] << 24;
    }
}

bool BlockIsOneColour(const u8 *pixels, u32 width, u32 x, u32 y, u32 bytes, u32 colour) {
    for (u32 j = 0; j < KEY_BLOCK; ++j)
        for (u32 i = 0; i < KEY_BLOCK; ++i)
            if (PixelAt(pixels, (y + j) * width + x + i, bytes) != colour) return false;
    return true;
}

} // namespace

bool PaletteColour8(u16 index, u8 *r, u8 *g, u8 *b) {
    if (!CurrentPalette || !CurrentPalette->Rgb || index > 255) return false;
    const u8 *c = CurrentPalette->Rgb + index * 3;
    // Such palettes hold 5, 6 and 5 significant bits; the shifts bring them to the 8-bit scale, so
    // a red of 31 becomes 248.
    if (SystemFlags & SF_RGB565) {
        *r = (u8)(c[0] << 3);
        *g = (u8)(c[1] << 2);
        *b = (u8)(c[2] << 3);
    } else {
        *r = c[0];
        *g = c[1];
        *b = c[2];
    }
    return true;
}

u32 IndexToPixel(u16 index, u16 intensity) {
    intensity = CutIntensity(intensity);
    if (PixelBytes == 1) {
        if (!CurrentPalette || index > 255) return index;
        // The 256 intensities share sixteen tables: 40 uses table 2 and 255 uses table 15. A level
        // without a table leaves the index as it is.
        const u8 *remap = CurrentPalette->Remap[intensity / 16];
        return remap ? remap[index] : index;
    }
    if (PixelBytes == 2) {
        u8 r, g, b;
        if (!PaletteColour8(index, &r, &g, &b)) return index;
        return RgbToPixel16(r, g, b, intensity);
    }
    return index;
}

u16 RgbToPixel16(u16 r, u16 g, u16 b, u16 intensity) {
    intensity = CutIntensity(intensity);
    // The tables are indexed by the component's top bits, six for green and five for red and blue:
    // a green of 200 reads row 50.
    return (u16)(ColourTableGreen[(g & 0xFF) >> 2][intensity] |
                 ColourTableRed[(r & 0xFF) >> 3][intensity] |
                 ColourTableBlue[(b & 0xFF) >> 3][intensity]);
}

// Without the true-colour table (open flag 16 not given) the product is computed.
u32 RgbToPixel32(const u8 *c, u16 intensity) {
    u32 level = CutIntensity(intensity);
    u32 pixel = 0;
    for (u32 i = 0; i < 3; ++i) {
        // Both ways index or multiply by the cut level; computed, level 128 and component 200 give
        // 100.
        u32 scaled =
            ComponentScaleTable ? ComponentScaleTable[level * 256 + c[i]] : (level * c[i]) >> 8;
        pixel |= scaled << (8 * i);
    }
    return pixel;
}

u32 FindColourKey(const u8 *pixels, u16 width, u16 height, u16 bits) {
    u32 bytes = (bits + 7u) / 8u;
    if (pixels && bytes >= 1 && bytes <= 4 && width > KEY_BLOCK && height > KEY_BLOCK) {
        // These bounds keep the whole block inside the picture, and with it the right and lower
        // neighbours read below.
        for (u32 y = 0; y + KEY_BLOCK < height; ++y) {
            for (u32 x = 0; x + KEY_BLOCK < width; ++x) {
                u32 colour = PixelAt(pixels, y * width + x, bytes);
                // Two neighbours are compared first, since they rule out most starting points in a
                // detailed picture without a block scan.
                if (PixelAt(pixels, y * width + x + 1, bytes) != colour) continue;
                if (PixelAt(pixels, (y + 1) * width + x, bytes) != colour) continue;
                if (BlockIsOneColour(pixels, width, x, y, bytes, colour)) return colour;
            }
        }
    }
    // Chosen by bits, not bytes, because 15 and 16 bits both take two bytes per pixel.
    switch (bits) {
    case 16:
        return 0xF81F;
    case 15:
        return 0x7C1F;
    default:
        return 0;
    }
}

u32 FixedSqrt16(u32 value) {
    u32 root = 0;
    // A bit stays set if the square still fits. For 10, bits 8 and 4 fail, 2 and then 3 fit, so
    // the result is 3 << 8, or 768.
    for (i32 bit = 15; bit >= 0; --bit) {
        u32 trial = root | (1u << bit);
        if ((u64)trial * trial <= value) root = trial;
    }
    return root << 8;
}
