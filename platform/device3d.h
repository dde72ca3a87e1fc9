// The 3D device: the devices offered at open and the one chosen, each 3D
// window's command buffer and drawing, and device textures of bitmaps.
#pragma once
#include "engine/core/qtypes.h"
#include "platform/execute_buffer.h"
#include "platform/host/host.h"

struct Window;
struct Bitmap;

constexpr u32 MAX_3D_DEVICES = 16;
constexpr u32 MAX_TEXTURE_FORMATS = 8;
constexpr u32 DEFAULT_COMMAND_BYTES = 65536;
constexpr u32 DEFAULT_VERTEX_CAPACITY = 1024;

extern Device3D Devices3D[MAX_3D_DEVICES];
extern u32 Num3DDevices;
extern i32 Chosen3DDevice; // -1: none
extern i32 Soft3DDevice;   // -1: none
extern HostTextureFormat TextureFormats[MAX_TEXTURE_FORMATS];
extern u32 NumTextureFormats;
extern u32 LastTextureHandle;

// Window flags the device choice sets.
enum : u16 {
    WF_AGP_TEXTURES = 0x20,
    WF_SUBPIXEL = 0x40,
    WF_VERTEX_FOG = 0x100,
    WF_DITHER = 0x200,
};

// Records a device offered; always continues (1). Past the table a device is
// ignored.
i32 WEnum3DDevicesCallback(const u8 *id, const char *description, const char *name,
                           const Device3DDesc *hardware, const Device3DDesc *software);
// Lists the host's devices through the callback; SystemFlags 0x10 set when a
// hardware device was chosen, else cleared.
void WEnum3DDevices();
i32 WHasTextureFormat(u16 bits, u32 red, u32 green, u32 blue, u32 alpha);
i32 WFindTextureFormat(u16 bits, u32 *red, u32 *green, u32 *blue, u32 *alpha);
void WDump3DCaps(Window *window, i32 which);

// Non-zero when the window draws through the device.
i32 WindowHasDevice(const Window *window);
// The device's vertex capacity and command buffer of a window with a device.
u32 DeviceVertexCapacity();
// The window's command buffer to write a batch into (its size in bytes);
// null when the window has none or the lock fails.
u8 *WLockExecuteBuffer(Window *window, u32 *size);
// Where the instructions lie; 0, or -1 when it cannot be set.
i32 WSetExecuteData(Window *window, const ExecuteData &data);
// Draws the batch last set; the port rectangle of the scene is uploaded first.
i32 WExecute(Window *window);
// The scene bracket on a window's port rectangle (inclusive corners).
i32 WBeginDeviceScene(Window *window, i32 x0, i32 y0, i32 x1, i32 y1);
i32 WEndDeviceScene(Window *window);
i32 WClearZBuffer(Window *window, i32 x0, i32 y0, i32 x1, i32 y1);
// A fan (0, i + 1, i + 2) of the vertices written into the window's command
// buffer on its own and drawn at once, edges added to every triangle's flags;
// 0, or -1 for a window without a device, fewer than 3 vertices or more than
// the device takes, or a batch the device refuses.
i32 WExecuteFan(Window *window, const ExecuteVertex *vertices, u32 count, u16 edges);

// Checks of the device for its developers (nothing in the game calls them).
// Makes and frees a 64 x 64 texture in 4-4-4-4 with alpha and prints
// "\nCreateSurface returned : %d\n\n"; 0, or -1 without a device or context.
i32 WTestTextureSurface();
// Fills x, y to x + width, y + height (right and bottom out) of the current
// window's back surface with 0xFFFF, cut to the surface; 0, or -1 without one.
i32 WFillTestRect(i32 ignored, i32 x, i32 y, i32 width, i32 height);
// The fixed triangle (20, 20), (120, 20), (20, 120), all edges marked: white,
// and with a red, a green and a blue corner.
i32 WDrawTestTriangle(Window *window);
i32 WDrawTestTriangle2(Window *window, i32 ignored);

// Device textures (the handle is the GL texture name).
i32 WCreateDeviceTexture(Window *window, Bitmap *bitmap, u32 *handle);
i32 WCreateTextureStaging(); // 0: the buffer is made by the first picture
void WFreeTextureStaging();
// A bitmap whose pixels changed after upload is sent again at its next use.
void WMarkTextureChanged(Bitmap *bitmap);
// Makes the texture of a bitmap with none, or sends a changed one again; its
// handle, or NO_TEXTURE (0xFFFFFFFF).
u32 WTextureForDrawing(Bitmap *bitmap);

// A device texture's texels as 8-bit RGBA rows (width x height x 4 bytes);
// 0, or -1 without a context or for no texture.
i32 WReadDeviceTexture(u32 handle, u16 width, u16 height, u8 *rgba);
// Per-process counts for tests: contexts made, textures uploaded.
u32 DeviceContextsMade();
u32 DeviceTextureUploads();
// Resets the device tables (tests); the context stays.
void ResetDevice3D();
