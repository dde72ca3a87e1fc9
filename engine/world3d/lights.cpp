// Lights by name in the current light list: switched, strengthened, moved,
// aimed and tied to placed instances; the ten lists and their node chain.
#include <cmath>
#include <cstring>
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

// An offset in an instance's space is a shape point: truncated, then held
// within 16 bits.
i16 ShapeCoordinate(float f) {
    // The range check runs on the 64-bit value, before narrowing: 40000.7 truncates to 40000 and
    // is held to 32767, where a bare cast to i16 would wrap it to -25536.
    const i64 v = TruncateToInt64(f);
    return v < -32768 ? (i16)-32768 : v > 32767 ? (i16)32767 : (i16)v;
}

// A tied end is stored as an offset in its instance's space; this yields its world point. W plays
// no part.
void OffsetToWorld(const FloatVector4 &offset, const RamObject *object, FloatVector *out) {
    const ShapePoint p{ShapeCoordinate(offset.X), ShapeCoordinate(offset.Y),
                       ShapeCoordinate(offset.Z)};
    RamObjectPointToWorld(&p, object, out);
}

// Target minus position, halved together until every component fits a word.
ShapePoint DirectionBetween(const FloatVector &position, const FloatVector &target) {
    // The differences are taken in 64 bits so that far-apart ends still give exact input to the
    // halving. Identical ends give a zero direction.
    i64 d[3] = {TruncateToInt64(target.X - position.X), TruncateToInt64(target.Y - position.Y),
                TruncateToInt64(target.Z - position.Z)};
    auto fits = [](i64 v) { return v >= -32768 && v <= 32767; };
    // Shifting all three together keeps their ratio, and so the aim, while length is lost:
    // (100000, 0, -40000) becomes (50000, 0, -20000), then (25000, 0, -10000). The shift rounds
    // down, so a negative component stops at -1, not 0.
    while (!fits(d[0]) || !fits(d[1]) || !fits(d[2]))
        for (i64 &v : d) v >>= 1;
    return ShapePoint{(i16)d[0], (i16)d[1], (i16)d[2]};
}

// A negative MaxLightStrength counts as 0, which makes every result 0.
i32 ClampStrength(i64 strength) {
    const i64 most = MaxLightStrength > 0 ? MaxLightStrength : 0;
    return (i32)(strength < 0 ? 0 : strength > most ? most : strength);
}

// The calls that take a light's name look it up here, so they reach only lights in the current
// list.
Light *Named(const char *name) {
    return FindLightInList(name, (i16)CurrentLightList);
}

void Offset(FloatVector4 *v, i16 dx, i16 dy, i16 dz) {
    v->X += dx;
    v->Y += dy;
    v->Z += dz;
}

// One end set; with keep, the other end is moved by the same amount, the old
// offset between them truncated.
void SetEnd(Light *light, FloatVector4 *end, FloatVector4 *other, i32 x, i32 y, i32 z, u8 keep) {
    // The other end must be worked out first, because it needs the old value of the end being set.
    // With end 10.5, other 20.2 and x 100, the gap 9.7 truncates to 9 and the other end lands on
    // 109.
    if (keep) {
        other->X = (float)x + std::trunc(other->X - end->X);
        other->Y = (float)y + std::trunc(other->Y - end->Y);
        other->Z = (float)z + std::trunc(other->Z - end->Z);
    }
    end->X = (float)x;
    end->Y = (float)y;
    end->Z = (float)z;
    CalcLightDirection(light);
}

} // namespace

// Walks the whole table, whatever list a light is in. Null starts at the first slot; otherwise the
// pointer must lie within Lights, since its index gives the place to resume.
Light *NextLight(Light *light) {
    if (!Lights) return nullptr;
    for (i32 i = light ? (i32)(light - Lights) + 1 : 0; i < MaxLights; ++i)
        if (!(Lights[i].Flags & LF_FREE)) return &Lights[i];
    return nullptr;
}

// Pops the head of the free chain. The node comes back unlinked and without a light, so the caller
// fills in both; null means the chain is empty.
LightListNode *TakeLightListNode() {
    LightListNode *node = LightListFree;
    if (!node) return nullptr;
    LightListFree = node->Next;
    node->Next = nullptr;
    node->Light = nullptr;
    return node;
}

// Next is overwritten here, so the caller must already have unlinked the node or saved its
// successor. The light it pointed to is not released.
i16 ReturnLightListNode(LightListNode *node) {
    if (!node) return -1;
    node->Light = nullptr;
    node->Next = LightListFree;
    LightListFree = node;
    return 0;
}

Light *FindLightInList(const char *name, i16 list) {
    if (!name || list < 0 || list >= MAXLIGHTLISTS) return nullptr;
    // The first match wins. The reader puts new nodes at the head, so of two lights with one name
    // in a list the later read is found.
    for (const LightListNode *n = LightLists[list]; n; n = n->Next)
        if (n->Light && strcmp(n->Light->Name, name) == 0) return n->Light;
    return nullptr;
}

i32 DestroyLights(u16 list) {
    // 0xFFFF stands for all lists and returns their combined count.
    if (list == 0xFFFF) {
        i32 total = 0;
        for (u16 l = 0; l < MAXLIGHTLISTS; ++l) total += DestroyLights(l);
        return total;
    }
    if (list >= MAXLIGHTLISTS) return -1;
    i32 count = 0;
    for (LightListNode *n = LightLists[list]; n;) {
        // Saved now because returning the node redirects its Next into the free chain.
        LightListNode *next = n->Next;
        if (Light *l = n->Light) {
            // Plain assignment, not OR: the on, spot, reach and tie flags all go with it.
            l->Flags = LF_FREE;
            memset(l->Name, 0, 4);
            l->PositionObject = nullptr;
            l->TargetObject = nullptr;
            ++count;
        }
        ReturnLightListNode(n);
        n = next;
    }
    LightLists[list] = nullptr;
    return count;
}

i16 SwitchLight(const char *name, u16 mode) {
    Light *l = Named(name);
    if (!l) return -1;
    // Any mode other than 0, 1 or 2 changes nothing and still returns 0.
    if (mode == 0) l->Flags &= ~LF_ON;
    if (mode == 1) l->Flags |= LF_ON;
    if (mode == 2) l->Flags ^= LF_ON;
    return 0;
}

// Formed in 64 bits: a large delta must not wrap a strong light to a weak one.
i16 AddLightStrength(const char *name, i32 delta) {
    Light *l = Named(name);
    // Only a light with LF_REACH has a strength to change. One clamped down to 0 keeps the flag
    // and can be raised again.
    if (!l || !(l->Flags & LF_REACH)) return -1;
    l->Strength = ClampStrength((i64)l->Strength + delta);
    return 0;
}

i16 SetLightStrength(const char *name, i32 value) {
    Light *l = Named(name);
    if (!l || !(l->Flags & LF_REACH)) return -1;
    l->Strength = ClampStrength(value);
    return 0;
}

i16 MoveLight(const char *name, i16 dx, i16 dy, i16 dz, u8 moveTarget) {
    Light *l = Named(name);
    if (!l) return -1;
    Offset(&l->Position, dx, dy, dz);
    // Without this the target stays put, so a spot light turns to keep facing it.
    if (moveTarget) Offset(&l->Target, dx, dy, dz);
    CalcLightDirection(l);
    return 0;
}

i16 MoveLightTarget(const char *name, i16 dx, i16 dy, i16 dz, u8 movePosition) {
    Light *l = Named(name);
    if (!l) return -1;
    Offset(&l->Target, dx, dy, dz);
    if (movePosition) Offset(&l->Position, dx, dy, dz);
    CalcLightDirection(l);
    return 0;
}

i16 SetLightPosition(const char *name, i32 x, i32 y, i32 z, u8 keepDirection) {
    Light *l = Named(name);
    if (!l) return -1;
    SetEnd(l, &l->Position, &l->Target, x, y, z, keepDirection);
    return 0;
}

i16 SetLightTarget(const char *name, i32 x, i32 y, i32 z, u8 keepDirection) {
    Light *l = Named(name);
    if (!l) return -1;
    SetEnd(l, &l->Target, &l->Position, x, y, z, keepDirection);
    return 0;
}

i16 AttachLightToRamObject(const char *objectName, const char *lightName) {
    Light *l = Named(lightName);
    if (!l) return -1;
    RamObject *o = FindRamObject(objectName, CurrentObjectList);
    if (!o) return -1;
    // The stored position is not converted: from here on the same numbers are read as an offset in
    // the instance's space. Both lookups come first, so a failure leaves the light untouched.
    l->Flags |= LF_POSITION_TIED;
    l->PositionObject = o;
    CalcLightDirection(l);
    return 0;
}

i16 DetachLightPosition(const char *name) {
    Light *l = Named(name);
    if (!l || !(l->Flags & LF_POSITION_TIED)) return -1;
    FloatVector position, target;
    ShapePoint direction;
    // The world position must be taken while the tie still stands; once the flag is cleared, the
    // same call would return the raw offset.
    CalcLightVector(l, &position, &target, &direction);
    l->Position.X = position.X, l->Position.Y = position.Y, l->Position.Z = position.Z;
    l->Flags &= ~LF_POSITION_TIED;
    l->PositionObject = nullptr;
    CalcLightDirection(l);
    return 0;
}

i16 DetachLightTarget(const char *name) {
    Light *l = Named(name);
    if (!l || !(l->Flags & LF_TARGET_TIED)) return -1;
    FloatVector position, target;
    ShapePoint direction;
    // As for the position, the target is resolved to world space before its tie is dropped, so the
    // light keeps its aim point.
    CalcLightVector(l, &position, &target, &direction);
    l->Target.X = target.X, l->Target.Y = target.Y, l->Target.Z = target.Z;
    l->Flags &= ~LF_TARGET_TIED;
    l->TargetObject = nullptr;
    CalcLightDirection(l);
    return 0;
}

i16 IsLightPositionAttached(const char *name) {
    const Light *l = Named(name);
    if (!l) return -1;
    // Answers from the flag alone, so it gives 1 even when the instance pointer is null.
    return (l->Flags & LF_POSITION_TIED) ? 1 : 0;
}

i16 IsLightTargetAttached(const char *name) {
    const Light *l = Named(name);
    if (!l) return -1;
    return (l->Flags & LF_TARGET_TIED) ? 1 : 0;
}

// A tie whose instance is missing counts as no tie: the stored end is used.
void CalcLightVector(const Light *light, FloatVector *position, FloatVector *target,
                     ShapePoint *direction) {
    if ((light->Flags & LF_POSITION_TIED) && light->PositionObject)
        OffsetToWorld(light->Position, light->PositionObject, position);
    else
        *position = light->Position;
    if ((light->Flags & LF_TARGET_TIED) && light->TargetObject)
        OffsetToWorld(light->Target, light->TargetObject, target);
    else
        *target = light->Target;
    *direction = DirectionBetween(*position, *target);
}

void CalcLightDirection(Light *light) {
    // A light without LF_SPOT keeps whatever Direction it had. The stored ends are used as they
    // are; ties are resolved only in CalcLightVector.
    if (!(light->Flags & LF_SPOT)) return;
    light->Direction = DirectionBetween(light->Position, light->Target);
}
