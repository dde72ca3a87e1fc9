// Landscapes: large height fields from "LAND" files that mesh patches share,
// the four slots they load into and the current landscape patches are made
// from.
#pragma once
#include "engine/core/qtypes.h"

struct Texture;

constexpr u16 MAXLANDSCAPES = 4;
constexpr u16 LANDSCAPE_CELL_TEXTURES = 256;
// A file name as long as a line can give it, path and all.
constexpr u16 LANDSCAPE_NAMECHARS = 256;
constexpr u16 LANDSCAPE_CELL_SIZE = 4000; // of a landscape loaded

// LAND file flags.
enum : u16 {
    LAND_HEIGHTS = 0x1, // the height grid follows the header
    LAND_INFO = 0x2,    // the information grid follows
};
constexpr u32 LAND_HEADER_BYTES = 26;

struct Landscape {
    u16 *Heights; // Width x Height, row by row
    u16 Width;    // grid points across (x)
    u16 Height;   // grid points down (z)
    u16 CellSizeX;
    u16 CellSizeZ;
    i32 Origin[4];  // kept for the caller
    i16 ObjectList; // first object list empty when loaded, -1 none
    u16 *Info;      // Width x Height texture information words
    char FileName[LANDSCAPE_NAMECHARS];
    // "meshcol0" .. "meshcol255", null where absent.
    ::Texture *CellTextures[LANDSCAPE_CELL_TEXTURES];
};

extern Landscape *Landscapes[MAXLANDSCAPES];
extern Landscape *CurrentLandscape;

// Loads a "LAND" file into the first empty slot: the slot, or -1 when every
// slot is in use or the file could not be read (the slot is empty again).
i16 LoadLandscape(const char *name);
// Both grids (zeroed, then filled from the file as its flags say) and the
// file name: 0, or -1 after a report with nothing allocated.
i16 ReadLandscapeFile(const char *name, Landscape *landscape);
// Releases the slot's grids and record; the patches over them become empty
// meshes. 0, or -1 for an empty slot or one outside 0..3.
i16 CloseLandscape(i16 slot);
// The slot loaded from that file name (case ignored), or -1.
i16 FindLandscape(const char *name);
Landscape *GetLandscape(i16 slot);
i16 SetLandscape(i16 slot, Landscape *landscape);
// The landscape patches are made from: 0, or -1 for an empty slot or one
// outside 0..3.
i16 SelectLandscape(i16 slot);
// Of the current landscape: 0, or -1 without one.
i16 SetLandscapeCellSize(u16 x, u16 z);
i16 GetLandscapeCellSize(u16 *x, u16 *z);
i16 SetLandscapeOrigin(const i32 origin[4]);
i16 GetLandscapeOrigin(i32 origin[4]);
// Entry i the texture named prefix and i ("%s%d"), null where there is none;
// the number found.
i16 FindNumberedTextures(const char *prefix, Texture **textures, i16 count);
// Every information word of the current landscape gets random bits 8..15
// ORed in. 0, or -1 without a current landscape.
i16 RandomiseLandscapeInfo();
