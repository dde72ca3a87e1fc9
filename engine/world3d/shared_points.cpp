// Points that several shapes share in the world: found once through the
// instances of the current object list, so that an editor can move a point
// of one shape together with every point of other shapes lying on it.
#include "engine/render3d/transform_points.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

// Only polygon shapes have points of their own: effects and trails have none.
bool HasPoints(const RomObject *s) {
    return s && !(s->Flags & SHF_FREE) && s->Kind == SHAPE_POLYGON && s->Coords &&
           s->PointCount > 0;
}

bool InUse(const RamObject *o) {
    return o && !(o->Flags & ROF_FREE);
}

FloatVector World(const RomObject *shape, u16 point, const RamObject *through) {
    FloatVector out;
    ObjectPointToWorld(&shape->Coords[point], through, &out);
    return out;
}

// Appends while room is left for the terminator.
struct Filling {
    SharedPoint *list;
    i32 capacity, count = 0;
    void Add(const RomObject *shape, u16 point, u16 tag) {
        if (count + 1 < capacity)
            list[count++] = SharedPoint{const_cast<RomObject *>(shape), point, (i16)tag};
    }
    i32 End() {
        list[count] = SharedPoint{nullptr, 0, 0};
        return count;
    }
};

} // namespace

i32 FindSharedPoints(const RomObject *reference, SharedPoint *list, i32 capacity) {
    if (!list || capacity <= 0) return 0;
    Filling out{list, capacity};
    if (!HasPoints(reference) || CurrentObjectList >= MAXOBJECTLISTS) return out.End();
    const ObjectListNode *head = ObjectLists[CurrentObjectList];
    const RamObject *first = nullptr;
    for (const ObjectListNode *n = head; n && !first; n = n->Next)
        if (InUse(n->Object) && n->Object->Shape == reference) first = n->Object;
    if (!first) {
        for (u16 k = 0; k < reference->PointCount; ++k) out.Add(reference, k, k);
        return out.End();
    }
    for (u16 k = 0; k < reference->PointCount; ++k) {
        const FloatVector at = World(reference, k, first);
        for (const ObjectListNode *n = head; n; n = n->Next) {
            const RamObject *o = n->Object;
            if (!InUse(o) || !HasPoints(o->Shape)) continue;
            for (u16 j = 0; j < o->Shape->PointCount; ++j) {
                const FloatVector p = World(o->Shape, j, o);
                if (p.X == at.X && p.Y == at.Y && p.Z == at.Z) out.Add(o->Shape, j, k);
            }
        }
    }
    return out.End();
}

namespace {

template <typename Change> i32 ChangeTagged(const SharedPoint *list, i16 tag, Change change) {
    i32 changed = 0;
    for (const SharedPoint *e = list; e && e->Shape; ++e) {
        if (e->Tag != tag || !HasPoints(e->Shape) || e->Point >= e->Shape->PointCount) continue;
        change(e->Shape->Coords[e->Point]);
        ++changed;
    }
    return changed;
}

i16 Wrapped(i16 a, u16 b) {
    return (i16)(u16)((u16)a + b);
}

} // namespace

i32 MoveTaggedPoints(const SharedPoint *list, i16 tag, u16 dx, u16 dy, u16 dz) {
    return ChangeTagged(list, tag, [&](RomCoord &p) {
        p.X = Wrapped(p.X, dx);
        p.Y = Wrapped(p.Y, dy);
        p.Z = Wrapped(p.Z, dz);
    });
}

i32 SetTaggedPoints(const SharedPoint *list, i16 tag, u16 x, u16 y, u16 z) {
    return ChangeTagged(list, tag, [&](RomCoord &p) {
        p.X = (i16)x;
        p.Y = (i16)y;
        p.Z = (i16)z;
    });
}
