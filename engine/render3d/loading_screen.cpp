// The loading picture's fade: 16 passes, each drawing a screen polygon of the
// filter type one level darker than the last over the picture (or over what
// is in the window), through the viewport's own drawing of its polygons.
#include "engine/render3d/loading_screen.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "platform/display.h"
#include "platform/platform.h"

namespace {

constexpr u32 FADE_PASSES = 16;
constexpr float FADE_DEPTH = 100.0f;

// Level 0 first, then -1 .. -15. The filter type reads its level from the
// texture; the polygon's shade carries it too.
void FadePass(u16 handle, ViewPort *vp, Texture *filter, i32 level) {
    static const float corners[4][2] = {{0, 0}, {320, 0}, {320, 480}, {0, 480}};
    ScreenVertex quad[4] = {};
    for (u32 k = 0; k < 4; ++k) {
        quad[k].X = corners[k][0];
        quad[k].Y = corners[k][1];
        quad[k].Z = FADE_DEPTH;
    }
    BeginRasterFrame();
    ResetFrameLists();
    SelectPort(vp->PortHandle);
    SetRasterViewPort(vp);
    // The screen polygon is drawn at once, so the frame's routine must be
    // chosen before it, not only by the viewport's drawing after it.
    SelectPolygonRenderer(vp);
    filter->Filter[0] = (u8)(i8)level;
    DrawScreenPolygon(4, quad, filter, (i8)level);
    DrawViewPortPolygons(handle);
}

Texture FadeTexture() {
    Texture t{};
    t.Type = TEX_FILTER;
    t.Bitmap = -1;
    t.Palette = 0xFFFF;
    return t;
}

} // namespace

i16 ShowLoadingScreen(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp || !vp->Port) return -1;
    const u16 picture = LoadBitmap("loading.bif", nullptr, nullptr, nullptr, nullptr, 0, 0);
    const u16 window = (u16)vp->Port->Window;
    Texture filter = FadeTexture();
    for (u32 pass = 0; pass < FADE_PASSES; ++pass) {
        if (picture != NO_HANDLE) CopyBitmapToWindow(picture, window);
        FadePass(handle, vp, &filter, -(i32)pass);
        DumpWindow(window);
        WWaitVerticalBlank();
    }
    if (picture != NO_HANDLE) CloseBitmap(picture);
    return 0;
}

i16 FadeScreen() {
    ViewPort *vp = CurrentViewPort;
    if (!vp || !vp->Port) return 0;
    Texture filter = FadeTexture();
    for (u32 pass = 0; pass < FADE_PASSES; ++pass)
        FadePass(CurrentViewPortNumber, vp, &filter, -(i32)pass);
    return 0;
}
