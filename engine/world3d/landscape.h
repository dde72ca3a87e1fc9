// Landscapes: large height fields from "LAND" files that mesh patches share.
#pragma once
#include "engine/core/qtypes.h"

struct Texture;

constexpr u16 MAXLANDSCAPES = 4;
constexpr u16 LANDSCAPE_CELL_TEXTURES = 256;
constexpr u16 LANDSCAPE_NAMECHARS = 32;

struct Landscape {
    u16 *Heights; // Width x Height, row by row
    u16 Width;    // grid points across (x)
    u16 Height;   // grid points down (z)
    u16 CellSizeX;
    u16 CellSizeZ;
    i32 Origin[4];
    i16 ObjectList; // first object list empty when loaded, -1 none
    u16 *Info;      // Width x Height texture information words
    char FileName[LANDSCAPE_NAMECHARS];
    // "meshcol0" .. "meshcol255", null where absent.
    ::Texture *CellTextures[LANDSCAPE_CELL_TEXTURES];
};

extern Landscape *Landscapes[MAXLANDSCAPES];
extern Landscape *CurrentLandscape;

// Loads a "LAND" file into the first empty slot: the slot, or -1.
i16 LoadLandscape(const char *name);
i16 CloseLandscape(i16 slot);
