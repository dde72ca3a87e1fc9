// The measure of a shape's bounds on screen, for the level of detail chosen by
// screen size. Only the bounds are transformed, through the mesh point
// routines the drawing itself uses.
#include "engine/world3d/mesh_measure.h"
#include <cmath>
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

float SquaredDistance(const FloatVector &a, const FloatVector &b) {
    const float x = a.X - b.X, y = a.Y - b.Y, z = a.Z - b.Z;
    return x * x + y * y + z * z;
}

// The routine that places the shape's points as the instance is placed, and
// the scale it applies (CoordScale set for the scaled pair).
MeshPointRoutine PlacementOf(const RamObject *instance, const RomObject *shape, float *scale) {
    const bool chained = instance->Flags & ROF_PARENTED;
    const i8 e = shape->ScaleExponent;
    if (e == 0) {
        *scale = 1.0f;
        return chained ? TransformMeshPointChained : TransformMeshPoint;
    }
    CoordScale = std::ldexp(1.0f, e);
    *scale = CoordScale;
    return chained ? TransformMeshPointChainedScaled : TransformMeshPointScaled;
}

// The box's eight corners placed and projected: the pixels spanned and the
// squared length of its diagonal.
void MeasureBox(const ViewPort *viewport, const RamObject *instance, MeshPointRoutine place,
                const FloatVector &low, const FloatVector &high, i32 *width, i32 *height,
                float *depth2) {
    float minX = 1e20f, minY = 1e20f, maxX = -1e20f, maxY = -1e20f;
    ScreenVertex view[8]{};
    for (u32 i = 0; i < 8; ++i) {
        const FloatVector corner{i & 1 ? high.X : low.X, i & 2 ? high.Y : low.Y,
                                 i & 4 ? high.Z : low.Z};
        place(&corner, instance, viewport, &view[i]);
        ScreenVertex screen;
        ProjectPoint(viewport, &view[i], &screen);
        minX = screen.X < minX ? screen.X : minX;
        maxX = screen.X > maxX ? screen.X : maxX;
        minY = screen.Y < minY ? screen.Y : minY;
        maxY = screen.Y > maxY ? screen.Y : maxY;
    }
    if (width) *width = TruncateToInt(maxX - minX);
    if (height) *height = TruncateToInt(maxY - minY);
    if (depth2) *depth2 = SquaredDistance(view[0], view[7]);
}

} // namespace

i16 MeasureMeshOnScreen(const ViewPort *viewport, const RamObject *instance, const RomObject *shape,
                        i32 *width, i32 *height, float *depth2) {
    if (!viewport || !instance || !shape || !(shape->Flags & SHF_BOUNDS)) return -1;
    if (shape->BoundsType > BOUNDS_SPHERE) return -1;
    float scale = 1.0f;
    const MeshPointRoutine place = PlacementOf(instance, shape, &scale);
    switch (shape->BoundsType) {
    case BOUNDS_POINTS:
        MeasureBox(viewport, instance, place, shape->BoundsMin, shape->BoundsMax, width, height,
                   depth2);
        break;
    case BOUNDS_MESH: {
        const FloatVector low{0.0f, shape->BoundsMin.Y,
                              -(float)shape->MeshDown * (float)shape->CellSizeZ};
        const FloatVector high{(float)shape->MeshAcross * (float)shape->CellSizeX,
                               shape->BoundsMax.Y, 0.0f};
        MeasureBox(viewport, instance, place, low, high, width, height, depth2);
        break;
    }
    default: {
        // The radius is the fourth bounds value, the first of the upper corner.
        const float radius = shape->BoundsMax.X * scale;
        ScreenVertex centre{};
        place(&shape->BoundsMin, instance, viewport, &centre);
        const float depth = centre.Z < viewport->Near ? viewport->Near : centre.Z;
        const i32 across = TruncateToInt(2.0f * radius * viewport->ScaleX / depth);
        if (width) *width = across;
        if (height) *height = across;
        if (depth2) *depth2 = 4.0f * radius * radius;
        break;
    }
    }
    return 0;
}
