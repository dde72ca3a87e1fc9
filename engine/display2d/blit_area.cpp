// Placement of a blit rectangle in the drawing target.
#include "engine/display2d/blit_area.h"
#include <array>
#include "engine/display2d/draw_state.h"

namespace {
// Turns a rectangle in port coordinates into a drawable area: PlaceBlitArea adds the origin and
// port offset, cuts the result to the clip bounds, and fills a BlitArea with the first pixel's
// address, the remaining size and the source columns and rows to skip. It reads the shared drawing
// state, so a target must be selected first. The identity table is built at compile time.
constexpr std::array<u8, 256> MakeIdentity() {
    std::array<u8, 256> t{};
    for (u32 i = 0; i < 256; ++i) t[i] = (u8)i;
    return t;
}
constexpr std::array<u8, 256> IDENTITY = MakeIdentity();
} // namespace

const u8 *const IdentityTable = IDENTITY.data();

i32 ClipLeft() {
    return PortLeft > 0 ? PortLeft : 0;
}
i32 ClipTop() {
    return PortTop > 0 ? PortTop : 0;
}

u8 *TargetPixel(i32 px, i32 py) {
    return DrawBuffer + (i64)py * LineBytes + (i64)px * PixelBytes;
}

bool PlaceBlitArea(i32 x, i32 y, i32 width, i32 height, BlitArea *area) {
    if (width <= 0 || height <= 0 || !DrawBuffer) return false;
    // 64-bit so that far-off rectangles cannot wrap back into the target.
    i64 px = (i64)x + PortOffsetX + PortLeft;
    i64 py = (i64)y + PortOffsetY + PortTop;
    i64 left = ClipLeft(), top = ClipTop();
    if (px > ClipRight || py > ClipBottom) return false;
    if (px + width <= left || py + height <= top) return false;
    // With left 10, px 4 and width 20, skipX is 6, x0 is 10 and x1 is 23: 14 columns are drawn,
    // starting at source column 6.
    i64 skipX = px < left ? left - px : 0;
    i64 skipY = py < top ? top - py : 0;
    i64 x0 = px + skipX, y0 = py + skipY;
    i64 x1 = px + width - 1, y1 = py + height - 1;
    bool cut = skipX || skipY;
    if (x1 > ClipRight) x1 = ClipRight, cut = true;
    if (y1 > ClipBottom) y1 = ClipBottom, cut = true;
    if (x1 < x0 || y1 < y0) return false; // an empty clip rectangle
    area->dest = TargetPixel((i32)x0, (i32)y0);
    area->width = (i32)(x1 - x0 + 1);
    area->height = (i32)(y1 - y0 + 1);
    area->skipX = (i32)skipX;
    area->skipY = (i32)skipY;
    area->cut = cut;
    return true;
}
