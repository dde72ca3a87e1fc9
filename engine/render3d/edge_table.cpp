// The edge table: per window row the leftmost and rightmost boundary point
// added, filled row by row. One byte per pixel; the clip box is the
// rasteriser's, taken at every call.
#include "engine/render3d/edge_table.h"
#include <cstring>
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/raster_state.h"

// Collects shape outlines as one left and right column per row, then paints the span between them.
// The order is reset, add points, fill: a row counts as empty only when its EdgeLeft entry holds
// the mark, and filling does not clear the table. Rows are clipped as points arrive, but columns
// only at the fill, so a shape crossing the side of the clip box keeps its true span. The pixel
// plot and the keyed strips write straight to pixels and leave the table alone.
i16 EdgeLeft[EDGE_TABLE_ROWS];
i16 EdgeRight[EDGE_TABLE_ROWS];
// Opposite extremes, so the first accepted point replaces both.
i16 EdgeTop = EDGE_NO_TOP, EdgeBottom = EDGE_NO_BOTTOM;

namespace {

// A point's column as a table entry: never the empty mark, which lies below
// every column a window has.
i16 Entry(i32 x) {
    // -32768 is the empty mark, so the lower limit is -32767; a column of -40000 is stored as
    // that.
    return (i16)(x < -32767 ? -32767 : x > 32767 ? 32767 : x);
}

// Rows the table and the clip box both hold.
bool RowInTable(i32 y) {
    return y >= Raster.PortTop && y <= Raster.ClipBottom && y >= 0 && y < (i32)EDGE_TABLE_ROWS;
}

// Relies on the clip box already in Raster, so the public functions load it once and then add many
// points.
void Point(i32 x, i32 y) {
    if (!RowInTable(y)) return;
    const i16 e = Entry(x);
    if (EdgeLeft[y] == EDGE_EMPTY) {
        // The first point sets both edges, which is why a stale EdgeRight entry does no harm after
        // a reset of EdgeLeft alone.
        EdgeLeft[y] = EdgeRight[y] = e;
    } else if (e < EdgeLeft[y]) {
        EdgeLeft[y] = e;
    } else if (e > EdgeRight[y]) {
        EdgeRight[y] = e;
    }
    if (y < EdgeTop) EdgeTop = (i16)y;
    if (y > EdgeBottom) EdgeBottom = (i16)y;
}

void CirclePoints(i32 cx, i32 cy, i32 x, i32 y) {
    Point(cx + x, cy + y), Point(cx - x, cy + y), Point(cx + x, cy - y), Point(cx - x, cy - y);
    Point(cx + y, cy + x), Point(cx - y, cy + x), Point(cx + y, cy - x), Point(cx - y, cy - x);
}

// One octant from (r, 0) and its seven mirrors: the error term gains y^2's
// growth each step and, once it reaches x, gives back x^2's loss as x falls.
void Circle(i32 cx, i32 cy, i32 r) {
    // error holds x^2 + y^2 - r^2. For r = 3 the octant visits (3, 0), (3, 1) and (2, 2), then
    // stops as y passes x.
    i32 x = r, y = 0, error = 0;
    while (y <= x) {
        CirclePoints(cx, cy, x, y);
        error += 2 * y + 1;
        ++y;
        if (error >= x) {
            error -= 2 * x - 1;
            --x;
        }
    }
}

void Empty() {
    ResetEdgeTable(EdgeLeft);
}

// Finds the floor of the root one binary digit at a time, bit stepping down through powers of
// four. For 10, bit starts at 4 and the root goes 4, then 3.
u64 SquareRoot(u64 n) {
    u64 root = 0, bit = 1ull << 62;
    while (bit > n) bit >>= 2;
    for (; bit; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

} // namespace

void EdgeTablePoint(i32 x, i32 y) {
    LoadRasterClip();
    Point(x, y);
}

void EdgeTableEllipsePoints(i32 cx, i32 cy, i32 dx, i32 dy) {
    LoadRasterClip();
    Point(cx + dx, cy + dy), Point(cx - dx, cy + dy), Point(cx + dx, cy - dy), Point(cx - dx, cy - dy);
}

void EdgeTableCirclePoints(i32 cx, i32 cy, i32 x, i32 y) {
    LoadRasterClip();
    CirclePoints(cx, cy, x, y);
}

void EdgeTableCircle(i16 cx, i16 cy, i16 r) {
    LoadRasterClip();
    Circle(cx, cy, r);
}

void EdgeTableLine(i16 x0, i16 y0, i16 x1, i16 y1) {
    LoadRasterClip();
    const i32 dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const i32 sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool wide = dx >= dy;
    const i32 major = wide ? dx : dy, minor = wide ? dy : dx;
    i32 x = x0, y = y0, error = major / 2;
    for (i32 i = 0;; ++i) {
        Point(x, y);
        // Leaving after the plot includes both ends, and a line of one point ends before any step.
        // From (0, 0) to (5, 2) the rows are 0, 0, 1, 1, 2, 2.
        if (i == major) break;
        error -= minor;
        if (error < 0) {
            error += major;
            if (wide)
                y += sy;
            else
                x += sx;
        }
        if (wide)
            x += sx;
        else
            y += sy;
    }
}

void ResetEdgeTable(i16 *table) {
    if (table) {
        const u32 empty = 0x80008000u;
        // Each word covers two rows, and both its halves are the empty mark, so byte order does
        // not matter.
        for (u32 i = 0; i < EDGE_TABLE_ROWS / 2; ++i) memcpy(table + 2 * i, &empty, 4);
    }
    EdgeTop = EDGE_NO_TOP;
    EdgeBottom = EDGE_NO_BOTTOM;
}

void FillEdgeTable8() {
    if (EdgeTop == EDGE_NO_TOP || PixelBytes != 1 || !DrawBuffer) return;
    LoadRasterClip();
    // The clip box may have changed since the points were added, so rows are cut again here.
    const i32 first = EdgeTop > Raster.PortTop ? EdgeTop : Raster.PortTop;
    const i32 last = EdgeBottom < Raster.ClipBottom ? EdgeBottom : Raster.ClipBottom;
    for (i32 y = first < 0 ? 0 : first; y <= last && y < (i32)EDGE_TABLE_ROWS; ++y) {
        if (EdgeLeft[y] == EDGE_EMPTY) continue;
        const i32 left = EdgeLeft[y] > Raster.PortLeft ? EdgeLeft[y] : Raster.PortLeft;
        const i32 right = EdgeRight[y] < Raster.ClipRight ? EdgeRight[y] : Raster.ClipRight;
        if (left > right) continue;
        memset(DrawBuffer + (size_t)y * Raster.LineBytes + left, EDGE_FILL_COLOUR, (size_t)(right - left + 1));
    }
}

void FillTwoCircles8(i16 x1, i16 y1, i16 r1, i16 x2, i16 y2, i16 r2) {
    const i16 circles[2][3] = {{x1, y1, r1}, {x2, y2, r2}};
    for (const auto &c : circles) {
        if (c[2] == 0) continue;
        // Emptying between circles keeps a row they share from being filled across the gap. A
        // negative radius leaves the table empty and the fill returns at once.
        Empty();
        EdgeTableCircle(c[0], c[1], c[2]);
        FillEdgeTable8();
    }
}

void PlotPortPixel8(i32 x, i32 y, u8 colour) {
    if (PixelBytes != 1 || !DrawBuffer) return;
    // Uses the draw state directly, not Raster, and adds in 64 bits so a large x or y cannot wrap
    // into the clip box.
    const i64 px = (i64)x + PortOffsetX + PortLeft, py = (i64)y + PortOffsetY + PortTop;
    if (px < ClipLeft() || px > ClipRight || py < ClipTop() || py > ClipBottom) return;
    DrawBuffer[py * LineBytes + px] = colour;
}

// The sum of squares and its root in 64 bits: two 16.16 values of any size
// keep their direction.
void NormaliseFixed2D(i32 *x, i32 *y) {
    if (!x || !y || (*x == 0 && *y == 0)) return;
    const u64 sum = (u64)((i64)*x * *x) + (u64)((i64)*y * *y);
    // A non-zero vector has a sum of at least 1, so root is never 0. The vector (3.0, 4.0) gives
    // 39321 and 52428, about 0.6 and 0.8.
    const i64 root = (i64)(SquareRoot(sum) << 8);
    *x = (i32)(((i64)*x << 24) / root);
    *y = (i32)(((i64)*y << 24) / root);
}

void KeyedStripH8(u8 *row, i32 x, const u8 *pixels, i32 length, i32 sourceLength) {
    if (!row || !pixels || length <= 0 || sourceLength <= 0) return;
    LoadRasterClip();
    // Rounding the step down keeps the last sample inside the source. Three pixels over a length
    // of 6 step by 128 and read 0, 0, 1, 1, 2, 2.
    const i64 step = ((i64)sourceLength << 8) / length;
    // Starting at the first visible pixel, not moving x, keeps the sampling in place when the
    // strip is cut on the left. Only columns are clipped, so the caller must choose a valid row.
    i64 i = Raster.PortLeft - (i64)x > 0 ? Raster.PortLeft - (i64)x : 0;
    const i64 end = Raster.ClipRight - (i64)x < length - 1 ? Raster.ClipRight - (i64)x : length - 1;
    for (; i <= end; ++i)
        if (const u8 s = pixels[(i * step) >> 8]) row[x + i] = s;
}

void KeyedStripV8(u8 *base, i32 x, i32 y, const u8 *pixels, i32 length, i32 sourceLength) {
    if (!base || !pixels || length <= 0 || sourceLength <= 0) return;
    LoadRasterClip();
    // The column is the same for the whole strip, so one test settles it; rows are clipped through
    // the range of i.
    if (x < Raster.PortLeft || x > Raster.ClipRight) return;
    const i64 step = ((i64)sourceLength << 8) / length;
    i64 i = Raster.PortTop - (i64)y > 0 ? Raster.PortTop - (i64)y : 0;
    const i64 end = Raster.ClipBottom - (i64)y < length - 1 ? Raster.ClipBottom - (i64)y : length - 1;
    for (; i <= end; ++i)
        if (const u8 s = pixels[(i * step) >> 8]) base[(y + i) * (i64)Raster.LineBytes + x] = s;
}
