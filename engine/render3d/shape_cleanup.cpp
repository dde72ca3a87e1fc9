// Shape clean-up, run on whole shapes between loading and drawing: duplicate
// points merged and empty facets dropped, facets split into triangle fans,
// and coplanar neighbours joined into one outline.
#include <cstring>
#include "engine/core/error.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u16 UNUSED = 0xFFFF;

// A facet that drawing no longer needs: dropped, or joined into another.
bool Gone(const Facet &f) {
    return f.Flags & (FF_NULL | FF_MERGED);
}

bool SamePoint(const RomCoord &a, const RomCoord &b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.Brightness == b.Brightness;
}

// Each point a kept facet lists stands for itself or for the first earlier
// such point equal to it; the rest are unused. The points that stand for
// themselves are moved down in order, their normals and per-point coordinates
// with them, and `index` gives every used point's new place.
void CompactPoints(RomObject *s, u16 *stands, u16 *index) {
    const u16 count = s->PointCount;
    for (u16 i = 0; i < count; ++i) stands[i] = UNUSED;
    for (u16 f = 0; f < s->FacetCount; ++f) {
        const Facet &facet = s->Facets[f];
        if (Gone(facet)) continue;
        for (u16 k = 0; k < facet.PointCount && k < MAXFACETPOINTS; ++k)
            if (facet.Points[k] < count) stands[facet.Points[k]] = facet.Points[k];
    }
    for (u16 i = 0; i < count; ++i) {
        if (stands[i] == UNUSED) continue;
        for (u16 j = 0; j < i; ++j)
            if (stands[j] == j && SamePoint(s->Coords[j], s->Coords[i])) {
                stands[i] = j;
                break;
            }
    }
    const bool tcoords = (s->Flags & SHF_POINT_TCOORDS) && s->PointTCoords;
    u16 kept = 0;
    for (u16 i = 0; i < count; ++i) {
        index[i] = UNUSED;
        if (stands[i] == UNUSED) continue;
        if (stands[i] != i) {
            index[i] = index[stands[i]];
            continue;
        }
        s->Coords[kept] = s->Coords[i];
        if (s->Normals) s->Normals[kept] = s->Normals[i];
        if (tcoords) s->PointTCoords[kept] = s->PointTCoords[i];
        index[i] = kept++;
    }
    s->PointCount = kept;
}

// A triangle's texture: a mapped texture takes the coordinates of the
// triangle's three corners, in a record equal to one already in the table or
// in a new one named after the old. Anything else stays as it is.
Texture *CornerTexture(Texture *t, const u16 corners[3]) {
    if (!t || !(TextureTypeFlags(t->Type) & TTF_MAPPED) || !t->TCoords) return t;
    for (u16 k = 0; k < 3; ++k)
        if (corners[k] >= t->PointCount) return t;
    Texture *made = AllocTexture();
    if (!made) {
        ErrorMessage("No more room for textures. Increase MaxTextures.", "", ERR_FATAL, 4);
        return t;
    }
    TCoord *coords = AllocTCoords(4);
    if (!coords) {
        FreeTexture(made);
        return t;
    }
    for (u16 k = 0; k < 3; ++k) coords[k] = t->TCoords[corners[k]];
    coords[3] = coords[0];
    *made = *t;
    made->TCoords = coords;
    made->PointCount = 3;
    made->TCoordCount = 4;
    for (Texture *e = NextTexture(nullptr); e; e = NextTexture(e))
        if (e != made && TexturesEqual(e, made)) {
            FreeTexture(made); // its coordinates are the pool's last block
            return e;
        }
    MakeTextureNameUnique(made);
    CacheTextureName(made->Name, made);
    return made;
}

// Facets that keep their place: lines and triangles, triangles made before,
// and the quads of a subdivision, whose children are found by position.
bool Splits(const Facet &f) {
    return f.PointCount >= 4 && f.PointCount <= MAXFACETPOINTS && !f.Split &&
           !(f.Flags & (FF_SUBDIVIDED | FF_CHILD));
}

// Exact in the shapes' 16-bit coordinates: point b lies on the segment
// between a and c.
bool Between(const RomCoord &a, const RomCoord &b, const RomCoord &c) {
    const i64 ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const i64 wx = c.X - b.X, wy = c.Y - b.Y, wz = c.Z - b.Z;
    const bool inLine = uy * wz - uz * wy == 0 && uz * wx - ux * wz == 0 && ux * wy - uy * wx == 0;
    return inLine && ux * wx + uy * wy + uz * wz > 0;
}

// Where point p stands in the facet's outline, or -1.
i32 PlaceOf(const Facet &f, u16 p) {
    for (u16 k = 0; k < f.PointCount; ++k)
        if (f.Points[k] == p) return k;
    return -1;
}

} // namespace

i16 OptimiseRomObject(RomObject *s) {
    if (!s || s->Kind != SHAPE_POLYGON || !s->Coords || !s->Facets) return 0;
    for (u16 f = 0; f < s->FacetCount; ++f) {
        Facet &facet = s->Facets[f];
        if (!(facet.Flags & FF_PAIRS) && !facet.Front && !facet.Back) facet.Flags |= FF_NULL;
    }
    if (s->PointCount) {
        u16 *scratch = AllocRecords3d<u16>(2 * (i64)s->PointCount, "Memory for shape clean-up.");
        if (!scratch) return 0;
        const u16 count = s->PointCount;
        u16 *index = scratch + count;
        CompactPoints(s, scratch, index);
        for (u16 f = 0; f < s->FacetCount; ++f) {
            Facet &facet = s->Facets[f];
            if (Gone(facet)) continue;
            for (u16 k = 0; k < facet.PointCount && k < MAXFACETPOINTS; ++k)
                if (facet.Points[k] < count) facet.Points[k] = index[facet.Points[k]];
        }
        QFree(scratch);
    }
    u16 kept = 0;
    for (u16 f = 0; f < s->FacetCount; ++f)
        if (!Gone(s->Facets[f])) s->Facets[kept++] = s->Facets[f];
    s->FacetCount = kept;
    return 0;
}

i16 OptimiseRomObjects() {
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s))
        if (s->Kind == SHAPE_POLYGON) OptimiseRomObject(s);
    return 0;
}

u16 TriangulateFacet(const Facet *facet, Facet *out) {
    if (!facet || !out || !Splits(*facet)) return 0;
    const u16 made = (u16)(facet->PointCount - 2);
    for (u16 k = 0; k < made; ++k) {
        const u16 corners[3] = {0, (u16)(k + 1), (u16)(k + 2)};
        Facet t = *facet;
        memset(t.Points, 0, sizeof t.Points);
        for (u16 c = 0; c < 3; ++c) t.Points[c] = facet->Points[corners[c]];
        t.PointCount = 3;
        t.Tag = 0;
        t.Split = 1;
        // Several texture pairs are chosen by frame; they are drawn as they were.
        if (!(facet->Flags & FF_PAIRS)) {
            t.Front = CornerTexture(facet->Front, corners);
            t.Back = facet->Back == facet->Front ? t.Front : CornerTexture(facet->Back, corners);
        }
        if ((facet->Flags & FF_TCOORDS) && facet->TCoords) {
            t.TCoords = AllocTCoords(4);
            if (t.TCoords) {
                for (u16 c = 0; c < 3; ++c) t.TCoords[c] = facet->TCoords[corners[c]];
                t.TCoords[3] = t.TCoords[0];
            } else {
                t.Flags &= (u16)~FF_TCOORDS;
            }
        }
        out[k] = t;
    }
    return made;
}

u16 TriangulateRomObject(RomObject *s) {
    if (!s || !s->Facets) return 0;
    u32 total = 0;
    bool any = false;
    for (u16 f = 0; f < s->FacetCount; ++f) {
        const Facet &facet = s->Facets[f];
        any = any || facet.PointCount > 3;
        total += Splits(facet) ? facet.PointCount - 2u : 1u;
    }
    if (!any) return 0;
    // The new list is written whole after the last facet in use.
    if (!FacetNext || total > 0xFFFF || (FacetNext - Facets) + (i64)total > (i64)MaxFacets) {
        ErrorMessage("ROM Facet overflow. Increase MaxFacets.", "", ERR_FATAL, 4);
        return 0;
    }
    Facet *first = FacetNext, *out = FacetNext;
    for (u16 f = 0; f < s->FacetCount; ++f) {
        const u16 made = TriangulateFacet(&s->Facets[f], out);
        if (made) {
            out += made;
        } else {
            *out++ = s->Facets[f];
        }
    }
    s->Facets = first;
    s->FacetCount = (u16)total;
    FacetNext = out;
    return (u16)total;
}

void CalcFacetNormalFloat(const RomObject *s, const Facet *facet, FloatVector *out) {
    *out = FloatVector{0, 0, 0};
    if (!s || !facet || facet->PointCount < 3) return;
    FloatVector p[3];
    for (u16 k = 0; k < 3; ++k) {
        const u16 i = facet->Points[k];
        if (i >= s->PointCount) return;
        p[k] = FloatVector{(float)s->Coords[i].X, (float)s->Coords[i].Y, (float)s->Coords[i].Z};
    }
    // Taken the way facet lighting takes it, so that it points to the side
    // that is drawn.
    CalcFloatNormal(&p[2], &p[1], &p[0], out);
    NormaliseFloatVector(out);
}

i16 MergeFacets(RomObject *s, Facet *a, Facet *b, float threshold) {
    if (!s || !a || !b || a == b || a->PointCount < 3 || b->PointCount < 3 ||
        a->PointCount > MAXFACETPOINTS || b->PointCount > MAXFACETPOINTS)
        return -1;
    const u16 na = a->PointCount, nb = b->PointCount;
    u16 shared = 0;
    for (u16 k = 0; k < na; ++k) shared += PlaceOf(*b, a->Points[k]) >= 0;
    if (!shared) return -1;
    FloatVector normalA, normalB;
    CalcFacetNormalFloat(s, a, &normalA);
    CalcFacetNormalFloat(s, b, &normalB);
    if (normalA.X * normalB.X + normalA.Y * normalB.Y + normalA.Z * normalB.Z < threshold)
        return -1;

    // The shared points must be one run of a's outline that b runs through
    // backwards (the two wound alike), and the join must fit a facet.
    auto fail = [&]() -> i16 {
        Printf("%d,%d!!!\n", (i32)na, (i32)nb);
        return -1;
    };
    if (shared < 2 || shared == na || shared == nb ||
        (na - shared) + (nb - shared) + 2 > MAXFACETPOINTS)
        return fail();
    // The run in a starts at the shared point whose predecessor is not shared.
    i32 start = -1;
    for (u16 k = 0; k < na; ++k)
        if (PlaceOf(*b, a->Points[k]) >= 0 && PlaceOf(*b, a->Points[(k + na - 1) % na]) < 0) {
            if (start >= 0) return fail(); // two runs
            start = k;
        }
    if (start < 0) return fail();
    const u16 last = (u16)((start + shared - 1) % na);
    // b meets the run's last point first and leaves it at its first.
    const i32 entry = PlaceOf(*b, a->Points[last]);
    for (u16 m = 0; m < shared; ++m)
        if (b->Points[(entry + m) % nb] != a->Points[(last + na - m) % na]) return fail();

    u16 outline[2 * MAXFACETPOINTS];
    u16 n = 0;
    // From the run's last point round a to its first, then round b back.
    for (u16 m = 0; m <= na - shared + 1; ++m) outline[n++] = a->Points[(last + m) % na];
    for (u16 m = (u16)shared; m < nb; ++m) outline[n++] = b->Points[(entry + m) % nb];
    // Points on a straight line between their neighbours go.
    for (bool removed = true; removed && n > 3;) {
        removed = false;
        for (u16 k = 0; k < n && n > 3; ++k) {
            const RomCoord &p = s->Coords[outline[(k + n - 1) % n]];
            const RomCoord &q = s->Coords[outline[k]];
            const RomCoord &r = s->Coords[outline[(k + 1) % n]];
            if (!Between(p, q, r)) continue;
            memmove(outline + k, outline + k + 1, (size_t)(n - k - 1) * sizeof outline[0]);
            --n;
            removed = true;
        }
    }
    memset(a->Points, 0, sizeof a->Points);
    memcpy(a->Points, outline, (size_t)n * sizeof outline[0]);
    a->PointCount = (u8)n;
    // The joined outline draws b's area; b itself is no longer drawn.
    b->Flags = (u16)((b->Flags | FF_MERGED) & ~FF_DRAWN);
    return 0;
}
