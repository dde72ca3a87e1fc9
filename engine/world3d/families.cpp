// Families: a snapshot of a tree of parent and child instances (a car with its
// wheels and driver) so that the whole tree is shown, hidden, grouped, biased
// and put back as one thing.
#include "engine/world3d/family.h"
#include <cmath>
#include "engine/core/error.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/ram_object.h"

namespace {

bool ValidHandle(i16 handle) {
    return handle >= 0 && handle < (i16)MAXFAMILIES;
}

bool InUse(const RamObject *o) {
    return o && !(o->Flags & ROF_FREE);
}

// Marks the nodes from the leaves up and clears nothing else, so a freed node keeps its old links
// and count until TakeFamilyNode wipes it.
void ReleaseTree(Family *node) {
    for (i16 k = 0; k < node->ChildCount && k < (i16)MAXCHILDREN; ++k)
        if (node->Children[k]) ReleaseTree(node->Children[k]);
    node->Flags = FAMF_FREE;
}

Family *TakeReported() {
    Family *node = TakeFamilyNode();
    if (!node) ErrorMessage("No more family nodes.", "Increase MAXFAMILYNODES.", 1, 7);
    return node;
}

// The member and, depth first, its children: the current list's instances in
// use carried by it, in list order. False when a node cannot be had or the
// member has more children than a node holds; what was filed stays filed, for
// the caller to give back.
bool FillFamilyNode(Family *node, RamObject *member) {
    node->Object = member;
    node->SavedPosition = FloatVector4{member->Position, 0.0f};
    // Each level of the recursion walks the whole list again and picks out its own member's
    // children by their Parent pointer.
    for (ObjectListNode *n = NextObjectListNode(nullptr, ROF_PARENTED); n;
         n = NextObjectListNode(n, ROF_PARENTED)) {
        if (n->Object->Parent != member) continue;
        // Checked before a node is taken, so a ninth child fails without using up a node; the
        // first eight stay in slots 0 to 7.
        if (node->ChildCount == (i16)MAXCHILDREN) {
            ErrorMessage("Object has too many children.", "Increase MAXCHILDREN.", 0, 7);
            return false;
        }
        Family *child = TakeReported();
        if (!child) return false;
        // Linked into its parent before it is filled: if the recursion fails further down,
        // ReleaseTree can still reach this node from the root.
        node->Children[node->ChildCount++] = child;
        if (!FillFamilyNode(child, n->Object)) return false;
    }
    return true;
}

// Files a family under the lowest empty handle: with 0 and 1 taken it returns 2. The handle is
// claimed before the tree is filled, so a failed fill has to release the nodes and empty the
// handle again.
i16 Build(RamObject *member) {
    if (!FamilyPool) return -1;
    i16 handle = 0;
    while (handle < (i16)MAXFAMILIES && Families[handle]) ++handle;
    if (handle == (i16)MAXFAMILIES) {
        ErrorMessage("No more free family handles.", "Increase MAXFAMILIES.", 1, 7);
        return -1;
    }
    Family *root = TakeReported();
    if (!root) return -1;
    Families[handle] = root;
    // A null member still succeeds, leaving a root with no object and no children.
    if (!member) return handle;
    while ((member->Flags & ROF_PARENTED) && member->Parent) member = member->Parent;
    if (FillFamilyNode(root, member)) return handle;
    ReleaseTree(root);
    Families[handle] = nullptr;
    return -1;
}

// A node whose object was forgotten is skipped, but its children are still visited. The child
// pointers go unchecked because FillFamilyNode raises ChildCount only as it stores one.
template <typename Visit> void ForEachMember(Family *node, Visit visit) {
    if (node->Object) visit(node->Object);
    for (i16 k = 0; k < node->ChildCount; ++k) ForEachMember(node->Children[k], visit);
}

template <typename Visit> i16 ForFamily(i16 handle, Visit visit) {
    if (!ValidHandle(handle) || !Families[handle]) return -1;
    ForEachMember(Families[handle], visit);
    return 0;
}

// The member as the current list holds it now.
RamObject *FoundAgain(const Family *node) {
    // The stored pointer supplies only the name; the instance acted on is whichever one the
    // current list now has under it.
    return node->Object ? FindRamObject(node->Object->Name, CurrentObjectList) : nullptr;
}

// Works from the top down, linking each child to its parent before descending. If a member is not
// found, its children keep their present parent but still get their positions back.
void Restore(const Family *node) {
    RamObject *member = FoundAgain(node);
    if (member) {
        // Truncation is towards zero, so 12.7 becomes 12 and -12.7 becomes -12.
        member->Position =
            FloatVector{std::trunc(node->SavedPosition.X), std::trunc(node->SavedPosition.Y),
                        std::trunc(node->SavedPosition.Z)};
        OrthonormaliseMatrix(member);
    }
    for (i16 k = 0; k < node->ChildCount; ++k) {
        const Family *child = node->Children[k];
        RamObject *o = FoundAgain(child);
        // Two members sharing a name can be found as the same instance; the last test keeps it
        // from becoming its own parent.
        if (member && o && o != member) {
            o->Parent = member;
            o->Flags = (o->Flags | ROF_PARENTED | ROF_ADOPTED) & ~ROF_DETACHED;
            OrthonormaliseMatrix(o);
        }
        Restore(child);
    }
}

} // namespace

i16 InitFamilies() {
    // The handles point into the pool, so they are emptied before it is released.
    for (Family *&f : Families) f = nullptr;
    Release3d(FamilyPool);
    FamilyPool = AllocRecords3d<Family>(FAMILY_NODES, "Memory for family structures.");
    if (!FamilyPool) return -1;
    for (u16 i = 0; i < FAMILY_NODES; ++i) FamilyPool[i] = Family{nullptr, 0, FAMF_FREE, {}, {}};
    return 0;
}

i16 CloseFamilies() {
    // Must come before the pool is released, since ReleaseTree reads and writes its nodes.
    for (i16 h = 0; h < (i16)MAXFAMILIES; ++h) DestroyFamily(h);
    Release3d(FamilyPool);
    return 0;
}

i16 CreateFamily(const char *name) {
    return Build(AddressRamObject(name, NO_HANDLE));
}

i16 CreateFamily(const RamObject *instance) {
    // A null or freed instance is passed on as null and so gives an empty family, not -1. The cast
    // is needed because nodes hold pointers through which members are changed.
    return Build(InUse(instance) ? const_cast<RamObject *>(instance) : nullptr);
}

i16 DestroyFamily(i16 handle) {
    if (!ValidHandle(handle) || !Families[handle]) return 0;
    ReleaseTree(Families[handle]);
    Families[handle] = nullptr;
    return 0;
}

i16 OrFamilyFlags(i16 handle, i32 bits) {
    return ForFamily(handle, [bits](RamObject *o) { o->Flags |= (u32)bits; });
}

// Bits set in the mask are kept: a mask of ~4 clears that one bit in each member and leaves the
// others.
i16 AndFamilyFlags(i16 handle, i32 mask) {
    return ForFamily(handle, [mask](RamObject *o) { o->Flags &= (u32)mask; });
}

i16 SetFamilyGroup(i16 handle, u16 group) {
    return ForFamily(handle, [group](RamObject *o) { o->Group = group; });
}

i16 SetFamilyDepthBias(i16 handle, u16 bias) {
    // The bias is reinterpreted as signed, so 65535 is stored as -1.
    return ForFamily(handle, [bias](RamObject *o) { o->DepthBias = (i16)bias; });
}

i16 RestoreFamily(i16 handle) {
    if (!ValidHandle(handle) || !Families[handle]) return -1;
    Restore(Families[handle]);
    return 0;
}

i16 PrintFamily(const Family *node, i16 depth) {
    if (!node) return -1;
    for (i16 k = 0; k < depth; ++k) Printf("\t");
    Printf("Object : %s. Children : %d\n", node->Object ? node->Object->Name : "",
           (i32)node->ChildCount);
    for (i16 k = 0; k < node->ChildCount; ++k) PrintFamily(node->Children[k], (i16)(depth + 1));
    return 0;
}

Family *GetFamily(i16 handle) {
    return ValidHandle(handle) ? Families[handle] : nullptr;
}

i16 SetFamily(i16 handle, Family *node) {
    if (!ValidHandle(handle)) return -1;
    Families[handle] = node;
    return 0;
}

Family *FindFamilyNode() {
    for (u16 i = 0; FamilyPool && i < FAMILY_NODES; ++i)
        if (FamilyPool[i].Flags & FAMF_FREE) return &FamilyPool[i];
    return nullptr;
}

Family *TakeFamilyNode() {
    Family *node = FindFamilyNode();
    // Clearing the whole record also drops FAMF_FREE, which is what takes the node out of the
    // pool, and sets ChildCount to 0 for FillFamilyNode to count from.
    if (node) *node = Family{};
    return node;
}

RamObject *GetParentOf(const char *name) {
    const RamObject *o = AddressRamObject(name, NO_HANDLE);
    return o && (o->Flags & ROF_PARENTED) ? o->Parent : nullptr;
}

RamObject *FindNthChild(const char *name, i16 n) {
    const RamObject *parent = AddressRamObject(name, NO_HANDLE);
    if (!parent || n < 0) return nullptr;
    for (ObjectListNode *node = NextObjectListNode(nullptr, ROF_PARENTED); node;
         node = NextObjectListNode(node, ROF_PARENTED))
        if (node->Object->Parent == parent && n-- == 0) return node->Object;
    return nullptr;
}

void ForgetFamilyMember(const RamObject *instance) {
    // Searches the whole pool, not the handles, so an instance held by several families is dropped
    // from each of them.
    for (u16 i = 0; FamilyPool && i < FAMILY_NODES; ++i)
        if (FamilyPool[i].Object == instance) FamilyPool[i].Object = nullptr;
}
