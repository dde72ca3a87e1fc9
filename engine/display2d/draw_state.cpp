// The drawing state: where the primitives draw. A whole window (SetCurrentWindow),
// a plain memory block (SelectSurface), or nothing at all.
#include "engine/display2d/draw_state.h"
#include <cstdint>
#include "engine/display2d/window.h"
#include "platform/display.h"

i32 PortLeft, PortTop;
i32 ClipRight = -1, ClipBottom = -1;
i32 PortWidth, PortHeight;
i32 PortOffsetX, PortOffsetY;
u32 LineBytes, LineWords, LineDwords;
u32 PixelBytes;
u8 *DrawBuffer;

void ClearDrawTarget() {
    PortLeft = PortTop = 0;
    ClipRight = ClipBottom = -1;
    PortWidth = PortHeight = 0;
    PortOffsetX = PortOffsetY = 0;
    LineBytes = LineWords = LineDwords = 0;
    PixelBytes = 0;
    DrawBuffer = nullptr;
    SelectDrawPrimitives(0);
}

i16 SetCurrentWindow(u16 window) {
    Window *w = WindowPointer(window);
    if (!w) return -1;
    CurrentWindowNumber = window;
    CurrentWindow = w;
    PortWidth = w->Width;
    PortHeight = w->Height;
    PortLeft = PortTop = PortOffsetX = PortOffsetY = 0;
    ClipRight = (i32)w->Width - 1;
    ClipBottom = (i32)w->Height - 1;
    SetDrawTargetWindow(w);
    return 0;
}

void SetDrawTargetWindow(Window *w) {
    LineBytes = w->Pitch;
    LineWords = LineBytes / 2;
    LineDwords = LineBytes / 4;
    PixelBytes = w->PixelBytes;
    DrawBuffer = WGetDrawBuffer(w);
    SelectDrawPrimitives(PixelBytes);
}

// Lines are the rectangle's width long, so the block's first pixel is (x0, y0):
// DrawBuffer is placed where pixel (0, 0) would be for the primitives' addressing.
void SelectSurface(u8 *pixels, i16 x0, i16 y0, i16 x1, i16 y1, u16 bits) {
    // An inverted rectangle has no lines to address.
    if (x1 < x0 || y1 < y0) {
        ClearDrawTarget();
        return;
    }
    PortLeft = x0;
    PortTop = y0;
    ClipRight = x1;
    ClipBottom = y1;
    PortWidth = x1 - x0 + 1;
    PortHeight = y1 - y0 + 1;
    PortOffsetX = PortOffsetY = 0;
    LineBytes = (u32)((x1 - x0 + 1) * bits / 8);
    LineWords = LineBytes / 2;
    LineDwords = LineWords / 2;
    PixelBytes = bits / 8u;
    SelectDrawPrimitives(PixelBytes);
    intptr_t bias = (intptr_t)y0 * (intptr_t)LineBytes + (intptr_t)x0 * (intptr_t)PixelBytes;
    DrawBuffer = pixels ? (u8 *)((uintptr_t)pixels - (uintptr_t)bias) : nullptr;
}

u8 *GetDrawBuffer() {
    return DrawBuffer;
}

u8 *SetDrawBuffer(u8 *address) {
    DrawBuffer = address;
    return address;
}
