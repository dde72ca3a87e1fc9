// The draw routine of polygon shapes: the object rejected on its centre before
// any of its points is transformed, its level of detail chosen, its points
// transformed by the one routine that fits it, lit, projected, and its facets
// handed to the emitter; and the lighting of a shape baked into its points.
#include <cmath>
#include "engine/core/error.h"
#include "engine/render3d/mesh_draw.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/shape_prep.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/mesh_measure.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

u32 ObjectsDrawn;
u32 MeshesGenerated;
u32 MeshesCulled;
u32 PointsTransformed;

namespace {

i16 NearDepth(const ViewPort *vp) {
    const i32 n = TruncateToInt(vp->Near);
    return (i16)(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
}

// How one object's points are placed: the transform variant, the normal
// rotation that goes with it, and its world centre. CurrentMatrix holds the
// object's composed matrix afterwards.
struct Placement {
    PointTransformRoutine variant;
    NormalRotateRoutine rotate;
    FloatVector centre;
};

Placement Place(const RamObject *o) {
    if (o->Flags & ROF_PARENTED) {
        BuildGlobalMatrix(o);
        const ShapePoint origin{0, 0, 0};
        FloatVector centre;
        TransformByGlobalMatrix(&origin, o, &centre);
        return Placement{TransformPointChained, RotatePointByGlobalMatrix, centre};
    }
    CopyRotationMatrix(&o->Matrix, &CurrentMatrix);
    return Placement{o->Flags & ROF_ROTATED ? TransformPointRotated : TransformPointTranslated,
                     RotatePointToShort, o->Position};
}

// The scaled twin of a variant, CoordScale set to 2^e; the variant itself for
// a shape of scale exponent 0.
PointTransformRoutine Scaled(PointTransformRoutine variant, const RomObject *shape) {
    if (!shape->ScaleExponent) return variant;
    CoordScale = std::ldexp(1.0f, shape->ScaleExponent);
    if (variant == TransformPointChained) return TransformPointChainedScaled;
    if (variant == TransformPointRotated) return TransformPointRotatedScaled;
    return TransformPointTranslatedScaled;
}

// The size on screen the screen-size levels compare: the larger side of the
// shape's measured box, 0 when it cannot be measured.
i32 SizeOnScreen(const ViewPort *vp, const RamObject *o, const RomObject *shape) {
    i32 width = 0, height = 0;
    float depth2 = 0;
    if (MeasureMeshOnScreen(vp, o, shape, &width, &height, &depth2) != 0) return 0;
    return width > height ? width : height;
}

// The detail level's shape, or null when the object is not drawn at this
// distance or size. Switch values are signed.
RomObject *DetailShape(const ViewPort *vp, const RamObject *o, float depth) {
    u16 level = 0;
    if (!(o->Flags & ROF_DETAIL_BY_SIZE)) {
        while (level < DETAIL_LEVELS && !(depth <= (float)(i32)o->DetailDistances[level])) ++level;
    } else {
        // Each level in turn while it has a shape, until one is measured at
        // least as large as its switch value.
        while (level < DETAIL_LEVELS && o->DetailShapes[level] &&
               (i32)o->DetailDistances[level] > SizeOnScreen(vp, o, o->DetailShapes[level]))
            ++level;
    }
    return level < DETAIL_LEVELS ? o->DetailShapes[level] : nullptr;
}

} // namespace

i16 DrawPolygonObject(RamObject *o, LightListNode *lights, ViewPort *vp) {
    if (!o || !o->Shape || !vp) return -1;
    const u32 f = o->Flags;
    o->Flags &= ~(u32)ROF_EMITTED;

    Placement place = Place(o);
    FloatVector centre;
    WorldToView(vp, &place.centre, &centre);
    if (vp->Far < centre.Z) return -1;
    if (f & ROF_DETAIL_LEVELS) {
        RomObject *shape = DetailShape(vp, o, centre.Z);
        if (!shape) return -1;
        o->Shape = shape;
    }
    const RomObject *shape = o->Shape;

    ScreenVertex *const listStart = CoordListNext;
    const PointTransformRoutine variant = Scaled(place.variant, shape);
    GroupNode = nullptr;
    if (f & ROF_GROUPED_SORT) {
        // At the object's world centre, which for a child is carried through
        // its parents, moved by the shape's depth offset.
        const FloatVector at{place.centre.X, place.centre.Y,
                             place.centre.Z + (float)shape->DepthOffset};
        FloatVector view;
        WorldToView(vp, &at, &view);
        GroupNode = AddPolygonNode(TruncateToInt(view.Z));
    }

    ++ObjectsDrawn;
    i16 bounds = BOX_NEARER;
    if (shape->Flags & SHF_BOUNDS) {
        ++MeshesGenerated;
        bounds = GenerateMesh(o, vp);
        if (bounds == BOX_OUTSIDE) {
            ++MeshesCulled;
            return -1;
        }
    }
    const u16 flags = (u16)((shape->Flags & SHF_DRAW_FLAG_10 ? PLF_FROM_SHAPE : 0) |
                            (f & ROF_SCREEN_FACING ? PLF_SCREEN_FACING : 0) |
                            (f & ROF_DRAW_FLAG_40 ? PLF_FROM_OBJECT : 0) |
                            (shape->Flags & SHF_BACKGROUND ? PLF_BACKGROUND : 0));

    if (shape->PointCount > MaxPoints) {
        ErrorMessage("ViewPortCoords/ScreenCoords/WorldCoords list overflow. Increase MaxPoints. ",
                     shape->Name, ERR_FATAL, 4);
        return -1;
    }
    PointsTransformed += shape->PointCount;
    FloatVector4 *world = reinterpret_cast<FloatVector4 *>(SparePoints3);
    const i16 nearDepth = NearDepth(vp);
    const u16 near =
        (u16)(TransformRamObjectPoints(o, vp, world, SparePoints0, nearDepth, variant) & 3);
    if (near == POINTS_NEARER) return -1;
    // An up-to-date cache was read instead of filling the world list.
    const FloatVector4 *lit = UsesWorldCache(o) ? o->Cache : world;

    if (shape->Flags & SHF_LIT) {
        LightRamObjectPoints(o, lights, lit, SparePoints0, place.rotate, vp);
    } else if (o->BrightnessBias) {
        const i32 bias = 2 * (i32)o->BrightnessBias;
        for (u32 i = 0; i < shape->PointCount; ++i) {
            const i32 b = SparePoints0[i].Intensity + bias;
            SparePoints0[i].Intensity = (u8)(b < 0 ? 0 : b > 255 ? 255 : b);
        }
    }
    if (near == POINTS_BEYOND)
        for (u32 i = 0; i < shape->PointCount; ++i)
            ProjectPoint(vp, &SparePoints0[i], &SparePoints1[i]);
    if (shape->Flags & SHF_SUBDIVIDED) SelectSubdividedFacets(o->Shape, nearDepth, near);

    if (bounds == BOX_INSIDE)
        DrawRamObjectUnclipped(o, vp, lights, 0, flags);
    else
        DrawRamObject(o, vp, lights, near, flags);

    // A request is answered by taking it back; the emitted bit tells what
    // the draw gave.
    if (f & ROF_DRAW_REQUEST) o->Flags &= ~(u32)ROF_DRAW_REQUEST;
    if (CoordListNext != listStart) o->Flags |= ROF_EMITTED;
    return 0;
}

i16 BakeObjectLighting(RamObject *o, LightListNode *lights, ViewPort *vp) {
    if (!o || !o->Shape || !vp) return -1;
    ResetFrameLists();
    RomObject *shape = o->Shape;
    Placement place = Place(o);
    FloatVector centre;
    WorldToView(vp, &place.centre, &centre);
    if (shape->Flags & SHF_LIT) return -1;
    if (shape->PointCount > MaxPoints) {
        ErrorMessage("ViewPortCoords/ScreenCoords/WorldCoords list overflow. Increase MaxPoints. ",
                     shape->Name, ERR_FATAL, 4);
        return -1;
    }

    // The normals are made for the bake alone and given back after it.
    RomCoord *const cursor = RomCoordNext;
    RomCoord *const normals = shape->Normals;
    if (CalcNormals(shape) != 0) {
        RomCoordNext = cursor;
        shape->Normals = normals;
        return -1;
    }
    GroupNode = nullptr;
    FloatVector4 *world = reinterpret_cast<FloatVector4 *>(SparePoints3);
    const PointTransformRoutine variant = Scaled(place.variant, shape);
    TransformRamObjectPoints(o, vp, world, SparePoints0, NearDepth(vp), variant);
    const u32 frozen = o->Flags & (ROF_BRIGHTS_FROZEN | ROF_NOT_RELIT);
    o->Flags &= ~frozen;
    LightRamObjectPoints(o, lights, UsesWorldCache(o) ? o->Cache : world, SparePoints0,
                         place.rotate, vp);
    o->Flags |= frozen;
    for (u32 i = 0; i < shape->PointCount; ++i)
        shape->Coords[i].Brightness = o->NBrights ? o->NBrights[i] : SparePoints0[i].Intensity;
    if (o->NBrights) {
        FreeBrights(o->NBrights);
        o->NBrights = nullptr;
    }
    shape->Normals = normals;
    RomCoordNext = cursor;
    return 0;
}
