// The ground under a point: the landscape pieces near the point's section are
// probed, the face nearest the reference height is chosen, and its texture
// name's four-letter tag tells what the ground is made of.
#include "game/track/ground.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/outline_inside.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/track/track_records.h"

u16 MapSectGroup = 0xFFFF;

namespace {

// The landscape group's members sorted by their group number (and by their
// place in the group within one number), so a probe finds the few pieces
// near its section without testing every piece of the lap. It stands for the
// group it was built from only while that group's slot, member table and
// count are unchanged; otherwise the probe walks the whole group.
// Each member's box in x and z round its ground facets' points, scaled as the
// probe scales them: a point outside it lies in none of its triangles, so the
// probe would find nothing there (an empty box has min above max).
struct PieceBox {
    float minX, maxX, minZ, maxZ;
};

// Each ground triangle of a member's shape (each triangle of a ground facet's
// fan, in facet and fan order, as the engine's probe takes them) with its box
// in x and z, scaled as the probe scales the points. A point outside the box
// is in no triangle by the probe's crossing rule, so a probe of the member
// tests only the triangles whose boxes hold the point, in the same order,
// and records the same hits.
// The triangle's points and its plane's unit normal are kept as the probe
// works them out (the same routines on the same points).
struct GroundTriangle {
    float minX, maxX, minZ, maxZ;
    FloatVector p[3];
    FloatVector normal;
    u16 facet;
    u16 fan;    // the triangle's second point is the facet's point fan + 1
    u8 level;   // it has a height under a point: not standing upright
};

// The triangles also sit in a grid of cells over the member's box, each cell
// listing (ascending) the triangles whose boxes reach it: a probe reads the
// one cell its point falls in. A cell is taken from a coordinate the same way
// for a point and a box's ends, so it never decreases along an axis and a
// box holding a point reaches the point's cell.
constexpr u32 GRID_CELLS = 8;

struct PieceTriangles {
    const RomObject *shape;  // the shape they were taken from
    u32 first, count;
    float minX, minZ, perX, perZ;  // cells per unit
    u32 cells;  // where the member's GRID_CELLS^2 + 1 cell starts are
};

struct GroundIndexState {
    u16 slot = 0xFFFF;
    u16 count = 0;
    RamObject **members = nullptr;
    u32 *entries = nullptr;  // group number << 16 | member index, ascending
    PieceBox *boxes = nullptr;  // by member index
    PieceTriangles *pieces = nullptr;  // by member index
    GroundTriangle *triangles = nullptr;
    u32 *cellStarts = nullptr;  // into cellTriangles, by member
    u32 *cellTriangles = nullptr;  // triangle numbers within the member
    // The members again in a grid over the whole track in x and z: each
    // cell lists (ascending) the members whose boxes, taken to the world
    // with a margin from where the landscape pieces stand (they never move),
    // reach it. A point lies only in the pieces of its cell.
    double areaX = 0, areaZ = 0, perArea = 0;
    u32 areaCells = 0;  // along each axis
    u32 *areaStarts = nullptr;
    u16 *areaMembers = nullptr;
};
GroundIndexState G;

// At most this many pieces are gathered for one probe; more walk the group.
constexpr u32 MAX_NEAR_PIECES = 256;

struct SurfaceTag {
    char tag[4];
    u32 surface;
};
constexpr SurfaceTag SURFACE_TAGS[] = {
    {{'P', 'I', 'T', 'R'}, 0x112800}, {{'r', 'o', 'a', 'd'}, 0x112800}, {{'R', 'O', 'A', 'D'}, 0x112800},
    {{'k', 'e', 'r', 'b'}, 0x116103}, {{'K', 'E', 'R', 'B'}, 0x116103}, {{'g', 'r', 'a', 's'}, 0x5c201},
    {{'G', 'R', 'A', 'S'}, 0x5c201},  {{'m', 'u', 'd', 'd'}, 0x9c201},  {{'M', 'U', 'D', 'D'}, 0x9c201},
    {{'c', 'o', 'n', 'c'}, 0x112803}, {{'C', 'O', 'N', 'C'}, 0x112803}, {{'p', 'a', 'v', 'e'}, 0x117000},
    {{'P', 'A', 'V', 'E'}, 0x117000}, {{'g', 'r', 'a', 'v'}, 0x3c202},  {{'G', 'R', 'A', 'V'}, 0x3c202},
};
static_assert(sizeof SURFACE_TAGS / sizeof SURFACE_TAGS[0] == 15);

// A tag is never read past the end of a shorter text.
void TagBytes(const char *tag, char out[4]) {
    memset(out, 0, 4);
    for (u32 k = 0; k < 4 && tag[k]; ++k) out[k] = tag[k];
}

u32 SurfaceOfTexture(const Texture *texture) { return texture ? SurfaceTypeOfTag(texture->Name) : 0; }

// Whether a piece of group own may lie within `most` groups of the probe's
// group on a track of count groups: true for every piece the ground probe
// itself would accept (it wraps by count or count + 1) and a few beside.
bool MayBeNear(i32 probe, i32 own, i32 count, i32 most) {
    if (most + 1 >= count / 2) return true;
    const i32 d = probe - own;
    auto within = [most](i32 v) { return v >= -(most + 1) && v <= most + 1; };
    return within(d) || within(d + count) || within(d - count);
}

bool IndexStandsFor(u16 slot, const RamObjectGroup &g) {
    return G.entries && G.slot == slot && G.members == g.Members && G.count == g.Count;
}

// Whether the point may lie in one of the piece's ground triangles: false only
// where the probe itself would find none, taking the point to the piece's
// whole units exactly as the probe does.
bool MayHold(const PieceBox &box, const RamObject &o, const float *at) {
    const float fx = at[0] - o.Position.X, fz = at[2] - o.Position.Z;
    if (!(fx > -32769.0f && fx < 32768.0f && fz > -32769.0f && fz < 32768.0f)) return false;
    const float x = (float)(i32)fx, z = (float)(i32)fz;
    return x >= box.minX && x <= box.maxX && z >= box.minZ && z <= box.maxZ;
}

PieceBox BoxOf(const RamObject *o) {
    PieceBox box{1, 0, 1, 0};
    const RomObject *shape = o ? o->Shape : nullptr;
    if (!shape || !shape->Facets || !shape->Coords) return box;
    const float scale = std::ldexp(1.0f, shape->ScaleExponent);
    bool any = false;
    for (u16 i = 0; i < shape->FacetCount; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
        if (!(f.Flags & FF_GROUND) || points < 3) continue;
        bool indexed = true;
        for (u16 k = 0; k < points; ++k) indexed = indexed && f.Points[k] < shape->PointCount;
        if (!indexed) continue;
        for (u16 k = 0; k < points; ++k) {
            const RomCoord &c = shape->Coords[f.Points[k]];
            const float x = c.X * scale, z = c.Z * scale;
            if (!any) box = PieceBox{x, x, z, z};
            any = true;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minZ = std::min(box.minZ, z);
            box.maxZ = std::max(box.maxZ, z);
        }
    }
    return box;
}

// The indexed members whose group number lies in lo..hi, appended to out.
u32 Gather(i32 lo, i32 hi, u16 *out, u32 n) {
    if (hi < (i32)(G.entries[0] >> 16) || lo > (i32)(G.entries[G.count - 1] >> 16)) return n;
    if (lo < 0) lo = 0;
    if (hi > 0xFFFF) hi = 0xFFFF;
    u32 first = 0, last = G.count;
    const u32 key = (u32)lo << 16;
    while (first < last) {
        const u32 mid = (first + last) / 2;
        if (G.entries[mid] < key) first = mid + 1;
        else last = mid;
    }
    for (u32 k = first; k < G.count && (i32)(G.entries[k] >> 16) <= hi; ++k) {
        if (n == MAX_NEAR_PIECES) return MAX_NEAR_PIECES + 1;
        out[n++] = (u16)G.entries[k];
    }
    return n;
}

// The pieces MayBeNear accepts, in their order in the group: the three
// windows of group numbers it allows (as they are and a lap either side).
// More than the list holds: MAX_NEAR_PIECES + 1.
u32 NearPieces(i32 probe, i32 count, i32 most, u16 *out) {
    u32 n = 0;
    for (i32 shift : {0, count, -count}) {
        n = Gather(probe + shift - (most + 1), probe + shift + most + 1, out, n);
        if (n > MAX_NEAR_PIECES) return n;
    }
    // Groups made in section order and listed last-made first come out
    // wholly descending: turned round, they are in order.
    bool descending = true;
    for (u32 k = 1; k < n && descending; ++k) descending = out[k - 1] > out[k];
    if (descending) {
        for (u32 k = 0; k < n / 2; ++k) {
            const u16 t = out[k];
            out[k] = out[n - 1 - k];
            out[n - 1 - k] = t;
        }
        return n;
    }
    for (u32 k = 1; k < n; ++k)
        for (u32 j = k; j > 0 && out[j - 1] > out[j]; --j) {
            const u16 t = out[j];
            out[j] = out[j - 1];
            out[j - 1] = t;
        }
    return n;
}

u16 PointsOf(const Facet &f) { return f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS; }

bool Indexed(const RomObject &shape, const Facet &f, u16 count) {
    for (u16 k = 0; k < count; ++k)
        if (f.Points[k] >= shape.PointCount) return false;
    return true;
}

// The plane through three points as the engine's probe takes it: false for
// a plane standing upright, which has no height under a point (told exactly
// from the points, as the probe does); else its unit normal.
bool LevelPlane(const FloatVector &p0, const FloatVector &p1, const FloatVector &p2, FloatVector *n) {
    const double across = ((double)p1.X - p0.X) * ((double)p2.Z - p0.Z) - ((double)p2.X - p0.X) * ((double)p1.Z - p0.Z);
    if (across == 0.0) return false;
    CalcFloatNormal(&p0, &p1, &p2, n);
    NormaliseFloatVector(n);
    return n->Y != 0.0f;
}

// The member's ground triangles in the engine probe's order, appended to
// out when it is given; their count.
u32 TakeTriangles(const RomObject *shape, GroundTriangle *out) {
    if (!shape || !shape->Facets || !shape->Coords) return 0;
    const float scale = std::ldexp(1.0f, shape->ScaleExponent);
    u32 n = 0;
    for (u16 i = 0; i < shape->FacetCount; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = PointsOf(f);
        if (!(f.Flags & FF_GROUND) || points < 3 || !Indexed(*shape, f, points)) continue;
        for (u16 k = 0; k + 2 < points; ++k, ++n) {
            if (!out) continue;
            const RomCoord *c[3] = {&shape->Coords[f.Points[0]], &shape->Coords[f.Points[k + 1]],
                                    &shape->Coords[f.Points[k + 2]]};
            GroundTriangle &t = out[n];
            for (u32 j = 0; j < 3; ++j) t.p[j] = FloatVector{c[j]->X * scale, c[j]->Y * scale, c[j]->Z * scale};
            t.minX = t.maxX = t.p[0].X;
            t.minZ = t.maxZ = t.p[0].Z;
            for (u32 j = 1; j < 3; ++j) {
                t.minX = std::min(t.minX, t.p[j].X);
                t.maxX = std::max(t.maxX, t.p[j].X);
                t.minZ = std::min(t.minZ, t.p[j].Z);
                t.maxZ = std::max(t.maxZ, t.p[j].Z);
            }
            t.level = LevelPlane(t.p[0], t.p[1], t.p[2], &t.normal);
            t.facet = i;
            t.fan = k;
        }
    }
    return n;
}

// The engine probe's rules, to the bit: the probe's group distance wrapping
// round count groups, the crossing test of the ray toward +x, the height of
// the plane through the triangle and the hit it records.
i32 GroupDistance(i32 probe, i32 own, i32 count) {
    i32 d = probe - own;
    if (d < -(count / 2)) d += count + 1;
    if (d > count / 2) d -= count;
    return d < 0 ? -d : d;
}

u32 AreaCellOf(double v, double min) {
    const double c = (v - min) * G.perArea;
    if (!(c > 0.0)) return 0;
    return c >= (double)(G.areaCells - 1) ? G.areaCells - 1 : (u32)c;
}

// A member's box in the world, wide enough for every point the probe's own
// box test (MayHold) lets through: false for an empty box.
bool WorldBox(const RamObject *o, const PieceBox &box, double *x0, double *x1, double *z0, double *z1) {
    if (!o || box.minX > box.maxX || box.minZ > box.maxZ) return false;
    const double px = o->Position.X, pz = o->Position.Z;
    const double margin = 16.0 + (std::fabs(px) + std::fabs(pz)) * 1e-5;
    *x0 = px + box.minX - margin;
    *x1 = px + box.maxX + margin;
    *z0 = pz + box.minZ - margin;
    *z1 = pz + box.maxZ + margin;
    return true;
}

// The cells of a member's world box; false for an empty box.
bool AreaRect(const RamObjectGroup &g, u16 i, u32 *cx0, u32 *cx1, u32 *cz0, u32 *cz1) {
    double x0, x1, z0, z1;
    if (!WorldBox(g.Members[i], G.boxes[i], &x0, &x1, &z0, &z1)) return false;
    *cx0 = AreaCellOf(x0, G.areaX);
    *cx1 = AreaCellOf(x1, G.areaX);
    *cz0 = AreaCellOf(z0, G.areaZ);
    *cz1 = AreaCellOf(z1, G.areaZ);
    return true;
}

// The track-wide grid, each cell's members in ascending order; -1 when there
// is no room for it.
i32 BuildArea(const RamObjectGroup &g) {
    const u32 cells = G.areaCells * G.areaCells;
    G.areaStarts = (u32 *)QMalloc((cells + 1) * (u32)sizeof(u32), "ground area cells");
    if (!G.areaStarts) return -1;
    memset(G.areaStarts, 0, (cells + 1) * sizeof(u32));
    u32 cx0, cx1, cz0, cz1;
    for (u16 i = 0; i < g.Count; ++i)
        if (AreaRect(g, i, &cx0, &cx1, &cz0, &cz1))
            for (u32 z = cz0; z <= cz1; ++z)
                for (u32 x = cx0; x <= cx1; ++x) ++G.areaStarts[z * G.areaCells + x + 1];
    for (u32 c = 0; c < cells; ++c) G.areaStarts[c + 1] += G.areaStarts[c];
    const u32 listed = G.areaStarts[cells];
    G.areaMembers = (u16 *)QMalloc((listed ? listed : 1) * (u32)sizeof(u16), "ground area lists");
    u32 *next = (u32 *)QMalloc((cells ? cells : 1) * (u32)sizeof(u32), "ground area fill");
    if (!G.areaMembers || !next) {
        if (next) QFree(next);
        return -1;
    }
    memcpy(next, G.areaStarts, cells * sizeof(u32));
    for (u16 i = 0; i < g.Count; ++i)
        if (AreaRect(g, i, &cx0, &cx1, &cz0, &cz1))
            for (u32 z = cz0; z <= cz1; ++z)
                for (u32 x = cx0; x <= cx1; ++x) G.areaMembers[next[z * G.areaCells + x]++] = i;
    QFree(next);
    return 0;
}

// The grid's size: cells about the size of an average piece, at most 256 a side.
void SizeArea(const RamObjectGroup &g) {
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0, size = 0;
    u32 n = 0;
    for (u16 i = 0; i < g.Count; ++i) {
        double x0, x1, z0, z1;
        if (!WorldBox(g.Members[i], G.boxes[i], &x0, &x1, &z0, &z1)) continue;
        minX = n ? std::min(minX, x0) : x0;
        maxX = n ? std::max(maxX, x1) : x1;
        minZ = n ? std::min(minZ, z0) : z0;
        maxZ = n ? std::max(maxZ, z1) : z1;
        size += std::max(x1 - x0, z1 - z0);
        ++n;
    }
    const double extent = std::max(maxX - minX, maxZ - minZ);
    G.areaX = minX;
    G.areaZ = minZ;
    G.areaCells = 1;
    if (n && extent > 0 && size > 0) {
        const double cells = extent / (size / n);
        G.areaCells = cells < 1 ? 1 : cells > 256 ? 256 : (u32)cells;
    }
    G.perArea = extent > 0 ? G.areaCells / extent : 0;
}

u32 CellOf(float v, float min, float per) {
    const float c = (v - min) * per;
    if (!(c > 0.0f)) return 0;
    return c >= (float)(GRID_CELLS - 1) ? GRID_CELLS - 1 : (u32)c;
}

// Fills the member's cells (starts at G.cellStarts + piece.cells, triangle
// numbers from listAt on); the count of numbers listed. Without lists only
// the count.
u32 BuildCells(PieceTriangles &piece, u32 *starts, u32 *lists) {
    const GroundTriangle *t = G.triangles + piece.first;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (u32 n = 0; n < piece.count; ++n) {
        minX = n ? std::min(minX, t[n].minX) : t[n].minX;
        maxX = n ? std::max(maxX, t[n].maxX) : t[n].maxX;
        minZ = n ? std::min(minZ, t[n].minZ) : t[n].minZ;
        maxZ = n ? std::max(maxZ, t[n].maxZ) : t[n].maxZ;
    }
    piece.minX = minX;
    piece.minZ = minZ;
    piece.perX = maxX > minX ? (float)GRID_CELLS / (maxX - minX) : 0.0f;
    piece.perZ = maxZ > minZ ? (float)GRID_CELLS / (maxZ - minZ) : 0.0f;
    u32 listed = 0;
    for (u32 cell = 0; cell < GRID_CELLS * GRID_CELLS; ++cell) {
        if (starts) starts[cell] = listed;
        const u32 cx = cell % GRID_CELLS, cz = cell / GRID_CELLS;
        for (u32 n = 0; n < piece.count; ++n) {
            if (CellOf(t[n].minX, minX, piece.perX) > cx || CellOf(t[n].maxX, minX, piece.perX) < cx) continue;
            if (CellOf(t[n].minZ, minZ, piece.perZ) > cz || CellOf(t[n].maxZ, minZ, piece.perZ) < cz) continue;
            if (lists) lists[listed] = n;
            ++listed;
        }
    }
    if (starts) starts[GRID_CELLS * GRID_CELLS] = listed;
    return listed;
}

// FindGroundHits of one indexed member through its triangles: the same hits
// in the same order. A member whose shape changed since the index was made
// is probed by the engine.
i16 ProbeMember(u16 member, RamObject *o, const intptr_t args[4]) {
    const PieceTriangles &piece = G.pieces[member];
    const RomObject *shape = o->Shape;
    if (shape != piece.shape) return FindGroundHits(o, args[0], args[1], args[2], args[3]);
    GroundHits.Count = 0;
    if (!shape || !shape->Facets || !shape->Coords) return -1;
    const float *at = (const float *)args[0];
    const i16 probe = *(const i16 *)args[1], count = *(const i16 *)args[2], most = *(const i16 *)args[3];
    if (GroupDistance(probe, o->Group, count) > most) return -1;
    const float fx = at[0] - o->Position.X, fz = at[2] - o->Position.Z;
    if (!(fx > -32769.0f && fx < 32768.0f && fz > -32769.0f && fz < 32768.0f)) return -1;
    const float x = (float)(i32)fx, z = (float)(i32)fz;
    const u32 *starts = G.cellStarts + piece.cells;
    const u32 cell = CellOf(z, piece.minZ, piece.perZ) * GRID_CELLS + CellOf(x, piece.minX, piece.perX);
    for (u32 k = starts[cell]; k < starts[cell + 1] && GroundHits.Count < (i32)MAXGROUNDHITS; ++k) {
        const GroundTriangle *t = G.triangles + piece.first + G.cellTriangles[k];
        if (x < t->minX || x > t->maxX || z < t->minZ || z > t->maxZ) continue;
        if (!t->level || !InsideOutlineXZ(t->p, 3, x, z)) continue;
        const FloatVector &p0 = t->p[0], &n = t->normal;
        const float y = p0.Y - (n.X * (x - p0.X) + n.Z * (z - p0.Z)) / n.Y;
        const Facet &f = shape->Facets[t->facet];
        const RomCoord *c[3] = {&shape->Coords[f.Points[0]], &shape->Coords[f.Points[t->fan + 1]],
                                &shape->Coords[f.Points[t->fan + 2]]};
        const i32 hit = GroundHits.Count++;
        GroundHits.Heights[hit] = TruncateToInt(y);
        GroundHits.Brightness[hit] = (i32)(((u32)c[0]->Brightness + c[1]->Brightness + c[2]->Brightness) / 3);
        GroundHits.Front[hit] = (f.Flags & FF_PAIRS) ? (f.FrontPairs ? f.FrontPairs[0] : nullptr) : f.Front;
        GroundHits.Back[hit] = (f.Flags & FF_PAIRS) ? (f.BackPairs ? f.BackPairs[0] : nullptr) : f.Back;
        GroundHits.Facets[hit] = t->facet;
    }
    return GroundHits.Count ? 0 : -1;
}

// The group's pieces in their order, each near enough the probe's section
// given the ground probe, which applies the exact rule: the group found
// (its section + 1), or 65535. Only the pieces near the section are called,
// so a car's probe does not pay for the whole lap; the index hands the same
// pieces in the same order as the walk, so the first hit is the same.
u16 ProbePieces(const intptr_t args[4]) {
    const u16 slot = MapSectGroup;
    if (slot >= MAXRAMOBJECTGROUPS) return 65535;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members) return 65535;
    const i16 probe = *(const i16 *)args[1], count = *(const i16 *)args[2], most = *(const i16 *)args[3];
    if (IndexStandsFor(slot, g) && G.areaStarts) {
        // The members of the point's cell, in their order in the group, that
        // the walk would test: the same first hit.
        const float *at = (const float *)args[0];
        const u32 cell = AreaCellOf(at[2], G.areaZ) * G.areaCells + AreaCellOf(at[0], G.areaX);
        for (u32 k = G.areaStarts[cell]; k < G.areaStarts[cell + 1]; ++k) {
            const u16 i = G.areaMembers[k];
            RamObject *o = g.Members[i];
            if (!o || !MayBeNear(probe, o->Group, count, most) || !MayHold(G.boxes[i], *o, at)) continue;
            if (ProbeMember(i, o, args) == 0) return o->Group;
        }
        GroundHits.Count = 0;
        return 65535;
    }
    u16 near[MAX_NEAR_PIECES];
    const u32 n = most + 1 < count / 2 && IndexStandsFor(slot, g) ? NearPieces(probe, count, most, near)
                                                                 : MAX_NEAR_PIECES + 1;
    if (n <= MAX_NEAR_PIECES) {
        const float *at = (const float *)args[0];
        for (u32 k = 0; k < n; ++k) {
            RamObject *o = g.Members[near[k]];
            if (!o || !MayHold(G.boxes[near[k]], *o, at)) continue;
            if (ProbeMember(near[k], o, args) == 0) return o->Group;
        }
        GroundHits.Count = 0;
        return 65535;
    }
    for (u16 i = 0; i < g.Count; ++i) {
        RamObject *o = g.Members[i];
        if (!o || !MayBeNear(probe, o->Group, count, most)) continue;
        if (FindGroundHits(o, args[0], args[1], args[2], args[3]) == 0) return o->Group;
    }
    GroundHits.Count = 0;
    return 65535;
}

i32 Gap(i32 height, i32 reference) {
    const i64 d = (i64)height - reference;
    return d < 0 ? (d < -INT32_MAX ? INT32_MAX : (i32)-d) : (d > INT32_MAX ? INT32_MAX : (i32)d);
}

} // namespace

u32 SurfaceTypeOfTag(const char *tag) {
    if (!tag) return 0;
    char bytes[4];
    TagBytes(tag, bytes);
    // Four bytes compared as one word: every probe asks this of each hit.
    u32 word, row;
    memcpy(&word, bytes, 4);
    for (const SurfaceTag &r : SURFACE_TAGS) {
        memcpy(&row, r.tag, 4);
        if (row == word) return r.surface;
    }
    return 0;
}

bool SurfaceTagText(char *out, const char *tag) {
    out[0] = 0;
    if (!tag) return false;
    TagBytes(tag, out);
    out[4] = 0;
    return true;
}

i32 FindGroundUnder(i32, const i32 point[3], i16 *section, i32 referenceY, i16 wantSurface,
                    u32 *surfaceOut, u16 objectMask, i32 *brightnessOut) {
    if (wantSurface && surfaceOut) *surfaceOut = 0;
    const float at[3] = {(float)point[0], (float)point[1], (float)point[2]};
    const i16 group = (i16)(*section + 1), count = (i16)NumSections(), most = (i16)objectMask;
    const intptr_t args[4] = {(intptr_t)at, (intptr_t)&group, (intptr_t)&count, (intptr_t)&most};
    const u16 found = ProbePieces(args);
    if (found == 65535) return GROUND_NOT_FOUND;
    *section = (i16)(found - 1);
    const i32 hits = GroundHits.Count < (i32)MAXGROUNDHITS ? GroundHits.Count : (i32)MAXGROUNDHITS;
    i32 chosen = -1, nearest = 0;
    u32 surface = 0;
    for (i32 n = 0; n < hits; ++n) {
        const u32 both = SurfaceOfTexture(GroundHits.Front[n]) | SurfaceOfTexture(GroundHits.Back[n]);
        if (wantSurface && !(both & SURFACE_GROUND)) continue;
        const i32 gap = Gap(GroundHits.Heights[n], referenceY);
        if (chosen < 0 ? gap < 1000 : gap < nearest) {
            chosen = n;
            nearest = gap;
            surface = both;
        }
    }
    if (chosen < 0) return GROUND_NONE;
    if (wantSurface && surfaceOut) *surfaceOut = surface;
    if (brightnessOut) *brightnessOut = GroundHits.Brightness[chosen];
    return GroundHits.Heights[chosen];
}

i32 IndexGroundPieces() {
    FreeGroundIndex();
    const u16 slot = MapSectGroup;
    if (slot >= MAXRAMOBJECTGROUPS) return -1;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members || !g.Count) return -1;
    G.entries = (u32 *)QMalloc((u32)g.Count * sizeof(u32), "ground piece index");
    G.boxes = (PieceBox *)QMalloc((u32)g.Count * sizeof(PieceBox), "ground piece boxes");
    G.pieces = (PieceTriangles *)QMalloc((u32)g.Count * sizeof(PieceTriangles), "ground piece triangles");
    u32 triangles = 0;
    for (u16 i = 0; i < g.Count; ++i) triangles += g.Members[i] ? TakeTriangles(g.Members[i]->Shape, nullptr) : 0;
    G.triangles = (GroundTriangle *)QMalloc((triangles ? triangles : 1) * (u32)sizeof(GroundTriangle), "ground triangles");
    if (!G.entries || !G.boxes || !G.pieces || !G.triangles) {
        FreeGroundIndex();
        return -1;
    }
    u32 listed = 0;
    for (u32 i = 0, first = 0; i < g.Count; ++i) {
        const RomObject *shape = g.Members[i] ? g.Members[i]->Shape : nullptr;
        const u32 n = TakeTriangles(shape, G.triangles + first);
        G.pieces[i] = PieceTriangles{shape, first, n, 0, 0, 0, 0, i * (GRID_CELLS * GRID_CELLS + 1)};
        first += n;
        listed += BuildCells(G.pieces[i], nullptr, nullptr);
    }
    G.cellStarts = (u32 *)QMalloc((u32)g.Count * (GRID_CELLS * GRID_CELLS + 1) * sizeof(u32), "ground cells");
    G.cellTriangles = (u32 *)QMalloc((listed ? listed : 1) * (u32)sizeof(u32), "ground cell lists");
    if (!G.cellStarts || !G.cellTriangles) {
        FreeGroundIndex();
        return -1;
    }
    for (u16 i = 0; i < g.Count; ++i) G.boxes[i] = BoxOf(g.Members[i]);
    SizeArea(g);
    if (BuildArea(g) != 0) {
        FreeGroundIndex();
        return -1;
    }
    for (u32 i = 0, at = 0; i < g.Count; ++i) {
        u32 *starts = G.cellStarts + G.pieces[i].cells;
        const u32 n = BuildCells(G.pieces[i], starts, G.cellTriangles + at);
        for (u32 c = 0; c <= GRID_CELLS * GRID_CELLS; ++c) starts[c] += at;
        at += n;
    }
    for (u16 i = 0; i < g.Count; ++i) {
        // An empty member is never probed: a number past every window keeps
        // it out of each.
        const u32 group = g.Members[i] ? g.Members[i]->Group : 0xFFFFu;
        G.entries[i] = group << 16 | i;
        G.boxes[i] = BoxOf(g.Members[i]);
    }
    std::sort(G.entries, G.entries + g.Count);
    G.slot = slot;
    G.count = g.Count;
    G.members = g.Members;
    return 0;
}

void FreeGroundIndex() {
    if (G.entries) QFree(G.entries);
    if (G.boxes) QFree(G.boxes);
    if (G.pieces) QFree(G.pieces);
    if (G.triangles) QFree(G.triangles);
    if (G.cellStarts) QFree(G.cellStarts);
    if (G.cellTriangles) QFree(G.cellTriangles);
    if (G.areaStarts) QFree(G.areaStarts);
    if (G.areaMembers) QFree(G.areaMembers);
    G = GroundIndexState{};
}
