// Lines, box outlines and filled boxes drawn into the current sprite port.
#include "engine/display2d/font_internal.h"
#include "engine/display2d/primitives.h"

void DrawLine(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    if (!SelectTextTarget()) return;
    DrawPrimitives.PortLine(x0, y0, x1, y1, colour);
}

// Narrower or lower than two pixels has no outline to draw.
void DrawBox(i32 x, i32 y, i32 width, i32 height, u32 colour) {
    if (width < 2 || height < 2) return;
    if (!SelectTextTarget()) return;
    i32 right = x + width - 1, bottom = y + height - 1;
    DrawPrimitives.PortLine(x, y, right, y, colour);
    DrawPrimitives.PortLine(x, bottom, right, bottom, colour);
    DrawPrimitives.PortLine(x, y, x, bottom, colour);
    DrawPrimitives.PortLine(right, y, right, bottom, colour);
}

void DrawFilledBox(i32 x, i32 y, i32 width, i32 height, u32 colour) {
    if (width < 1 || height < 1) return;
    if (!SelectTextTarget()) return;
    DrawPrimitives.BlitRect(BLIT_FILL, x, y, width, height, nullptr, colour, 8);
}
