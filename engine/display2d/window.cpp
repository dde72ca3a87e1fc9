// Windows: the table of 10, opening a window over surfaces the platform makes,
// remaking it at another size, closing it, and its line on/off bytes.
#include "engine/display2d/window.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window_internal.h"
#include "platform/display.h"

// Keeps up to MAXWINDOWS window records, addressed by slot number, and manages their surfaces,
// size and line bytes. OpenWindow and ReopenWindow share the same steps: SetSize fills in the
// dimensions, MakeSurfaces gets pixel memory from the platform, and FinishWindow clears it and
// allocates the line bytes. Before surfaces are released, ReopenWindow and CloseWindow call
// ForgetAsTarget, so that the current window and the drawing state stop pointing at them. Most
// entry points find their record through WindowPointer and report an unknown number by their
// return value.
Window *Windows[MAXWINDOWS];
// Null when no window is current. It is cleared together with CurrentWindowNumber, and the two
// must agree.
Window *CurrentWindow;
u16 CurrentWindowNumber = NO_HANDLE;

namespace {

void SetSize(Window *w, u16 width, u16 height, u16 bits, u16 screenX, u16 screenY) {
    w->MaxWidth = w->Width = width;
    w->MaxHeight = w->Height = height;
    // Worked out from the width alone: 640 by 480 at 16 bits gives 614400. It does not follow a
    // longer Pitch set later by MakeSurfaces.
    w->ByteSize = (u32)bits * height * width / 8;
    w->Bits = bits;
    w->PixelBytes = (u16)(bits / 8);
    w->Pitch = (u16)(width * bits / 8);
    w->ScreenX = screenX;
    w->ScreenY = screenY;
}

// The surfaces at the record's size and depth; the pixel address, or null.
u8 *MakeSurfaces(Window *w) {
    u16 kind = SystemFlags & SF_WINDOWED ? WINDOW_KIND_WINDOWED : WINDOW_KIND_FULL_SCREEN;
    // Goes in as the tightly packed line length; the value the platform leaves here becomes the
    // window's Pitch.
    u32 pitch = w->Pitch;
    u8 *pixels = w->Bits == 8
                     ? WCreateWindowSurfaces(w->Width, w->Height, 8, w, kind, &pitch)
                     : WOpen3DDevice(w->Width, w->Height, w->Bits, w, kind, &pitch, ZBuffer);
    if (pixels) w->Pitch = (u16)pitch;
    return pixels;
}

// Pixels cleared line by line (lines are Pitch apart), the platform flag copied,
// every line on.
bool FinishWindow(Window *w, u8 *pixels) {
    w->Pixels = pixels;
    // Only the visible width of each line is cleared, so any padding up to Pitch is left
    // untouched.
    for (u32 y = 0; y < w->Height; ++y)
        memset(pixels + (size_t)y * w->Pitch, 0, (size_t)w->Width * w->PixelBytes);
    if (w->Platform.ZBuffer)
        w->Flags |= WF_ZBUFFER;
    else
        w->Flags &= ~WF_ZBUFFER;
    // A window of height 0 still asks for one byte, so a null result can only mean that the
    // allocation failed.
    w->OnOffs = (u8 *)QMalloc(w->Height ? w->Height : 1, "Memory for onoffs");
    if (!w->OnOffs) return false;
    memset(w->OnOffs, 1, w->Height);
    return true;
}

// After its surfaces go, nothing may draw into a window through the drawing state.
void ForgetAsTarget(Window *w) {
    if (CurrentWindow == w) {
        CurrentWindow = nullptr;
        CurrentWindowNumber = NO_HANDLE;
    }
    // DrawStateTargets compares addresses held in the record, so this must run before the surfaces
    // are released or the size is changed.
    if (DrawStateTargets(w)) ClearDrawTarget();
}

bool InBuffer(const u8 *address, const u8 *buffer, const Window *w) {
    if (!address || !buffer) return false;
    // Uses MaxHeight, so addresses below the visible part of a window shrunk by ResizeWindow still
    // count as inside.
    size_t bytes = (size_t)w->Pitch * w->MaxHeight;
    return address >= buffer && address < buffer + bytes;
}

i16 SetLines(u16 window, i32 first, i32 last, u8 value) {
    Window *w = WindowPointer(window);
    if (!w || !w->OnOffs) return -1;
    if (first < 0) first = 0;
    if (last > (i32)w->Height - 1) last = (i32)w->Height - 1;
    i32 count = last - first + 1;
    if (count < 0) return -1;
    if (count > 0) memset(w->OnOffs + first, value, (size_t)count);
    return 0;
}

} // namespace

bool DrawStateTargets(const Window *w) {
    if (!w || !DrawBuffer) return false;
    const WindowPlatformState &p = w->Platform;
    // A port's drawing address may lie anywhere inside a buffer, so ranges are tested as well as
    // the exact draw address.
    return DrawBuffer == p.DrawAddress || InBuffer(DrawBuffer, p.FrontMemory, w) ||
           InBuffer(DrawBuffer, p.BackMemory, w) || InBuffer(DrawBuffer, w->Pixels, w);
}

// Forgets the records without freeing them, so open windows have to be closed with CloseAllWindows
// first.
i16 ClearWindowTable() {
    for (Window *&w : Windows) w = nullptr;
    CurrentWindow = nullptr;
    CurrentWindowNumber = NO_HANDLE;
    return 0;
}

void CloseAllWindows() {
    for (u16 i = 0; i < MAXWINDOWS; ++i)
        if (Windows[i]) CloseWindow(i);
}

// Gives null both for a number outside the table and for a free slot, so callers need a single
// test.
Window *WindowPointer(u16 window) {
    return window < MAXWINDOWS ? Windows[window] : nullptr;
}

// Replaces the slot's pointer only; a record already there is not released, and CurrentWindow is
// not changed.
i16 SetWindowPointer(u16 window, Window *record) {
    if (window >= MAXWINDOWS) return -1;
    Windows[window] = record;
    return 0;
}

u8 *WindowPixels(u16 window) {
    Window *w = WindowPointer(window);
    return w ? w->Pixels : nullptr;
}

u32 WindowBytes(u16 window) {
    Window *w = WindowPointer(window);
    return w ? w->ByteSize : 0;
}

u16 OpenWindow(u16 width, u16 height, u16 bits, u16 screenX, u16 screenY) {
    // Takes the lowest free slot, so the number of a closed window is handed out again.
    u16 slot = 0;
    while (slot < MAXWINDOWS && Windows[slot]) ++slot;
    if (slot == MAXWINDOWS) {
        ErrorMessage("No more free window handles.", "", ERR_SERIOUS, EC_WINDOWS);
        return NO_HANDLE;
    }
    Window *w = (Window *)QMalloc(sizeof(Window), "New window.");
    if (!w) return NO_HANDLE;
    *w = Window{};
    Windows[slot] = w;
    SetSize(w, width, height, bits, screenX, screenY);

    u8 *pixels = MakeSurfaces(w);
    if (!pixels) {
        ErrorMessage("Malloc for window memory failed.", "", ERR_FATAL, EC_TABLES);
        // Reached only when the report is dropped: the slot must not keep a
        // window without pixels.
        WReleaseWindowSurfaces(w);
        QFree(w);
        Windows[slot] = nullptr;
        return NO_HANDLE;
    }
    if (!FinishWindow(w, pixels)) {
        WReleaseWindowSurfaces(w);
        QFree(w);
        Windows[slot] = nullptr;
        return NO_HANDLE;
    }
    // The first window opened becomes current; later ones leave the current window alone.
    if (!CurrentWindow) SetCurrentWindow(slot);
    return slot;
}

// Keeps the record, its slot and its port list, so the number stays valid on success. On failure
// after the old surfaces are gone, the window is closed and the number is free again.
i16 ReopenWindow(u16 window, u16 width, u16 height, u16 bits, u16 screenX, u16 screenY) {
    Window *w = WindowPointer(window);
    if (!w) return -1;
    ForgetAsTarget(w);
    WReleaseWindowSurfaces(w);
    SetSize(w, width, height, bits, screenX, screenY);
    if (w->OnOffs) QFree(w->OnOffs);
    // Cleared at once because a failure below goes through CloseWindow, which would free the old
    // line bytes a second time.
    w->OnOffs = nullptr;
    w->Pixels = nullptr;
    w->Flags = 0;

    u8 *pixels = MakeSurfaces(w);
    if (!pixels) {
        ErrorMessage("Malloc for window memory failed.", "", ERR_FATAL, EC_TABLES);
        CloseWindow(window);
        return -1;
    }
    if (!FinishWindow(w, pixels)) {
        CloseWindow(window);
        return -1;
    }
    // If this window was current, ForgetAsTarget cleared that above, and it is made current again
    // here; another current window stays.
    if (!CurrentWindow) SetCurrentWindow(window);
    Printf("%d %d %d %d\n", PortLeft, ClipRight, PortTop, ClipBottom);
    return (i16)window;
}

i16 CloseWindow(u16 window) {
    Printf("Closing window #%d\n", window);
    Window *w = WindowPointer(window);
    if (!w) {
        ErrorMessage("Trying to close a non-existent window.", "", ERR_SERIOUS, EC_WINDOWS);
        return -1;
    }
    ForgetAsTarget(w);
    // Ports are released by window number, while the slot still holds the record; the record is
    // freed only after its ports and surfaces.
    ReleaseWindowPorts(window);
    WReleaseWindowSurfaces(w);
    if (w->OnOffs) QFree(w->OnOffs);
    QFree(w);
    Windows[window] = nullptr;
    return 0;
}

i16 ClearWindow(u16 window) {
    Window *w = WindowPointer(window);
    if (!w) return -1;
    // The corners are inclusive: a 640 by 480 window is cleared from 0, 0 to 639, 479.
    WClearWindow(w, 0, 0, (i32)w->Width - 1, (i32)w->Height - 1, 0);
    return 0;
}

// The surfaces keep the line length they were made with, whatever part of them
// the window uses.
i16 ResizeWindow(u16 window, u16 width, u16 height) {
    Window *w = WindowPointer(window);
    if (!w) return -1;
    if (w->Width == width && w->Height == height) return 0;
    // The limit is the size the surfaces were made with, so a window can shrink and grow back, but
    // getting larger than that takes ReopenWindow.
    if (width > w->MaxWidth || height > w->MaxHeight) return -1;
    w->Width = width;
    w->Height = height;
    return 0;
}

i16 WindowLinesOn(u16 window, i32 first, i32 last) {
    return SetLines(window, first, last, 1);
}

i16 WindowLinesOff(u16 window, i32 first, i32 last) {
    return SetLines(window, first, last, 0);
}
