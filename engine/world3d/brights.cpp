// The brights pool: runs of 32-byte entries holding an instance's per-facet or
// per-point brightness bytes, and fitting an instance's runs to its shapes.
#include "engine/core/error.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"

namespace {

// An entry's in-use byte holds its run's length, so a run is at most 255
// entries long.
constexpr i32 LONGEST_RUN = 255;

// Counts beyond an i16 need more than the longest run: asked for as the
// largest, they are refused with the report.
u8 *AllocCount(i32 count) {
    return AllocBrights((i16)(count > INT16_MAX ? INT16_MAX : count));
}

void Drop(u8 *&run) {
    FreeBrights(run);
    run = nullptr;
}

// The largest counts among the detail shapes that keep each kind of run; -1
// when none does.
void FitToDetailShapes(RamObject *o) {
    i32 facets = -1, points = -1;
    for (const RomObject *s : o->DetailShapes) {
        if (!s) continue;
        if ((s->Flags & SHF_FACET_BRIGHTS) && s->FacetCount > facets) facets = s->FacetCount;
        if ((s->Flags & SHF_LIT) && s->PointCount > points) points = s->PointCount;
    }
    if (facets >= 0) o->FBrights = AllocCount(facets);
    if (points >= 0) o->NBrights = AllocCount(points);
}

} // namespace

u8 *AllocBrights(i16 count) {
    if (count < 0) return nullptr;
    const i32 length = count / (i32)BRIGHTS_ENTRY_BYTES + 1;
    i32 run = 0;
    for (i32 i = 0; BrightsPool && length <= LONGEST_RUN && i < MaxBrights; ++i) {
        run = BrightsFlags[i] ? 0 : run + 1;
        if (run < length) continue;
        const i32 first = i - length + 1;
        for (i32 k = first; k <= i; ++k) BrightsFlags[k] = (u8)length;
        return BrightsPool + (size_t)first * BRIGHTS_ENTRY_BYTES;
    }
    ErrorMessage("Out of Brights ram.", "Increase MaxBrights.", 1, 4);
    return nullptr;
}

i16 FreeBrights(u8 *run) {
    if (!run || !BrightsPool || run < BrightsPool) return -1;
    const size_t offset = (size_t)(run - BrightsPool);
    const size_t entry = offset / BRIGHTS_ENTRY_BYTES;
    if (offset % BRIGHTS_ENTRY_BYTES || entry >= (size_t)MaxBrights || !BrightsFlags[entry])
        return -1;
    const size_t end = entry + BrightsFlags[entry];
    for (size_t k = entry; k < end && k < (size_t)MaxBrights; ++k) BrightsFlags[k] = 0;
    return 0;
}

void FitBrightsToShape(RamObject *object) {
    if (!object) return;
    Drop(object->FBrights);
    Drop(object->NBrights);
    const RomObject *s = object->Shape;
    if (!s) return;
    if (s->Flags & SHF_FACET_BRIGHTS) object->FBrights = AllocCount(s->FacetCount);
    if (s->Flags & SHF_LIT) object->NBrights = AllocCount(s->PointCount);
}

void RefitBrights(RamObject *object) {
    if (!object || !(object->Flags & ROF_DETAIL_LEVELS)) {
        FitBrightsToShape(object);
        return;
    }
    Drop(object->FBrights);
    Drop(object->NBrights);
    FitToDetailShapes(object);
}
