// Showing and hiding the current object list's instances by group. Group 0 is
// no group: only a range or ShowRamObjectGroup(0) reaches it, and 65535 asks
// for every group.
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"

namespace {

constexpr u16 EVERY_GROUP = 0xFFFF;

enum Mode : u8 { HIDE = 0, SHOW = 1, TOGGLE = 2 };

template <typename Joins> void Apply(Joins joins, u8 mode) {
    for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n; n = NextObjectListNode(n, 0)) {
        RamObject *o = n->Object;
        if (!joins(o->Group)) continue;
        if (mode == HIDE) o->Flags &= ~ROF_VISIBLE;
        if (mode == SHOW) o->Flags |= ROF_VISIBLE;
        if (mode == TOGGLE) o->Flags ^= ROF_VISIBLE;
    }
}

bool Grouped(u16 g, u16 group) {
    return g != 0 && (group == EVERY_GROUP || g == group);
}

} // namespace

void ShowAllRamObjects() {
    Apply([](u16) { return true; }, SHOW);
}

void HideAllRamObjects() {
    Apply([](u16) { return true; }, HIDE);
}

void ShowRamObjectGroup(u16 group) {
    Apply([group](u16 g) { return g == group; }, SHOW);
}

// A view row names up to 32 groups: one walk of a long list, not one a group.
void ShowRamObjectGroups(const u16 *groups, u32 count) {
    Apply(
        [groups, count](u16 g) {
            for (u32 k = 0; k < count; ++k)
                if (g == groups[k]) return true;
            return false;
        },
        SHOW);
}

void HideRamObjectGroup(u16 group) {
    Apply([group](u16 g) { return Grouped(g, group); }, HIDE);
}

void SetRamObjectGroupVisible(u16 group, u8 mode) {
    Apply([group](u16 g) { return Grouped(g, group); }, mode);
}

void ShowRamObjectGroupRange(u16 first, u16 last, u16 maxGroup) {
    if (first < last)
        Apply([=](u16 g) { return g >= first && g <= last; }, SHOW);
    else
        Apply([=](u16 g) { return (g >= first && g <= maxGroup) || g <= last; }, SHOW);
}
