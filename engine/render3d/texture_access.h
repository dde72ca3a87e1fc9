// The game's small operations on textures: single texels, whole pictures,
// type, size, colour and flags; a texture given a bitmap or a window's pixels;
// and every device texture made again after a display change. Texels are
// addressed as bytes, row y starting at byte y << width shift.
#pragma once
#include "engine/core/qtypes.h"

struct Texture;

// Those taking a handle find the texture through it, or by name for
// TEXTURE_BY_NAME (texture.h). A missing texture, a free handle, one past the
// table or a texture without pixels gives -1, and nothing is written.
// -1 also for a texel outside the texture.
i16 SetTexturePixel(const char *name, i32 x, i32 y, u8 value, u16 handle);
// The texel, or 47 outside the texture or without one.
u8 GetTexturePixel(const char *name, i32 x, i32 y, u16 handle);
// Width x height bytes set to the value, or copied from the source.
i16 FillTexture(const char *name, u8 value, u16 handle);
i16 CopyToTexture(const char *name, const u8 *source, u16 handle);
// -1 for a missing texture, a type outside TEX_FLAT..TEX_COLOUREDFILTER, or a
// type that differs in using a bitmap.
i16 SetTextureType(const char *name, u16 type);
// Width, height and texel bits (each out may be null); -1 when missing or not
// of a bitmap type.
i16 GetTextureSize(const char *name, u16 *width, u16 *height, u16 *bits, u16 handle);
// The colour word, or -1 when missing.
i32 GetTextureColour(const char *name);
i16 SetTextureColour(const char *name, u16 colour);
// The flag word, or 0 when missing.
u16 GetTextureFlags(const char *name);
i16 SetTextureFlags(const char *name, u16 flags);
// The bitmap's pixels, size, bits and palette; its most frequent colour as the
// colour word; coordinates above 1.0 held to 1.0 and the first repeated after
// the last. -1 for no texture or a bitmap without pixels.
i16 SetTextureBitmap(Texture *texture, u16 bitmap);
// The window's pixels become the named texture's picture, with coordinates
// round the whole window; its width shift is that of the window's rows, which
// must lie a power of two of pixels apart, and its pixels must be 1 or 2
// bytes. Otherwise, for a closed window, an unknown name or no room for the
// coordinates, nothing happens and -1.
i16 SetTextureFromWindow(u16 window, const char *name);
// Frees the device texture of every bitmap textures use, then loads each
// such bitmap once again. -1 for a texture whose bitmap is gone or a load
// that fails ("WLoadBitmap returned : -1"), else 0.
i16 ReloadTextures();
