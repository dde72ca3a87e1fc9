// The 3D devices offered at open and the choice among them, and a 3D window's
// device: its flags, Z buffer, texture format and command buffer.
#include <cstdlib>
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/platform.h"

// Filled by WEnum3DDevicesCallback. The first Num3DDevices entries are valid, with hardware and
// software devices in one list.
Device3D Devices3D[MAX_3D_DEVICES];
u32 Num3DDevices;
// Both choices are indexes into Devices3D, and -1 means there is none of that kind.
i32 Chosen3DDevice = -1;
i32 Soft3DDevice = -1;
// The formats of the chosen device, copied from its description each time a device window opens.
HostTextureFormat TextureFormats[MAX_TEXTURE_FORMATS];
u32 NumTextureFormats;

namespace {

// The records form a fixed pool; once all are in use, opening another device window fails.
constexpr u32 DEVICE_WINDOWS = 2 * MAXWINDOWS;

struct DeviceOpenState {
    DeviceWindow windows[DEVICE_WINDOWS];
    // The host's list, one more than the table holds, so that the callback
    // sees what it ignores.
    Device3D offered[MAX_3D_DEVICES + 1];
    // software[i] describes the same device as offered[i].
    Device3DDesc software[MAX_3D_DEVICES + 1];
};
DeviceOpenState S;

// The record is wiped before it is handed out, so nothing from its last user remains. The caller
// owns it until GiveBack or FreeDeviceWindow.
DeviceWindow *TakeDeviceWindow() {
    for (DeviceWindow &d : S.windows)
        if (!d.InUse) {
            d = DeviceWindow{};
            d.InUse = 1;
            return &d;
        }
    return nullptr;
}

// Exactly one depth of the set, in bits; 0 for none or several.
u32 SingleDepth(u32 set) {
    // The set is compared as a whole, so DEPTH_16 alone gives 16, while DEPTH_16 with DEPTH_24
    // matches no case and gives 0.
    switch (set) {
    case DEPTH_8:
        return 8;
    case DEPTH_16:
        return 16;
    case DEPTH_24:
        return 24;
    case DEPTH_32:
        return 32;
    default:
        return 0;
    }
}

// The format in force from the chosen device's list: the configured one
// exactly, else the first of its bit count, whose masks are taken over.
bool ChooseTextureFormat() {
    // Two passes, so that an exact match later in the list wins over an earlier one that merely
    // has the right bit count.
    const HostTextureFormat *found = nullptr;
    for (u32 i = 0; i < NumTextureFormats && !found; ++i) {
        const HostTextureFormat &f = TextureFormats[i];
        // With ColAMask at 0 any alpha mask is accepted, and ColAMask then stays 0.
        if (f.Bits == ColBits && f.RedMask == ColRMask && f.GreenMask == ColGMask &&
            f.BlueMask == ColBMask && (ColAMask == 0 || f.AlphaMask == ColAMask))
            found = &f;
    }
    if (!found) {
        for (u32 i = 0; i < NumTextureFormats && !found; ++i)
            if (TextureFormats[i].Bits == ColBits) found = &TextureFormats[i];
        if (!found) return false;
        // The configuration changes for the whole program. If 565 is configured and the only
        // 16-bit format listed is 555, the masks become 7C00, 3E0 and 1F.
        ColRMask = found->RedMask;
        ColGMask = found->GreenMask;
        ColBMask = found->BlueMask;
        ColAMask = found->AlphaMask;
    }
    Printf("Using Texture Format : %x, %x, %x (%x)\n", found->RedMask, found->GreenMask,
           found->BlueMask, found->AlphaMask);
    return true;
}

bool Supports8Bit() {
    for (u32 i = 0; i < NumTextureFormats; ++i) {
        const HostTextureFormat &f = TextureFormats[i];
        // Eight bits with no colour masks is taken as a palette format.
        if (f.Bits == 8 && !f.RedMask && !f.GreenMask && !f.BlueMask) return true;
    }
    return false;
}

// A device open that fails gives its surfaces and its record back.
u8 *GiveBack(Window *window, DeviceWindow *d) {
    // Dropping InUse is enough, since this runs before the record owns any memory and
    // TakeDeviceWindow wipes it on the next use.
    if (d) d->InUse = 0;
    WindowPlatformState &p = window->Platform;
    // The surface must be released before the next line forgets it.
    if (p.Surface) CurrentHost()->surfaceRelease(p.Surface);
    p = WindowPlatformState{};
    return nullptr;
}

// Bit i goes with names[i], so a table must follow the order of the capability bits. A count of 0
// prints the header alone and never reads names.
void PrintCaps(const char *header, u32 caps, const char *const *names, u32 count) {
    Printf("%s", header);
    for (u32 i = 0; i < count; ++i)
        if (caps & (1u << i)) Printf("%s\n", names[i]);
}

} // namespace

i32 WEnum3DDevicesCallback(const u8 *id, const char *description, const char *name,
                           const Device3DDesc *hardware, const Device3DDesc *software) {
    Error(ERR_MINOR, 0, "Direct 3D Device : %s\n", name ? name : "");
    Error(ERR_MINOR, 0, "Direct 3D Device Description : %s\n", description ? description : "");
    // A hardware description with no flags counts as absent, and the device may then still be
    // taken as a software one if it has the RGB colour model.
    const bool isHardware = hardware && hardware->Flags != 0;
    const bool isSoftware = !isHardware && software && (software->ColourModel & COLOUR_MODEL_RGB);
    // Returns 1 for a device passed over too, so that an enumeration goes on to the next one.
    if ((!isHardware && !isSoftware) || Num3DDevices >= MAX_3D_DEVICES) return 1;
    Device3D &d = Devices3D[Num3DDevices];
    d = Device3D{};
    if (id) memcpy(d.Id, id, sizeof d.Id);
    // The entry was zeroed and the copy stops one short of the end, so a long name is cut but
    // still terminated.
    strncpy(d.Name, name ? name : "", sizeof d.Name - 1);
    strncpy(d.Description, description ? description : "", sizeof d.Description - 1);
    d.Desc = isHardware ? *hardware : *software;
    d.Hardware = isHardware ? 1 : 0;
    // A later device of the same kind replaces the earlier choice, so the last one listed wins.
    if (isHardware)
        Chosen3DDevice = (i32)Num3DDevices;
    else
        Soft3DDevice = (i32)Num3DDevices;
    ++Num3DDevices;
    return 1;
}

void WEnum3DDevices() {
    Device3D *offered = S.offered;
    Device3DDesc *software = S.software;
    // Starts from nothing, so enumerating again replaces the table and both choices.
    Num3DDevices = 0;
    Chosen3DDevice = Soft3DDevice = -1;
    u32 count = CurrentHost()->deviceList(offered, software, MAX_3D_DEVICES + 1);
    // A host may count more devices than it had room to write, and only the entries written may be
    // read.
    if (count > MAX_3D_DEVICES + 1) count = MAX_3D_DEVICES + 1;
    for (u32 i = 0; i < count; ++i) {
        const Device3D &d = offered[i];
        // Hardware is passed as null for a software device, which is how the callback tells them
        // apart.
        WEnum3DDevicesCallback(d.Id, d.Description, d.Name, d.Hardware ? &d.Desc : nullptr,
                               &software[i]);
    }
    if (Chosen3DDevice >= 0)
        SystemFlags |= SF_HW3D_DEVICE;
    else
        SystemFlags &= ~SF_HW3D_DEVICE;
}

i32 WHasTextureFormat(u16 bits, u32 red, u32 green, u32 blue, u32 alpha) {
    for (u32 i = 0; i < NumTextureFormats; ++i) {
        const HostTextureFormat &f = TextureFormats[i];
        // An alpha of 0 asks for no particular alpha mask and matches any.
        if (f.Bits == bits && f.RedMask == red && f.GreenMask == green && f.BlueMask == blue &&
            (alpha == 0 || f.AlphaMask == alpha))
            return 1;
    }
    return 0;
}

// Gives the masks of the first format with this bit count. Any pointer may be null, and nothing is
// written when 0 is returned.
i32 WFindTextureFormat(u16 bits, u32 *red, u32 *green, u32 *blue, u32 *alpha) {
    for (u32 i = 0; i < NumTextureFormats; ++i) {
        const HostTextureFormat &f = TextureFormats[i];
        if (f.Bits != bits) continue;
        if (red) *red = f.RedMask;
        if (green) *green = f.GreenMask;
        if (blue) *blue = f.BlueMask;
        if (alpha) *alpha = f.AlphaMask;
        return 1;
    }
    return 0;
}

// Null for a window that the engine's rasteriser draws, so this is also the test for having a
// device.
DeviceWindow *DeviceOf(const Window *window) {
    return window ? (DeviceWindow *)window->Platform.Device : nullptr;
}

i32 WindowHasDevice(const Window *window) {
    return DeviceOf(window) ? 1 : 0;
}

// Sizes the vertex buffers in MakeWindowObjects and limits the counts in GatherVertices and
// OnVertices. The chosen device must therefore stay the same while a window holds buffers.
u32 DeviceVertexCapacity() {
    if (Chosen3DDevice < 0) return DEFAULT_VERTEX_CAPACITY;
    const u32 c = Devices3D[Chosen3DDevice].Desc.VertexCapacity;
    return c ? c : DEFAULT_VERTEX_CAPACITY;
}

// Returns the draw address, or null on failure. Success does not mean a device was made: the
// software path returns an address too and leaves Platform.Device null. GL is not touched here;
// that waits for the first batch.
u8 *WOpen3DDevice(u16 width, u16 height, u16 bits, Window *window, u16 buffers, u32 *pitch,
                  i32 zbuffer) {
    if (!window || !pitch) return nullptr;
    *pitch = 0;
    if (!MakeSurfaces(window, width, height, bits, SurfaceBuffers(buffers), pitch)) return nullptr;
    WindowPlatformState &p = window->Platform;
    ReadSurfaceAddresses(window);
    // Waiting for the buffers, the back one is fetched again every frame; the
    // window starts from the front one.
    p.DrawAddress = BufferWait ? p.FrontMemory : p.HasBack ? p.BackMemory : p.FrontMemory;
    // Cleared first, because only the capabilities of the device chosen now may set them again
    // below.
    window->Flags &= (u16)~(WF_AGP_TEXTURES | WF_SUBPIXEL | WF_VERTEX_FOG | WF_DITHER |
                            WF_PALETTED_TEXTURES);

    // Without a device the engine's rasteriser draws the window.
    if (Chosen3DDevice < 0 || (SystemFlags & SF_SOFTWARE_3D)) {
        Printf("Soft rendering...\n");
        // The flag stays set, so later opens take this path as well until something clears it.
        SystemFlags |= SF_SOFTWARE_3D;
        if (zbuffer) Printf("Z buffer not supported..\n");
        return p.DrawAddress;
    }
    WMarkAcceleratedModes();
    const Device3DDesc &desc = Devices3D[Chosen3DDevice].Desc;
    const u32 both = DEV_TEXTURE_SYSTEM_MEMORY | DEV_TEXTURE_NONLOCAL_MEMORY;
    // Both kinds of texture memory are needed; either one alone does not set the flag.
    if ((desc.TextureMemoryCaps & both) == both) {
        window->Flags |= WF_AGP_TEXTURES;
        Printf("AGP\n");
    }
    if (desc.RasterCaps & RASTER_SUBPIXEL) window->Flags |= WF_SUBPIXEL;
    if (desc.RasterCaps & RASTER_FOG_VERTEX) window->Flags |= WF_VERTEX_FOG;
    if (desc.RasterCaps & RASTER_DITHER) window->Flags |= WF_DITHER;
    if (DefaultFilters && !(desc.DestBlendCaps & BLEND_INV_SRC_COLOUR)) FilterTable[2] = 1;

    DeviceWindow *d = TakeDeviceWindow();
    if (!d) return GiveBack(window, nullptr);
    if (zbuffer) {
        // A device listing several depths, or none, gets no Z buffer. The window still opens.
        if (SingleDepth(desc.ZDepths))
            d->Z = 1;
        else
            Printf("Z buffer not supported..\n");
    }
    Printf("HW : %d  SW : %d   %d\n", Chosen3DDevice, Soft3DDevice, 0);
    Printf("D3ddevice (%d) : %x\n", 0, (u32)(uintptr_t)d);

    // The list is rebuilt before choosing, as ChooseTextureFormat and Supports8Bit look only at
    // this table.
    NumTextureFormats = 0;
    for (u32 i = 0; i < desc.FormatCount && i < DEVICE_FORMATS; ++i)
        if (NumTextureFormats < MAX_TEXTURE_FORMATS) TextureFormats[NumTextureFormats++] = desc.Formats[i];
    if (!ChooseTextureFormat()) return GiveBack(window, d);
    if (Supports8Bit()) {
        Printf("Supports 8 bit...\n");
        window->Flags |= WF_PALETTED_TEXTURES;
    } else {
        Printf("Doesn't support 8 bit...\n");
    }

    // The device's size counts only when its flag says it is given and it is not zero.
    d->CommandBytes = (desc.BufferSizeFlag & DESC_BUFFER_SIZE) && desc.BufferSize
                          ? desc.BufferSize
                          : DEFAULT_COMMAND_BYTES;
    d->Commands = (u8 *)QMalloc(d->CommandBytes, "Command buffer");
    if (!d->Commands) return GiveBack(window, d);
    // The GL framebuffer is made from these at the first batch, and scene rectangles are cut to
    // them.
    d->Width = width;
    d->Height = height;
    // Set last, so DeviceOf finds the record only once it is complete.
    p.Device = d;
    // The window's first word: the Z buffer, when one was made.
    p.ZBuffer = d->Z ? d : nullptr;
    // Textures are made on the device while a device window draws them.
    if (!(RenderFlags & RENDER_SOFTWARE)) SystemFlags |= SF_TEXTURES_ON_DEVICE;
    return p.DrawAddress;
}

i32 WReleaseWindowSurfaces(Window *window) {
    if (!window) return 0;
    WindowPlatformState &p = window->Platform;
    if (DeviceWindow *d = DeviceOf(window)) {
        Printf("d3dbuff : %d\n", 0);
        Printf("d3drel %d\n", 0);
        // Comes before the scan below, so that this window's own record no longer counts as in
        // use.
        FreeDeviceWindow(d);
        // The staging buffer serves conversions for device windows only.
        bool others = false;
        for (const DeviceWindow &o : S.windows) others = others || o.InUse;
        // The staging buffer and the flag are shared by all device windows, so only the last one
        // to close gives them up.
        if (!others) {
            WFreeTextureStaging();
            SystemFlags &= ~SF_TEXTURES_ON_DEVICE;
        }
    }
    if (p.Surface) Printf("surf1 %d\n", CurrentHost()->surfaceRelease(p.Surface));
    // Forgetting the surface and device makes a second release of the same window find nothing to
    // free.
    p = WindowPlatformState{};
    return 0;
}

void WDump3DCaps(Window *window, i32 which) {
    (void)which; // lines and triangles share one set of caps on this device
    if (!DeviceOf(window) || Chosen3DDevice < 0) return;
    const Device3DDesc &c = Devices3D[Chosen3DDevice].Desc;
    // The names stand in bit order, as PrintCaps expects.
    static const char *const raster[] = {"RASTER_SUBPIXEL", "RASTER_FOG_VERTEX",
                                         "RASTER_DITHER", "RASTER_FOG_TABLE", "RASTER_ZTEST"};
    static const char *const blend[] = {"BLEND_ZERO",          "BLEND_ONE",
                                        "BLEND_SRC_COLOUR",    "BLEND_INV_SRC_COLOUR",
                                        "BLEND_SRC_ALPHA",     "BLEND_INV_SRC_ALPHA",
                                        "BLEND_DEST_COLOUR"};
    PrintCaps("\ndwMiscCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwRasterCaps :\n", c.RasterCaps, raster, 5);
    PrintCaps("\ndwZCmpCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwAlphaCmpCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwSrcBlendCaps: \n", c.DestBlendCaps, blend, 7);
    PrintCaps("\ndwDestBlendCaps: \n", c.DestBlendCaps, blend, 7);
    PrintCaps("\ndwShadeCaps\n", 0, nullptr, 0);
    PrintCaps("\ndwTextureCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwTextureFilterCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwTextureBlendCaps :\n", 0, nullptr, 0);
    PrintCaps("\ndwTextureAddressCaps :\n", 0, nullptr, 0);
}

// The engine's memory tables start afresh beside this: the records are
// forgotten, not freed.
void ResetDevice3D() {
    // Calling FreeDeviceWindow here would pass QFree blocks from tables that are starting afresh,
    // so the records are simply zeroed.
    for (DeviceWindow &d : S.windows) d = DeviceWindow{};
    memset(Devices3D, 0, sizeof Devices3D);
    Num3DDevices = 0;
    Chosen3DDevice = Soft3DDevice = -1;
    NumTextureFormats = 0;
    LastTextureHandle = 0xFFFFFFFF;
    ResetDeviceContextReport();
    ResetTextureStaging();
}
