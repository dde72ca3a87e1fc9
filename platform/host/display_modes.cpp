// The display's modes and the mode in force, shared by the backends.
#include "platform/host/display_modes.h"

// Keeps a backend's mode list and a copy of the mode last set, with a flag telling whether that
// copy counts. Setting looks the mode up in the list first, and while the flag is off the
// backend's own desktop routine answers for the mode in force.
u32 DisplayModesCount(const DisplayModes &modes) {
    return (u32)modes.list.size();
}

HostStatus DisplayModesGet(const DisplayModes &modes, u32 index, HostDisplayMode *mode) {
    if (index >= modes.list.size() || !mode) return HOST_FAILED;
    *mode = modes.list[index];
    return HOST_OK;
}

const HostDisplayMode *DisplayModesFind(const DisplayModes &modes, u16 width, u16 height,
                                        u16 bits) {
    // The first match wins, and the pointer returned leads into the list, so it lasts only until
    // the list changes.
    for (const HostDisplayMode &m : modes.list)
        if (m.width == width && m.height == height && m.bits == bits) return &m;
    return nullptr;
}

HostStatus DisplayModesSet(DisplayModes &modes, u16 width, u16 height, u16 bits) {
    const HostDisplayMode *m = DisplayModesFind(modes, width, height, bits);
    if (!m) return HOST_FAILED;
    modes.inForce = *m;
    modes.set = true;
    return HOST_OK;
}

void DisplayModesRestore(DisplayModes &modes) {
    // The old mode stays in inForce but is no longer read.
    modes.set = false;
}

HostStatus DisplayModesInForce(const DisplayModes &modes,
                               HostStatus (*desktop)(u16 *width, u16 *height, u16 *bits),
                               u16 *width, u16 *height, u16 *bits) {
    if (!modes.set) return desktop(width, height, bits);
    *width = modes.inForce.width;
    *height = modes.inForce.height;
    *bits = modes.inForce.bits;
    return HOST_OK;
}
