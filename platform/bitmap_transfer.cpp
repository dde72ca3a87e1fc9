// Engine pictures onto display surfaces: pixels converted to a surface's format,
// copied into a window's drawing buffer, or turned to 5-5-5 in place; and whether
// a port's window has a 3D device.
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

namespace {

// Copies engine pixels out of bitmaps or rewrites them in place; where a 16-bit source is
// converted, it is read as 5-6-5. CopyBitmapToSurface splits each pixel into red, green and blue
// and has Pixel16 pack them for 16-bit surfaces, while CopyBitmapToWindow copies bytes unchanged
// unless SF_SHOW_555 calls for To555 on the way. To555 shifts red and green down one bit, drops
// green's lowest and leaves the top bit clear, so 0xFFFF becomes 0x7FFF. PortIs3D stands apart and
// only tests a port flag.
u16 To555(u16 p) {
    return (u16)(((p >> 1) & 0x7FE0) | (p & 31));
}

u32 BytesOf(u16 bits) {
    return bits == 15 ? 2 : (bits + 7u) / 8u;
}

// The 16-bit destination pixel of a colour by the engine's colour masks; false
// for a format this copy does not write.
bool Pixel16(u32 r, u32 g, u32 b, bool keyed, u16 *out) {
    // Formats with alpha give keyed pixels alpha 0 and others full alpha; those without ignore
    // keyed. Orange (255, 128, 0) packs to 0xFC00 in 5-6-5 and 0xFF80 in 4-4-4-4.
    if (ColRMask == 0xF800 && ColAMask == 0) {
        *out = (u16)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    } else if (ColRMask == 0x7C00 && ColAMask == 0x8000) {
        *out = (u16)((keyed ? 0 : 0x8000) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    } else if (ColRMask == 0x7C00 && ColAMask == 0) {
        *out = (u16)((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    } else if (ColAMask == 0xF000 && ColRMask == 0x0F00) {
        *out = (u16)((keyed ? 0 : 0xF000) | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Source rows are packed, while destination rows follow destinationPitch in bytes. The answer is 0
// in every case, null pointers included.
i32 CopyBitmapToSurface(const Bitmap *bitmap, const u8 *pixels, u8 *destination, u16 sourceBits,
                        u16 destinationBits, u16 width, u16 height, u32 destinationPitch,
                        u32 colourKey) {
    if (!pixels || !destination) return 0;
    u16 palette = bitmap ? bitmap->Palette : NO_PALETTE;
    u32 sourceBytes = sourceBits == 8 ? 1 : 2;
    for (u32 y = 0; y < height; ++y) {
        const u8 *in = pixels + (size_t)y * width * sourceBytes;
        u8 *out = destination + (size_t)y * destinationPitch;
        for (u32 x = 0; x < width; ++x) {
            u32 value = sourceBytes == 1 ? in[x] : (u32)(in[2 * x] | in[2 * x + 1] << 8);
            u32 r, g, b;
            if (sourceBits == 8) {
                if (palette == NO_PALETTE) {
                    // Without a palette the index itself is the grey level.
                    r = g = b = value;
                } else {
                    u32 rgb = BitmapPaletteRgb(palette, (u8)value);
                    r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
                }
            } else {
                r = (value >> 8) & 0xF8, g = (value >> 3) & 0xFC, b = (value & 31) * 8;
            }
            if (destinationBits == 8) {
                out[x] = (u8)value;
            } else if (destinationBits == 16) {
                u16 p;
                // The key is compared with the raw source value, a palette index for 8-bit
                // pictures. When Pixel16 refuses the format, the destination pixel keeps its old
                // value.
                if (Pixel16(r, g, b, value == colourKey, &p)) {
                    out[2 * x] = (u8)p;
                    out[2 * x + 1] = (u8)(p >> 8);
                }
            } else if (destinationBits == 32) {
                u32 p = r << 16 | g << 8 | b;
                for (u32 k = 0; k < 4; ++k) out[4 * x + k] = (u8)(p >> (8 * k));
            }
        }
    }
    return 0;
}

// Rows advance by the window's own line length; a picture of another pixel size
// than the window's is refused rather than written across its lines.
i32 CopyBitmapToWindow(u16 bitmap, u16 window) {
    Bitmap *b = BitmapPointer(bitmap);
    Window *w = WindowPointer(window);
    if (!b || !b->Pixels || !w) return -1;
    u32 bytes = BytesOf(b->Bits);
    if (bytes != w->PixelBytes) return -1;
    u8 *target = WGetDrawBuffer(w);
    if (!target) return -1;
    u32 width = b->Width < w->Width ? b->Width : w->Width;
    u32 height = b->Height < w->Height ? b->Height : w->Height;
    bool to555 = bytes == 2 && (SystemFlags & SF_SHOW_555);
    for (u32 y = 0; y < height; ++y) {
        // The step is the full picture width, not the clipped one; otherwise a picture wider than
        // the window would slant.
        const u8 *in = b->Pixels + (size_t)y * b->Width * bytes;
        u8 *out = target + (size_t)y * w->Pitch;
        for (u32 i = 0; i < width * bytes; i += bytes) {
            if (to555) {
                u16 p = To555((u16)(in[i] | in[i + 1] << 8));
                out[i] = (u8)p;
                out[i + 1] = (u8)(p >> 8);
            } else {
                for (u32 k = 0; k < bytes; ++k) out[i + k] = in[i + k];
            }
        }
    }
    return 0;
}

// Meant to run once per picture: Bits stays 16, so a second call shifts again and 0xF800 goes to
// 0x7C00, then 0x3E00.
i32 ConvertBitmapTo555(u16 bitmap) {
    Bitmap *b = BitmapPointer(bitmap);
    if (!(SystemFlags & SF_SHOW_555) || !b || !b->Pixels || b->Bits != 16) return -1;
    u32 count = (u32)b->Width * b->Height;
    for (u32 i = 0; i < count; ++i) {
        u16 p = To555((u16)(b->Pixels[2 * i] | b->Pixels[2 * i + 1] << 8));
        b->Pixels[2 * i] = (u8)p;
        b->Pixels[2 * i + 1] = (u8)(p >> 8);
    }
    return 0;
}

// Answers the flag bit itself, not 1. A missing port gives -1, which is non-zero too, so a plain
// truth test takes it for a 3D port.
i32 PortIs3D(u16 port) {
    Port *p = PortPointer(port);
    return p ? p->Flags & PF_ZBUFFER : -1;
}
