// The GL device's description, the same on every host.
#include "platform/host/gl_device.h"
#include <cstdlib>
#include <cstring>

// Fills in one fixed description of the GL device and offers it as a list of at most one entry.
// Nothing here asks the driver, so the record is the same whether or not GL can be started.
// GLDeviceList builds it afresh on each call, paired with an empty software description.
Device3D GLDeviceRecord() {
    Device3D d{};
    const u8 id[16] = {'Q', 'e', 'n', ' ', 'G', 'L', ' ', 'd', 'e', 'v', 'i', 'c', 'e', 0, 3, 3};
    memcpy(d.Id, id, sizeof id);
    strcpy(d.Name, "OpenGL");
    strcpy(d.Description, "OpenGL 3.3 core");
    Device3DDesc &c = d.Desc;
    c.Flags = 0xFFFFFFFF;
    // The driver places textures where it likes: they are never tied to
    // video memory.
    c.TextureMemoryCaps = DEV_TEXTURE_SYSTEM_MEMORY | DEV_TEXTURE_NONLOCAL_MEMORY;
    c.RasterCaps = RASTER_SUBPIXEL | RASTER_FOG_VERTEX | RASTER_DITHER | RASTER_FOG_TABLE |
                   RASTER_ZTEST;
    c.DestBlendCaps = BLEND_ZERO | BLEND_ONE | BLEND_SRC_COLOUR | BLEND_INV_SRC_COLOUR |
                      BLEND_SRC_ALPHA | BLEND_INV_SRC_ALPHA | BLEND_DEST_COLOUR;
    c.RenderDepths = DEPTH_16 | DEPTH_32;
    c.ZDepths = DEPTH_24;
    c.VertexCapacity = 1024;
    c.ColourModel = COLOUR_MODEL_RGB;
    const HostTextureFormat formats[] = {
        {16, 0, 0xF800, 0x07E0, 0x001F, 0},
        {16, 0, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {16, 0, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    // Must match the rows above, since the copy takes the whole array whatever this says.
    c.FormatCount = 4;
    memcpy(c.Formats, formats, sizeof formats);
    d.Hardware = 1;
    return d;
}

u32 GLDeviceList(Device3D *list, Device3DDesc *software, u32 capacity) {
    const char *wanted = getenv("QEN_DEVICE");
    // Setting QEN_DEVICE to "none" hides the device.
    if (wanted && strcmp(wanted, "none") == 0) return 0;
    // With no capacity neither array is touched, but the count is still 1.
    if (capacity) {
        list[0] = GLDeviceRecord();
        software[0] = Device3DDesc{};
    }
    return 1;
}
