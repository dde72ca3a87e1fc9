// The surfaces behind engine windows: making them, where to draw, presenting by
// flip or blit, clearing rectangles, locking, the 8-bit palette and restoring
// surfaces the display lost.
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/host/host.h"

namespace {

// A busy flip is retried; the bound keeps a display that stays busy from hanging.
constexpr u32 FLIP_TRIES = 1000;

u8 *Lock(HostSurface *surface, u32 buffer, u32 *pitch) {
    u8 *pixels = nullptr;
    u32 p = 0;
    if (CurrentHost()->surfaceLock(surface, buffer, &pixels, &p) != HOST_OK) return nullptr;
    CurrentHost()->surfaceUnlock(surface, buffer);
    if (pitch) *pitch = p;
    return pixels;
}

// A failed restore is reported by the place of its reason in the display's list
// of restore failures: 0 generic, 1 made by another surface, 2 not the primary's
// kind, 3 no such surface, 4 bad arguments, 5 the display held by another
// program, 6 out of memory, 7 not supported, 8 the display in another mode.
i32 RestoreFailureIndex(HostStatus status) {
    switch (status) {
    case HOST_NOT_ACQUIRED:
        return 5;
    case HOST_BUFFER_TOO_SMALL:
        return 6;
    case HOST_UNAVAILABLE:
        return 7;
    case HOST_SURFACE_LOST: // still lost: it was made for another display mode
        return 8;
    default:
        return 0;
    }
}

} // namespace

HostSurfaceDesc SurfaceDescFor(u16 width, u16 height, u16 bits, u32 buffers) {
    HostSurfaceDesc d{width, height, bits, 0, 0, 0, buffers};
    if (bits == 15 || bits == 16) {
        bool rgb555 = bits == 15 || (SystemFlags & SF_SHOW_555);
        d.redMask = rgb555 ? 0x7C00 : 0xF800;
        d.greenMask = rgb555 ? 0x03E0 : 0x07E0;
        d.blueMask = 0x001F;
    } else if (bits == 24 || bits == 32) {
        d.redMask = 0xFF0000;
        d.greenMask = 0xFF00;
        d.blueMask = 0xFF;
    }
    return d;
}

u32 SurfaceBuffers(u16 buffers) {
    return (SystemFlags & SF_WINDOWED) || buffers < 2 ? 1 : 2;
}

void ReadSurfaceAddresses(Window *w) {
    WindowPlatformState &p = w->Platform;
    p.FrontMemory = Lock(p.Surface, HOST_FRONT, nullptr);
    w->Flags &= ~WF_BACKSCREEN;
    p.BackMemory = nullptr;
    if (p.HasBack) {
        p.BackMemory = Lock(p.Surface, HOST_BACK, nullptr);
        w->Flags |= WF_BACKSCREEN;
    }
}

bool MakeSurfaces(Window *w, u16 width, u16 height, u16 bits, u32 buffers, u32 *pitch) {
    WindowPlatformState &p = w->Platform;
    p.BufferCount = (u8)buffers;
    HostSurfaceDesc desc = SurfaceDescFor(width, height, bits, buffers);
    if (CurrentHost()->surfaceCreate(&desc, &p.Surface) != HOST_OK || !p.Surface) {
        p.Surface = nullptr;
        return false;
    }
    p.HasBack = buffers == 2;
    p.Texture = 0xFFFFFFFF;
    p.Device = p.Viewport = p.ZBuffer = nullptr;
    u32 bpl = 0;
    if (!Lock(p.Surface, HOST_FRONT, &bpl)) {
        CurrentHost()->surfaceRelease(p.Surface);
        p.Surface = nullptr;
        return false;
    }
    *pitch = bpl;
    Printf("Bpl of window : %d\n", bpl);
    return true;
}

u8 *WCreateWindowSurfaces(u16 width, u16 height, u16, Window *window, u16 buffers, u32 *pitch) {
    if (!window || !pitch) return nullptr;
    // The surface takes the window's own depth: 8 bits.
    if (!MakeSurfaces(window, width, height, 8, SurfaceBuffers(buffers), pitch)) return nullptr;
    WindowPlatformState &p = window->Platform;
    ReadSurfaceAddresses(window);
    Printf("%x %x\n", (u32)(uintptr_t)p.BackMemory, (u32)(uintptr_t)p.FrontMemory);
    p.DrawAddress = p.HasBack ? p.BackMemory : p.FrontMemory;
    return p.DrawAddress;
}

u8 *WGetDrawBuffer(Window *window) {
    if (!window) return nullptr;
    WindowPlatformState &p = window->Platform;
    if (p.HasBack) {
        if (BufferWait) {
            u8 *back = Lock(p.Surface, HOST_BACK, nullptr);
            if (back) p.DrawAddress = back;
        } else {
            p.DrawAddress = window->Flags & WF_BACKSCREEN ? p.BackMemory : p.FrontMemory;
        }
    }
    return p.DrawAddress;
}

// Whatever the flip answers, the buffer to draw into changes sides.
i32 WFlipScreen(Window *window) {
    if (!window) return 0;
    for (u32 i = 0; i < FLIP_TRIES; ++i) {
        if (CurrentHost()->surfaceFlip(window->Platform.Surface) != HOST_STILL_DRAWING) break;
        CurrentHost()->idle();
    }
    window->Flags ^= WF_BACKSCREEN;
    return 0;
}

void WBlitWindow(Window *window) {
    if (!window) return;
    CurrentHost()->surfaceBlit(window->Platform.Surface, window->Width, window->Height);
}

void WClearWindow(Window *window, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour) {
    if (!window || !window->Platform.Surface) return;
    // The fill covers x0..x1 and y0..y1, cut to the surface the window was made for.
    i32 right = x1 + 1, bottom = y1 + 1;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (right > window->MaxWidth) right = window->MaxWidth;
    if (bottom > window->MaxHeight) bottom = window->MaxHeight;
    if (x0 >= right || y0 >= bottom) return;
    u32 buffer = window->Platform.HasBack ? HOST_BACK : HOST_FRONT;
    CurrentHost()->surfaceFill(window->Platform.Surface, buffer, x0, y0, right, bottom, colour);
}

i32 WLockWindow(Window *window) {
    if (!window) return 0;
    u8 *pixels;
    u32 pitch;
    u32 buffer = window->Platform.HasBack ? HOST_BACK : HOST_FRONT;
    CurrentHost()->surfaceLock(window->Platform.Surface, buffer, &pixels, &pitch);
    return 0;
}

i32 WUnlockWindow(Window *window) {
    if (!window) return 0;
    u32 buffer = window->Platform.HasBack ? HOST_BACK : HOST_FRONT;
    CurrentHost()->surfaceUnlock(window->Platform.Surface, buffer);
    return 0;
}

i32 WRefreshWindowAddresses(Window *window) {
    if (window && window->Platform.Surface) ReadSurfaceAddresses(window);
    return 0;
}

void WSetPalette(Window *window, const u8 *rgb) {
    if (!window || !rgb || window->Bits != 8 || !window->Platform.Surface) return;
    u8 table[768];
    bool reduced = (SystemFlags & SF_RGB565) != 0;
    for (u32 i = 0; i < 768; i += 3) {
        table[i] = reduced ? (u8)(rgb[i] << 3) : rgb[i];
        table[i + 1] = reduced ? (u8)(rgb[i + 1] << 2) : rgb[i + 1];
        table[i + 2] = reduced ? (u8)(rgb[i + 2] << 3) : rgb[i + 2];
    }
    CurrentHost()->surfaceSetPalette(window->Platform.Surface, table);
}

i32 WRestoreWindowSurfaces(Window *window) {
    if (!window || !window->Platform.Surface) return -1;
    WindowPlatformState &p = window->Platform;
    if (CurrentHost()->surfaceIsLost(p.Surface) != HOST_SURFACE_LOST) return -1;
    HostStatus restored = CurrentHost()->surfaceRestore(p.Surface);
    if (restored != HOST_OK) {
        Printf("F was %d\n", RestoreFailureIndex(restored));
        return -1;
    }
    u8 *front = Lock(p.Surface, HOST_FRONT, nullptr);
    window->Flags &= ~WF_BACKSCREEN;
    Printf("%x\n", (u32)(uintptr_t)front);
    if (p.HasBack) {
        if (front == p.FrontMemory) {
            window->Flags |= WF_BACKSCREEN;
            p.DrawAddress = p.BackMemory;
            Printf("Setting FW_BACKSCREEN\n");
        } else {
            p.DrawAddress = p.FrontMemory;
            Printf("Setting to frontscreen\n");
        }
    }
    return -1;
}

i32 LockWindow(u16 window) {
    Window *w = window < MAXWINDOWS ? Windows[window] : nullptr;
    return w ? WLockWindow(w) : -1;
}

i32 UnlockWindow(u16 window) {
    Window *w = window < MAXWINDOWS ? Windows[window] : nullptr;
    return w ? WUnlockWindow(w) : -1;
}
