// Surfaces drawn as dots for inspection, through the current viewport.
#include "engine/display2d/draw_state.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/surface.h"

namespace {

constexpr u32 DOT_COLOUR = 15;
// Finer steps would only plot the same pixels again.
constexpr u32 MOST_DOTS_A_SIDE = 65536;

// Dots a side of a cell at the step: those below 1.
u32 DotsAlong(float step) {
    u32 n = 0;
    while (n < MOST_DOTS_A_SIDE && (float)n * step < 1.0f) ++n;
    return n;
}

// On screen when in front of the near plane and within 32 bits.
bool Plot(const ViewPort *vp, const FloatVector &world) {
    ScreenVertex view{}, screen{};
    WorldToView(vp, &world, &view);
    if (!(view.Z >= vp->Near)) return false;
    ProjectPoint(vp, &view, &screen);
    if (!(screen.X > -2147483648.0f && screen.X < 2147483648.0f && screen.Y > -2147483648.0f &&
          screen.Y < 2147483648.0f))
        return false;
    DrawPrimitives.PlotPixel((i32)screen.X, (i32)screen.Y, DOT_COLOUR);
    return true;
}

} // namespace

u16 DrawSurfaceDots(i16 slot, float stepU, float stepW) {
    if (slot < 0 || slot >= (i16)MAXSURFACES || (Surfaces[slot].Flags & SURF_FREE) ||
        !(stepU > 0.0f) || !(stepW > 0.0f))
        return 65535;
    const ViewPort *vp = CurrentViewPort;
    if (!vp) return 0;
    const Surface &s = Surfaces[slot];
    const u32 across = DotsAlong(stepU), down = DotsAlong(stepW);
    for (i16 cell = 0; cell < s.CellCount; ++cell)
        for (u32 i = 0; i < across; ++i)
            for (u32 j = 0; j < down; ++j) {
                FloatVector p;
                if (SurfaceCellPoint(slot, cell, (float)i * stepU, (float)j * stepW, &p) == 0)
                    Plot(vp, p);
            }
    return 0;
}

i16 DrawAllSurfaceDots(float stepU, float stepW) {
    for (i16 slot = 0; slot < (i16)MAXSURFACES; ++slot)
        if (!(Surfaces[slot].Flags & SURF_FREE)) DrawSurfaceDots(slot, stepU, stepW);
    return 0;
}

ScreenVertex *ProjectToViewPort(const FloatVector4 *world, ScreenVertex *screen) {
    const ViewPort *vp = CurrentViewPort;
    if (!vp || !world || !screen) return nullptr;
    const FloatVector w{world->X, world->Y, world->Z};
    ScreenVertex view{};
    WorldToView(vp, &w, &view);
    return ProjectPoint(vp, &view, screen);
}
