// Windows: engine drawing surfaces made by the platform, and their presenting.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXWINDOWS = 10;

enum : u16 {
    WF_TEXTURE_SOURCE = 1, // its pixels are a texture's picture
    WF_NO_PORT_UPDATE = 2,
    WF_BACKSCREEN = 4, // platform: drawing goes to the back buffer
    WF_ZBUFFER = 8,    // the platform's first word (its Z buffer) was set at creation
    WF_PALETTED_TEXTURES = 0x10,
};

struct PortNode;
struct HostSurface; // the host backend's pixel surface

// The platform layer's part of a window: surfaces, their memory and the words
// the 3D device keeps. The engine clears it before the surfaces are made.
struct WindowPlatformState {
    void *ZBuffer; // first platform word: the window's Z buffer, null when none
    void *Device;  // its 3D device, null when the engine's rasteriser draws it
    void *Viewport;
    HostSurface *Surface; // front surface, or the only one
    u8 *FrontMemory;
    u8 *BackMemory;
    u8 *DrawAddress; // where drawing goes now
    u32 Texture;     // 0xFFFFFFFF: none
    u8 BufferCount;  // 1 or 2
    u8 HasBack;      // the surface has an attached back buffer
};

struct Window {
    u8 *Pixels;
    u32 ByteSize;
    PortNode *PortList; // ordered by port priority
    u16 MaxWidth, MaxHeight;
    u16 Width, Height;
    u16 PixelBytes;
    u16 Bits;
    u16 ScreenX, ScreenY;
    u16 Pitch;
    u16 Flags;
    u8 *OnOffs; // one byte per line, 1 = on
    WindowPlatformState Platform;
};

extern Window *Windows[MAXWINDOWS];
extern Window *CurrentWindow;
extern u16 CurrentWindowNumber;

// Surface kinds handed to the platform.
enum : u16 { WINDOW_KIND_WINDOWED = 1, WINDOW_KIND_FULL_SCREEN = 2 };

u16 OpenWindow(u16 width, u16 height, u16 bits, u16 screenX, u16 screenY);
i16 ReopenWindow(u16 window, u16 width, u16 height, u16 bits, u16 screenX, u16 screenY);
i16 CloseWindow(u16 window);
i16 ClearWindow(u16 window);
i16 DumpWindow(u16 window);
i16 SetCurrentWindow(u16 window);
i16 ResizeWindow(u16 window, u16 width, u16 height);
Window *WindowPointer(u16 window);
i16 SetWindowPointer(u16 window, Window *record);
u8 *WindowPixels(u16 window);
u32 WindowBytes(u16 window);
i16 WindowLinesOn(u16 window, i32 first, i32 last);
i16 WindowLinesOff(u16 window, i32 first, i32 last);
i16 SaveWindow(u16 window, const char *name);
i16 LoadScreenPicture(const char *name, u16 window);
i16 FadeOutPort16(u16 ignored, u16 window);

// System open and close: empty the table; close every window left open.
i16 ClearWindowTable();
void CloseAllWindows();
