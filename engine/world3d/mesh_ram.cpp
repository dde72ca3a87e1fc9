// The mesh RAM pool: heights and information words of mesh grids handed out
// from one block, with a block of their own when the pool cannot serve them.
#include "engine/world3d/mesh_ram.h"
#include "engine/core/error.h"
#include "engine/world3d/alloc3d.h"

u16 *MeshRam;
u16 *MeshRamNext;
u64 MeshRamLeft;

namespace {

i16 TakeMeshEntries(u32 count, u16 **entries, const char *tag) {
    if (MeshRam && MeshRamLeft >= count) {
        *entries = MeshRamNext;
        MeshRamNext += count;
        MeshRamLeft -= count;
        return 0;
    }
    *entries = AllocRecords3d<u16>(count, tag);
    return -1;
}

} // namespace

i16 AllocateMeshRam(i32 num, i32 x, i32 y) {
    if (MeshRam) {
        ErrorMessage("Allocating mesh ram without Freeing it first.", " Freeing it now.", 2, 7);
        FreeMeshRam();
    }
    if (num <= 0 || x <= 0 || y <= 0) return -1;
    i64 entries = (i64)num * x * y * 2;
    MeshRam = AllocRecords3d<u16>(entries, "Memory for AllocateMeshRam.");
    if (!MeshRam) return -1;
    MeshRamNext = MeshRam;
    MeshRamLeft = (u64)entries;
    return 0;
}

i16 FreeMeshRam() {
    if (!MeshRam) return -1;
    Release3d(MeshRam);
    MeshRamNext = nullptr;
    MeshRamLeft = 0;
    return 0;
}

i16 TakeMeshHeights(u32 count, u16 **entries) {
    return TakeMeshEntries(count, entries, "Memory for mesh height.");
}

i16 TakeMeshInfo(u32 count, u16 **entries) {
    return TakeMeshEntries(count, entries, "Memory for mesh info.");
}
