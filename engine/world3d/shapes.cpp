// Shapes in the table: finding by name, freeing one or all, the flatness check
// of many-sided facets, the shape handle slots and the mesh height shift.
#include <cstring>
#include "engine/core/error.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/fixed_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"

// Looks shapes up in a fixed table whose slots are reused, with SHF_FREE marking a slot as empty.
// Freeing one shape only drops its pointers and the mesh blocks it owns; the shared point, facet
// and texture pointer tables are rewound when all shapes are freed together. The flatness check
// compares corner normals within a facet and records the outcome in facet and shape flags. Handle
// slots are separate pointers to shapes, cleared without freeing the shape itself.
u16 MeshHeightShift = 2;

RomObject *FindRomObject(const char *name) {
    // A name of NAMECHARS characters or more could not be stored with its terminator, so it cannot
    // match.
    if (!name || !RomObjects || strlen(name) >= NAMECHARS) return nullptr;
    for (i32 i = 0; i < MaxObjects; ++i) {
        RomObject &r = RomObjects[i];
        // Freed slots keep their old name, so the flag has to be tested as well. With duplicate
        // names the lowest slot wins.
        if (!(r.Flags & SHF_FREE) && strcmp(r.Name, name) == 0) return &r;
    }
    return nullptr;
}

// The shape's points and facets stay where they are in their tables: only
// FreeAllRomObjects takes the tables back.
i16 FreeRomObject(RomObject *shape) {
    if (!shape) return -1;
    if (shape->Kind == SHAPE_MESH) {
        if (shape->Flags & SHF_OWNS_HEIGHTS) Release3d(shape->Heights);
        if (shape->Flags & SHF_OWNS_INFO) Release3d(shape->Info);
    }
    shape->Heights = nullptr;
    shape->Coords = nullptr;
    shape->Facets = nullptr;
    shape->Normals = nullptr;
    shape->Info = nullptr;
    shape->Draw = nullptr;
    // Assigning the whole word also clears the ownership bits, so freeing the same shape again
    // releases nothing twice.
    shape->Flags = SHF_FREE;
    return 0;
}

void ReleaseMadeShape(RomObject *shape) {
    FreeRomObject(shape);
    // FreeRomObject leaves the counts and the effect, trail and ring fields as they were, so they
    // are reset here.
    shape->PointCount = 0;
    shape->FacetCount = 0;
    shape->EffectData = nullptr;
    shape->TrailObject = nullptr;
    shape->TrailList = 0;
    shape->RingSize = shape->RingStart = shape->RingUsed = 0;
}

i16 FreeAllRomObjects() {
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) FreeRomObject(s);
    // Rewinding the cursors lets new shapes overwrite the old entries, which is why every shape is
    // freed first.
    RomCoordNext = RomCoords;
    FacetNext = Facets;
    TexturePointerNext = TexturePointers;
    ClearRomFileIds();
    return 0;
}

namespace {

// The unit normal of the corner at point i + 1 of the facet's outline.
FixedVector CornerNormal(const RomCoord *coords, const Facet &f, u16 count, u16 i) {
    // The indices wrap round the outline: with four points, i = 3 takes points 3, 0 and 1.
    const RomCoord &a = coords[f.Points[i]];
    const RomCoord &b = coords[f.Points[(i + 1) % count]];
    const RomCoord &c = coords[f.Points[(i + 2) % count]];
    FixedVector p0{a.X, a.Y, a.Z}, p1{b.X, b.Y, b.Z}, p2{c.X, c.Y, c.Z}, n;
    CalcFixedNormal(&p0, &p1, &p2, &n);
    NormaliseFixed(&n);
    return n;
}

bool NotFlat(const RomObject &shape, const Facet &f, i32 threshold) {
    const u16 count = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
    // FacetIsNonPlanar does not check indices against the point count, so a facet that points
    // outside the shape stops here and stays unmarked.
    for (u16 k = 0; k < count; ++k)
        if (f.Points[k] >= shape.PointCount) return false;
    return FacetIsNonPlanar(&f, shape.Coords, threshold) == 1;
}

} // namespace

i16 FacetIsNonPlanar(const Facet *facet, const RomCoord *points, i32 threshold) {
    // Three points always lie in one plane, so smaller facets are never tested.
    if (!facet || !points || facet->PointCount < 4) return 0;
    const Facet &f = *facet;
    const u16 count = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
    FixedVector corner[MAXFACETPOINTS];
    for (u16 i = 0; i < count; ++i) corner[i] = CornerNormal(points, f, count, i);
    for (u16 i = 0; i < count; ++i)
        for (u16 j = (u16)(i + 1); j < count; ++j) {
            const i32 dot = DotFixed(&corner[i], &corner[j]);
            // The sign is dropped so that opposite normals, as at a concave corner, count as
            // parallel: with a threshold of 60000, a dot of -65000 passes and 50000 means not
            // flat. Negating in 64 bits keeps the lowest 32-bit value from overflowing.
            if ((dot < 0 ? -(i64)dot : (i64)dot) < threshold) return 1;
        }
    return 0;
}

i32 MarkNonPlanarFacets(RomObject *shape, i32 threshold) {
    if (!shape || !shape->Facets) return 0;
    i32 marked = 0;
    for (u16 i = 0; i < shape->FacetCount; ++i) {
        Facet &f = shape->Facets[i];
        if (f.PointCount < 4) continue;
        // Clearing the bit first lets a repeated run follow points that have moved.
        f.Flags &= ~FF_NOT_FLAT;
        if (NotFlat(*shape, f, threshold)) {
            f.Flags |= FF_NOT_FLAT;
            ++marked;
        }
    }
    if (marked) shape->Flags |= SHF_CHECK_FLAT;
    return marked;
}

i16 FreeRomObjectHandle(const char *name, u16 handle) {
    // A real handle clears that one slot whatever the name says, and returns 1 even if it was
    // empty. 0xFFFF means go by name: every slot holding that shape is cleared and their number
    // returned, which may be 0.
    if (handle != 0xFFFF) {
        if (handle >= MAXROMOBJECTHANDLES) return -1;
        RomObjectHandles[handle] = nullptr;
        return 1;
    }
    RomObject *shape = FindRomObject(name);
    if (!shape) {
        Printf("Rom %s Was NULL!\n", name ? name : "");
        return -1;
    }
    i16 cleared = 0;
    for (RomObject *&slot : RomObjectHandles)
        if (slot == shape) {
            slot = nullptr;
            ++cleared;
        }
    return cleared;
}

// Heights are 16-bit: a shift beyond 15 would leave nothing of them.
i16 SetMeshHeightShift(u16 shift) {
    if (shift > 15) return -1;
    MeshHeightShift = shift;
    return 0;
}
