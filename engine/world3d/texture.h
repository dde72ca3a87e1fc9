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
    TXF_DISTANCE_LEVELS = 0x0020, // a filtered type drawn at distance levels 1 and 2
    TXF_LINKED = 0x0040,          // a linked texture was found: a chain by screen height
    TXF_TEXTURE_TCOORDS = 0x0080, // its own coordinates even on facets that have theirs
};

// Texture types: how a polygon with the texture is drawn. TEX_LAST ends the
// type table and draws nothing.
enum : u16 {
    TEX_FLAT = 0,
    TEX_FLATL = 1,
    TEX_INTERP = 2,
    TEX_INTERPL = 3,
    TEX_GOURAUD = 4,
    TEX_MAP1 = 5,
    TEX_MAP2 = 6,
    TEX_FUNC = 7,
    TEX_MAP1L = 8,
    TEX_MAP1I = 9,
    TEX_MAP1IL = 10,
    TEX_MAP1G = 11,
    TEX_GOURAUD2 = 12,
    TEX_MAP3 = 13,
    TEX_FILTER = 14,
    TEX_MAPFLOOR = 15,
    TEX_MAP4 = 16,
    TEX_SHINY = 17,
    TEX_MAPV = 18,
    TEX_FLOOR = 19,
    TEX_MAPFILTER = 20,
    TEX_MAPFLOOR1 = 21,
    TEX_MAPWALL = 22,
    TEX_WIREFRAME = 23,
    TEX_MAPWALLT = 24,
    TEX_MAPVT = 25,
    TEX_MAPP = 26,
    TEX_MAPP1 = 27,
    TEX_MAPSHINY = 28,
    TEX_MAPCOLOURED = 29,
    TEX_MAPCOLOUREDFILTER = 30,
    TEX_COLOUREDFILTER = 31,
    TEX_LAST = 32,
};
constexpr u16 TEX_TYPES = 33; // TEX_FLAT .. TEX_LAST

// Type flags the renderer reads.
enum : u16 {
    TTF_MAPPED = 0x0004,   // a bitmap with texture coordinates
    TTF_FILTERED = 0x0010, // distance levels, and temporary copies when clipped
};
// The flag word of each type.
extern const u16 TexTypeFlags[TEX_TYPES];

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
// The texture in use of that name, case ignored; null when there is none.
Texture *FindTexture(const char *name);
