// Updating a sprite port: the prologue every port update shares (lost surfaces,
// clearing, depth buffer, background picture), then its sprites in depth order.
#include <cstring>
#include "engine/core/error.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/sprite_internal.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

namespace {

Window *WindowOf(const Port *p) {
    return p->Window >= 0 ? WindowPointer((u16)p->Window) : nullptr;
}

// The background is copied only where it covers the window exactly, pixel for
// pixel: same size and the same bytes per pixel as the window.
void CopyBackground(const Port *p, Window *w) {
    Bitmap *b = BitmapPointer(p->Background);
    if (!b || p->X0 != 0 || p->Y0 != 0) return;
    WLockWindow(w);
    u8 *dest = WGetDrawBuffer(w);
    bool fits = p->X1 == (i16)(w->Width - 1) && p->Y1 == (i16)(w->Height - 1) && b->Pixels &&
                b->Width == w->Width && b->Height == w->Height &&
                (b->Bits + 7u) / 8u == w->PixelBytes;
    if (fits && dest) {
        size_t row = (size_t)w->Width * w->PixelBytes;
        for (u32 y = 0; y < w->Height; ++y)
            memcpy(dest + (size_t)y * w->Pitch, b->Pixels + y * row, row);
    }
    WUnlockWindow(w);
}

// Back to the sprite port that was current before an update; none stays none.
void RestoreCurrent(u16 handle) {
    if (handle == NO_HANDLE) {
        CurrentSpritePortHandle = NO_HANDLE;
        CurrentSpritePort = nullptr;
    } else {
        SetCurrentSpritePort(handle);
    }
}

} // namespace

i16 SetPortBackground(u16 port, u16 bitmap) {
    Port *p = PortPointer(port);
    if (!p) return -1;
    p->Background = bitmap;
    return 0;
}

i16 BeginPortUpdate(u16 port) {
    Port *p = PortPointer(port);
    if (!p) return -1;
    Window *w = WindowOf(p);
    for (u16 n = 0; Bitmap *b = BitmapPointer(n); ++n)
        if (b->Pixels && b->Texture != NO_TEXTURE) WRestoreTexture(b);
    if (!w) return 0;
    WRestoreWindowSurfaces(w);
    if (!(p->Flags & PF_NO_CLEAR)) ClearPortArea(port, p->X0, p->Y0, p->X1, p->Y1);
    if (p->Flags & PF_ZBUFFER) WClearZBuffer(w, p->X0, p->Y0, p->X1, p->Y1);
    if (p->Background != NO_BACKGROUND) CopyBackground(p, w);
    return 0;
}

i16 UpdateSpritePort(u16 handle) {
    u16 remembered = CurrentSpritePortHandle;
    SetCurrentSpritePort(handle);
    SpritePort *sp = SpritePortRecord(handle);
    if (!sp) {
        ErrorMessage("Trying to update a spriteport which doesn't exist.", "", ERR_SERIOUS,
                     EC_WINDOWS);
        return -1;
    }
    i16 result = 0;
    u16 port = SpritePortPort(handle);
    Port *p = port != NO_HANDLE ? PortPointer(port) : nullptr;
    if (p && (p->Flags & PF_ON)) {
        BeginPortUpdate(port);
        // A port whose window has gone has nowhere to draw.
        if (SelectPort(port) != 0 || !sp->Root) {
            result = -1;
        } else {
            Sprite *order[MAXSPRITES];
            u32 count = CollectSprites(sp->Root, order, MAXSPRITES);
            for (u32 i = 0; i < count; ++i)
                if (!(order[i]->Flags & (SPF_OFF | SPF_FREE))) DrawSprite(order[i]);
            if (p->Flags & PF_MIRROR) MirrorPort(port);
        }
    }
    RestoreCurrent(remembered);
    return result;
}

i16 ShadeRectangle(i32 x, i32 y, i32 width, i32 height, i16 shade) {
    SetShadeTable(shade);
    DrawPrimitives.BlitRect(BLIT_SHADE, x, y, width, height, nullptr, 0, 8);
    return 0;
}
