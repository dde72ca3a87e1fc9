// The eight RAM object group slots: set free, and their member arrays released.
#include "engine/world3d/object_groups.h"
#include "engine/world3d/alloc3d.h"

i16 ResetRamObjectGroups() {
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
