// Fuzz target: any bytes as a collision file, plain or tagged, read with
// ReadCollisions, with or without visible boxes, tested against segments,
// enabled and disabled by id, and freed; the run aborts unless every box, list
// node, tree node, shape, instance and object-list node is free again and no
// block is left behind.
//
// Input: the file, optionally followed by segments (the FuzzSegment records, a
// count byte, a flags byte and "SEG!"); without them each box read is tested
// from outside along the three axes. Boxes are made visible (makeCubes, over
// the model "ccube") when bit 0 of the flags byte is set, or, without the
// trailer, when the input's length is odd. The tables are small, so that
// visible boxes run out of shapes and instances.
// Seeds: 3d/*.cdf
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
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
constexpr u8 MAKE_CUBES = 0x1;

// The model of the visible boxes, as the generator writes it.
constexpr char CUBE_MODEL[] = "ccube\n8\n-50,-50,-50\n-50,50,-50\n50,50,-50\n50,-50,-50\n"
                              "-50,-50,50\n-50,50,50\n50,50,50\n50,-50,50\n6\n"
                              "4\nNULL\nNULL\n0,1,2,3\n4\nNULL\nNULL\n2,6,7,3\n"
                              "4\nNULL\nNULL\n4,7,6,5\n4\nNULL\nNULL\n0,4,5,1\n"
                              "4\nNULL\nNULL\n1,5,6,2\n4\nNULL\nNULL\n0,3,7,4\n";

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
    if (CountFreeRomObjects() != MaxObjects || CountFreeRamObjects() != MaxRObjects) abort();
    i32 nodes = 0;
    for (ObjectListNode *n = ObjectListFree; n; n = n->Next)
        if (++nodes > MaxRObjects || n->Object) abort();
    if (nodes != MaxRObjects) abort();
    for (u16 list = 0; list < MAXOBJECTLISTS; ++list)
        if (ObjectLists[list]) abort();
    for (i32 i = 0; i < MaxBrights; ++i)
        if (BrightsFlags[i]) abort();
    if (QMallocUsage() != OpenUsage) abort();
}

// A visible box spans its box's corners about its centre.
void CheckCubes() {
    for (ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next) {
        const RamObject *o = n->Object;
        if (!o->Shape || o->Shape != FindRomObject(o->Name) || o->Shape->PointCount != 8 ||
            o->DepthBias != -2000)
            abort();
    }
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
    static const char limits[] = "MaxCollisionVols 40\nMaxBinaryTreeNodes 24\n"
                                 "MaxObjects 24\nMaxRObjects 20\n";
    if (!WriteScratchFile("config3D.dat", limits, sizeof limits - 1) ||
        !WriteScratchFile("ccube.obs", CUBE_MODEL, sizeof CUBE_MODEL - 1) ||
        Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat") != 0)
        abort();
    OpenUsage = QMallocUsage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<FuzzSegment> segments;
    size_t fileSize = size;
    u8 flags = size & 1 ? MAKE_CUBES : 0;
    if (size >= 6 && memcmp(data + size - 4, TRAILER, 4) == 0) {
        const size_t count = data[size - 6];
        if (size >= 6 + count * sizeof(FuzzSegment)) {
            flags = data[size - 5];
            fileSize = size - 6 - count * sizeof(FuzzSegment);
            segments.resize(count);
            if (count) memcpy(segments.data(), data + fileSize, count * sizeof(FuzzSegment));
        }
    }
    if (!WriteScratchFile("boxes.cdf", data, fileSize)) return 0;

    const u16 makeCubes = flags & MAKE_CUBES;
    if (makeCubes && ReadRom("ccube.obs") != 0) abort();
    const u16 handle = ReadCollisions("boxes.cdf", makeCubes);
    CheckCubes();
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
    DestroyAllRamObjects(0xFFFF);
    FreeAllRomObjects();
    CheckAllFree();
    ResetFuzzEngine();
    return 0;
}
