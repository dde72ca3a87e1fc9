// Placing one instance: position, angles and turns, depth bias, flags and
// parents, each ending with the upkeep of the matrix and the world cache; the
// queries that read them back; the shape depth offsets.
#include "engine/world3d/placement.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

// Finds an instance by name or handle, changes its position, matrix, flags or parent, and finishes
// through Placed, so the matrix and any world cache are kept up in one place. Setting angles
// rebuilds the matrix, while turning multiplies onto it and counts the turn. For an instance with
// a parent, position and matrix are relative to that parent, and the world queries go through
// RamObjectPointToWorld. Setters and getters answer -1 when the instance is not found, except the
// flag query, which answers all bits set.
RamObject *ByName(const char *name) {
    return AddressRamObject(name, NO_HANDLE);
}

// Every placement ends here: the 32nd turn re-orthonormalises, a cache is
// marked stale.
i16 Placed(RamObject *o) {
    OrthonormaliseMatrix(o);
    return 0;
}

// The matrix from three angles, each turn about the world axes in X, Y, Z
// order; a zero angle turns nothing.
void BuildMatrix(RamObject *o, u16 ax, u16 ay, u16 az) {
    // The matrix is made afresh, not turned further, so no rounding error carries over and the
    // turn count starts again at 0.
    MakeRotationMatrix(ax, ay, az, &o->Matrix);
    o->RotationCount = 0;
    if (ax | ay | az)
        o->Flags |= ROF_ROTATED;
    else
        o->Flags &= ~ROF_ROTATED;
}

// Counts calls, not axes: a turn of 10, 0, 5 adds one. An all-zero turn changes nothing, so it is
// neither counted nor flagged.
void CountTurn(RamObject *o, u16 dax, u16 day, u16 daz) {
    if (!(dax | day | daz)) return;
    o->Flags |= ROF_ROTATED;
    ++o->RotationCount;
}

RomObject *ShapeNamed(const char *name) {
    return name ? FindRomObject(name) : nullptr;
}

} // namespace

i16 SetRamObjectPosition(const char *name, i32 x, i32 y, i32 z, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    o->Position = FloatVector{(float)x, (float)y, (float)z};
    return Placed(o);
}

i16 MoveRamObject(const char *name, i16 dx, i16 dy, i16 dz, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    o->Position.X += (float)dx;
    o->Position.Y += (float)dy;
    o->Position.Z += (float)dz;
    return Placed(o);
}

i16 SetRamObjectAngles(const char *name, u16 ax, u16 ay, u16 az, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    BuildMatrix(o, ax, ay, az);
    o->Angles[0] = ax, o->Angles[1] = ay, o->Angles[2] = az;
    return Placed(o);
}

// Leaves Angles as they were, so GetRamObjectAngles goes on answering the earlier ones;
// SetRamObjectAngles stores them too.
i16 SetRamObjectOrientation(const char *name, u16 ax, u16 ay, u16 az, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    BuildMatrix(o, ax, ay, az);
    return Placed(o);
}

i16 RotateRamObject(const char *name, u16 dax, u16 day, u16 daz, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    // Rotations do not commute, so the X, Y, Z order is part of the result; a zero step skips its
    // multiplication.
    if (dax) PostRotateMatrixX(dax, &o->Matrix);
    if (day) PostRotateMatrixY(day, &o->Matrix);
    if (daz) PostRotateMatrixZ(daz, &o->Matrix);
    // The sums wrap at 16 bits, as 65000 plus 1000 gives 464. They total the steps for each axis,
    // and after turns about several axes they need not rebuild the same matrix.
    o->Angles[0] = (u16)(o->Angles[0] + dax);
    o->Angles[1] = (u16)(o->Angles[1] + day);
    o->Angles[2] = (u16)(o->Angles[2] + daz);
    CountTurn(o, dax, day, daz);
    return Placed(o);
}

i16 RotateRamObjectInParent(const char *name, u16 dax, u16 day, u16 daz, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    if (dax) RotateMatrixX(dax, &o->Matrix);
    if (day) RotateMatrixY(day, &o->Matrix);
    if (daz) RotateMatrixZ(daz, &o->Matrix);
    // Counted and flagged like the other turn, but Angles are not updated here.
    CountTurn(o, dax, day, daz);
    return Placed(o);
}

i16 SetRamObjectDepthBias(const char *name, i16 bias) {
    RamObject *o = ByName(name);
    if (!o) return -1;
    o->DepthBias = bias;
    return Placed(o);
}

i16 AddRamObjectDepthBias(const char *name, i16 delta) {
    RamObject *o = ByName(name);
    if (!o) return -1;
    o->DepthBias = (i16)(o->DepthBias + delta);
    return Placed(o);
}

i16 SetRamObjectFlags(const char *name, u32 flags) {
    RamObject *o = ByName(name);
    if (!o) return -1;
    // Replaces the whole word, the visible, rotated and parented bits included, so a caller must
    // pass the bits it wants kept.
    o->Flags = flags;
    return Placed(o);
}

i16 OrRamObjectFlags(const char *name, u32 bits, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    o->Flags |= bits;
    return Placed(o);
}

i16 AndRamObjectFlags(const char *name, u32 mask, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    // The mask names the bits that stay; clearing one takes its complement.
    o->Flags &= mask;
    return Placed(o);
}

i16 AdoptRamObject(const char *parentName, const char *childName, u16 parentHandle,
                   u16 childHandle) {
    RamObject *parent = AddressRamObject(parentName, parentHandle);
    RamObject *child = AddressRamObject(childName, childHandle);
    if (!parent || !child || parent == child) return -1;
    // Position and matrix are kept as they are but now count from the parent, so the child shifts
    // in the world unless they were already meant that way.
    child->Parent = parent;
    child->Flags = (child->Flags | ROF_PARENTED | ROF_ADOPTED) & ~ROF_DETACHED;
    return Placed(child);
}

i16 OrphanRamObject(const char *name, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o || !(o->Flags & ROF_PARENTED)) return -1;
    const ShapePoint origin{0, 0, 0};
    FloatVector world;
    // Must run while the parent is still attached, since it carries the shape's origin through the
    // parents to find where the instance stands. Storing that as the position keeps it in place
    // when the link is cut.
    RamObjectPointToWorld(&origin, o, &world);
    o->Position = world;
    // Only the place is kept: the instance's own turn and what it took from its parents are
    // dropped.
    SetIdentityMatrix(&o->Matrix);
    o->Parent = nullptr;
    o->Flags = (o->Flags & ~ROF_PARENTED) | ROF_DETACHED;
    return Placed(o);
}

i16 GetRamObjectPosition(const char *name, FloatVector *out, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    if (!o || !out) return -1;
    *out = o->Position;
    return 0;
}

i16 GetRamObjectWorldPosition(const char *name, FloatVector *out, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    if (!o || !out) return -1;
    const ShapePoint origin{0, 0, 0};
    // Without a parent the stored position already is the world position.
    if (o->Flags & ROF_PARENTED)
        RamObjectPointToWorld(&origin, o, out);
    else
        *out = o->Position;
    return 0;
}

i16 GetRamObjectAngles(const char *name, u16 *ax, u16 *ay, u16 *az, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    if (ax) *ax = o->Angles[0];
    if (ay) *ay = o->Angles[1];
    if (az) *az = o->Angles[2];
    return 0;
}

u32 GetRamObjectFlags(const char *name, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    // All bits set means no such instance, so compare with that before testing a single flag,
    // which would otherwise read as set.
    return o ? o->Flags : 0xFFFFFFFFu;
}

i32 GetRamObjectGroup(const char *name) {
    const RamObject *o = ByName(name);
    // The 16-bit group widens to 0 to 65535, so -1 cannot be mistaken for a group.
    return o ? (i32)o->Group : -1;
}

i16 RamObjectHasParent(const char *name) {
    const RamObject *o = ByName(name);
    if (!o) return -1;
    return (o->Flags & ROF_PARENTED) ? 1 : 0;
}

i16 SetRamObjectVisible(const char *name, u8 mode, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    // 0 hides, 1 shows and 2 toggles; any other mode changes nothing and still answers 0.
    // Visibility does not affect the matrix, so Placed is not called.
    if (mode == 0) o->Flags &= ~ROF_VISIBLE;
    if (mode == 1) o->Flags |= ROF_VISIBLE;
    if (mode == 2) o->Flags ^= ROF_VISIBLE;
    return 0;
}

i16 SetRamObjectGroup(const char *name, u16 group, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    // Climbs from the instance through its parents, giving each the group, and ends at the first
    // without ROF_PARENTED. Other children of those parents keep theirs.
    for (; o; o = (o->Flags & ROF_PARENTED) ? o->Parent : nullptr) o->Group = group;
    return 0;
}

i16 SetRomObjectDepthOffset(const char *romName, u16 value) {
    RomObject *s = ShapeNamed(romName);
    if (!s) return -1;
    // The value is stored as signed, so 65535 becomes -1. It belongs to the shape, and every
    // instance of the shape shares it.
    s->DepthOffset = (i16)value;
    return 0;
}

i16 AddRomObjectDepthOffset(const char *romName, u16 delta) {
    RomObject *s = ShapeNamed(romName);
    if (!s) return -1;
    // Narrowing to 16 bits lets an unsigned delta lower the offset: adding 65535 takes 1 away.
    s->DepthOffset = (i16)(s->DepthOffset + delta);
    return 0;
}

i16 ProjectRamObject(const char *name, ScreenVertex *out) {
    const ViewPort *vp = CurrentViewPort;
    const RamObject *o = ByName(name);
    if (!vp || !o || !out) return -1;
    const ShapePoint origin{0, 0, 0};
    FloatVector world;
    RamObjectPointToWorld(&origin, o, &world);
    ScreenVertex view{};
    WorldToView(vp, &world, &view);
    // An origin beyond the far distance fails before anything is written to out.
    if (view.Z > vp->Far) return -1;
    ProjectPoint(vp, &view, out);
    return 0;
}
