// The eight RAM object group slots: made from the current object list by name
// pattern, walked with a routine, set free and their member arrays released.
#include "engine/world3d/object_groups.h"
#include "engine/core/wildcard.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/ram_object.h"

namespace {

// Gathers instances of the current object list by name pattern into numbered slots and calls a
// routine for each member of a slot. All state is in RamObjectGroups, where GRPF_FREE marks a slot
// that can be filled. Making a group claims the first free slot, walking reads it, and freeing
// releases its member array and sets the flag again.
bool Member(const RamObject *o, const char *pattern) {
    return o && !(o->Flags & ROF_FREE) && IsWildcardMatch(pattern, o->Name);
}

// The routine is cast back to its true type before the call, as C++ requires; with argCount 4 it
// gets the member and a[0] to a[2]. The default case is 5, since the caller has checked the range.
i16 Call(GroupMemberRoutine routine, i16 argCount, RamObject *o, const intptr_t *a) {
    switch (argCount) {
    case 1:
        return ((GroupMemberRoutine1)routine)(o);
    case 2:
        return ((GroupMemberRoutine2)routine)(o, a[0]);
    case 3:
        return ((GroupMemberRoutine3)routine)(o, a[0], a[1]);
    case 4:
        return ((GroupMemberRoutine4)routine)(o, a[0], a[1], a[2]);
    default:
        return ((GroupMemberRoutine5)routine)(o, a[0], a[1], a[2], a[3]);
    }
}

} // namespace

i16 ResetRamObjectGroups() {
    // Overwrites the member pointers without releasing them; FreeAllRamObjectGroups is the one
    // that gives arrays back.
    for (RamObjectGroup &g : RamObjectGroups) g = RamObjectGroup{0, GRPF_FREE, nullptr};
    return 0;
}

i16 FreeRamObjectGroup(i16 slot) {
    if (slot < 0 || slot >= MAXRAMOBJECTGROUPS) return -1;
    RamObjectGroup &g = RamObjectGroups[slot];
    Release3d(g.Members);
    g.Count = 0;
    g.Flags |= GRPF_FREE;
    return 0;
}

i16 FreeAllRamObjectGroups() {
    for (i16 slot = 0; slot < MAXRAMOBJECTGROUPS; ++slot) FreeRamObjectGroup(slot);
    return 0;
}

u16 MakeRamObjectGroup(const char *pattern) {
    if (!pattern || CurrentObjectList >= MAXOBJECTLISTS) return 65535;
    u16 slot = 0;
    while (slot < MAXRAMOBJECTGROUPS && !(RamObjectGroups[slot].Flags & GRPF_FREE)) ++slot;
    if (slot == MAXRAMOBJECTGROUPS) return 65535;
    u32 count = 0;
    for (const ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
        count += Member(n->Object, pattern);
    // The count is a 16-bit field: a list cannot hold more instances than that.
    if (count == 0 || count > 0xFFFF) return 65535;
    // The slot is still marked free here, so a failed allocation leaves it unchanged.
    RamObject **members = AllocRecords3d<RamObject *>(count, "Memory for Ram objects in group..");
    if (!members) return 65535;
    u32 at = 0;
    // The same test over the same list as the count, so the array is filled exactly.
    for (const ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
        if (Member(n->Object, pattern)) members[at++] = n->Object;
    RamObjectGroup &g = RamObjectGroups[slot];
    g.Members = members;
    g.Count = (u16)count;
    g.Flags &= ~GRPF_FREE;
    return slot;
}

u16 ForEachRamObjectInGroupSlot(i16 slot, GroupMemberRoutine routine, i16 argCount,
                                const intptr_t *args, i32 stopOnZero) {
    if (slot < 0 || slot >= MAXRAMOBJECTGROUPS || !routine || argCount < 1 ||
        argCount > (i16)MAXGROUPARGUMENTS || (argCount > 1 && !args))
        return 65535;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members) return 65535;
    for (u16 i = 0; i < g.Count; ++i) {
        RamObject *o = g.Members[i];
        // The routine runs for the member first; only bit 0 decides on stopping, so 3 stops at a 0
        // and 2 does not.
        if (Call(routine, argCount, o, args) == 0 && (stopOnZero & 1)) return o->Group;
    }
    return 65535;
}
