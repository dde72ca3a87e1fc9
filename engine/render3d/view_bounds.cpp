// The bounds of a shape against the view, tested before any of its points is
// transformed: a box of 8 corners, a mesh's grid box or a sphere, through the
// mesh point routine that fits the instance.
#include <cmath>
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/port.h"
#include "engine/render3d/mesh_draw.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

MeshPointRoutine ChooseRoutine(RamObject *o, const RomObject *s) {
    const bool parented = o->Flags & ROF_PARENTED;
    if (parented) BuildGlobalMatrix(o);
    if (s->ScaleExponent) {
        CoordScale = std::ldexp(1.0f, s->ScaleExponent);
        return parented ? TransformMeshPointChainedScaled : TransformMeshPointScaled;
    }
    return parented ? TransformMeshPointChained : TransformMeshPoint;
}

// Where the corners of a box lie. A corner at or nearer than Near has no
// screen position to trust (projection holds it at Near, which is not where
// its edges cross into the view), so the port is only judged from corners
// that all lie beyond it.
struct Corners {
    bool anyNearer = false, allNearer = true, allBeyond = true, allWithin = true;
    bool allLeft = true, allRight = true, allAbove = true, allBelow = true, allInPort = true;
    float deepest = -1e30f;

    void Add(const ScreenVertex &view, const ScreenVertex &screen, const ViewPort *vp, float left,
             float top, float right, float bottom) {
        const float z = view.Z;
        const bool nearer = z <= vp->Near;
        anyNearer = anyNearer || nearer;
        allNearer = allNearer && nearer;
        allBeyond = allBeyond && z > vp->Far;
        allWithin = allWithin && z <= vp->Far;
        if (z > deepest) deepest = z;
        allLeft = allLeft && screen.X < left;
        allRight = allRight && screen.X > right;
        allAbove = allAbove && screen.Y < top;
        allBelow = allBelow && screen.Y > bottom;
        allInPort = allInPort && screen.X >= left && screen.X <= right && screen.Y >= top &&
                    screen.Y <= bottom;
    }
    bool Outside() const {
        return allNearer || allBeyond ||
               (!anyNearer && (allLeft || allRight || allAbove || allBelow));
    }
    bool Inside() const { return !anyNearer && allWithin && allInPort; }
};

Corners TestBox(RamObject *o, ViewPort *vp, MeshPointRoutine routine, const FloatVector &min,
                const FloatVector &max) {
    const float left = (float)ClipLeft(), top = (float)ClipTop();
    const float right = (float)ClipRight, bottom = (float)ClipBottom;
    Corners c;
    for (u32 i = 0; i < 8; ++i) {
        const FloatVector p{i & 1 ? max.X : min.X, i & 2 ? max.Y : min.Y, i & 4 ? max.Z : min.Z};
        ScreenVertex view{}, screen{};
        routine(&p, o, vp, &view);
        ProjectPoint(vp, &view, &screen);
        c.Add(view, screen, vp, left, top, right, bottom);
    }
    return c;
}

i16 TestSphere(RamObject *o, ViewPort *vp, MeshPointRoutine routine, const RomObject *s) {
    const FloatVector centre = s->BoundsMin;
    const float radius = s->BoundsMax.X;
    ScreenVertex view{}, screen{};
    routine(&centre, o, vp, &view);
    if (view.Z <= vp->Near || view.Z > vp->Far || !vp->Port) return BOX_OUTSIDE;
    ProjectPoint(vp, &view, &screen);
    const float dx = screen.X - (float)vp->Port->CentreX, dy = screen.Y - (float)vp->Port->CentreY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float onScreen = ProjectSize(vp, view.Z, radius);
    const float half = vp->Port->HalfDiagonal;
    if (distance >= half + onScreen) return BOX_OUTSIDE;
    return distance + onScreen < half ? BOX_INSIDE : BOX_NEARER;
}

} // namespace

i16 GenerateMesh(RamObject *o, ViewPort *vp) {
    const RomObject *s = o ? o->Shape : nullptr;
    if (!s || !vp) return GRID_OUTSIDE;
    const MeshPointRoutine routine = ChooseRoutine(o, s);
    switch (s->BoundsType) {
    case BOUNDS_POINTS: {
        const Corners c = TestBox(o, vp, routine, s->BoundsMin, s->BoundsMax);
        if (c.Outside()) return BOX_OUTSIDE;
        if (c.Inside()) return BOX_INSIDE;
        if (c.anyNearer) return BOX_NEARER;
        return c.deepest < vp->Far ? BOX_CLIP : BOX_NEARER;
    }
    case BOUNDS_MESH: {
        // The grid runs along x from the origin and back along z from it.
        const float across = s->MeshAcross ? (float)(s->MeshAcross - 1) * s->CellSizeX : 0.0f;
        const float down = s->MeshDown ? (float)(s->MeshDown - 1) * s->CellSizeZ : 0.0f;
        const Corners c = TestBox(o, vp, routine, FloatVector{0, s->BoundsMin.Y, -down},
                                  FloatVector{across, s->BoundsMax.Y, 0});
        if (c.Outside()) return GRID_OUTSIDE;
        return c.anyNearer ? GRID_NEARER : GRID_VISIBLE;
    }
    case BOUNDS_SPHERE:
        return TestSphere(o, vp, routine, s);
    default:
        return GRID_VISIBLE;
    }
}
