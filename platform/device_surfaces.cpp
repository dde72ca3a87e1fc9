// The surfaces of 16-, 24- and 32-bit windows, made where the 3D device will be
// made, and their release; device textures are not made yet.
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/host/host.h"

u8 *WOpen3DDevice(u16 width, u16 height, u16 bits, Window *window, u16 buffers, u32 *pitch,
                  i32 zbuffer) {
    if (!window || !pitch) return nullptr;
    *pitch = 0;
    if (!MakeSurfaces(window, width, height, bits, SurfaceBuffers(buffers), pitch)) return nullptr;
    // Without a device there is no depth buffer format to match.
    if (zbuffer) Printf("Z buffer not supported..\n");
    WindowPlatformState &p = window->Platform;
    ReadSurfaceAddresses(window);
    // Waiting for the buffers, the back one is fetched again every frame; the
    // window starts from the front one.
    p.DrawAddress = BufferWait ? p.FrontMemory : p.HasBack ? p.BackMemory : p.FrontMemory;
    return p.DrawAddress;
}

i32 WReleaseWindowSurfaces(Window *window) {
    if (!window) return 0;
    WindowPlatformState &p = window->Platform;
    if (p.Surface) Printf("surf1 %d\n", CurrentHost()->surfaceRelease(p.Surface));
    p = WindowPlatformState{};
    return 0;
}

// No device texture exists that could have been lost.
i32 WRestoreTexture(Bitmap *) {
    return -1;
}
