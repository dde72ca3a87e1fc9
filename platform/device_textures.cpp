// Device textures of engine bitmaps: converted through CopyBitmapToSurface into
// one staging buffer in the texture format, widened to 8 bits a component
// (the format's alpha, 255 without one, 0 on the key) and sent to GL. The
// texture handle is the GL texture name.
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/window.h"
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/display.h"
#include "platform/gl_functions.h"
#include "platform/platform.h"

u32 DeviceBitmapLoads;
u32 LastTextureHandle = 0xFFFFFFFF;

namespace {

// The place of a failure in the device's table of surface results.
enum : i32 { SURFACE_INVALID_ARGUMENT = 3, SURFACE_OUT_OF_MEMORY = 13 };
// Bitmap DeviceData bytes: the device copy is out of date.
constexpr u32 DEVICE_CHANGED = 0;
// The device refused the bitmap once: drawing does not ask again.
constexpr u32 DEVICE_REFUSED = 1;

struct Staging {
    u8 *buffer;
    u32 bytes;
    u32 uploads;
};
Staging S;

u32 FormatBytes() {
    return ColBits == 32 ? 4 : 2;
}

u32 Component(u32 pixel, u32 mask) {
    if (!mask) return 255;
    u32 shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    u32 bits = 0;
    while (mask >> (shift + bits) & 1) ++bits;
    const u32 v = (pixel & mask) >> shift;
    // Repeat the value's bits to fill eight.
    u32 out = 0;
    for (i32 at = 8 - (i32)bits; at > -(i32)bits; at -= (i32)bits)
        out |= at >= 0 ? v << at : v >> -at;
    return out & 255;
}

i32 Refuse(const Bitmap *b, i32 code) {
    Printf("Error, Create Surface : %d (%s)\n", code, b->Name ? b->Name : "");
    return -1;
}

u32 SizeLimit() {
    if (Chosen3DDevice >= 0 && Devices3D[Chosen3DDevice].Desc.TextureSizeLimit)
        return Devices3D[Chosen3DDevice].Desc.TextureSizeLimit;
    return 8192;
}

// The picture converted into the staging buffer, then widened in place
// behind it; the RGBA bytes.
const u8 *Convert(const Bitmap *b) {
    const u32 pixels = (u32)b->Width * b->Height;
    const u32 fbytes = FormatBytes();
    u8 *format = S.buffer, *rgba = S.buffer + (size_t)pixels * fbytes;
    const u32 key = b->Bits == 8 ? b->KeyIndex : b->KeyColour;
    CopyBitmapToSurface(b, b->Pixels, format, b->Bits, (u16)(ColBits == 32 ? 32 : 16), b->Width,
                        b->Height, (u32)b->Width * fbytes, key);
    const u32 sourceBytes = b->Bits == 8 ? 1 : 2;
    for (u32 i = 0; i < pixels; ++i) {
        u32 p = 0;
        for (u32 k = 0; k < fbytes; ++k) p |= (u32)format[i * fbytes + k] << (8 * k);
        const u32 source = sourceBytes == 1 ? b->Pixels[i]
                                            : (u32)(b->Pixels[2 * i] | b->Pixels[2 * i + 1] << 8);
        const bool wide = ColBits == 32;
        u8 *out = rgba + 4 * i;
        out[0] = (u8)Component(p, wide ? 0xFF0000 : ColRMask);
        out[1] = (u8)Component(p, wide ? 0xFF00 : ColGMask);
        out[2] = (u8)Component(p, wide ? 0xFF : ColBMask);
        out[3] = (u8)(wide ? 255 : Component(p, ColAMask));
        if (source == key) out[3] = 0;
    }
    return rgba;
}

// The window whose device makes textures: the current one, or else the first
// window with a device.
Window *TextureWindow() {
    Window *w = CurrentWindow;
    for (Window *candidate : Windows)
        if (!WindowHasDevice(w) && candidate && WindowHasDevice(candidate)) w = candidate;
    return w;
}

} // namespace

// The staging buffer is made by the first picture converted, to its size, and
// grows with larger ones: there is nothing to make ahead of them.
i32 WCreateTextureStaging() {
    return 0;
}

void WFreeTextureStaging() {
    if (S.buffer) QFree(S.buffer);
    S.buffer = nullptr;
    S.bytes = 0;
}

void ResetTextureStaging() {
    S.buffer = nullptr;
    S.bytes = 0;
}

u32 DeviceTextureUploads() {
    return S.uploads;
}

i32 WCreateDeviceTexture(Window *window, Bitmap *b, u32 *handle) {
    if (!b || !b->Pixels || !handle || !DeviceOf(window)) return -1;
    if (b->Bits != 8 && b->Bits != 16) return -1;
    if (!b->Width || !b->Height || b->Width > SizeLimit() || b->Height > SizeLimit())
        return Refuse(b, SURFACE_INVALID_ARGUMENT);
    if (CurrentHost()->deviceFailures() & DEVICE_FAIL_TEXTURE) return -1;
    if (!DeviceContextReady()) return -1;
    const u32 need = (u32)b->Width * b->Height * (FormatBytes() + 4);
    if (need > S.bytes) {
        WFreeTextureStaging();
        S.buffer = (u8 *)QMalloc(need, "Texture staging");
        if (!S.buffer) return Refuse(b, SURFACE_OUT_OF_MEMORY);
        S.bytes = need;
    }
    const u8 *rgba = Convert(b);
    GLuint name = *handle != NO_TEXTURE ? *handle : 0;
    if (!name) {
        gl.GenTextures(1, &name);
        if (!name) return -1;
    }
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b->Width, b->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  rgba);
    ++S.uploads;
    b->DeviceData[DEVICE_CHANGED] = 0;
    *handle = name;
    return 0;
}

i32 WLoadBitmap(u16 n) {
    Bitmap *b = BitmapPointer(n);
    if (!b || !b->Pixels) return -1;
    ++DeviceBitmapLoads;
    if (!WindowHasDevice(CurrentWindow)) {
        b->Texture = NO_TEXTURE;
        return 0;
    }
    if (WCreateDeviceTexture(CurrentWindow, b, &b->Texture) != 0) return -1;
    LastTextureHandle = b->Texture;
    return 0;
}

void WFreeTexture(Bitmap *bitmap) {
    if (!bitmap) return;
    if (bitmap->Texture != NO_TEXTURE && DeviceContextCurrent()) {
        GLuint name = bitmap->Texture;
        gl.DeleteTextures(1, &name);
    }
    bitmap->Texture = NO_TEXTURE;
    bitmap->DeviceData[DEVICE_CHANGED] = 0;
    bitmap->DeviceData[DEVICE_REFUSED] = 0;
}

i32 WReadDeviceTexture(u32 handle, u16 width, u16 height, u8 *rgba) {
    if (handle == NO_TEXTURE || !handle || !rgba || !DeviceContextCurrent()) return -1;
    (void)width, (void)height;
    gl.BindTexture(GL_TEXTURE_2D, handle);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return 0;
}

// A device texture is lost when its name no longer holds a texture of the
// context (it was deleted behind the bitmap's back): it is made again from the
// bitmap's pixels under a new name.
i32 WRestoreTexture(Bitmap *b) {
    if (!b || !b->Pixels || b->Texture == NO_TEXTURE || !DeviceContextCurrent()) return -1;
    if (gl.IsTexture(b->Texture)) return -1;
    u32 handle = NO_TEXTURE;
    if (WCreateDeviceTexture(TextureWindow(), b, &handle) != 0) {
        // The dead name must not be bound: drawing makes the texture when it can.
        b->Texture = NO_TEXTURE;
        return -1;
    }
    b->Texture = handle;
    return 0;
}

void WMarkTextureChanged(Bitmap *bitmap) {
    if (bitmap && bitmap->Texture != NO_TEXTURE) bitmap->DeviceData[DEVICE_CHANGED] = 1;
}

u32 WTextureForDrawing(Bitmap *b) {
    if (!b || !b->Pixels) return NO_TEXTURE;
    if (b->Texture == NO_TEXTURE || b->DeviceData[DEVICE_CHANGED]) {
        // The vertex pass asks once: a texture that cannot be made stays without.
        if (b->DeviceData[DEVICE_REFUSED]) return b->Texture;
        if (WCreateDeviceTexture(TextureWindow(), b, &b->Texture) != 0)
            b->DeviceData[DEVICE_REFUSED] = 1;
    }
    return b->Texture;
}
