// Display surfaces kept in plain memory, shared by the backends that have no
// video memory of their own: buffers, the one on show, the palette, and fills.
#pragma once
#include <memory>
#include <vector>
#include "platform/host/host.h"

struct MemorySurface {
    HostSurfaceDesc desc;
    u32 pitch;
    std::unique_ptr<u8[]> memory[2];
    u32 shown; // the buffer the front shows
    // Only a backend that stands in for lost video memory sets this; memory
    // itself never loses its pixels.
    bool lost;
    u8 palette[768]; // black until one is handed over
};

u32 MemorySurfaceBytesPerPixel(const HostSurfaceDesc &desc);

// Checks the description and makes its buffers, zeroed, with lines of the
// pixels plus `padding` bytes rounded up to a multiple of `align`.
HostStatus MemorySurfaceCreate(MemorySurface *s, const HostSurfaceDesc &desc, u32 padding,
                               u32 align);
HostStatus MemorySurfaceLock(MemorySurface &s, u32 buffer, u8 **pixels, u32 *pitch);
// Shows the back buffer; what presents it is the backend's business.
HostStatus MemorySurfaceFlip(MemorySurface &s);
// x1, y1 exclusive; a rectangle not wholly inside the surface is refused.
HostStatus MemorySurfaceFill(MemorySurface &s, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                             u32 colour);
void MemorySurfaceSetPalette(MemorySurface &s, const u8 *rgb768);
HostStatus MemorySurfaceIsLost(const MemorySurface &s);
// A lost surface comes back cleared.
HostStatus MemorySurfaceRestore(MemorySurface &s);

// A backend's live surfaces are its records in creation order; the handle it
// gives out is a record's address, so every handle is checked against the list.
template <class S>
S *LiveSurface(const std::vector<std::unique_ptr<S>> &live, HostSurface *handle) {
    S *s = reinterpret_cast<S *>(handle);
    for (const auto &one : live)
        if (one.get() == s) return s;
    return nullptr;
}

template <class S> void DropSurface(std::vector<std::unique_ptr<S>> &live, const S *s) {
    for (auto it = live.begin(); it != live.end(); ++it) {
        if (it->get() == s) {
            live.erase(it);
            return;
        }
    }
}
