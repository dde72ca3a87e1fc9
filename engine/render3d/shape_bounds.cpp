// Bounding boxes of shapes: the height range of a mesh, the point box of a
// polygon shape large enough for the renderer to test it whole first.
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/shape.h"

namespace {

constexpr float EMPTY_MIN = 1e20f;
constexpr float EMPTY_MAX = -1e20f;

void Empty(RomObject *shape) {
    shape->BoundsMin = FloatVector{EMPTY_MIN, EMPTY_MIN, EMPTY_MIN};
    shape->BoundsMax = FloatVector{EMPTY_MAX, EMPTY_MAX, EMPTY_MAX};
}

void Widen(FloatVector *min, FloatVector *max, float x, float y, float z) {
    if (x < min->X) min->X = x;
    if (y < min->Y) min->Y = y;
    if (z < min->Z) min->Z = z;
    if (x > max->X) max->X = x;
    if (y > max->Y) max->Y = y;
    if (z > max->Z) max->Z = z;
}

} // namespace

i16 CalcRomObjectBounds(RomObject *shape) {
    if (!shape) return 0;
    if (shape->Kind == SHAPE_MESH) {
        // Only the height range is kept; the grid's extent follows from its size.
        shape->BoundsMin = FloatVector{0, EMPTY_MIN, 0};
        shape->BoundsMax = FloatVector{0, EMPTY_MAX, 0};
        if (shape->Heights) {
            u16 lowest = 0xFFFF, highest = 0;
            bool any = false;
            for (u16 z = 0; z < shape->MeshDown; ++z) {
                const u16 *row = shape->Heights + (u32)z * shape->RowStride;
                for (u16 x = 0; x < shape->MeshAcross; ++x) {
                    if (row[x] < lowest) lowest = row[x];
                    if (row[x] > highest) highest = row[x];
                    any = true;
                }
            }
            if (any) {
                shape->BoundsMin.Y = (float)((u32)lowest << MeshHeightShift);
                shape->BoundsMax.Y = (float)((u32)highest << MeshHeightShift);
            }
        }
        shape->BoundsType = BOUNDS_MESH;
        return 1;
    }
    if (shape->Kind != SHAPE_POLYGON || (shape->PointCount <= 12 && shape->FacetCount <= 8))
        return 0;
    Empty(shape);
    for (u16 i = 0; i < shape->PointCount; ++i) {
        const RomCoord &p = shape->Coords[i];
        Widen(&shape->BoundsMin, &shape->BoundsMax, p.X, p.Y, p.Z);
    }
    shape->BoundsType = BOUNDS_POINTS;
    return 1;
}
