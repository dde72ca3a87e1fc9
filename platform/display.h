// The platform's display: modes, the surfaces behind engine windows, presenting
// by flip or blit, clearing, the 8-bit palette and lost surfaces.
#pragma once
#include "engine/core/qtypes.h"

struct Window;
struct Bitmap;
struct HostDisplayMode;

// Screen modes. set is 1 when a mode is set and 0 when a saved one is restored;
// both set the mode.
i32 WOpenScreen(u16 width, u16 height, u16 bits, u16 set);
i32 WRestoreScreen();
void WMarkAcceleratedModes();
u32 WListScreenModes();

// Surfaces of an 8-bit window; buffers 1 (off-screen) or 2 (flip chain).
u8 *WCreateWindowSurfaces(u16 width, u16 height, u16 bits, Window *window, u16 buffers, u32 *pitch);
// Surfaces of a 16-, 24- or 32-bit window (the 3D device comes with the renderer).
u8 *WOpen3DDevice(u16 width, u16 height, u16 bits, Window *window, u16 buffers, u32 *pitch,
                  i32 zbuffer);
i32 WReleaseWindowSurfaces(Window *window);

u8 *WGetDrawBuffer(Window *window);
i32 WFlipScreen(Window *window);
void WBlitWindow(Window *window);
// Inclusive corners; the rectangle is cut to the surface, an empty one does nothing.
void WClearWindow(Window *window, i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
i32 WLockWindow(Window *window);
i32 WUnlockWindow(Window *window);
i32 WRefreshWindowAddresses(Window *window);
void WSetPalette(Window *window, const u8 *rgb);
i32 WRestoreWindowSurfaces(Window *window);
i32 WClearZBuffer(Window *window, i32 x0, i32 y0, i32 x1, i32 y1);
// 0 when the bitmap's lost device texture was restored, else -1.
i32 WRestoreTexture(Bitmap *bitmap);

// By window handle 0..9.
i32 LockWindow(u16 window);
i32 UnlockWindow(u16 window);

// Pictures onto surfaces. Source bits 8 or 16 (5-6-5), destination bits 8, 16 (by
// the engine's colour masks) or 32; source rows packed, destination rows pitch apart.
i32 CopyBitmapToSurface(const Bitmap *bitmap, const u8 *pixels, u8 *destination, u16 sourceBits,
                        u16 destinationBits, u16 width, u16 height, u32 destinationPitch,
                        u32 colourKey);
// Into the window's drawing buffer from its top-left corner, cut to both sizes.
i32 CopyBitmapToWindow(u16 bitmap, u16 window);
i32 ConvertBitmapTo555(u16 bitmap);
// Flag 8 of the port (its window has a 3D device); -1 for a port not open.
i32 PortIs3D(u16 port);

// The enumeration callbacks filling the device list and the engine's mode table.
i32 WEnumDisplayDevicesCallback(const char *description, const char *name, u32 index);
i32 WEnumDisplayModesCallback(const HostDisplayMode *mode);
// Steps of the platform's open: the display devices listed before one is
// chosen, and the modes of the display opened.
void WListDisplayDevices();
void WListDisplayModes();
