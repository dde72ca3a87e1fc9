// Fuzz target: any bytes as a collision file, plain or tagged, read with
// ReadCollisions, tested against segments taken from the input, and freed; the
// run aborts unless every box, list node and tree node is free again and no
// block is left behind.
//
// Input: a control byte (bits 0 and 1: a keyed or a plain file tag before the
// file; bits 4..7: the number of segments), the segments as laid out below,
// then the file. Visible boxes (makeCubes) are left out until shapes can be
// made in code.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "fuzz/fuzz_support.h"

namespace {

// A segment of the input: start and end, then the id range, the slot and the
// plane mask.
struct FuzzSegment {
    float start[3], end[3];
    i16 first, last, wrap, slot;
    u16 mask, spare;
};
static_assert(sizeof(FuzzSegment) == 36);

u64 OpenUsage;

void CheckAllFree() {
    for (i32 i = 0; i < MaxCollisionVols; ++i)
        if (!(CollisionVolumes[i].Flags & CVF_FREE)) abort();
    i32 chain = 0;
    for (CollisionListNode *n = CollisionListFree; n; n = n->Next)
        if (++chain > MaxCollisionVols || n->Volume) abort();
    if (chain != MaxCollisionVols) abort();
    for (i32 i = 0; i < MaxBinaryTreeNodes; ++i)
        if (CollisionTreeNodes[i].Data) abort();
    for (u16 h = 0; h < MAXCOLLISIONHANDLES; ++h)
        if (CollisionLists[h] || CollisionTreeRoots[h]) abort();
    if (QMallocUsage() != OpenUsage) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    // Small tables, so that inputs reach the ends of them: the tree's pool is
    // smaller than the box table.
    if (!WriteScratchFile("config3D.dat", "MaxCollisionVols 40\nMaxBinaryTreeNodes 24\n", 42) ||
        Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat") != 0)
        abort();
    OpenUsage = QMallocUsage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const u8 control = data[0];
    size_t at = 1;
    std::vector<FuzzSegment> segments;
    for (u32 k = 0; k < (u32)(control >> 4) && at + sizeof(FuzzSegment) <= size; ++k) {
        FuzzSegment s;
        memcpy(&s, data + at, sizeof s);
        segments.push_back(s);
        at += sizeof s;
    }
    std::vector<u8> file;
    if (control & 3) {
        u32 tag = (control & 1) ? FILE_TAG_KEYED : FILE_TAG_PLAIN;
        file = {(u8)tag, (u8)(tag >> 8), (u8)(tag >> 16), (u8)(tag >> 24)};
    }
    file.insert(file.end(), data + at, data + size);
    if (!WriteScratchFile("boxes.cdf", file.data(), file.size())) return 0;

    u16 handle = ReadCollisions("boxes.cdf", 0);
    if (handle != 0xFFFF) {
        if (handle >= MAXCOLLISIONHANDLES) abort();
        for (const FuzzSegment &s : segments) {
            FloatVector a{s.start[0], s.start[1], s.start[2]}, b{s.end[0], s.end[1], s.end[2]};
            u16 n = TestCollision((i16)handle, &a, &b, s.first, s.last, s.wrap, s.slot, s.mask);
            if (n == 65535) {
                if (s.slot >= 0 && s.slot < (i16)COLLISION_HIT_SLOTS) abort();
                continue;
            }
            if (n > COLLISION_HITS_PER_SLOT) abort();
            for (i16 i = 0; i < (i16)n; ++i) {
                u16 volume, plane;
                if (GetCollisionHit(s.slot, i, &volume, nullptr, nullptr, nullptr, &plane) != 0 ||
                    volume >= MaxCollisionVols || plane >= COLLISION_FACES ||
                    (CollisionVolumes[volume].Flags & CVF_FREE))
                    abort();
            }
            EnableCollisionVolumes((i16)handle, s.first, s.spare);
            DisableCollisionVolumes((i16)handle, s.last, s.spare);
        }
        FreeCollisions(handle);
    }
    CheckAllFree();
    ResetFuzzEngine();
    return 0;
}
