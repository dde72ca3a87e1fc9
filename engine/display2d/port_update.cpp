// What ports do with their window: updates in priority order, selection as the
// drawing target, clearing, mirroring, presenting and listing.
#include <cstring>
#include "engine/core/error.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/port.h"
#include "engine/display2d/screen_direct.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

namespace {

const char *const PORT_TYPE_NAMES[PORT_TYPES] = {"ViewPort", "SpritePort", "IsometricPort"};

Port *Valid(u16 port) {
    return port < MAXPORTS ? Ports[port] : nullptr;
}

// The open window of a port; null for a bad port or one whose window is gone.
Window *PortWindow(const Port *p) {
    if (!p || p->Window < 0 || p->Window >= (i16)MAXWINDOWS) return nullptr;
    return Windows[p->Window];
}

// A rectangle cut to a window; false when nothing of it is left.
struct Cut {
    i32 x0, y0, x1, y1;
};
bool CutToWindow(const Window *w, i32 x0, i32 y0, i32 x1, i32 y1, Cut *c) {
    c->x0 = x0 > 0 ? x0 : 0;
    c->y0 = y0 > 0 ? y0 : 0;
    c->x1 = x1 < (i32)w->Width - 1 ? x1 : (i32)w->Width - 1;
    c->y1 = y1 < (i32)w->Height - 1 ? y1 : (i32)w->Height - 1;
    return c->x0 <= c->x1 && c->y0 <= c->y1;
}

// Reverses each line of a rectangle, whole pixels of N bytes at a time.
template <u32 N> void MirrorLines(u8 *first, u32 pitch, i32 width, i32 height) {
    for (i32 y = 0; y < height; ++y, first += pitch) {
        u8 *a = first, *b = first + (width - 1) * N;
        for (; a < b; a += N, b -= N) {
            u8 t[N];
            memcpy(t, a, N);
            memcpy(a, b, N);
            memcpy(b, t, N);
        }
    }
}

typedef void (*MirrorRoutine)(u8 *first, u32 pitch, i32 width, i32 height);
const MirrorRoutine MIRROR_BY_SIZE[5] = {nullptr, MirrorLines<1>, MirrorLines<2>, MirrorLines<3>,
                                         MirrorLines<4>};

} // namespace

// Port types without a registered routine, or outside the table, are skipped.
i16 UpdateWindowPorts(u16 window) {
    Window *w = window < MAXWINDOWS ? Windows[window] : nullptr;
    if (!w) return -1;
    CurrentWindow = w;
    if (w->Flags & WF_NO_PORT_UPDATE) return 0;
    for (PortNode *node = w->PortList; node;) {
        PortNode *next = node->next; // an update may close its own port
        const Port *p = node->port;
        if (p && p->Type >= 0 && p->Type < (i16)PORT_TYPES && PortTypeRoutines[p->Type])
            PortTypeRoutines[p->Type](p->Owner);
        node = next;
    }
    return 0;
}

i16 SelectPort(u16 port) {
    Port *p = Valid(port);
    Window *w = PortWindow(p);
    if (!w) return -1;
    PortWidth = (i32)p->X1 - p->X0 + 1;
    PortHeight = (i32)p->Y1 - p->Y0 + 1;
    PortLeft = p->X0;
    PortTop = p->Y0;
    PortOffsetX = p->OffsetX;
    PortOffsetY = p->OffsetY;
    ClipRight = p->X1 < (i32)w->Width - 1 ? p->X1 : (i32)w->Width - 1;
    ClipBottom = p->Y1 < (i32)w->Height - 1 ? p->Y1 : (i32)w->Height - 1;
    SetDrawTargetWindow(w);
    return 0;
}

i16 ClearPort(u16 port) {
    Port *p = Valid(port);
    if (!p) return -1;
    return ClearPortArea(port, p->X0, p->Y0, p->X1, p->Y1);
}

i16 ClearPortArea(u16 port, i32 x0, i32 y0, i32 x1, i32 y1) {
    Port *p = Valid(port);
    Window *w = PortWindow(p);
    if (!w) return -1;
    Cut c;
    if (CutToWindow(w, x0, y0, x1, y1, &c)) WClearWindow(w, c.x0, c.y0, c.x1, c.y1, p->ClearColour);
    return 0;
}

i16 PortIsVisible(u16 port) {
    Port *p = Valid(port);
    Window *w = PortWindow(p);
    if (!w) return 0;
    return p->X0 < (i32)w->Width && p->X1 >= 0 && p->Y0 < (i32)w->Height && p->Y1 >= 0;
}

// Only the part of the port inside its window is mirrored, in the window's own
// buffer and pixel size, whatever the drawing target is.
i16 MirrorPort(u16 port) {
    Port *p = Valid(port);
    Window *w = PortWindow(p);
    if (!w) return -1;
    if (w->PixelBytes < 1 || w->PixelBytes > 4) return 0;
    Cut c;
    if (!CutToWindow(w, p->X0, p->Y0, p->X1, p->Y1, &c)) return 0;
    u8 *buffer = WGetDrawBuffer(w);
    if (!buffer) return 0;
    u8 *first = buffer + (i64)c.y0 * w->Pitch + (i64)c.x0 * w->PixelBytes;
    MIRROR_BY_SIZE[w->PixelBytes](first, w->Pitch, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1);
    return 0;
}

i16 DumpPort(u16 port) {
    Port *p = Valid(port);
    if (!p) return -1;
    Window *w = PortWindow(p);
    if (!w) {
        ErrorMessage("Cannot dump an unopened window.", "", ERR_SERIOUS, EC_WINDOWS);
        return -1;
    }
    Cut c;
    if (!CutToWindow(w, p->X0, p->Y0, p->X1, p->Y1, &c) || !w->Pixels) return -1;
    const u8 *first = w->Pixels + (i64)c.y0 * w->Pitch + (i64)c.x0 * w->PixelBytes;
    CopyLinesToScreen(first, w->ScreenX + c.x0, w->ScreenY + c.y0, w->Pitch, c.x1 - c.x0 + 1,
                      c.y1 - c.y0 + 1, w->OnOffs ? w->OnOffs + c.y0 : nullptr);
    return 0;
}

i32 ListWindowPorts(u16 window) {
    Window *w = window < MAXWINDOWS ? Windows[window] : nullptr;
    if (!w) return -1;
    i32 count = 0;
    for (const PortNode *node = w->PortList; node; node = node->next, ++count) {
        const Port *p = node->port;
        bool known = p->Type >= 0 && p->Type < (i16)PORT_TYPES;
        Printf("%s #%d Covers [%d,%d to %d,%d]\n", known ? PORT_TYPE_NAMES[p->Type] : "UnknownPort",
               p->Owner, p->X0, p->Y0, p->X1, p->Y1);
        Printf(p->Flags & PF_ON ? "  Currently : ON\n" : "  Currently : OFF\n");
        Printf(p->Flags & PF_NO_CLEAR ? "  Not cleared every frame\n" : "  Cleared every frame\n");
        Printf("  Priority : %d\n", p->Priority);
    }
    return count;
}
