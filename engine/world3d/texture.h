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

constexpr u16 NO_TEXTURE_TYPE = 0xFFFF;

// Drawing types: indices into TextureTypes.
enum : u16 {
    TEX_FLAT,
    TEX_FLATL,
    TEX_INTERP,
    TEX_INTERPL,
    TEX_GOURAUD,
    TEX_MAP1,
    TEX_MAP2,
    TEX_FUNC,
    TEX_MAP1L,
    TEX_MAP1I,
    TEX_MAP1IL,
    TEX_MAP1G,
    TEX_GOURAUD2,
    TEX_MAP3,
    TEX_FILTER,
    TEX_MAPFLOOR,
    TEX_MAP4,
    TEX_SHINY,
    TEX_MAPV,
    TEX_FLOOR,
    TEX_MAPFILTER,
    TEX_MAPFLOOR1,
    TEX_MAPWALL,
    TEX_WIREFRAME,
    TEX_MAPWALLT,
    TEX_MAPVT,
    TEX_MAPP,
    TEX_MAPP1,
    TEX_MAPSHINY,
    TEX_MAPCOLOURED,
    TEX_MAPCOLOUREDFILTER,
    TEX_COLOUREDFILTER,
    TEX_LAST, // ends the table: a type by number only, never by keyword
    TEXTURE_TYPES
};

// Bits of a type's flag word. The renderer reads 0x0100, 0x1000 and 0x2000
// besides these.
enum : u16 {
    TTF_LIT = 0x0001,           // shapes using it get normals and per-point brights
    TTF_FACET_BRIGHTS = 0x0002, // shapes using it keep per-facet brights
    TTF_MAPPED = 0x0004,        // a bitmap and texture coordinates
    TTF_FILTERED = 0x0010,      // the renderer's filtered class: distance levels, and
                                // temporary copies when clipped
    TTF_POWER_HIGH = 0x0020,    // the bitmap must be a power of two high as well
    TTF_FILTER_LINE = 0x0040,   // a filter value line follows (unmapped types)
    TTF_SHINY_COLOUR = 0x0080,  // a shiny colour line follows (unmapped types)
    TTF_SHINY = 0x0200,         // shapes using it are shiny
    TTF_SHINY_LINE = 0x0400,    // a line of shiny parameters follows
    TTF_COLOURED_MAP = 0x0800,  // a colour line comes before the bitmap line
};

struct TextureType {
    const char *Name; // the type line's keyword
    u16 Flags;
};
extern const TextureType TextureTypes[TEXTURE_TYPES];
// The flag word of a type; 0 for a number outside the table.
u16 TextureTypeFlags(u16 type);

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
// Gives a mapped texture's tcoords back when they are the pool's last block,
// then clears the record and marks it free: 0, or -1 for null.
i16 FreeTexture(Texture *texture);

// Reads a texture file and every file it includes; each texture gets the file
// id, which also tags its bitmaps. keepPalette asks for the bitmaps' palettes.
// 0, or -1 (layer closed, a file that does not open or ends inside a texture,
// a bitmap that does not load, a fatal report let through).
i16 ReadTextures(const char *file, u16 fileId, u16 keepPalette);
// The texture in use of that name (case ignored), through the name cache; null
// when none (or no table).
Texture *FindTexture(const char *name);
// 0 when a texture in use has the file id (its byte widened with its sign),
// else -1.
i16 FindTextureByFileId(u16 fileId);
// Frees every texture in use of the file id, or all for 0xFFFF, from the last
// backwards so that their tcoords go back to the pool; empties the name cache.
i16 FreeTextures(u16 fileId);
// The power-of-two reports of a mapped texture's bitmap, and its coordinates
// outside 0..1 reported and set to 1.0; 0.
i16 CheckTextureBitmap(Texture *texture);
u8 *GetTexturePixels(const char *name);
// Enters a texture in the cache bucket of a name: the first empty slot, else slot 0.
void CacheTextureName(const char *name, Texture *texture);
// Names equal without regard to ASCII case, as texture names compare.
bool SameTextureName(const char *a, const char *b);
// While another texture has its name, the name is cut and 0, 1, 2, ... are
// appended in turn (8 characters kept while the digits leave room). 1 when the
// name changed, else 0.
i16 MakeTextureNameUnique(Texture *texture);
// 1 when the texture is mapped and another mapped texture in use draws from
// the same bitmap, else 0.
i16 IsTextureBitmapShared(const Texture *texture);
// With a viewport current: the number within its shape of the last facet of
// the current list's shapes whose front or back texture (of frame 0 for
// several pairs) has the name, case ignored; left alone when none has. 0.
i16 FindFacetWithTexture(const char *name, u16 *facet);

// Texture handles. A handle argument of TEXTURE_BY_NAME means the texture is
// named instead.
constexpr u16 TEXTURE_BY_NAME = 0xFFFF;
// The first free handle, now holding the named texture; -1 when no texture has
// the name (no handle taken). All sixteen in use is fatal.
i16 GetTextureHandle(const char *name);
// A handle below TEXTURE_BY_NAME is freed whatever the name (which may be
// null): 1, or -1 past the table. By name, every handle holding the texture is
// freed and their number answered; an unknown name prints "Tex %s Was NULL!"
// on standard output and answers -1.
i16 FreeTextureHandle(const char *name, u16 handle);
// The texture of a handle, or the named one for TEXTURE_BY_NAME; null for a
// free handle, one past the table or an unknown name.
Texture *TextureOfHandle(const char *name, u16 handle);
// 1 when two records draw the same material from the same file: colours, type,
// pixels, bitmap, filter bytes, flags, point count, file id, link, switch
// height, palette and every coordinate; else 0.
i16 TexturesEqual(const Texture *a, const Texture *b);

// Tidying the table as a whole (tools of the engine; none runs per frame).
// The free flag set, and every handle holding the texture emptied: 0, or -1
// for null.
i16 SetTextureFree(Texture *texture);
// The whole record cleared: 0, or -1 for null.
i16 ClearTexture(Texture *texture);
// The first texture in use, in table order, other than the named one and
// equal to it (TexturesEqual); null when none, or no texture has the name.
Texture *FindEqualTexture(const char *name);
// In every polygon shape, each facet side drawn with the old texture (in any
// of its pairs) is given the new one: the number of sides changed, or
// TEXTURE_BY_NAME when either name is unknown.
i32 ReplaceTextureInShapes(const char *newName, const char *oldName);
// Each texture in use, in table order, takes the place in every shape of the
// others equal to it, which are set free: the number of sides changed.
i32 MergeEqualTextures();
// 1 when a side of a facet of a polygon shape (any of its pairs) is drawn
// with the texture, and for null; else 0.
i16 IsTextureUsed(const Texture *texture);
// Every texture in use that no shape draws with is set free: how many.
i32 PurgeUnusedTextures();
// Every texture in use drawn from bitmap a's pixels draws from b's, with its
// size, bits, row shift and number. 0, or -1 when either bitmap has no pixels.
i16 ReplaceTextureBitmap(u16 a, u16 b);
