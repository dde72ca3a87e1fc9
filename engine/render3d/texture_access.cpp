// Texture access: texels, pictures, type, size, colour and flags of textures
// by name or handle; bitmaps and windows as texture pictures; the device
// textures made again after a display change.
#include "engine/render3d/texture_access.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u8 OUTSIDE_TEXEL = 47;
constexpr u16 DRAWN_TYPES = TEX_LAST; // types a texture may be given
constexpr u8 WINDOW_POINTS = 4;       // the window's corners; the first is repeated

// Halvings of the width before it reaches 0, less one: floor(log2(width)),
// and 0xFFFF for no width.
u16 WidthShiftOf(u16 width) {
    u16 halvings = 0;
    for (u32 w = width; w; w >>= 1) ++halvings;
    return (u16)(halvings - 1);
}

// The byte of texel (x, y), or false outside the texture or without pixels.
bool TexelOffset(const Texture *t, i32 x, i32 y, size_t *offset) {
    if (!t || !t->Pixels || t->WidthShift > 15) return false;
    if (x < 0 || y < 0 || x >= t->Width || y >= t->Height) return false;
    *offset = ((size_t)y << t->WidthShift) + (size_t)x;
    return true;
}

bool UsesBitmap(u16 type) {
    return TextureTypeFlags(type) & TTF_MAPPED;
}

// The bitmap of a texture of a bitmap type, or null when it has none.
Bitmap *BitmapOf(const Texture *t) {
    if (t->Bitmap < 0) return nullptr;
    Bitmap *b = BitmapPointer((u16)t->Bitmap);
    return b && b->Pixels ? b : nullptr;
}

// An earlier texture of a bitmap type draws from the same bitmap: it has been
// loaded already in this pass.
bool LoadedBefore(const Texture *t) {
    for (const Texture *u = Textures; u < t; ++u)
        if (!(u->Flags & TXF_FREE) && UsesBitmap(u->Type) && u->Bitmap == t->Bitmap) return true;
    return false;
}

} // namespace

i16 SetTexturePixel(const char *name, i32 x, i32 y, u8 value, u16 handle) {
    Texture *t = TextureOfHandle(name, handle);
    size_t at;
    if (!TexelOffset(t, x, y, &at)) return -1;
    t->Pixels[at] = value;
    return 0;
}

u8 GetTexturePixel(const char *name, i32 x, i32 y, u16 handle) {
    const Texture *t = TextureOfHandle(name, handle);
    size_t at;
    return TexelOffset(t, x, y, &at) ? t->Pixels[at] : OUTSIDE_TEXEL;
}

i16 FillTexture(const char *name, u8 value, u16 handle) {
    Texture *t = TextureOfHandle(name, handle);
    if (!t || !t->Pixels) return -1;
    memset(t->Pixels, value, (size_t)t->Width * t->Height);
    return 0;
}

i16 CopyToTexture(const char *name, const u8 *source, u16 handle) {
    Texture *t = TextureOfHandle(name, handle);
    if (!t || !t->Pixels || !source) return -1;
    memcpy(t->Pixels, source, (size_t)t->Width * t->Height);
    return 0;
}

i16 SetTextureType(const char *name, u16 type) {
    Texture *t = FindTexture(name);
    if (!t || type >= DRAWN_TYPES || UsesBitmap(type) != UsesBitmap(t->Type)) return -1;
    t->Type = type;
    return 0;
}

i16 GetTextureSize(const char *name, u16 *width, u16 *height, u16 *bits, u16 handle) {
    const Texture *t = TextureOfHandle(name, handle);
    if (!t || !UsesBitmap(t->Type)) return -1;
    if (width) *width = t->Width;
    if (height) *height = t->Height;
    if (bits) *bits = t->Bits;
    return 0;
}

i32 GetTextureColour(const char *name) {
    const Texture *t = FindTexture(name);
    return t ? t->Colour : -1;
}

i16 SetTextureColour(const char *name, u16 colour) {
    Texture *t = FindTexture(name);
    if (!t) return -1;
    t->Colour = colour;
    return 0;
}

u16 GetTextureFlags(const char *name) {
    const Texture *t = FindTexture(name);
    return t ? t->Flags : 0;
}

i16 SetTextureFlags(const char *name, u16 flags) {
    Texture *t = FindTexture(name);
    if (!t) return -1;
    t->Flags = flags;
    return 0;
}

// The size and bits go with the pixels, so the rasteriser never reads the new
// picture by the old one's size.
i16 SetTextureBitmap(Texture *texture, u16 bitmap) {
    u8 *pixels = nullptr;
    u16 width = 0, height = 0, bits = 0;
    if (!texture || GetBitmapInfo(bitmap, &pixels, &width, &height, &bits, nullptr) != 0 || !pixels)
        return -1;
    u8 rgb[3];
    texture->Pixels = texture->PixelsCopy = pixels;
    texture->Width = width, texture->Height = height, texture->Bits = bits;
    texture->Colour = BitmapKeyStats(pixels, width, height, bits, rgb);
    texture->Palette = (u16)BitmapPaletteNumber(bitmap);
    texture->WidthShift = WidthShiftOf(width);
    texture->Bitmap = (i16)bitmap;
    if (TCoord *c = texture->TCoords) {
        const u16 points = texture->PointCount;
        for (u16 k = 0; k < points; ++k) {
            if (c[k].U > 1.0f) c[k].U = 1.0f;
            if (c[k].V > 1.0f) c[k].V = 1.0f;
        }
        // The repeat goes in the block's last entry; a block without one keeps
        // its points only.
        if (texture->TCoordCount > points) c[points] = c[0];
    }
    return 0;
}

// Texels are addressed (y << width shift) + x, so the shift is that of the
// window's rows, and a window whose rows are not a power of two of pixels
// apart cannot be read as a texture. 32-bit pixels are no texel format.
i16 SetTextureFromWindow(u16 window, const char *name) {
    Window *w = WindowPointer(window);
    Texture *t = FindTexture(name);
    if (!w || !w->Pixels || !t || !w->Width) return -1;
    if (w->PixelBytes != 1 && w->PixelBytes != 2) return -1;
    const u32 rowPixels = w->Pitch / w->PixelBytes;
    const u16 shift = WidthShiftOf((u16)rowPixels);
    if (rowPixels < w->Width || (u32)w->Pitch != ((u32)w->PixelBytes << shift)) return -1;
    TCoord *c = t->TCoords;
    if (!c || t->TCoordCount != WINDOW_POINTS + 1) {
        if (PermanentTCoordsLeft() < WINDOW_POINTS + 1) return -1;
        c = AllocTCoords(WINDOW_POINTS + 1);
        if (!c) return -1;
    }
    w->Flags |= WF_TEXTURE_SOURCE;
    t->Pixels = t->PixelsCopy = w->Pixels;
    t->Width = w->Width, t->Height = w->Height;
    t->WidthShift = shift;
    t->Bits = (u16)(w->PixelBytes * 8);
    c[0] = TCoord{0, 0}, c[1] = TCoord{1, 0}, c[2] = TCoord{1, 1}, c[3] = TCoord{0, 1};
    c[4] = c[0];
    t->TCoords = c;
    t->PointCount = WINDOW_POINTS;
    t->TCoordCount = WINDOW_POINTS + 1;
    return 0;
}

i16 ReloadTextures() {
    if (!Textures) return 0;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        if (!UsesBitmap(t->Type)) continue;
        Bitmap *b = BitmapOf(t);
        if (b && b->Texture != NO_TEXTURE) WFreeTexture(b);
    }
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        if (!UsesBitmap(t->Type)) continue;
        const Bitmap *b = BitmapOf(t);
        if (!b) return -1;
        if (b->Texture != NO_TEXTURE || LoadedBefore(t)) continue;
        if (WLoadBitmap((u16)t->Bitmap) == -1) {
            Error(ERR_MINOR, 0, "WLoadBitmap returned : %d\n", -1);
            return -1;
        }
    }
    return 0;
}
