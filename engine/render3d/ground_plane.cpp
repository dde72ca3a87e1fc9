// The textured ground plane: per port row, the rays through the row's end
// pixels meet the plane y = 0, and the row steps linearly in texture space
// between the two hits. Positions are 16.16 in 64 bits: a ray may meet the
// ground 64 eye heights away, which at 16.16 is past 32 bits for any eye
// above 512 units.
#include "engine/render3d/ground_plane.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span32_pixels.h"
#include "engine/world3d/point_transform.h"

namespace {

// Hits are held this far out (ground units), so that 16.16 positions and
// their differences always fit 64 bits.
constexpr float POSITION_LIMIT = 1099511627776.0f; // 2^40
constexpr u32 TEXEL_SHIFT = 16 + 5;                // 16.16, then 32 units a texel

i64 Truncated(float f) {
    if (!(f == f)) return 0;
    if (f >= POSITION_LIMIT) return (i64)POSITION_LIMIT;
    if (f <= -POSITION_LIMIT) return -(i64)POSITION_LIMIT;
    return (i64)f;
}

struct Texels {
    const u8 *pixels;
    u32 exponent;
    u64 width, height;
};

// A row's texture positions in 16.16: u across the texture, v down it.
struct RowSteps {
    i64 u, v, du, dv;
};

enum RowKind { ROW_INSIDE, ROW_BESIDE, ROW_CROSSING };

bool Inside(const Texels &t, i64 u, i64 v) {
    return (u64)(u >> TEXEL_SHIFT) < t.width && (u64)(v >> TEXEL_SHIFT) < t.height;
}

// Both ends inside: every pixel is; both beyond one side: none is.
RowKind Classify(const Texels &t, i64 u0, i64 v0, i64 u1, i64 v1) {
    if (Inside(t, u0, v0) && Inside(t, u1, v1)) return ROW_INSIDE;
    const i64 tu0 = u0 >> TEXEL_SHIFT, tu1 = u1 >> TEXEL_SHIFT;
    const i64 tv0 = v0 >> TEXEL_SHIFT, tv1 = v1 >> TEXEL_SHIFT;
    const i64 w = (i64)t.width, h = (i64)t.height;
    if ((tu0 < 0 && tu1 < 0) || (tu0 >= w && tu1 >= w) || (tv0 < 0 && tv1 < 0) ||
        (tv0 >= h && tv1 >= h))
        return ROW_BESIDE;
    return ROW_CROSSING;
}

// One row of count pixels; a crossing row tests each texel and writes 0
// outside the texture.
template <class P, class Colour>
void DrawRow(u8 *out, i32 count, RowSteps s, RowKind kind, const Texels &t, Colour colour) {
    if (kind == ROW_INSIDE) {
        for (i32 i = 0; i < count; ++i, out += sizeof(P)) {
            const size_t at =
                (size_t)(s.u >> TEXEL_SHIFT) + ((size_t)(s.v >> TEXEL_SHIFT) << t.exponent);
            span::Store<P>(out, colour(t.pixels[at]));
            s.u += s.du, s.v += s.dv;
        }
        return;
    }
    for (i32 i = 0; i < count; ++i, out += sizeof(P)) {
        const u64 column = (u64)(s.u >> TEXEL_SHIFT), row = (u64)(s.v >> TEXEL_SHIFT);
        const P c = column < t.width && row < t.height
                        ? colour(t.pixels[column + (row << t.exponent)])
                        : (P)0;
        span::Store<P>(out, c);
        s.u += s.du, s.v += s.dv;
    }
}

// The port is that of the drawing state, written only inside the clip box;
// port row k casts its rays for window row y1 - k at columns x0 and x1, and
// columns cut on the left advance the steps.
template <class P, class Colour>
void FillGround(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 exponent,
                u16 textureHeight, Colour colour) {
    const ViewPort *vp = RasterViewPort;
    if (!vp || !destination || !pixels || width <= 0 || height <= 0 || exponent > 15 ||
        !textureHeight)
        return;
    LoadRasterClip();
    const i32 x0 = ::PortLeft, y0 = ::PortTop;
    const i32 x1 = x0 + width - 1, y1 = y0 + height - 1;
    const i32 first = x0 > Raster.PortLeft ? x0 : Raster.PortLeft;
    const i32 last = x1 < Raster.ClipRight ? x1 : Raster.ClipRight;
    const i32 top = y0 > Raster.PortTop ? y0 : Raster.PortTop;
    const i32 bottom = y1 < Raster.ClipBottom ? y1 : Raster.ClipBottom;
    if (first > last || top > bottom) return;
    const Texels t{pixels, exponent, (u64)1 << exponent, textureHeight};
    const float uOrigin = (float)(t.width * 16), vOrigin = (float)(t.height * 16);
    for (i32 y = top; y <= bottom; ++y) {
        const i32 rayRow = y1 - (y - y0);
        FloatVector a, b;
        if (ScreenToGround(vp, x0, rayRow, &a, 0) != 0) continue;
        if (ScreenToGround(vp, x1, rayRow, &b, 0) != 0) continue;
        const i64 u0 = Truncated(uOrigin - a.Z) * 65536, v0 = Truncated(vOrigin - a.X) * 65536;
        const i64 u1 = Truncated(uOrigin - b.Z) * 65536, v1 = Truncated(vOrigin - b.X) * 65536;
        const RowKind kind = Classify(t, u0, v0, u1, v1);
        if (kind == ROW_BESIDE) continue;
        RowSteps s{u0, v0, (u1 - u0) / width, (v1 - v0) / width};
        s.u += (i64)(first - x0) * s.du;
        s.v += (i64)(first - x0) * s.dv;
        u8 *out = destination + (size_t)y * Raster.LineBytes + (size_t)first * sizeof(P);
        DrawRow<P>(out, last - first + 1, s, kind, t, colour);
    }
}

} // namespace

void GroundFill8(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 exponent,
                 u16 textureHeight) {
    FillGround<u8>(width, height, destination, pixels, exponent, textureHeight,
                   [](u8 texel) { return texel; });
}

// Texels become pixels through the texture planes, looked up once per fill.
void GroundRow16(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 exponent,
                 u16 textureHeight) {
    if (!Raster.TexturePalette) return;
    u16 colours[256];
    for (u32 i = 0; i < 256; ++i) colours[i] = span16::Packed(Raster.TexturePalette, i);
    FillGround<u16>(width, height, destination, pixels, exponent, textureHeight,
                    [&colours](u8 texel) { return colours[texel]; });
}

void GroundRow32(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 exponent,
                 u16 textureHeight) {
    if (!Raster.TexturePalette) return;
    u32 colours[256];
    for (u32 i = 0; i < 256; ++i) colours[i] = span32::Colour(Raster.TexturePalette, i);
    FillGround<u32>(width, height, destination, pixels, exponent, textureHeight,
                    [&colours](u8 texel) { return colours[texel]; });
}

void DrawGroundPlane(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 exponent,
                     u16 textureHeight) {
    switch (PixelBytes) {
    case 1:
        GroundFill8(width, height, destination, pixels, exponent, textureHeight);
        break;
    case 2:
        GroundRow16(width, height, destination, pixels, exponent, textureHeight);
        break;
    case 4:
        GroundRow32(width, height, destination, pixels, exponent, textureHeight);
        break;
    default:
        break;
    }
}
