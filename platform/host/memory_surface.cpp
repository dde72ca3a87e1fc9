// Display surfaces in plain memory: creation, locking, flipping, fills, palette
// and restoring after a loss.
#include "platform/host/memory_surface.h"
#include <cstring>

namespace {

// With shown at 0, HOST_BACK gives memory[1] and any other value memory[0]. A single-buffer
// surface has no memory[1], so callers refuse HOST_BACK for it first.
u8 *Buffer(MemorySurface &s, u32 buffer) {
    return s.memory[buffer == HOST_BACK ? 1 - s.shown : s.shown].get();
}

} // namespace

u32 MemorySurfaceBytesPerPixel(const HostSurfaceDesc &desc) {
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 0 bits give 0, which
    // MemorySurfaceCreate refuses.
    return (desc.bits + 7u) / 8u;
}

HostStatus MemorySurfaceCreate(MemorySurface *s, const HostSurfaceDesc &desc, u32 padding,
                               u32 align) {
    u32 bytes = MemorySurfaceBytesPerPixel(desc);
    if (!desc.width || !desc.height || bytes < 1 || bytes > 4) return HOST_FAILED;
    if (desc.buffers < 1 || desc.buffers > 2 || !align) return HOST_FAILED;
    s->desc = desc;
    // For 10 pixels of 2 bytes, padding 3 and align 8: (20 + 3 + 7) / 8 * 8 = 24. A zero align was
    // refused above because it divides here.
    s->pitch = (desc.width * bytes + padding + align - 1) / align * align;
    // Each buffer is exactly its lines, so a write past the last one is caught.
    for (u32 b = 0; b < 2; ++b)
        s->memory[b] =
            b < desc.buffers ? std::make_unique<u8[]>((size_t)s->pitch * desc.height) : nullptr;
    s->shown = 0;
    s->lost = false;
    memset(s->palette, 0, sizeof s->palette);
    return HOST_OK;
}

HostStatus MemorySurfaceLock(MemorySurface &s, u32 buffer, u8 **pixels, u32 *pitch) {
    if (!pixels || !pitch) return HOST_FAILED;
    if (s.lost) return HOST_SURFACE_LOST;
    if (buffer == HOST_BACK && s.desc.buffers < 2) return HOST_FAILED;
    *pixels = Buffer(s, buffer);
    *pitch = s.pitch;
    return HOST_OK;
}

HostStatus MemorySurfaceFlip(MemorySurface &s) {
    if (s.desc.buffers < 2) return HOST_FAILED;
    if (s.lost) return HOST_SURFACE_LOST;
    // Only the index changes and no pixels are copied: the new back buffer still holds the frame
    // shown before, and a pointer from an earlier lock stays with its memory, not its role.
    s.shown = 1 - s.shown;
    return HOST_OK;
}

HostStatus MemorySurfaceFill(MemorySurface &s, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                             u32 colour) {
    if (s.lost) return HOST_SURFACE_LOST;
    if (buffer == HOST_BACK && s.desc.buffers < 2) return HOST_FAILED;
    // Empty and reversed rectangles are refused too, so the first row below always has at least
    // one pixel.
    if (x0 < 0 || y0 < 0 || x1 > s.desc.width || y1 > s.desc.height || x0 >= x1 || y0 >= y1)
        return HOST_FAILED;
    u32 bytes = MemorySurfaceBytesPerPixel(s.desc);
    u8 *base = Buffer(s, buffer);
    // The first row pixel by pixel, the others copied from it: a port is
    // cleared every frame.
    const size_t rowBytes = (size_t)(x1 - x0) * bytes;
    u8 *first = base + (size_t)y0 * s.pitch + (size_t)x0 * bytes;
    if (bytes == 1) {
        memset(first, (int)(colour & 0xFF), rowBytes);
    } else {
        // Lowest byte first: colour 0xF800 at 2 bytes is stored as 00 then F8, and higher bits are
        // ignored.
        for (size_t i = 0; i < rowBytes; i += bytes)
            for (u32 b = 0; b < bytes; ++b) first[i + b] = (u8)(colour >> (8 * b));
    }
    for (i32 y = y0 + 1; y < y1; ++y)
        memcpy(base + (size_t)y * s.pitch + (size_t)x0 * bytes, first, rowBytes);
    return HOST_OK;
}

void MemorySurfaceSetPalette(MemorySurface &s, const u8 *rgb768) {
    memcpy(s.palette, rgb768, sizeof s.palette);
}

HostStatus MemorySurfaceIsLost(const MemorySurface &s) {
    return s.lost ? HOST_SURFACE_LOST : HOST_OK;
}

HostStatus MemorySurfaceRestore(MemorySurface &s) {
    // A surface that is not lost keeps its pixels. For a lost one, shown and the palette stay as
    // they were; only the buffers are zeroed.
    if (s.lost) {
        for (u32 b = 0; b < s.desc.buffers; ++b)
            memset(s.memory[b].get(), 0, (size_t)s.pitch * s.desc.height);
        s.lost = false;
    }
    return HOST_OK;
}
