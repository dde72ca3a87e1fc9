// The blit members of 16-bit targets and the direct 5-6-5 plot.
#include "engine/display2d/primitives_wide.h"
#include "engine/display2d/wide_blits.h"

// Routes 16-bit target blits into the shared wide templates, with sourceBits choosing the path:
// exactly 16 goes through the Direct functions, any other value is read as 8-bit. Only the remap
// member hands BlitRect a table; the others pass null.
void BlitRect16(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
                u16 sourceBits) {
    if (sourceBits == 16) {
        BlitRect16Direct(mode, x, y, width, height, source, colour);
        return;
    }
    wide::BlitRect<u16>(mode, x, y, width, height, source, colour, 8, nullptr);
}

void BlitRect16Direct(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour) {
    wide::BlitRect<u16>(mode, x, y, width, height, source, colour, 16, nullptr);
}

void ScaleBlit16(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                 const u8 *source, const u8 *, u32 flags, u16 sourceBits) {
    if (sourceBits == 16) {
        // The 0 fills a colour parameter that ScaleBlit16Direct ignores.
        ScaleBlit16Direct(mode, x, y, width, height, sourceWidth, sourceHeight, source, 0, flags);
        return;
    }
    wide::ScaleBlit<u16>(mode, x, y, width, height, sourceWidth, sourceHeight, source, flags, 8);
}

void ScaleBlit16Direct(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth,
                       i32 sourceHeight, const u8 *source, u32, u32 flags) {
    wide::ScaleBlit<u16>(mode, x, y, width, height, sourceWidth, sourceHeight, source, flags, 16);
}

void RemapBlit16(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour) {
    // Without this test a null table would reach BlitRect just as a plain blit's does.
    if (!CurrentRemapTable || !wide::IsRemapMode(mode)) return;
    wide::BlitRect<u16>(mode, x, y, width, height, source, colour, 8, CurrentRemapTable);
}

void PlotRgb16(i32 x, i32 y, u8 r, u8 g, u8 b) {
    if (PixelBytes != 2 || !DrawBuffer) return;
    // Summed in 64 bits so that extreme coordinates cannot wrap past the clip test; the narrowing
    // casts come after it.
    i64 px = (i64)x + PortOffsetX + PortLeft, py = (i64)y + PortOffsetY + PortTop;
    if (px < ClipLeft() || px > ClipRight || py < ClipTop() || py > ClipBottom) return;
    // Nothing masks the components, so r and b must be at most 31 and g at most 63: 1, 2, 3 gives
    // (64 | 2) * 32 | 3 = 2115.
    wide::Store<u16>(TargetPixel((i32)px, (i32)py), (u16)(((u32)r * 64 | g) * 32 | b));
}
