// The display's list of modes and the mode in force, kept the same way by every
// backend: a backend fills the list (from its display, or from a script) and
// answers the host table's mode calls through these routines.
#pragma once
#include <vector>
#include "platform/host/host.h"

struct DisplayModes {
    std::vector<HostDisplayMode> list;
    bool set = false; // a full-screen mode is in force, else the desktop's
    HostDisplayMode inForce = {};
};

u32 DisplayModesCount(const DisplayModes &modes);
HostStatus DisplayModesGet(const DisplayModes &modes, u32 index, HostDisplayMode *mode);
// Puts the listed mode of that size and depth in force; HOST_FAILED when none
// is listed. What showing it takes is the backend's business, done before.
HostStatus DisplayModesSet(DisplayModes &modes, u16 width, u16 height, u16 bits);
// The listed mode of that size and depth, or none.
const HostDisplayMode *DisplayModesFind(const DisplayModes &modes, u16 width, u16 height, u16 bits);
// Back to the desktop's own mode.
void DisplayModesRestore(DisplayModes &modes);
// The mode set, else the desktop's as the backend reads it.
HostStatus DisplayModesInForce(const DisplayModes &modes,
                               HostStatus (*desktop)(u16 *width, u16 *height, u16 *bits),
                               u16 *width, u16 *height, u16 *bits);
