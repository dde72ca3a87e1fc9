// The ten object lists, the node pool's free chain, and the lookup of an
// instance by name through the hashed name cache.
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/world3d/ram_object.h"

namespace {

// Keeps the doubly linked object lists, whose nodes come from one shared free chain, and finds
// instances by name. Adding takes a blank node and links it; releasing unlinks a node and then
// returns it, leaving the instance itself alone. A lookup tries the name's cache bucket first,
// then walks the list and caches what it finds. Emptying a list also clears the cache entries made
// for it.
bool InUse(const RamObject *o) {
    return o && !(o->Flags & ROF_FREE);
}

// Only the low 8 bits of the sum are kept, so a sum of 300 falls in bucket 44.
u8 NameBucket(const char *name) {
    return (u8)NameByteSum(name);
}

// The group lies in first..last, or in a range that wraps past top.
bool GroupJoins(u16 g, u16 first, u16 last, u16 top) {
    // With first 6, last 2 and top 7 the range wraps and takes 6, 7, 0, 1 and 2. Equal ends count
    // as a wrap too, so 3 and 3 take all of 0 to 7.
    if (first < last) return g >= first && g <= last;
    return (g >= first && g <= top) || g <= last;
}

ObjectListNode *TakeReported() {
    ObjectListNode *node = TakeObjectListNode();
    if (!node) ErrorMessage("No more RAM object list nodes. Increase MaxRObjects.", "", 0, 4);
    return node;
}

ObjectListNode *Tail(ObjectListNode *node) {
    while (node && node->Next) node = node->Next;
    return node;
}

// A mask of 0 accepts any instance in use; otherwise one shared bit is enough.
bool Wanted(const ObjectListNode *node, u32 mask) {
    return InUse(node->Object) && (!mask || (node->Object->Flags & mask));
}

} // namespace

ObjectListNode *TakeObjectListNode() {
    ObjectListNode *node = ObjectListFree;
    if (!node) return nullptr;
    ObjectListFree = node->Next;
    if (ObjectListFree) ObjectListFree->Prev = nullptr;
    *node = ObjectListNode{};
    return node;
}

// Overwrites both links, so a node still in a list must be unlinked first or its neighbours would
// lead into the free chain.
void ReturnObjectListNode(ObjectListNode *node) {
    *node = ObjectListNode{nullptr, ObjectListFree, nullptr};
    if (ObjectListFree) ObjectListFree->Prev = node;
    ObjectListFree = node;
}

// The list number matters only for a head node, whose removal moves the list's head on.
void UnlinkObjectListNode(u16 list, ObjectListNode *node) {
    if (node->Prev)
        node->Prev->Next = node->Next;
    else
        ObjectLists[list] = node->Next;
    if (node->Next) node->Next->Prev = node->Prev;
    node->Next = node->Prev = nullptr;
}

// A freed record matches no name and no list any more, so its slots could
// only ever hand back a free record, or a record reused by another instance.
void ForgetRamObjectName(const RamObject *object) {
    // The bucket comes from the name as it stands now, so this must run before the name is cleared
    // or changed.
    RamObjectNameSlot *slots = RamObjectNameCache[NameBucket(object->Name)];
    for (u16 k = 0; k < RAM_NAME_CACHE_SLOTS; ++k)
        if (slots[k].Object == object) slots[k] = RamObjectNameSlot{};
}

void ForgetObjectListNames(u16 list) {
    for (auto &bucket : RamObjectNameCache)
        for (RamObjectNameSlot &slot : bucket)
            if (slot.Object && slot.List == list) slot = RamObjectNameSlot{};
}

RamObject *FindRamObject(const char *name, u16 list) {
    if (!name || list >= MAXOBJECTLISTS) return nullptr;
    RamObjectNameSlot *slots = RamObjectNameCache[NameBucket(name)];
    for (u16 k = 0; k < RAM_NAME_CACHE_SLOTS; ++k) {
        const RamObjectNameSlot &slot = slots[k];
        // A cached entry is checked again for use, list and name, so an outdated one is passed
        // over and the walk below decides.
        if (InUse(slot.Object) && slot.List == list && StringCompare(slot.Object->Name, name) == 0)
            return slot.Object;
    }
    for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next) {
        RamObject *o = n->Object;
        if (!InUse(o) || StringCompare(o->Name, name) != 0) continue;
        // Takes the first empty slot, which may lie between filled ones after a forget; a full
        // bucket gives up slot 0.
        u16 k = 0;
        while (k < RAM_NAME_CACHE_SLOTS && slots[k].Object) ++k;
        slots[k < RAM_NAME_CACHE_SLOTS ? k : 0] = RamObjectNameSlot{o, list};
        return o;
    }
    return nullptr;
}

RamObject *AddressRamObject(const char *name, u16 handle) {
    RamObject *o;
    // A handle overrides the name, and one outside the table gives null without falling back to
    // the name.
    if (handle != NO_HANDLE)
        o = handle < MAXRAMOBJECTHANDLES ? RamObjectHandles[handle] : nullptr;
    else
        o = FindRamObject(name, CurrentObjectList);
    return InUse(o) ? o : nullptr;
}

i16 OpenObjectList() {
    // A list counts as open just by having no nodes, so the same number is answered until
    // something is added to it.
    for (u16 list = 0; list < MAXOBJECTLISTS; ++list)
        if (!ObjectLists[list]) return (i16)list;
    return -1;
}

i16 AppendToObjectList(RamObject *object, i16 list) {
    if (!object || list < 0 || list >= (i16)MAXOBJECTLISTS) return -1;
    ObjectListNode *node = TakeReported();
    if (!node) return -1;
    node->Object = object;
    node->Prev = Tail(ObjectLists[list]);
    if (node->Prev)
        node->Prev->Next = node;
    else
        ObjectLists[list] = node;
    return 0;
}

i16 PrependToObjectList(RamObject *object, i16 list) {
    if (!object || list < 0 || list >= (i16)MAXOBJECTLISTS) return -1;
    ObjectListNode *node = TakeReported();
    if (!node) return -1;
    node->Object = object;
    node->Next = ObjectLists[list];
    if (node->Next) node->Next->Prev = node;
    ObjectLists[list] = node;
    return 0;
}

i16 ReleaseObjectListNodes(u16 list) {
    if (list >= MAXOBJECTLISTS) return -1;
    // Unlinking the head brings up the next node, so the loop ends when the list is empty.
    while (ObjectListNode *node = ObjectLists[list]) {
        UnlinkObjectListNode(list, node);
        ReturnObjectListNode(node);
    }
    ForgetObjectListNames(list);
    return 0;
}

// A list that cannot be finished is given back whole, so a -1 leaves no nodes
// behind in a list nobody was told of.
i16 AddToObjectList(u16 first, u16 last, u16 top) {
    const i16 added = OpenObjectList();
    if (added < 0 || CurrentObjectList >= MAXOBJECTLISTS) return -1;
    // The added list starts empty, so it is never the one being walked while nodes are appended.
    for (ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next) {
        RamObject *o = n->Object;
        if (!InUse(o) || !GroupJoins(o->Group, first, last, top)) continue;
        if (AppendToObjectList(o, added) != 0) {
            ReleaseObjectListNodes((u16)added);
            return -1;
        }
        Printf("Added %s\n", o->Name);
    }
    return added;
}

ObjectListNode *NextObjectListNode(ObjectListNode *node, u32 mask) {
    if (CurrentObjectList >= MAXOBJECTLISTS) return nullptr;
    // A null node starts at the head. A given node must still be linked, since the step follows
    // its Next, which unlinking clears.
    for (node = node ? node->Next : ObjectLists[CurrentObjectList]; node; node = node->Next)
        if (Wanted(node, mask)) return node;
    return nullptr;
}

ObjectListNode *PrevObjectListNode(ObjectListNode *node, u32 mask) {
    if (CurrentObjectList >= MAXOBJECTLISTS) return nullptr;
    // The mirror of the forward walk: a null node starts at the tail.
    for (node = node ? node->Prev : Tail(ObjectLists[CurrentObjectList]); node; node = node->Prev)
        if (Wanted(node, mask)) return node;
    return nullptr;
}
