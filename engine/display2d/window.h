// Windows: engine drawing surfaces made by the platform, and their presenting.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXWINDOWS = 10;

enum : u16 {
    WF_NO_PORT_UPDATE = 2,
    WF_PLATFORM_SURFACE = 8,
};

struct PortNode;
struct WindowSurfaceState;  // the platform layer's surface and device state

struct Window {
    u8 *Pixels;
    u32 ByteSize;
    PortNode *PortList;  // ordered by port priority
    u16 MaxWidth, MaxHeight;
    u16 Width, Height;
    u16 PixelBytes;
    u16 Bits;
    u16 ScreenX, ScreenY;
    u16 Pitch;
    u16 Flags;
    u8 *OnOffs;  // one byte per line, 1 = on
    // Platform state: surfaces, device and viewport handles.
    u32 PlatformWord;  // non-zero after creation sets WF_PLATFORM_SURFACE
    WindowSurfaceState *Surface;
};

extern Window *Windows[MAXWINDOWS];
extern Window *CurrentWindow;
extern u16 CurrentWindowNumber;
