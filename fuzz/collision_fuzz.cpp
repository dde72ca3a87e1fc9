// Fuzz target: any bytes as a collision file, plain or tagged, read with
// ReadCollisions, tested against segments, enabled and disabled by id, and
// freed; the run aborts unless every box, list node and tree node is free again
// and no block is left behind.
//
// Input: the file, optionally followed by segments (the FuzzSegment records, a
// count byte and "SEG!"); without them each box read is tested from outside
// along the three axes. Visible boxes (makeCubes) are left out until shapes can
// be made in code.
// Seeds: 3d/*.cdf
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "fuzz/fuzz_support.h"

namespace {

// A segment: start and end, then the id range, the slot, the plane mask and
// the second id to switch.
struct FuzzSegment {
    float start[3], end[3];
    i16 first, last, wrap, slot;
    u16 mask, second;
};
static_assert(sizeof(FuzzSegment) == 36);

constexpr char TRAILER[4] = {'S', 'E', 'G', '!'};
constexpr u32 DERIVED_BOXES = 8;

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

// Into the box's middle from far off along each axis: the middle of a box is
// half the sum of its faces' points nearest the origin.
void DeriveSegments(u16 handle, std::vector<FuzzSegment> &segments) {
    u32 boxes = 0;
    for (CollisionListNode *n = CollisionLists[handle]; n && boxes < DERIVED_BOXES;
         n = n->Next, ++boxes) {
        const CollisionVolume &v = *n->Volume;
        float mid[3] = {0, 0, 0};
        for (const CollisionPlane &p : v.Planes) {
            mid[0] -= 0.5f * p.D * p.A;
            mid[1] -= 0.5f * p.D * p.B;
            mid[2] -= 0.5f * p.D * p.C;
        }
        for (int axis = 0; axis < 3; ++axis) {
            FuzzSegment s{};
            memcpy(s.end, mid, sizeof mid);
            memcpy(s.start, mid, sizeof mid);
            s.start[axis] += axis == 1 ? 5000.0f : -5000.0f;
            s.first = (i16)(v.Id - 1);
            s.last = (i16)(v.Id + 1);
            s.wrap = 32767;
            s.slot = (i16)(boxes & 7);
            s.mask = axis == 1 ? 63 : 15;
            s.second = v.SecondId;
            segments.push_back(s);
        }
    }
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
    std::vector<FuzzSegment> segments;
    size_t fileSize = size;
    if (size >= 5 && memcmp(data + size - 4, TRAILER, 4) == 0) {
        const size_t count = data[size - 5];
        if (size >= 5 + count * sizeof(FuzzSegment)) {
            fileSize = size - 5 - count * sizeof(FuzzSegment);
            segments.resize(count);
            if (count) memcpy(segments.data(), data + fileSize, count * sizeof(FuzzSegment));
        }
    }
    if (!WriteScratchFile("boxes.cdf", data, fileSize)) return 0;

    const u16 handle = ReadCollisions("boxes.cdf", 0);
    if (handle != 0xFFFF) {
        if (handle >= MAXCOLLISIONHANDLES) abort();
        if (segments.empty()) DeriveSegments(handle, segments);
        for (const FuzzSegment &s : segments) {
            FloatVector a{s.start[0], s.start[1], s.start[2]}, b{s.end[0], s.end[1], s.end[2]};
            const u16 n =
                TestCollision((i16)handle, &a, &b, s.first, s.last, s.wrap, s.slot, s.mask);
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
            DisableCollisionVolumes((i16)handle, s.first, s.second);
            EnableCollisionVolumes((i16)handle, s.last, s.second);
        }
        FreeCollisions(handle);
    }
    CheckAllFree();
    ResetFuzzEngine();
    return 0;
}
