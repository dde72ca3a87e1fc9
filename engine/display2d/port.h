// Ports: prioritised rectangles of a window, each drawn by one owner (a 3D
// viewport or a 2D sprite port), updated in priority order.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXPORTS = 16;

// Port flags.
enum : u16 {
    PF_ON = 1,        // drawn and updated by its owner
    PF_NO_CLEAR = 2,  // not cleared every frame
    PF_MIRROR = 4,    // mirrored left-right after drawing
    PF_ZBUFFER = 8,   // copied from the window's flag 8 (a Z buffer) at open
};

// Port types, indexing PortTypeRoutines.
enum : i16 { PORT_VIEWPORT = 0, PORT_SPRITE = 1, PORT_ISOMETRIC = 2 };
constexpr u16 PORT_TYPES = 3;

// No background bitmap.
constexpr u16 NO_BACKGROUND = 0xFFFF;

struct Port {
    i16 X0, Y0, X1, Y1; // window coordinates, corners inclusive
    i32 CentreX, CentreY;
    i16 CentreOffsetX, CentreOffsetY; // from the middle of the rectangle
    i16 OffsetX, OffsetY;             // drawing offset added by the primitives
    i16 Window;                       // -1 once the window is closed
    u16 Owner;                        // handed to the type's update routine
    u16 Flags;
    i16 Type;
    i16 Priority;    // place in the window's list, ascending
    u32 ClearColour; // a pixel of the window's depth (32 bits wide for 32-bit windows)
    i16 Width, Height;
    float HalfDiagonal;
    float HalfDiagonalSquared;
    u16 Background; // bitmap drawn behind the port, NO_BACKGROUND for none
};

// A window's port list is a chain of these, taken from one fixed pool.
struct PortNode {
    Port *port;
    PortNode *next;
};

extern Port *Ports[MAXPORTS];

typedef void (*PortTypeRoutine)(u16 owner);
extern PortTypeRoutine PortTypeRoutines[PORT_TYPES];

// System open and close: the empty port table and the node pool; every port
// closed and the pool released.
i16 OpenPortList();
void CloseAllPorts();

u16 OpenPort(i16 type, u16 owner, i16 x0, i16 y0, i16 x1, i16 y1, u16 window);
i16 ClosePort(u16 port);
i16 PortOn(u16 port);
i16 PortOff(u16 port);
i16 SetPortNoClear(u16 port);
i16 SetPortClear(u16 port, u32 colour);
u16 GetPortFlags(u16 port);
i16 SetPortFlags(u16 port, u16 bits);
i16 MaskPortFlags(u16 port, u16 mask);
Port *PortPointer(u16 port);
i16 SetPortPointer(u16 port, Port *record);
i16 MovePort(u16 port, i16 x, i16 y);
i16 GetPortPosition(u16 port, u16 *x, u16 *y);
i16 SetPortPriority(u16 port, i16 priority);
i16 AttachPort(u16 port, u16 window);
i16 DetachPort(u16 port, u16 window);
PortNode *TakePortNode();
void GivePortNode(PortNode *node);
i16 UpdatePortGeometry(u16 port);
i16 SetPortCentreOffset(u16 port, i16 dx, i16 dy);
i16 SetPortDrawingOffset(u16 port, i16 x, i16 y);
i16 MovePortDrawingOffset(u16 port, i16 dx, i16 dy);
i16 SetPortTypeRoutine(PortTypeRoutine routine, i16 type);
i16 UpdateWindowPorts(u16 window);
i16 SelectPort(u16 port);
i16 ClearPort(u16 port);
i16 ClearPortArea(u16 port, i32 x0, i32 y0, i32 x1, i32 y1);
i16 PortIsVisible(u16 port);
i16 MirrorPort(u16 port);
i16 DumpPort(u16 port);
i32 ListWindowPorts(u16 window);

// Closing a window: its ports lose it (Window -1) and its nodes go back.
void ReleaseWindowPorts(u16 window);
