// Shapes made in code: points and facets moved up with room to grow, and
// copies of polygon shapes into new storage or into a shape that has room.
#include "engine/world3d/shape_making.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/numbered_names.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

RomObject *LastCopiedRomSource;
RomObject *LastCopiedRomObject;

namespace {

// The tcoord pool hands out at most this many entries at once.
constexpr i64 MAX_TCOORD_BLOCK = 0x7FFF;

RomObject *Fatal(const char *message, const char *extra = "") {
    ErrorMessage(message, extra, ERR_FATAL, 4);
    return nullptr;
}

bool Pairs(const Facet &f) {
    return (f.Flags & FF_PAIRS) && f.PairCount > 0;
}

bool HasPointTCoords(const RomObject &s) {
    return s.Kind == SHAPE_POLYGON && (s.Flags & SHF_POINT_TCOORDS) && s.PointTCoords;
}

void FillPointTCoords(TCoord *block, const TCoord *from, u16 have, u32 count) {
    const u32 copied = from ? (have < count ? have : count) : 0;
    if (copied && from != block) memmove((void *)block, from, copied * sizeof(TCoord));
    for (u32 i = copied; i < count; ++i) block[i] = TCoord{0.0f, 0.0f};
}

// What a copy of the source takes beyond its points and facets.
struct Extras {
    i64 pointers; // texture pointer entries of facets with several pairs
    i64 tcoords;  // facet coordinates, point count + 1 a facet
};

Extras ExtrasOf(const RomObject &s) {
    Extras e{0, 0};
    for (u16 i = 0; i < s.FacetCount; ++i) {
        const Facet &f = s.Facets[i];
        if (Pairs(f)) e.pointers += 2 * (i64)f.PairCount;
        if (f.Flags & FF_TCOORDS) e.tcoords += (i64)f.PointCount + 1;
    }
    return e;
}

// Source facet f into copy facet to: pairs entry by entry into the pointer
// entries given, coordinates point by point (the extra entry the first again)
// into the coordinates given. Only the coordinates bit brings coordinates.
void CopyFacet(const Facet &f, Facet &to, Texture **pairs, TCoord *tcoords) {
    const Facet from = f;
    to = from;
    if (Pairs(from)) {
        for (u16 k = 0; k < 2 * from.PairCount; ++k)
            pairs[k] = from.FrontPairs ? from.FrontPairs[k] : nullptr;
        to.FrontPairs = pairs;
        to.BackPairs = pairs + 1;
    }
    to.TCoords = nullptr;
    if (from.Flags & FF_TCOORDS) {
        for (u16 k = 0; k < from.PointCount; ++k)
            tcoords[k] = from.TCoords ? from.TCoords[k] : TCoord{0.0f, 0.0f};
        tcoords[from.PointCount] = tcoords[0];
        to.TCoords = tcoords;
    }
}

void CopyPoints(const RomCoord *from, RomCoord *to, u16 count) {
    if (count && from && from != to) memmove(to, from, count * sizeof(RomCoord));
}

// Every field of the source but the copy's own name and storage.
void TakeFields(const RomObject &source, RomObject &copy) {
    RomObject kept = copy;
    copy = source;
    memcpy(copy.Name, kept.Name, sizeof copy.Name);
    copy.Coords = kept.Coords;
    copy.Facets = kept.Facets;
    copy.Normals = kept.Normals;
    copy.Flags &= ~SHF_FREE;
}

// A target holds the source when each of its points, facets, pair entries,
// facet coordinates and normals has room for the source's.
bool Holds(const RomObject &target, const RomObject &source) {
    if (target.Kind != SHAPE_POLYGON || target.PointCount < source.PointCount ||
        target.FacetCount < source.FacetCount)
        return false;
    if (source.PointCount && !target.Coords) return false;
    if (source.FacetCount && !target.Facets) return false;
    if (source.Normals && !target.Normals) return false;
    if (HasPointTCoords(source) && !HasPointTCoords(target)) return false;
    for (u16 i = 0; i < source.FacetCount; ++i) {
        const Facet &f = source.Facets[i], &t = target.Facets[i];
        if (Pairs(f) && (!Pairs(t) || !t.FrontPairs || t.PairCount < f.PairCount)) return false;
        if ((f.Flags & FF_TCOORDS) && (!t.TCoords || t.PointCount < f.PointCount)) return false;
    }
    return true;
}

RomObject *CopyIntoTarget(RomObject *source, const char *targetName) {
    RomObject *target = FindRomObject(targetName);
    if (!target) {
        ErrorMessage("Cannot find ROM object.", "", ERR_SERIOUS, 4);
        return nullptr;
    }
    if (!Holds(*target, *source)) {
        ErrorMessage("Target ROM object too small : ", target->Name, ERR_SERIOUS, 4);
        return nullptr;
    }
    // Read from a copy of the record: the target may be the source itself.
    const RomObject from = *source;
    TCoord *const ownTCoords = HasPointTCoords(*target) ? target->PointTCoords : nullptr;
    TakeFields(from, *target);
    CopyPoints(from.Coords, target->Coords, from.PointCount);
    if (HasPointTCoords(from)) {
        if (from.PointTCoords != ownTCoords)
            memmove((void *)ownTCoords, from.PointTCoords, from.PointCount * sizeof(TCoord));
        target->PointTCoords = ownTCoords;
    }
    for (u16 i = 0; i < from.FacetCount; ++i) {
        Facet &t = target->Facets[i];
        CopyFacet(from.Facets[i], t, Pairs(t) ? t.FrontPairs : nullptr, t.TCoords);
    }
    if (from.Normals && target->Normals) CopyPoints(from.Normals, target->Normals, from.PointCount);
    return target;
}

// The name cut to 11 characters, numbered while a shape in use has it. Made
// apart from the shape it names (out may be its own name), whose own name
// must not count; every byte of out is written.
void UniqueShapeName(const char *name, char out[NAMECHARS]) {
    const size_t length = strnlen(name, NAMECHARS - 1);
    char base[NAMECHARS] = {}, made[NAMECHARS] = {};
    memcpy(base, name, length);
    if (!FindRomObject(base))
        memcpy(made, base, length);
    else
        MakeNumberedName(
            base, length, false,
            [](auto visit) {
                for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) visit(s->Name);
            },
            made);
    memcpy(out, made, NAMECHARS);
}

RomObject *CopyIntoNew(RomObject *source, const char *name, i32 pointRoom, u16 facetRoom) {
    const RomObject &s = *source;
    const i64 points = pointRoom < s.PointCount ? s.PointCount : pointRoom;
    const i64 facets =
        facetRoom == SOURCE_FACETS || facetRoom < s.FacetCount ? s.FacetCount : facetRoom;
    const Extras extras = ExtrasOf(s);
    // The copy's own point coordinates, one for each point of its room, after
    // its facets' coordinates in the same block.
    const i64 pointTCoordRoom = HasPointTCoords(s) ? points : 0;
    RomObject *copy = AllocRomObject();
    if (!copy) return Fatal("No more ROM objects. Increase MaxObjects.");
    const char *reason = nullptr;
    const i64 coordsUsed = RomCoordNext - RomCoords;
    if (coordsUsed + points > MaxRomCoords)
        reason = "ROM Coords overflow. Increase MaxRomCoords.";
    else if ((FacetNext - Facets) + facets > MaxFacets)
        reason = "ROM Facet overflow. Increase MaxFacets.";
    else if ((TexturePointerNext - TexturePointers) + extras.pointers > MaxTTextures)
        reason = "TTextures overflow. Increase MaxTTextures.";
    else if (extras.tcoords + pointTCoordRoom > MAX_TCOORD_BLOCK)
        reason = "No more TCoords. Increase MaxTCoords.";
    else if (s.Normals && coordsUsed + 2 * points > MaxRomCoords)
        reason = "No room for normals. Increase MaxRomCoords. ";
    TCoord *tcoords = nullptr;
    if (!reason && extras.tcoords + pointTCoordRoom) {
        // The pool reports a shortage itself.
        tcoords = AllocTCoords((i16)(extras.tcoords + pointTCoordRoom));
        if (!tcoords) {
            FreeRomObject(copy);
            return nullptr;
        }
    }
    if (reason) {
        FreeRomObject(copy);
        return Fatal(reason);
    }
    UniqueShapeName(name, copy->Name);
    copy->Coords = RomCoordNext;
    RomCoordNext += points;
    copy->Normals = nullptr;
    if (s.Normals) {
        copy->Normals = RomCoordNext;
        RomCoordNext += points;
    }
    copy->Facets = FacetNext;
    FacetNext += facets;
    Texture **pointers = TexturePointerNext;
    TexturePointerNext += extras.pointers;
    TakeFields(s, *copy);
    if (pointTCoordRoom) {
        copy->PointTCoords = tcoords + extras.tcoords;
        FillPointTCoords(copy->PointTCoords, s.PointTCoords, s.PointCount, (u32)points);
    }

    memset((void *)copy->Coords, 0, (size_t)points * sizeof(RomCoord));
    CopyPoints(s.Coords, copy->Coords, s.PointCount);
    if (copy->Normals) {
        memset((void *)copy->Normals, 0, (size_t)points * sizeof(RomCoord));
        CopyPoints(s.Normals, copy->Normals, s.PointCount);
    }
    for (i64 i = 0; i < facets; ++i) copy->Facets[i] = Facet{};
    for (u16 i = 0; i < s.FacetCount; ++i) {
        const Facet &f = s.Facets[i];
        CopyFacet(f, copy->Facets[i], pointers, tcoords);
        if (Pairs(f)) pointers += 2 * f.PairCount;
        if (f.Flags & FF_TCOORDS) tcoords += f.PointCount + 1;
    }
    return copy;
}

} // namespace

TCoord *CopyPointTCoords(const TCoord *from, u16 have, u32 count) {
    if (count > MAX_TCOORD_BLOCK) {
        ErrorMessage("No more TCoords. Increase MaxTCoords.", "", ERR_FATAL, 4);
        return nullptr;
    }
    TCoord *block = AllocTCoords((i16)count);
    if (block) FillPointTCoords(block, from, have, count);
    return block;
}

u16 AddRomCoords(RomObject *shape, u16 extra) {
    if (!shape || !RomCoords) return 0xFFFF;
    const u32 total = (u32)shape->PointCount + extra;
    if ((RomCoordNext - RomCoords) + (i64)total > MaxRomCoords || total >= 0xFFFF) {
        ErrorMessage("ROM Coords overflow. Increase MaxRomCoords.", "", ERR_MINOR, 4);
        return 0xFFFF;
    }
    // The new points need coordinates too, or a walk of the points would read
    // past the block the old ones had.
    if (HasPointTCoords(*shape)) {
        TCoord *tcoords = CopyPointTCoords(shape->PointTCoords, shape->PointCount, total);
        if (!tcoords) return 0xFFFF;
        shape->PointTCoords = tcoords;
    }
    RomCoord *to = RomCoordNext;
    memset((void *)(to + shape->PointCount), 0, extra * sizeof(RomCoord));
    CopyPoints(shape->Coords, to, shape->PointCount);
    shape->Coords = to;
    RomCoordNext += total;
    return (u16)total;
}

i32 AddRomFacets(RomObject *shape, u16 extra) {
    if (!shape || !Facets) return -1;
    const u32 total = (u32)shape->FacetCount + extra;
    if ((FacetNext - Facets) + (i64)total > MaxFacets) {
        ErrorMessage("ROM Facets overflow. Increase MaxFacets.", "", ERR_MINOR, 4);
        return -1;
    }
    Facet *to = FacetNext;
    if (shape->FacetCount && shape->Facets && shape->Facets != to)
        memmove((void *)to, shape->Facets, shape->FacetCount * sizeof(Facet));
    for (u32 i = shape->FacetCount; i < total; ++i) to[i] = Facet{};
    shape->Facets = to;
    FacetNext += total;
    return (i32)total;
}

RomObject *CopyRomObject(const char *name, RomObject *source, i32 pointRoom, u16 facetRoom,
                         const char *target) {
    const bool named = !source;
    if (!source) source = name ? FindRomObject(name) : nullptr;
    if (!source || (source->Flags & SHF_FREE)) {
        ErrorMessage("Cannot find ROM object.", "", ERR_SERIOUS, 4);
        return nullptr;
    }
    // Meshes, effects and trails keep storage of other kinds.
    if (source->Kind != SHAPE_POLYGON) return nullptr;
    RomObject *copy =
        target ? CopyIntoTarget(source, target)
               : CopyIntoNew(source, named || !name ? source->Name : name, pointRoom, facetRoom);
    if (!copy) return nullptr;
    LastCopiedRomSource = source;
    LastCopiedRomObject = copy;
    return copy;
}
