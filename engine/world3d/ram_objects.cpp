// Placed instances: creation with unique names, destruction, the handle table,
// and an instance's shape and detail shapes.
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/world3d/family.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/numbered_names.h"
#include "engine/world3d/ram_object.h"

// Takes instance records from the RamObjects table, links them into object lists through separate
// nodes, and undoes both. Creation checks for a free node, takes a record, names it and links it
// at the head of CurrentObjectList. Destruction clears the record's handles, gives back its
// brights, marks it free, returns its nodes in the lists and cuts children loose from it; all of
// that must be finished before the next creation can take the record again. LastCreatedRamObject
// is set by CreateRamObjectFromRom but not by PlaceMadeInstance, and goes null when its record is
// freed.
RamObject *LastCreatedRamObject;

namespace {

bool InUse(const RamObject *o) {
    return o && !(o->Flags & ROF_FREE);
}

// The name cut to 11 characters, numbered while the current list holds it.
void UniqueName(const char *name, char out[NAMECHARS]) {
    const size_t length = strnlen(name, NAMECHARS - 1);
    char base[NAMECHARS];
    memcpy(base, name, length);
    base[length] = 0;
    memcpy(out, base, length + 1);
    if (!FindRamObject(base, CurrentObjectList)) return;
    MakeNumberedName(
        base, length, false,
        [](auto visit) {
            for (const ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
                if (InUse(n->Object)) visit(n->Object->Name);
        },
        out);
}

// A new record made in code: at the origin, unturned, visible, at the head of
// the current list, its brights fitted to its shape.
void StartMadeInstance(RamObject *o, RomObject *shape) {
    o->Shape = shape;
    o->Position = FloatVector{};
    o->Angles[0] = o->Angles[1] = o->Angles[2] = 0;
    o->DepthBias = 0;
    o->Group = 0;
    o->Parent = nullptr;
    o->RotationCount = 0;
    o->BrightnessBias = 0;
    o->Flags = ROF_MADE_IN_CODE | ROF_VISIBLE;
    // Needed although ROF_ROTATED is clear: RamObjectLocalToWorld applies the matrix without
    // looking at that flag.
    SetIdentityMatrix(&o->Matrix);
    // The node is used unchecked, so callers must have seen ObjectListFree non-null first.
    ObjectListNode *node = TakeObjectListNode();
    node->Object = o;
    node->Next = ObjectLists[CurrentObjectList];
    if (node->Next) node->Next->Prev = node;
    ObjectLists[CurrentObjectList] = node;
    // Comes after Shape is set, since the brights are fitted to that shape.
    FitBrightsToShape(o);
}

// The list number is not checked here; the caller must keep it below MAXOBJECTLISTS.
ObjectListNode *NodeOf(const RamObject *o, u16 list) {
    for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next)
        if (n->Object == o) return n;
    return nullptr;
}

// The whole table is scanned because one instance may hold several slots: GetRamObjectHandle takes
// a new one at each call.
void ClearHandlesOf(const RamObject *o) {
    for (RamObject *&slot : RamObjectHandles)
        if (slot == o) slot = nullptr;
}

// What every way of freeing a record does: brights given back, the name cache
// and the families told, the record marked free. Its handles are the caller's.
void FreeRecord(RamObject *o) {
    FreeBrights(o->FBrights);
    FreeBrights(o->NBrights);
    // Nulled so that a later free of the same record cannot hand the same arrays back twice.
    o->FBrights = o->NBrights = nullptr;
    ForgetRamObjectName(o);
    ForgetFamilyMember(o);
    // Assigned, not or-ed: AllocRamObject clears just the free bit, so any other flag left here
    // would pass to the next instance.
    o->Flags = ROF_FREE;
    o->Cache = nullptr;
    o->TextureFrame = NO_TEXTURE_FRAME;
    if (LastCreatedRamObject == o) LastCreatedRamObject = nullptr;
}

// Leaves the list nodes alone; the caller unlinks them.
void DestroyRecord(RamObject *o) {
    ClearHandlesOf(o);
    FreeRecord(o);
    memset(o->Name, 0, sizeof o->Name);
}

// A record of the table that is free. A parent field is read only once it is
// known to point at a record: a record just taken may hold anything there.
bool FreeRecordOfTable(const RamObject *p) {
    // Compared as integers because the pointer may lie outside the table. If a record were 200
    // bytes, an offset of 400 would pass as record 2, while 410 would fail the remainder test. A
    // null parent lies below the base and fails too.
    const uintptr_t base = (uintptr_t)RamObjects, at = (uintptr_t)p;
    if (at < base || at - base >= (uintptr_t)MaxRObjects * sizeof(RamObject) ||
        (at - base) % sizeof(RamObject))
        return false;
    return p->Flags & ROF_FREE;
}

// A freed record is taken again by the next creation: no instance may go on
// being carried by it.
void DropFreedParents() {
    // Has to run between the freeing and the next AllocRamObject: once the record is taken again
    // its free flag is gone and the old link looks valid.
    for (i32 i = 0; RamObjects && i < MaxRObjects; ++i) {
        RamObject &r = RamObjects[i];
        if (InUse(&r) && FreeRecordOfTable(r.Parent)) {
            r.Parent = nullptr;
            r.Flags &= ~ROF_PARENTED;
        }
    }
}

// A record destroyed through one list leaves every other list that shares it
// too: left there, it would stand for whatever instance takes the record next,
// and emptying that list would destroy the newcomer.
void DropFromOtherLists(const RamObject *o, u16 list) {
    for (u16 l = 0; l < MAXOBJECTLISTS; ++l) {
        // The caller still holds its own node in this list and unlinks it itself.
        if (l == list) continue;
        for (ObjectListNode *n = ObjectLists[l], *next; n; n = next) {
            // Read before the node is returned, after which its Next can no longer be relied on.
            next = n->Next;
            if (n->Object != o) continue;
            UnlinkObjectListNode(l, n);
            ReturnObjectListNode(n);
        }
    }
}

void EmptyList(u16 list) {
    // The head is read afresh each round, so the loop ends only because every pass unlinks it.
    while (ObjectListNode *node = ObjectLists[list]) {
        // A node may stand for a record already freed, as ReleaseRamObject leaves nodes linked;
        // such a node is simply returned.
        if (InUse(node->Object)) {
            DropFromOtherLists(node->Object, list);
            DestroyRecord(node->Object);
        }
        UnlinkObjectListNode(list, node);
        ReturnObjectListNode(node);
    }
}

} // namespace

RamObject *CreateRamObject(const char *name, const char *shapeName) {
    return CreateRamObjectFromRom(name, shapeName ? FindRomObject(shapeName) : nullptr);
}

RamObject *CreateRamObjectFromRom(const char *name, RomObject *shape) {
    if (CurrentObjectList >= MAXOBJECTLISTS) return nullptr;
    if (!shape || (shape->Flags & SHF_FREE)) {
        ErrorMessage("Cannot find ROM object.", "", 1, 4);
        return nullptr;
    }
    // Checked before a record is taken: AllocRamObject clears the free flag, and failing after it
    // would leave a record in use but in no list.
    if (!ObjectListFree) {
        ErrorMessage("No room in RAM object linked list.", "", 0, 4);
        return nullptr;
    }
    RamObject *o = AllocRamObject();
    if (!o) {
        ErrorMessage("No more RAM objects.", "", 0, 4);
        return nullptr;
    }
    // Named before it is linked, so the new record is not among the list names it is compared
    // with.
    UniqueName(name ? name : "", o->Name);
    StartMadeInstance(o, shape);
    LastCreatedRamObject = o;
    return o;
}

// Unlike CreateRamObjectFromRom it keeps the name as given, cut to fit but not numbered, so
// duplicates can arise, and it fails without a message.
RamObject *PlaceMadeInstance(RomObject *shape, const char *name) {
    if (CurrentObjectList >= MAXOBJECTLISTS || !shape || !ObjectListFree) return nullptr;
    RamObject *o = AllocRamObject();
    if (!o) return nullptr;
    memset(o->Name, 0, sizeof o->Name);
    strncpy(o->Name, name ? name : "", NAMECHARS - 1);
    StartMadeInstance(o, shape);
    return o;
}

i16 DestroyRamObject(const char *name, i16 handle) {
    RamObject *o = AddressRamObject(name, (u16)handle);
    if (!o) {
        Printf("Can't find RAM object to destroy : %s (handle == %d)\n", name ? name : "",
               (i32)handle);
        return -1;
    }
    // A handle can lead to an instance outside the current list; the call then returns -1 and
    // destroys nothing.
    return DestroyRamObjectInList(o, CurrentObjectList);
}

i16 DestroyRamObjectInList(RamObject *object, u16 list) {
    // Found before anything is changed, so a wrong list or object leaves all as it was.
    ObjectListNode *node = list < MAXOBJECTLISTS && object ? NodeOf(object, list) : nullptr;
    if (!node) return -1;
    DropFromOtherLists(object, list);
    DestroyRecord(object);
    // Follows DestroyRecord because it recognises a lost parent by its free flag.
    DropFreedParents();
    UnlinkObjectListNode(list, node);
    ReturnObjectListNode(node);
    return 0;
}

i16 DestroyAllRamObjects(u16 list) {
    // NO_HANDLE here means every list.
    if (list == NO_HANDLE) {
        for (u16 l = 0; l < MAXOBJECTLISTS; ++l) EmptyList(l);
    } else if (list < MAXOBJECTLISTS) {
        EmptyList(list);
    } else {
        return -1;
    }
    // One pass over the table serves all the records freed above.
    DropFreedParents();
    return 0;
}

i16 DestroyObjectList(u16 list) {
    return list < MAXOBJECTLISTS ? DestroyAllRamObjects(list) : -1;
}

i16 PurgeCreatedRamObjects() {
    if (CurrentObjectList >= MAXOBJECTLISTS) return -1;
    for (ObjectListNode *n = ObjectLists[CurrentObjectList], *next; n; n = next) {
        next = n->Next;
        if (!InUse(n->Object) || !(n->Object->Flags & ROF_MADE_IN_CODE)) continue;
        // Touches only other lists, so the saved next node stays good.
        DropFromOtherLists(n->Object, CurrentObjectList);
        DestroyRecord(n->Object);
        UnlinkObjectListNode(CurrentObjectList, n);
        ReturnObjectListNode(n);
    }
    DropFreedParents();
    return 0;
}

// Frees the record but keeps its name and list nodes; the walks here pass over it through InUse.
// NO_HANDLE clears all its handles, a slot number just that one.
i16 ReleaseRamObject(RamObject *object, u16 handle) {
    if (!object || (handle != NO_HANDLE && handle >= MAXRAMOBJECTHANDLES)) return -1;
    if (handle == NO_HANDLE)
        ClearHandlesOf(object);
    else
        RamObjectHandles[handle] = nullptr;
    FreeRecord(object);
    DropFreedParents();
    return 0;
}

u16 GetRamObjectHandle(const char *name) {
    // The slot is sought before the name, so a full table is reported even for an unknown name.
    u16 slot = 0;
    while (slot < MAXRAMOBJECTHANDLES && RamObjectHandles[slot]) ++slot;
    if (slot == MAXRAMOBJECTHANDLES) {
        ErrorMessage("No more RAM object handles. Increase MAXRAMOBJECTHANDLES.", "", 0, 4);
        return NO_HANDLE;
    }
    RamObject *o = AddressRamObject(name, NO_HANDLE);
    if (!o) return NO_HANDLE;
    RamObjectHandles[slot] = o;
    return slot;
}

// With a handle it returns 1, or -1 for an empty slot. With -1 it clears every slot of the
// instance and returns how many: after two GetRamObjectHandle calls on one name, that is 2. A
// given object takes precedence over the name.
i16 FreeRamObjectHandle(const char *name, i16 handle, RamObject *object) {
    if (handle != -1) {
        const u16 slot = (u16)handle;
        if (slot >= MAXRAMOBJECTHANDLES || !RamObjectHandles[slot]) return -1;
        RamObjectHandles[slot] = nullptr;
        return 1;
    }
    const RamObject *o = object ? object : FindRamObject(name, CurrentObjectList);
    if (!o) {
        Printf("Ram %s Was NULL!\n", name ? name : "");
        return -1;
    }
    i16 cleared = 0;
    for (RamObject *&slot : RamObjectHandles)
        if (slot == o) slot = nullptr, ++cleared;
    return cleared;
}

i16 SetRomObject(const char *name, const char *shapeName, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    RomObject *shape = shapeName ? FindRomObject(shapeName) : nullptr;
    if (!o || !shape) return -1;
    o->Shape = shape;
    // RestoreRomBrights indexes NBrights by the shape's point count, so the arrays must follow a
    // change of shape.
    FitBrightsToShape(o);
    return 0;
}

// A null name or "NULL" empties the level; an unknown one returns -1 with nothing changed.
// RayHitsRamObject picks the first level whose distance reaches the instance's z, so distances
// should rise with the level: with 100 and 500, a z of 300 picks level 1.
i16 SetRamObjectDetailLevel(const char *name, i16 level, const char *shapeName, u32 distance,
                            u16 handle) {
    if (level < 0 || level >= (i16)DETAIL_LEVELS) return -1;
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    RomObject *shape = nullptr;
    if (shapeName && CompareNoCase(shapeName, "NULL") != 0) {
        shape = FindRomObject(shapeName);
        if (!shape) return -1;
    }
    o->DetailShapes[level] = shape;
    o->DetailDistances[level] = distance;
    o->Flags |= ROF_DETAIL_LEVELS;
    RefitBrights(o);
    return 0;
}

// This is the shape in use now, which RayHitsRamObject may have switched to a detail shape.
RomObject *GetRamObjectRom(const char *name, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    return o ? o->Shape : nullptr;
}

i16 SetRamObjectBrightness(const char *name, i8 bias, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    o->BrightnessBias = bias;
    return 0;
}

void WidenPoint(const ShapePoint *point, i32 out[3]) {
    out[0] = point->X;
    out[1] = point->Y;
    out[2] = point->Z;
}
