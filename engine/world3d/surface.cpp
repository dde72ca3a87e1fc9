// Curved surfaces: a Catmull-Rom patch per cell of a mesh instance's height
// grid, its sixteen coefficient triples worked out once, so that a point of the
// surface costs one cubic in each direction.
#include "engine/world3d/surface.h"
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/surface_internal.h"

namespace {

// Twice the Catmull-Rom matrix; a cell is 1/4 M G M^T.
constexpr float BASIS[4][4] = {{-1, 3, -3, 1}, {2, -5, 4, -1}, {-1, 0, 1, 0}, {0, 2, 0, 0}};

bool BadSlot(i32 slot) {
    return slot < 0 || slot >= MAXSURFACES || (Surfaces[slot].Flags & SURF_FREE);
}

// The cells a mesh instance's grid makes with the wrap bits; false when it
// makes none, too many for the count, or has no grid to read.
struct Grid {
    const RomObject *shape;
    i32 across, down; // grid points
    i32 stride;
    i32 cellsAcross, cellsDown;
};

bool GridOf(const RamObject *r, u16 wrapBits, Grid *g) {
    const RomObject *m = r ? r->Shape : nullptr;
    if (!m || (m->Flags & SHF_FREE) || m->Kind != SHAPE_MESH || !m->Heights) return false;
    g->shape = m;
    g->across = m->MeshAcross;
    g->down = m->MeshDown;
    g->stride = m->RowStride;
    g->cellsAcross = g->across - 3 + ((wrapBits & SURF_WRAP_X) ? 3 : 0);
    g->cellsDown = g->down - 3 + ((wrapBits & SURF_WRAP_Z) ? 3 : 0);
    return g->stride >= g->across && g->cellsAcross > 0 && g->cellsDown > 0 &&
           (i64)g->cellsAcross * g->cellsDown <= 32767;
}

// Bounds and coefficients of every cell from the grid's present heights and
// the instance's present position.
void FillCells(Surface &s, const RamObject *r, const Grid &g) {
    const RomObject *m = g.shape;
    const float px = r->Position.X, py = r->Position.Y, pz = r->Position.Z;
    const i32 cw = m->CellSizeX, cd = m->CellSizeZ;
    s.CellsAcross = (i16)g.cellsAcross;
    s.CellsDown = (i16)g.cellsDown;
    s.CellCount = (i16)(g.cellsAcross * g.cellsDown);
    s.X0 = px + (float)cw;
    s.Z0 = pz - (float)cd;
    s.X1 = s.X0 + (float)((g.across - 3) * cw);
    s.Z1 = s.Z0 - (float)((g.down - 3) * cd);
    s.CellWidth = cw;
    s.CellDepth = cd;
    float *block = s.Coefficients;
    for (i32 row = 0; row < g.cellsDown; ++row)
        for (i32 column = 0; column < g.cellsAcross; ++column, block += SURFACE_CELL_FLOATS) {
            // The 4 x 4 control points, first index along x, per axis.
            float grid[3][4][4];
            for (i32 i = 0; i < 4; ++i)
                for (i32 j = 0; j < 4; ++j) {
                    const i32 gx = (column + i) % g.across, gz = (row + j) % g.down;
                    // Heights are signed words, raised by the mesh height shift.
                    const i64 h = (i64)(i16)m->Heights[gz * g.stride + gx] << MeshHeightShift;
                    grid[0][i][j] = px + (float)(gx * cw);
                    grid[1][i][j] = py + (float)h;
                    grid[2][i][j] = pz - (float)(gz * cd);
                }
            for (i32 axis = 0; axis < 3; ++axis) {
                float t[4][4];
                for (i32 a = 0; a < 4; ++a)
                    for (i32 j = 0; j < 4; ++j) {
                        float sum = 0.0f;
                        for (i32 i = 0; i < 4; ++i) sum += BASIS[a][i] * grid[axis][i][j];
                        t[a][j] = sum;
                    }
                for (i32 a = 0; a < 4; ++a)
                    for (i32 b = 0; b < 4; ++b) {
                        float sum = 0.0f;
                        for (i32 j = 0; j < 4; ++j) sum += t[a][j] * BASIS[b][j];
                        block[3 * (4 * a + b) + axis] = 0.25f * sum;
                    }
            }
        }
}

void Evaluate(const float *block, float u, float w, FloatVector *out) {
    const float pu[4] = {u * u * u, u * u, u, 1.0f}, pw[4] = {w * w * w, w * w, w, 1.0f};
    float p[3] = {0.0f, 0.0f, 0.0f};
    for (i32 a = 0; a < 4; ++a)
        for (i32 b = 0; b < 4; ++b) {
            const float *k = &block[3 * (4 * a + b)];
            const float f = pu[a] * pw[b];
            p[0] += k[0] * f;
            p[1] += k[1] * f;
            p[2] += k[2] * f;
        }
    *out = FloatVector{p[0], p[1], p[2]};
}

} // namespace

float *AllocSurfaceCells(i32 count) {
    float *block = (float *)QMalloc((u32)count * SURFACE_CELL_FLOATS * (u32)sizeof(float),
                                    "Memory for surface coeffs..");
    if (block) memset(block, 0, (size_t)count * SURFACE_CELL_FLOATS * sizeof(float));
    return block;
}

void ReleaseSurface(Surface &s) {
    if (s.Coefficients) QFree(s.Coefficients);
    s = Surface{};
    s.Flags = SURF_FREE;
}

i16 InitSurfaces() {
    return CloseSurfaces();
}

i16 CloseSurfaces() {
    for (Surface &s : Surfaces) {
        if (!(s.Flags & SURF_FREE)) ReleaseSurface(s);
        s = Surface{};
        s.Flags = SURF_FREE;
    }
    return 0;
}

u16 MakeSurfaceCoeffs(const char *instance, i16 wrapX, i16 wrapZ) {
    RamObject *r = FindRamObject(instance, CurrentObjectList);
    if (r && (r->Flags & ROF_FREE)) r = nullptr;
    // A wrap is on or off: any other number would size the block apart from
    // the bits the surface keeps.
    const u16 wraps = (u16)((wrapX ? SURF_WRAP_X : 0) | (wrapZ ? SURF_WRAP_Z : 0));
    Grid g;
    if (!GridOf(r, wraps, &g)) return 65535;
    u16 slot = 0;
    while (slot < MAXSURFACES && !(Surfaces[slot].Flags & SURF_FREE)) ++slot;
    if (slot == MAXSURFACES) return 65535;
    float *block = AllocSurfaceCells(g.cellsAcross * g.cellsDown);
    if (!block) return 65535;
    Surface &s = Surfaces[slot];
    s = Surface{};
    s.Flags = wraps;
    s.Coefficients = block;
    s.Object = r;
    FillCells(s, r, g);
    return slot;
}

u16 RecalcSurfaceCoeffs(i16 slot) {
    if (BadSlot(slot)) return 65535;
    Surface &s = Surfaces[slot];
    Grid g;
    if (!s.Object || !s.Coefficients || !GridOf(s.Object, s.Flags, &g) ||
        g.cellsAcross != s.CellsAcross || g.cellsDown != s.CellsDown)
        return 65535;
    FillCells(s, s.Object, g);
    return 0;
}

i16 SurfacePoint(i16 slot, float x, float z, FloatVector *out) {
    if (BadSlot(slot)) return -1;
    const Surface &s = Surfaces[slot];
    if (!(s.X0 <= x && x < s.X1 && s.Z1 < z && z <= s.Z0)) return -1;
    if (!s.Coefficients || s.CellWidth == 0 || s.CellDepth == 0) return -1;
    const float dx = x - s.X0, dz = s.Z0 - z;
    // Whole units, truncated, as the cells count them; the conversions stay
    // within 64 bits whatever bounds a file gave.
    if (!(dx < 9.0e18f) || !(dz < 9.0e18f)) return -1;
    const i64 column = (i64)dx / s.CellWidth, row = (i64)dz / s.CellDepth;
    if (column < 0 || column >= s.CellsAcross || row < 0 || row >= s.CellsDown ||
        row * s.CellsAcross + column >= s.CellCount)
        return -1;
    const float u = (dx - (float)(column * s.CellWidth)) / (float)s.CellWidth;
    const float w = (dz - (float)(row * s.CellDepth)) / (float)s.CellDepth;
    Evaluate(&s.Coefficients[(row * s.CellsAcross + column) * SURFACE_CELL_FLOATS], u, w, out);
    return 0;
}

i16 FindSurfacePoint(FloatVector *point) {
    for (i16 slot = 0; slot < (i16)MAXSURFACES; ++slot) {
        FloatVector p;
        if (SurfacePoint(slot, point->X, point->Z, &p) == 0) {
            *point = p;
            return 0;
        }
    }
    return -1;
}

i16 SurfaceCellPoint(i16 slot, i16 cell, float u, float w, FloatVector *out) {
    if (BadSlot(slot)) return -1;
    const Surface &s = Surfaces[slot];
    if (!s.Coefficients || cell < 0 || cell >= s.CellCount) return -1;
    Evaluate(&s.Coefficients[cell * SURFACE_CELL_FLOATS], u, w, out);
    return 0;
}
