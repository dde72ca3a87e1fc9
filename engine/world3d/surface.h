// Curved surfaces: bicubic cells over a mesh instance's height grid.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RamObject;
struct ScreenVertex;

constexpr u16 MAXSURFACES = 8;
constexpr u16 SURFACE_CELL_FLOATS = 48; // 16 triples per cell

// Surface flags.
enum : u16 {
    SURF_FREE = 0x1,
    SURF_WRAP_X = 0x2,
    SURF_WRAP_Z = 0x4,
};

// A cell's block: triple 4a + b (x, y, z) multiplies u^(3-a) w^(3-b), u the
// fraction across the cell in x and w the fraction down it in z.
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

// All eight slots free; blocks still held are given back first.
i16 InitSurfaces();
// Releases the coefficients of every surface in use and sets it free.
i16 CloseSurfaces();

// A surface over the named mesh instance of the current object list, wrapping
// across x and z where asked (the wrap cells run back to the grid's start).
// The slot, or 65535 when there is no such mesh, its grid makes no cells or
// every slot is in use.
u16 MakeSurfaceCoeffs(const char *instance, i16 wrapX, i16 wrapZ);
// The coefficients again from the instance's present heights and position;
// 65535 for a bad or free slot, a surface that was read from a file, or an
// instance no longer over a mesh of the same grid.
u16 RecalcSurfaceCoeffs(i16 slot);

// The surface point above (x, z): x0 <= x < x1 and z1 < z <= z0. 0, or -1 for
// a bad or free slot or a point outside.
i16 SurfacePoint(i16 slot, float x, float z, FloatVector *out);
// The first surface in slot order holding (x, z) of the point sets its y (and
// x, z as evaluated); -1 when none does.
i16 FindSurfacePoint(FloatVector *point);
// The point of one cell at fractions (u, w); -1 for a bad or free slot or a
// cell it does not have.
i16 SurfaceCellPoint(i16 slot, i16 cell, float u, float w, FloatVector *out);

// Every surface in use, in slot order, as text; 0, -1 when the file cannot be
// written.
i16 WriteSurfaceFile(const char *name);
// Surfaces from a file (".bbf": tagged) into free slots; 0, or -1 when the
// file does not open or a surface found no slot.
i16 ReadSurfaceFile(const char *name);

// Dots of colour 15 over every cell of a surface, at u = 0, stepU, 2 stepU ...
// below 1 and w likewise, seen through the current viewport and plotted into
// the current drawing target (at most 65536 a side of a cell; none behind the
// near plane). Without a current viewport nothing is drawn. 0, or 65535 for a
// bad or free slot or a step that is not above 0.
u16 DrawSurfaceDots(i16 slot, float stepU, float stepW);
// The same for every surface in use; 0.
i16 DrawAllSurfaceDots(float stepU, float stepW);
// A world point through the current viewport onto its screen: the screen
// point, or null without a current viewport.
ScreenVertex *ProjectToViewPort(const FloatVector4 *world, ScreenVertex *screen);
