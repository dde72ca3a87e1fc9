// An instance's matrix given whole, and a point or a direction carried up its
// parent chain by the matrices themselves, whether the instances are turned
// or not.
#include "engine/render3d/rotate_vector.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

const RamObject *ParentOf(const RamObject *o) {
    return (o->Flags & ROF_PARENTED) ? o->Parent : nullptr;
}

void AddPosition(const RamObject *o, FloatVector *v) {
    v->X = v->X + o->Position.X;
    v->Y = v->Y + o->Position.Y;
    v->Z = v->Z + o->Position.Z;
}

} // namespace

// A new matrix is a change of placement like any other: a cached instance's
// cache no longer holds.
i16 SetRamObjectMatrix(const char *name, const Matrix *m) {
    RamObject *o = AddressRamObject(name, NO_HANDLE);
    if (!o || !m) return -1;
    o->Matrix = *m;
    TransposeMatrix(&o->Matrix);
    o->Flags |= ROF_ROTATED;
    OrthonormaliseMatrix(o);
    return 0;
}

i16 RamObjectLocalToWorld(const char *name, FloatVector *p) {
    const RamObject *o = AddressRamObject(name, NO_HANDLE);
    if (!o || !p) return -1;
    for (; o; o = ParentOf(o)) {
        RotateVector(p, &o->Matrix);
        TransformedPoint = *p;
        AddPosition(o, p);
    }
    return 0;
}

i16 RamObjectInverseRotate(const char *name, FloatVector *v) {
    const RamObject *o = AddressRamObject(name, NO_HANDLE);
    if (!o || !v) return -1;
    for (; o; o = ParentOf(o)) {
        InverseRotateVector(v, &o->Matrix);
        AddPosition(o, v);
    }
    return 0;
}
