// Textures: how a facet side is drawn (type, flat colour, bitmap and texture
// coordinates); the texture table, its name cache and the texture handles.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/shape.h"

// One texture coordinate pair: fractions of the bitmap's width and height.
struct TCoord {
    float U, V;
};
static_assert(sizeof(TCoord) == 8);

// Texture flags.
enum : u16 {
    TXF_TEMPORARY = 0x0001, // made per frame by the renderer's clippers
    TXF_FREE = 0x0002,
    TXF_LINKED = 0x0040, // a linked texture was found
};

constexpr u16 NO_TEXTURE_TYPE = 0xFFFF;

struct Texture {
    char Name[NAMECHARS]; // compared without regard to case
    u16 Type;             // index into the type table; NO_TEXTURE_TYPE when free
    u16 Colour;           // palette index of the flat colour
    u8 *Pixels;
    u8 *PixelsCopy;
    u16 Width, Height;
    u16 WidthShift; // floor(log2(width)); 0xFFFF for width 0
    u16 Bits;       // bits per pixel of the bitmap
    u8 Filter[3];   // the filter value, or the three shiny parameters
    u8 TCoordCount; // point count + 1
    u16 Flags;
    u8 PointCount;
    u8 FileId; // compared with a 16-bit id after widening with its sign
    Texture *Linked;
    i16 LinkValue;
    u16 Palette; // bitmap palette number, 0xFFFF when not asked for
    u8 Red, Green, Blue;
    i16 Bitmap;      // -1 none
    TCoord *TCoords; // TCoordCount entries in the tcoord pool, the last a copy of the first
};

constexpr u16 TEXTURE_CACHE_BUCKETS = 256;
constexpr u16 TEXTURE_CACHE_SLOTS = 8;
constexpr u16 MAXTEXTUREHANDLES = 16;

// Tables made by Open3d.
extern Texture *Textures; // MaxTextures records
// Bucket of a name: the sum of its bytes, modulo 256.
extern Texture *TextureNameCache[TEXTURE_CACHE_BUCKETS][TEXTURE_CACHE_SLOTS];
extern Texture *TextureHandles[MAXTEXTUREHANDLES];

// The first free texture, cleared whole: white, no bitmap, no tcoords; null when
// the table is full.
Texture *AllocTexture();
i32 CountFreeTextures();
// Textures in use in table order; null starts at the first (or last), null at the end.
Texture *NextTexture(Texture *texture);
Texture *PrevTexture(Texture *texture);
i16 FreeTexture(Texture *texture);
// The texture in use of that name (case ignored), or null.
Texture *FindTexture(const char *name);
// The flag word of a texture type; 0 for a number outside the type table.
u16 TextureTypeFlags(u16 type);
