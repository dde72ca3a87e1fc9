// The port table, the pool of list nodes and each window's priority-ordered list
// of ports, with the routines that flag, move and place ports.
#include "engine/display2d/port.h"
#include <cmath>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/window.h"

// Keeps the open ports in a table indexed by handle and links them into per-window lists sorted by
// rising priority. List nodes come from one fixed pool shared by all windows, so OpenPortList must
// run before any port is attached, and each node taken has to go back through GivePortNode. A
// port's record is separate from its nodes: it can be on several lists, or on none, and remain
// open. Routines that change a port's rectangle or centre offset finish by recomputing its derived
// centre and half diagonal.
Port *Ports[MAXPORTS];
PortTypeRoutine PortTypeRoutines[PORT_TYPES];

namespace {

// Unused nodes are chained through their own next fields from free; block is kept so that the
// whole pool can be released at once.
struct PortListState {
    PortNode *block; // the MAXPORTS nodes made at system open
    PortNode *free;
};
PortListState S;

Port *Valid(u16 port) {
    return port < MAXPORTS ? Ports[port] : nullptr;
}

Window *WindowOf(u16 window) {
    return window < MAXWINDOWS ? Windows[window] : nullptr;
}

// Corners are inclusive and halves round down: X0 = 10 and X1 = 19 span 10 pixels, giving a half
// width of 5 and a centre of 15 before the centre offset is added.
void Geometry(Port *p) {
    i32 halfWidth = ((i32)p->X1 - p->X0 + 1) / 2;
    i32 halfHeight = ((i32)p->Y1 - p->Y0 + 1) / 2;
    p->CentreX = p->CentreOffsetX + p->X0 + halfWidth;
    p->CentreY = p->CentreOffsetY + p->Y0 + halfHeight;
    p->HalfDiagonalSquared =
        (float)halfWidth * (float)halfWidth + (float)halfHeight * (float)halfHeight;
    p->HalfDiagonal = std::sqrt(p->HalfDiagonalSquared);
}

// Takes the node of a port off a list; false when the port is not on it.
bool Unlink(PortNode **list, const Port *p) {
    // Walks the links rather than the nodes, so removing the first node updates the list head with
    // no special case. Only the first match is removed.
    for (PortNode **at = list; *at; at = &(*at)->next) {
        if ((*at)->port != p) continue;
        PortNode *node = *at;
        *at = node->next;
        GivePortNode(node);
        return true;
    }
    return false;
}

// The mask is applied before the new bits, so a bit in set ends up on even if keep lacks it.
i16 SetFlags(u16 port, u16 set, u16 keep) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->Flags = (u16)((p->Flags & keep) | set);
    return 0;
}

} // namespace

// Table slots are emptied without freeing their records, so ports still open must be closed
// beforehand. Type routines are reset as well and have to be registered after this call.
i16 OpenPortList() {
    for (Port *&slot : Ports) slot = nullptr;
    for (PortTypeRoutine &routine : PortTypeRoutines) routine = nullptr;
    if (S.block) QFree(S.block);
    S = PortListState{};
    S.block = (PortNode *)QMalloc(sizeof(PortNode) * MAXPORTS, "Port list.");
    if (!S.block) return -1;
    for (u32 i = 0; i < MAXPORTS; ++i)
        S.block[i] = PortNode{nullptr, i + 1 < MAXPORTS ? &S.block[i + 1] : nullptr};
    S.free = S.block;
    return 0;
}

// Ports are closed while the pool still exists, because ClosePort walks the window lists and hands
// their nodes back.
void CloseAllPorts() {
    for (u16 port = 0; port < MAXPORTS; ++port)
        if (Ports[port]) ClosePort(port);
    // Every node left in a list belonged to a closed port; none may outlive the pool.
    for (Window *w : Windows)
        if (w) w->PortList = nullptr;
    if (S.block) QFree(S.block);
    S = PortListState{};
}

PortNode *TakePortNode() {
    PortNode *node = S.free;
    if (!node) return nullptr;
    S.free = node->next;
    node->port = nullptr;
    node->next = nullptr;
    return node;
}

void GivePortNode(PortNode *node) {
    if (!node) return;
    node->port = nullptr;
    node->next = S.free;
    S.free = node;
}

u16 OpenPort(i16 type, u16 owner, i16 x0, i16 y0, i16 x1, i16 y1, u16 window) {
    Window *w = WindowOf(window);
    if (!w) {
        Printf("Error opening port. Window handle not valid : %d\n", window);
        return NO_HANDLE;
    }
    u16 slot = 0;
    while (slot < MAXPORTS && Ports[slot]) ++slot;
    if (slot == MAXPORTS) {
        ErrorMessage("No more free ports.", "Increase MAXPORTS.", ERR_FATAL, EC_TABLES);
        return NO_HANDLE;
    }
    Port *p = (Port *)QMalloc(sizeof(Port), "Memory for a port.");
    if (!p) return NO_HANDLE;
    *p = Port{};
    p->X0 = x0, p->Y0 = y0, p->X1 = x1, p->Y1 = y1;
    p->Window = (i16)window;
    p->Type = type;
    p->Owner = owner;
    // Both corners belong to the port: 0 to 319 is a width of 320.
    p->Width = (i16)(x1 - x0 + 1);
    p->Height = (i16)(y1 - y0 + 1);
    p->Background = NO_BACKGROUND;
    // AttachPort looks the record up by handle, so the table entry has to be in place first.
    Ports[slot] = p;
    AttachPort(slot, window);
    if (w->Flags & 8) p->Flags |= PF_ZBUFFER;
    Geometry(p);
    return slot;
}

// The port leaves every list it was put on, each time it was put there, so no
// window keeps a node that points at the freed record.
i16 ClosePort(u16 port) {
    Port *p = Valid(port);
    if (!p) return -1;
    // All windows are searched, not just the port's own, and the inner loop repeats until no node
    // is left. AttachPort reads the priority through each listed node, so none may remain once the
    // record is freed.
    for (Window *w : Windows)
        while (w && Unlink(&w->PortList, p)) {
        }
    Ports[port] = nullptr;
    QFree(p);
    return 0;
}

// Empties the window's list but leaves the ports open. Those that named this window as their own
// get -1 for it; ports merely attached here keep their window.
void ReleaseWindowPorts(u16 window) {
    Window *w = WindowOf(window);
    if (!w) return;
    while (PortNode *node = w->PortList) {
        // The head moves on first, since GivePortNode overwrites the node's next with the free
        // chain.
        w->PortList = node->next;
        if (node->port && node->port->Window == (i16)window) node->port->Window = -1;
        GivePortNode(node);
    }
}

i16 PortOn(u16 port) {
    return SetFlags(port, PF_ON, 0xFFFF);
}
i16 PortOff(u16 port) {
    return SetFlags(port, 0, (u16)~PF_ON);
}
i16 SetPortNoClear(u16 port) {
    return SetFlags(port, PF_NO_CLEAR, 0xFFFF);
}

// Choosing a colour also turns clearing back on if SetPortNoClear had disabled it.
i16 SetPortClear(u16 port, u32 colour) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->ClearColour = colour;
    p->Flags &= (u16)~PF_NO_CLEAR;
    return 0;
}

u16 GetPortFlags(u16 port) {
    Port *p = Valid(port);
    return p ? p->Flags : 0;
}

// Adds bits and leaves the others set; MaskPortFlags is the way to remove some, as it keeps only
// those in its mask.
i16 SetPortFlags(u16 port, u16 bits) {
    return SetFlags(port, bits, 0xFFFF);
}
i16 MaskPortFlags(u16 port, u16 mask) {
    return SetFlags(port, 0, mask);
}

Port *PortPointer(u16 port) {
    return Valid(port);
}

// Replaces the table entry alone: the previous record is not freed, and list nodes go on pointing
// at it.
i16 SetPortPointer(u16 port, Port *record) {
    if (port >= MAXPORTS) return -1;
    Ports[port] = record;
    return 0;
}

// The size comes from the stored width and height, so a port 50 wide moved to x = 100 ends at 149.
i16 MovePort(u16 port, i16 x, i16 y) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->X0 = x, p->Y0 = y;
    p->X1 = (i16)(p->Width + x - 1);
    p->Y1 = (i16)(p->Height + y - 1);
    Geometry(p);
    return 0;
}

// Coordinates are handed out unsigned: a port at x = -1 reports 65535.
i16 GetPortPosition(u16 port, u16 *x, u16 *y) {
    Port *p = Valid(port);
    if (!p) return -1;
    if (x) *x = (u16)p->X0;
    if (y) *y = (u16)p->Y0;
    return 0;
}

i16 SetPortPriority(u16 port, i16 priority) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->Priority = priority;
    // The list is ordered only on insertion, so a new priority takes effect by detaching and
    // attaching again. The detach frees a node, which leaves one for the attach even if the pool
    // was empty. A port that is not on its window's list is not put there.
    if (p->Window >= 0 && WindowOf((u16)p->Window) && DetachPort(port, (u16)p->Window) == 0)
        AttachPort(port, (u16)p->Window);
    Geometry(p);
    return 0;
}

// After the last node whose priority is not greater: equal priorities keep the
// order in which they were attached.
i16 AttachPort(u16 port, u16 window) {
    Port *p = Valid(port);
    Window *w = WindowOf(window);
    if (!p || !w) return -1;
    PortNode *node = TakePortNode();
    if (!node) return -1;
    node->port = p;
    // With priorities 1, 3, 3, 7 in the list, a new 3 goes in just before the 7.
    PortNode **at = &w->PortList;
    while (*at && (*at)->port->Priority <= p->Priority) at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 0;
}

// Removes one node per call, so a port attached twice to a window needs two calls.
i16 DetachPort(u16 port, u16 window) {
    Port *p = Valid(port);
    Window *w = WindowOf(window);
    if (!p || !w) return -1;
    return Unlink(&w->PortList, p) ? 0 : -1;
}

i16 UpdatePortGeometry(u16 port) {
    Port *p = Valid(port);
    if (!p) return -1;
    Geometry(p);
    return 0;
}

i16 SetPortCentreOffset(u16 port, i16 dx, i16 dy) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->CentreOffsetX = dx, p->CentreOffsetY = dy;
    Geometry(p);
    return 0;
}

i16 SetPortDrawingOffset(u16 port, i16 x, i16 y) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->OffsetX = x, p->OffsetY = y;
    Geometry(p);
    return 0;
}

i16 MovePortDrawingOffset(u16 port, i16 dx, i16 dy) {
    Port *p = Valid(port);
    if (!p) return -1;
    p->OffsetX = (i16)(p->OffsetX + dx);
    p->OffsetY = (i16)(p->OffsetY + dy);
    Geometry(p);
    return 0;
}

i16 SetPortTypeRoutine(PortTypeRoutine routine, i16 type) {
    if (type < 0 || type >= (i16)PORT_TYPES) {
        ErrorMessage("Undefined port type.", "", ERR_SERIOUS, EC_TABLES);
        return -1;
    }
    PortTypeRoutines[type] = routine;
    return 0;
}
