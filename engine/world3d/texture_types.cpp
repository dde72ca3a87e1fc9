// The drawing types of textures: each type's keyword and flag word.
#include "engine/world3d/texture.h"

// A texture's type number is its row's index in this table, so reordering the rows would change
// the meaning of every stored type. Several rows share one flag word, so the flags choose how a
// texture is read and written but cannot tell which type it is.
const TextureType TextureTypes[TEXTURE_TYPES] = {
    {"TEX_FLAT", 0x0000},
    {"TEX_FLATL", 0x0002},
    {"TEX_INTERP", 0x0000},
    {"TEX_INTERPL", 0x0002},
    {"TEX_GOURAUD", 0x0001},
    {"TEX_MAP1", 0x0114},
    {"TEX_MAP2", 0x2114},
    {"TEX_FUNC", 0x0040},
    {"TEX_MAP1L", 0x0116},
    {"TEX_MAP1I", 0x0114},
    {"TEX_MAP1IL", 0x0116},
    {"TEX_MAP1G", 0x0115},
    {"TEX_GOURAUD2", 0x0003},
    {"TEX_MAP3", 0x0114},
    {"TEX_FILTER", 0x1040},
    {"TEX_MAPFLOOR", 0x0114},
    {"TEX_MAP4", 0x0134},
    {"TEX_SHINY", 0x0681},
    {"TEX_MAPV", 0x0114},
    {"TEX_FLOOR", 0x0004},
    {"TEX_MAPFILTER", 0x1014},
    {"TEX_MAPFLOOR1", 0x0114},
    {"TEX_MAPWALL", 0x0114},
    {"TEX_WIREFRAME", 0x0000},
    {"TEX_MAPWALLT", 0x2114},
    {"TEX_MAPVT", 0x2114},
    {"TEX_MAPP", 0x0114},
    {"TEX_MAPP1", 0x0114},
    {"TEX_MAPSHINY", 0x0715},
    {"TEX_MAPCOLOURED", 0x1914},
    {"TEX_MAPCOLOUREDFILTER", 0x1914},
    {"TEX_COLOUREDFILTER", 0x1000},
    {"TEX_LAST", 0x0000},
};

// A type at or past TEXTURE_TYPES gives 0, so flag tests on it fail without reading beyond the
// table; type 6 gives 0x2114.
u16 TextureTypeFlags(u16 type) {
    return type < TEXTURE_TYPES ? TextureTypes[type].Flags : 0;
}
