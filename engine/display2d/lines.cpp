// Lines: clipping to the drawing state's clip rectangle, the line members of
// each pixel size, the shaded 8-bit lines and the fixed-point square root.
#include <cmath>
#include <cstring>
#include "engine/core/system.h"
#include "engine/display2d/blit_area.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/wide_blits.h"

namespace {

enum : u32 { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_BELOW = 4, OUT_ABOVE = 8 };

struct LineEnds {
    i64 x[2], y[2], i[2];
};

struct ClipBox {
    i64 left, top, right, bottom;
};

u32 OutCode(const ClipBox &c, i64 x, i64 y) {
    u32 code = 0;
    if (x < c.left) code |= OUT_LEFT;
    if (x > c.right) code |= OUT_RIGHT;
    if (y > c.bottom) code |= OUT_BELOW;
    if (y < c.top) code |= OUT_ABOVE;
    return code;
}

i64 Between(i64 v, i64 a, i64 b) {
    i64 lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : v > hi ? hi : v;
}

// Outcode clipping. An outside end moves to the edge it crosses; the other
// coordinate (and the end value) follows the line from the first end by the
// 16.16 fraction (edge - x0) / (x1 - x0), in 64 bits so long spans cannot
// overflow. A moved point is kept between the current ends, so rounding can
// never carry it back across an edge it was already moved to.
bool ClipEnds(LineEnds *e) {
    ClipBox c{ClipLeft(), ClipTop(), ClipRight, ClipBottom};
    const LineEnds o = *e;
    for (i32 round = 0; round < 16; ++round) {
        u32 code[2] = {OutCode(c, e->x[0], e->y[0]), OutCode(c, e->x[1], e->y[1])};
        if (!(code[0] | code[1])) return true;
        if (code[0] & code[1]) return false;
        i32 k = code[0] ? 0 : 1;
        i64 x, y, t;
        if (code[k] & (OUT_LEFT | OUT_RIGHT)) {
            x = code[k] & OUT_LEFT ? c.left : c.right;
            t = ((x - o.x[0]) << 16) / (o.x[1] - o.x[0]);
            y = Between(o.y[0] + ((t * (o.y[1] - o.y[0])) >> 16), e->y[0], e->y[1]);
        } else {
            y = code[k] & OUT_ABOVE ? c.top : c.bottom;
            t = ((y - o.y[0]) << 16) / (o.y[1] - o.y[0]);
            x = Between(o.x[0] + ((t * (o.x[1] - o.x[0])) >> 16), e->x[0], e->x[1]);
        }
        e->i[k] = Between(o.i[0] + ((t * (o.i[1] - o.i[0])) >> 16), e->i[0], e->i[1]);
        e->x[k] = x;
        e->y[k] = y;
    }
    return false;
}

// Steps one pixel at a time along the major axis, as the error term says.
template <class Put> void Trace(const LineEnds &e, Put &put) {
    i32 x0 = (i32)e.x[0], y0 = (i32)e.y[0], x1 = (i32)e.x[1], y1 = (i32)e.y[1];
    i32 dx = x1 > x0 ? x1 - x0 : x0 - x1;
    i32 dy = y1 > y0 ? y1 - y0 : y0 - y1;
    i64 across = (x1 >= x0 ? 1 : -1) * (i64)PixelBytes;
    i64 down = (y1 >= y0 ? 1 : -1) * (i64)LineBytes;
    u8 *p = TargetPixel(x0, y0);
    i64 major = across, minor = down;
    i32 n = dx, m = dy;
    if (dx <= dy) major = down, minor = across, n = dy, m = dx;
    i32 error = n / 2;
    for (i32 i = 0;; ++i) {
        put(p);
        if (i == n) break;
        p += major;
        error -= m;
        if (error < 0) {
            error += n;
            p += minor;
        }
    }
}

template <class Put> void DrawLine(i64 x0, i64 y0, i64 x1, i64 y1, bool port, Put put) {
    if (!DrawBuffer) return;
    if (port) {
        i64 ox = (i64)PortLeft + PortOffsetX, oy = (i64)PortTop + PortOffsetY;
        x0 += ox, x1 += ox, y0 += oy, y1 += oy;
    }
    LineEnds e{{x0, x1}, {y0, y1}, {0, 0}};
    if (!ClipEnds(&e)) return;
    Trace(e, put);
}

struct Put8 {
    u8 c;
    void operator()(u8 *p) const { *p = c; }
};
struct Put16 {
    u16 c;
    void operator()(u8 *p) const { memcpy(p, &c, 2); }
};
struct Put32 {
    u32 c;
    void operator()(u8 *p) const { memcpy(p, &c, 4); }
};

// The colour of an index as the fills and blits make it, whichever way the
// palette holds its components, so a line beside a filled box of the same
// index is the same colour.
u16 Pixel16(u32 colour) {
    return wide::Pixels<u16>::Colour(PlanarPalette, colour & 255);
}
u32 Pixel32(u32 colour) {
    return wide::Pixels<u32>::Colour(PlanarPalette, colour & 255);
}

// The target address of port point (x, y), or null outside the clip rectangle.
u8 *PlotAddress(i32 x, i32 y) {
    if (!DrawBuffer) return nullptr;
    i64 px = (i64)x + PortOffsetX + PortLeft, py = (i64)y + PortOffsetY + PortTop;
    if (px < ClipLeft() || px > ClipRight || py < ClipTop() || py > ClipBottom) return nullptr;
    return TargetPixel((i32)px, (i32)py);
}

// Intensity in 16.16; each pixel takes the colour's entry in remap table
// intensity / 16 of the current palette.
struct PutShaded {
    const u8 *tables[PALETTE_REMAP_TABLES];
    u8 colour;
    i64 intensity, step;
    void operator()(u8 *p) {
        i64 t = intensity >> 20;
        t = t < 0 ? 0 : t >= PALETTE_REMAP_TABLES ? PALETTE_REMAP_TABLES - 1 : t;
        *p = tables[t][colour];
        intensity += step;
    }
};

void ShadedLine(i64 x0, i64 y0, i64 x1, i64 y1, u32 colour, i32 i0, i32 i1, bool port) {
    if (!DrawBuffer || !CurrentPalette) return;
    if (port) {
        i64 ox = (i64)PortLeft + PortOffsetX, oy = (i64)PortTop + PortOffsetY;
        x0 += ox, x1 += ox, y0 += oy, y1 += oy;
    }
    LineEnds e{{x0, x1}, {y0, y1}, {i0, i1}};
    if (!ClipEnds(&e)) return;
    PutShaded put;
    for (u32 k = 0; k < PALETTE_REMAP_TABLES; ++k)
        put.tables[k] = CurrentPalette->Remap[k] ? CurrentPalette->Remap[k] : IdentityTable;
    put.colour = (u8)colour;
    u64 dx = (u64)(e.x[1] > e.x[0] ? e.x[1] - e.x[0] : e.x[0] - e.x[1]);
    u64 dy = (u64)(e.y[1] > e.y[0] ? e.y[1] - e.y[0] : e.y[0] - e.y[1]);
    u64 square = dx * dx + dy * dy;
    u32 length = FixedSqrt(square > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)square);
    put.intensity = e.i[0] * 65536;
    put.step = length ? ((e.i[1] - e.i[0]) << 24) / (i64)length : 0;
    Trace(e, put);
}

} // namespace

i32 ClipLine(i32 *x0, i32 *y0, i32 *x1, i32 *y1) {
    LineEnds e{{*x0, *x1}, {*y0, *y1}, {0, 0}};
    if (!ClipEnds(&e)) return 0;
    *x0 = (i32)e.x[0], *y0 = (i32)e.y[0], *x1 = (i32)e.x[1], *y1 = (i32)e.y[1];
    return 1;
}

i32 ClipShadedLine(i32 *x0, i32 *y0, i32 *x1, i32 *y1, i32 *i0, i32 *i1) {
    LineEnds e{{*x0, *x1}, {*y0, *y1}, {*i0, *i1}};
    if (!ClipEnds(&e)) return 0;
    *x0 = (i32)e.x[0], *y0 = (i32)e.y[0], *x1 = (i32)e.x[1], *y1 = (i32)e.y[1];
    *i0 = (i32)e.i[0], *i1 = (i32)e.i[1];
    return 1;
}

void PortLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, true, Put8{(u8)colour});
}
void WindowLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, false, Put8{(u8)colour});
}
void PortLine16(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, true, Put16{Pixel16(colour)});
}
void WindowLine16(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, false, Put16{Pixel16(colour)});
}
void PortLine32(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, true, Put32{Pixel32(colour)});
}
void WindowLine32(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    DrawLine(x0, y0, x1, y1, false, Put32{Pixel32(colour)});
}

void PlotPixel16(i32 x, i32 y, u32 colour) {
    if (u8 *p = PlotAddress(x, y)) Put16{Pixel16(colour)}(p);
}
void PlotPixel24(i32 x, i32 y, u32 colour) {
    if (u8 *p = PlotAddress(x, y)) {
        p[0] = (u8)(colour >> 16);
        p[1] = (u8)(colour >> 8);
        p[2] = (u8)colour;
    }
}
void PlotPixel32(i32 x, i32 y, u32 colour) {
    if (u8 *p = PlotAddress(x, y)) Put32{Pixel32(colour)}(p);
}

void ShadedPortLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour, i32 i0, i32 i1) {
    ShadedLine(x0, y0, x1, y1, colour, i0, i1, true);
}
void ShadedWindowLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour, i32 i0, i32 i1) {
    ShadedLine(x0, y0, x1, y1, colour, i0, i1, false);
}

// Bit by bit from the top: 16 result bits.
// The whole root of a 32-bit value, with 8 fraction bits. A double holds every
// u32 exactly and its square root is correctly rounded, so truncating it gives
// the exact integer root; that is several times faster than a bitwise loop
// whose branches the processor cannot predict.
u32 FixedSqrt(u32 value) {
    return (u32)std::sqrt((double)value) << 8;
}
