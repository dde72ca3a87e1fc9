// Sprite ports: ports of type 1 that carry a depth-ordered tree of sprites and
// are the target of every 2D drawing call; the port update prologue they share
// with the 3D viewports.
#pragma once
#include "engine/core/qtypes.h"

struct Sprite;

constexpr u16 MAXSPRITEPORTS = 16;

struct SpritePort {
    Sprite *Root; // null when the tree is empty
    u16 Port;     // handle of its port
    u16 Spare;
};

// The sprite-port table and the current sprite port (NO_HANDLE and null for none).
extern SpritePort *SpritePorts[MAXSPRITEPORTS];
extern u16 CurrentSpritePortHandle;
extern SpritePort *CurrentSpritePort;

u16 OpenSpritePort(i16 x, i16 y, u16 width, u16 height, u16 window);
i16 CloseSpritePort(u16 handle);
i16 SetCurrentSpritePort(u16 handle);
i16 UpdateSpritePort(u16 handle);

// On the current sprite port's port.
i16 SpritePortOn();
i16 SpritePortOff();
// The port of a sprite port while it is still its own, else NO_HANDLE.
u16 SpritePortPort(u16 handle);
i16 SetSpritePortNoClear();
i16 SetSpritePortClear(u32 colour);
i16 SetSpritePortBackground(u16 bitmap);
i16 SetSpritePortMirror();
i16 ClearSpritePortMirror();
i16 MirrorSpritePort();
i16 MoveSpritePort(i16 x, i16 y);
i16 GetSpritePortPosition(u16 *xOut, u16 *yOut);
i16 SetSpritePortPriority(i16 priority);
i16 SetSpritePortCentreOffset(i16 dx, i16 dy);
i16 MoveSpritePortCentre(i16 dx, i16 dy);
i16 SetSpritePortCentre(i16 dx, i16 dy);
i16 ClearSpritePortArea(i32 x0, i32 y0, i32 x1, i32 y1);

// By handle.
i16 ClearSpritePort(u16 handle);
i16 DumpSpritePort(u16 handle);
i16 UpdateSpritePortGeometry(SpritePort *record);
SpritePort *SpritePortRecord(u16 handle);
i16 SetSpritePortRecord(u16 handle, SpritePort *record);
void ClearSpritePortHandles();

// Ports of any type.
i16 SetPortBackground(u16 port, u16 bitmap);
i16 BeginPortUpdate(u16 port);
i16 ShadeRectangle(i32 x, i32 y, i32 width, i32 height, i16 shade);
