// Curved surfaces: bicubic cells over a mesh instance's height grid.
#pragma once
#include "engine/core/qtypes.h"

struct RamObject;

constexpr u16 MAXSURFACES = 8;
constexpr u16 SURFACE_CELL_FLOATS = 48; // 16 triples per cell

// Surface flags.
enum : u16 {
    SURF_FREE = 0x1,
    SURF_WRAP_X = 0x2,
    SURF_WRAP_Z = 0x4,
};

struct Surface {
    u16 Flags;
    i16 CellCount;
    i16 CellsAcross;
    i16 CellsDown;
    float X0, Z0; // where the surface begins; it runs toward smaller z
    float X1, Z1;
    i32 CellWidth;
    i32 CellDepth;
    float *Coefficients; // CellCount blocks of SURFACE_CELL_FLOATS
    RamObject *Object;   // the mesh instance it was made from, null when read
};

extern Surface Surfaces[MAXSURFACES];

// Releases the coefficients of every surface in use and sets it free.
i16 CloseSurfaces();
