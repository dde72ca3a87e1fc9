// The sprite-port table: opening and closing sprite ports, the current one, and
// the port routines reached through it or through a handle.
#include "engine/display2d/sprite_port.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_internal.h"
#include "engine/display2d/window.h"

// Keeps a table of sprite ports, each pairing a sprite tree with a port that does the work on
// screen. A handle is an index into the table; SpritePortPort turns it into a port handle after
// checking that the port still belongs to it. Opening a sprite port does not make it current, so
// SetCurrentSpritePort must follow before the functions without a handle can reach it. Those go
// through CurrentPort and pass the call on to the port layer.
SpritePort *SpritePorts[MAXSPRITEPORTS];
u16 CurrentSpritePortHandle = NO_HANDLE;
SpritePort *CurrentSpritePort;

namespace {

SpritePort *Open(u16 handle) {
    return handle < MAXSPRITEPORTS ? SpritePorts[handle] : nullptr;
}

// The current sprite port's port, or NO_HANDLE.
u16 CurrentPort() {
    // NO_HANDLE also comes back when the current sprite port's port has been closed or taken over.
    return CurrentSpritePort ? SpritePortPort(CurrentSpritePortHandle) : NO_HANDLE;
}

// The tree is listed before anything is released, because a sprite's delete routine may change the
// tree during the loop.
void ReleaseTree(Sprite *root) {
    Sprite *order[MAXSPRITES];
    u32 count = CollectSprites(root, order, MAXSPRITES);
    for (u32 i = 0; i < count; ++i) ReleaseSpriteRecord(order[i]);
}

} // namespace

u16 OpenSpritePort(i16 x, i16 y, u16 width, u16 height, u16 window) {
    if (!(SystemFlags & SF_2D_OPEN)) {
        ErrorMessage("Call Open2d before OpenSpritePort.", "", ERR_FATAL, EC_SPRITES);
        return NO_HANDLE;
    }
    if (!WindowPointer(window)) {
        ErrorMessage("Trying to assign a SpritePort to a NULL window.", "", ERR_FATAL, EC_SPRITES);
        return NO_HANDLE;
    }
    // The lowest empty slot is taken, so handles of closed sprite ports are reused.
    u16 handle = 0;
    while (handle < MAXSPRITEPORTS && SpritePorts[handle]) ++handle;
    if (handle == MAXSPRITEPORTS) {
        ErrorMessage("No more free spriteport handles.", "", ERR_SERIOUS, EC_SPRITES);
        return NO_HANDLE;
    }
    SpritePort *sp = (SpritePort *)QMalloc(sizeof(SpritePort), "Memory for a new spriteport.");
    if (!sp) return NO_HANDLE;
    *sp = SpritePort{};
    // Corners are inclusive: x = 10 and width = 320 give a right edge of 329.
    u16 port =
        OpenPort(PORT_SPRITE, handle, x, y, (i16)(x + width - 1), (i16)(y + height - 1), window);
    // The table has not been touched yet, so giving the record back undoes everything done so far.
    if (port == NO_HANDLE) {
        QFree(sp);
        return NO_HANDLE;
    }
    sp->Port = port;
    SpritePorts[handle] = sp;
    // Comes after the port handle and the slot are filled in, so SpritePortPort can already
    // resolve this handle.
    UpdatePortGeometry(port);
    return handle;
}

i16 CloseSpritePort(u16 handle) {
    SpritePort *sp = Open(handle);
    if (!sp) return -1;
    Sprite *root = sp->Root;
    // The tree is detached before its sprites are released, so delete routines see an empty sprite
    // port instead of half-released records.
    sp->Root = nullptr;
    ReleaseTree(root);
    // Resolved while the record is still in its slot. A port that now has another owner gives
    // NO_HANDLE and is not closed.
    u16 port = SpritePortPort(handle);
    if (port != NO_HANDLE) ClosePort(port);
    QFree(sp);
    SpritePorts[handle] = nullptr;
    if (CurrentSpritePortHandle == handle) {
        CurrentSpritePortHandle = NO_HANDLE;
        CurrentSpritePort = nullptr;
    }
    return 0;
}

// Handle and pointer change together. An unknown handle leaves the former sprite port current.
i16 SetCurrentSpritePort(u16 handle) {
    SpritePort *sp = Open(handle);
    if (!sp) {
        ErrorMessage("Trying set current a spriteport which doesn't exist.", "", ERR_SERIOUS,
                     EC_WINDOWS);
        return -1;
    }
    CurrentSpritePortHandle = handle;
    CurrentSpritePort = sp;
    return 0;
}

i16 SpritePortOn() {
    return PortOn(CurrentPort());
}
i16 SpritePortOff() {
    return PortOff(CurrentPort());
}
i16 SetSpritePortNoClear() {
    return SetPortNoClear(CurrentPort());
}
i16 SetSpritePortClear(u32 colour) {
    return SetPortClear(CurrentPort(), colour);
}
i16 SetSpritePortBackground(u16 bitmap) {
    return SetPortBackground(CurrentPort(), bitmap);
}
// Only sets a flag: UpdateSpritePort mirrors after drawing the sprites. MirrorSpritePort mirrors
// at once.
i16 SetSpritePortMirror() {
    return SetPortFlags(CurrentPort(), PF_MIRROR);
}
i16 ClearSpritePortMirror() {
    return MaskPortFlags(CurrentPort(), (u16)~PF_MIRROR);
}

i16 MirrorSpritePort() {
    u16 port = CurrentPort();
    if (SelectPort(port) != 0) return -1;
    return MirrorPort(port);
}

i16 MoveSpritePort(i16 x, i16 y) {
    return MovePort(CurrentPort(), x, y);
}

i16 GetSpritePortPosition(u16 *xOut, u16 *yOut) {
    return GetPortPosition(CurrentPort(), xOut, yOut);
}

// With no current sprite port this returns -1 without calling the port layer.
i16 SetSpritePortPriority(i16 priority) {
    if (!CurrentSpritePort) return -1;
    return SetPortPriority(CurrentPort(), priority);
}

i16 SetSpritePortCentreOffset(i16 dx, i16 dy) {
    return SetPortCentreOffset(CurrentPort(), dx, dy);
}

// Moves relative to the present offset: 10 with dx = -3 becomes 7. SetSpritePortCentre sets the
// offset outright.
i16 MoveSpritePortCentre(i16 dx, i16 dy) {
    Port *p = PortPointer(CurrentPort());
    if (!p) return -1;
    return SetPortCentreOffset(CurrentPort(), (i16)(p->CentreOffsetX + dx),
                               (i16)(p->CentreOffsetY + dy));
}

i16 SetSpritePortCentre(i16 dx, i16 dy) {
    return SetPortCentreOffset(CurrentPort(), dx, dy);
}

i16 ClearSpritePortArea(i32 x0, i32 y0, i32 x1, i32 y1) {
    return ClearPortArea(CurrentPort(), x0, y0, x1, y1);
}

// An unknown handle counts as success here, whereas DumpSpritePort returns -1 for it.
i16 ClearSpritePort(u16 handle) {
    SpritePort *sp = Open(handle);
    if (!sp) return 0;
    return ClearPort(SpritePortPort(handle));
}

i16 DumpSpritePort(u16 handle) {
    SpritePort *sp = Open(handle);
    if (!sp) return -1;
    u16 port = SpritePortPort(handle);
    SelectPort(port);
    return DumpPort(port);
}

// The record is only compared with the table, not read. Null is refused first because it would
// match an empty slot.
i16 UpdateSpritePortGeometry(SpritePort *record) {
    if (!record) return -1;
    for (u16 handle = 0; handle < MAXSPRITEPORTS; ++handle)
        if (SpritePorts[handle] == record) return UpdatePortGeometry(SpritePortPort(handle));
    return -1;
}

// If sprite port 2 remembers port 5 but port 5 now has owner 3, the result is NO_HANDLE, not 5.
u16 SpritePortPort(u16 handle) {
    SpritePort *sp = Open(handle);
    if (!sp) return NO_HANDLE;
    // The program may have closed the port itself and the slot gone to another
    // owner since: a port counts as the sprite port's only while it is still its own.
    const Port *port = sp->Port < MAXPORTS ? Ports[sp->Port] : nullptr;
    return port && port->Type == PORT_SPRITE && port->Owner == handle ? sp->Port : NO_HANDLE;
}

SpritePort *SpritePortRecord(u16 handle) {
    return Open(handle);
}

// Only the slot changes: the record that was there is not freed, its port is not closed, and
// CurrentSpritePort keeps its pointer.
i16 SetSpritePortRecord(u16 handle, SpritePort *record) {
    if (handle >= MAXSPRITEPORTS) return -1;
    SpritePorts[handle] = record;
    return 0;
}

// The current sprite port goes with the handles: it is no longer open.
void ClearSpritePortHandles() {
    // The loop variable is a reference, so the slots themselves are nulled; the records are not
    // freed here.
    for (SpritePort *&sp : SpritePorts) sp = nullptr;
    CurrentSpritePortHandle = NO_HANDLE;
    CurrentSpritePort = nullptr;
}
