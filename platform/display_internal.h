// What the platform's display files share: surface making for 8-bit windows and
// for the 3D device's windows, and the display's open and close steps.
#pragma once
#include "engine/core/qtypes.h"
#include "platform/host/host.h"

struct Window;

// The surface description of a window: its depth, the engine's pixel format
// (5-5-5 when the mode is), and its buffer count.
HostSurfaceDesc SurfaceDescFor(u16 width, u16 height, u16 bits, u32 buffers);
// Windowed, or asked for one: one buffer; else a flip chain of two.
u32 SurfaceBuffers(u16 buffers);
// Makes the window's surfaces and reads their pitch ("Bpl of window"); false on failure.
bool MakeSurfaces(Window *window, u16 width, u16 height, u16 bits, u32 buffers, u32 *pitch);
// Front and back memory by lock and unlock; drawing goes to the back one.
void ReadSurfaceAddresses(Window *window);

// Module resets and the display's part of the platform's shutdown.
void ResetDisplayScreen();
void CloseDisplayScreen();
