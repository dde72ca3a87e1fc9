// Opening the 3D layer: table sizes, free states and chains, the fixed tables,
// the hooks, and a second open that closes the first.
#include <cstring>
#include <string>
#include <vector>
#include "engine/display2d/port.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/mesh_scratch.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/family.h"
#include "engine/world3d/light.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/surface.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using OpenTest = World3dTest;

// The record counts are written out here instead of being taken from the Max variables, so
// changing a default limit fails this test until the number beside the table is changed too.
TEST_F(OpenTest, EveryTableHoldsItsLimitOfRecords) {
    ASSERT_EQ(OpenAsGame(nullptr), 0);
    struct Table {
        const char *name;
        void *block;
        u64 bytes;
    };
    // The ull suffix keeps the products in 64 bits to match the byte field. Pools without a record
    // type give their entry size as a plain number, such as 10000 * 16 = 160000 bytes for the
    // transformed coordinates, which the loop below expects to measure 160004.
    const Table tables[] = {
        {"ROM coordinates", RomCoords, 30000ull * sizeof(RomCoord)},
        {"facets", Facets, 12000ull * sizeof(Facet)},
        {"textures", Textures, 3000ull * sizeof(Texture)},
        {"ROM objects", RomObjects, 1200ull * sizeof(RomObject)},
        {"texture pointers", TexturePointers, 1512ull * sizeof(Texture *)},
        {"RAM objects", RamObjects, 2000ull * sizeof(RamObject)},
        {"object list nodes", ObjectListNodes, 2000ull * sizeof(ObjectListNode)},
        {"lights", Lights, 50ull * sizeof(Light)},
        {"light list nodes", LightListNodes, 50ull * sizeof(LightListNode)},
        {"polygon tree", PolygonTreePool, 2500ull * sizeof(PolygonNode)},
        {"transformed coordinates", CoordListPool, 10000ull * 16},
        {"spare points 0", SparePoints0, 256ull * 16},
        {"spare points 3", SparePoints3, 256ull * 16},
        {"collision volumes", CollisionVolumes, 256ull * sizeof(CollisionVolume)},
        {"collision list nodes", CollisionListNodes, 256ull * sizeof(CollisionListNode)},
        {"tree nodes", CollisionTreeNodes, 256ull * sizeof(CollisionTreeNode)},
        {"tcoords", TCoordPool, 1024ull * 8},
        {"world cache", CacheCoordPool, 1024ull * 16},
        {"hard polygons", HardPolygonPool, 2000ull * sizeof(HardPolygon)},
        {"brights", BrightsPool, 256ull * 32},
        {"brights flags", BrightsFlags, 256},
        {"mesh long coords 2", MeshLongCoords[2], 1024},
        {"families", FamilyPool, 400ull * sizeof(Family)},
        {"shiny table", ShinyTable, 512},
        {"effects", Effects, 8ull * sizeof(Effect)},
        {"particles", Particles, 32ull * sizeof(Particle)},
        {"trails", Trails, 16ull * sizeof(TrailPoint)},
    };
    // The null check is an ASSERT because the size of a missing block cannot be asked for. The
    // size check is an EXPECT, so one run names every table whose size is off.
    for (const Table &t : tables) {
        ASSERT_NE(t.block, nullptr) << t.name;
        // QMalloc keeps four guard bytes after each block.
        EXPECT_EQ(QMallocSize(t.block), t.bytes + 4) << t.name;
    }
    // Opening must also be silent: any message printed on the way fails the test even when the
    // sizes are right.
    EXPECT_EQ(Console(), "");
}

// The free state is checked twice, through the counting routines and by reading the marks in the
// records, so the counters and the marks cannot drift apart unnoticed.
TEST_F(OpenTest, EveryRecordStartsFreeAndTheCountersSeeThemAll) {
    ASSERT_EQ(OpenAsGame(nullptr), 0);
    EXPECT_EQ(CountFreeRomObjects(), 1200);
    EXPECT_EQ(CountFreeTextures(), 3000);
    EXPECT_EQ(CountFreeRamObjects(), 2000);
    EXPECT_EQ(CountFreeLights(), 50);
    // ASSERT inside these long loops stops at the first bad record instead of printing thousands
    // of failures.
    for (i32 i = 0; i < MaxTextures; ++i) {
        ASSERT_EQ(Textures[i].Type, 0xFFFF);
        ASSERT_EQ(Textures[i].Bitmap, -1);
    }
    // Collision volumes and, further down, family nodes must hold exactly the free flag and
    // nothing else. The tables compared through a mask need only have their free bit set and may
    // carry other bits.
    for (i32 i = 0; i < MaxCollisionVols; ++i) {
        ASSERT_EQ(CollisionVolumes[i].Id, 0);
        ASSERT_EQ(CollisionVolumes[i].Flags, CVF_FREE);
    }
    for (i32 i = 0; i < MaxEffects; ++i) ASSERT_EQ(Effects[i].Flags & EFF_FREE, EFF_FREE);
    for (i32 i = 0; i < MaxParticles; ++i) ASSERT_EQ(Particles[i].Flags & PTF_FREE, PTF_FREE);
    for (i32 i = 0; i < MaxTrails; ++i) ASSERT_EQ(Trails[i].Flags & TRF_FREE, TRF_FREE);
    for (u16 i = 0; i < FAMILY_NODES; ++i) ASSERT_EQ(FamilyPool[i].Flags, FAMF_FREE);
    for (const RamObjectGroup &g : RamObjectGroups) EXPECT_EQ(g.Flags & GRPF_FREE, GRPF_FREE);
    for (const Surface &s : Surfaces) EXPECT_EQ(s.Flags & SURF_FREE, SURF_FREE);
    for (i32 i = 0; i < MaxBrights; ++i) ASSERT_EQ(BrightsFlags[i], 0);
}

// A free chain begins at record 0 and links each record to its neighbour, so the first allocations
// come from the front of the table if they are taken from the head.
TEST_F(OpenTest, FreeChainsRunInTableOrder) {
    ASSERT_EQ(OpenAsGame(nullptr), 0);
    ASSERT_EQ(ObjectListFree, &ObjectListNodes[0]);
    for (i32 i = 0; i < MaxRObjects; ++i) {
        // Object list nodes are linked both ways, so both ends need a null: Prev on node 0 and
        // Next on the last node. For lights and collisions just the Next links are checked.
        ASSERT_EQ(ObjectListNodes[i].Prev, i == 0 ? nullptr : &ObjectListNodes[i - 1]) << i;
        ASSERT_EQ(ObjectListNodes[i].Next, i + 1 == MaxRObjects ? nullptr : &ObjectListNodes[i + 1])
            << i;
    }
    ASSERT_EQ(LightListFree, &LightListNodes[0]);
    for (i32 i = 0; i < MaxLights; ++i)
        ASSERT_EQ(LightListNodes[i].Next, i + 1 == MaxLights ? nullptr : &LightListNodes[i + 1]);
    ASSERT_EQ(CollisionListFree, &CollisionListNodes[0]);
    for (i32 i = 0; i < MaxCollisionVols; ++i)
        ASSERT_EQ(CollisionListNodes[i].Next,
                  i + 1 == MaxCollisionVols ? nullptr : &CollisionListNodes[i + 1]);
}

// Each cursor must equal the start of its own pool, since a cursor left over from an earlier open
// would point into memory that is no longer the pool.
TEST_F(OpenTest, CursorsStartAtTheirBases) {
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(RomCoordNext, RomCoords);
    EXPECT_EQ(FacetNext, Facets);
    EXPECT_EQ(TexturePointerNext, TexturePointers);
    EXPECT_EQ(CacheCoordNext, CacheCoordPool);
    EXPECT_EQ(HardPolygonNext, HardPolygonPool);
    EXPECT_EQ(NumHardPolygons, 0u);
    EXPECT_EQ(PolygonTreeNext, PolygonTreePool);
    EXPECT_EQ(CoordListNext, CoordListPool);
    EXPECT_EQ(TCoordNext, TCoordPool);
    // The top mark is the last entry of a 1024-entry pool, index 1023, and not one past the end.
    EXPECT_EQ(TCoordTop, TCoordPool + 1023);
    EXPECT_EQ(CurrentViewPort, nullptr);
}

// The 512 entries fall into three parts: a flat 0 below 128, a curve from 128 to 383 and a flat
// 255 from 384 on.
TEST_F(OpenTest, TheShinyTableRisesFromNothingToFull) {
    ASSERT_EQ(OpenDefaults(), 0);
    for (u32 i = 0; i < 128; ++i) ASSERT_EQ(ShinyTable[i], 0) << i;
    for (u32 i = 384; i < 512; ++i) ASSERT_EQ(ShinyTable[i], 255) << i;
    const std::pair<u32, u8> curve[] = {{128, 0}, {192, 6}, {256, 36}, {320, 107}, {383, 251}};
    for (auto [i, value] : curve) EXPECT_EQ(ShinyTable[i], value) << i;
    // Neighbours may be equal, because the curve climbs only from 0 to 6 between entries 128 and
    // 192. The loop ends at 383, and the 251 there still lies below the 255 that follows.
    for (u32 i = 129; i < 384; ++i) ASSERT_GE(ShinyTable[i], ShinyTable[i - 1]) << i;
}

TEST_F(OpenTest, DepthBucketsStartEmptyAtTheirBounds) {
    ASSERT_EQ(OpenDefaults(), 0);
    for (u16 i = 0; i < DEPTH_BUCKETS; ++i) {
        // The u16 index is promoted to int before the multiplication, so the bound is not cut to
        // 16 bits: index 3 gives 49152 and index 4 would give 65536.
        EXPECT_EQ(DepthBuckets[i].LowerBound, i * 16384);
        EXPECT_EQ(DepthBuckets[i].Count, 0u);
        EXPECT_EQ(DepthBuckets[i].Root, nullptr);
    }
}

TEST_F(OpenTest, TheRenderersHooksAreInstalled) {
    // Both globals are given values that an open must not keep. Without this, the null and zero
    // expected below could simply be their starting state. The pointer is only compared, not
    // called.
    PolygonRoutine = reinterpret_cast<PolygonRoutineType>(1);
    RenderFlags = 0x10;
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(ScreenClipHook, &ClipPolygonToScreen);
    EXPECT_EQ(NearSplitHook, &ClipPolygonNear);
    EXPECT_NE(PortTypeRoutines[PORT_VIEWPORT], nullptr);
    EXPECT_EQ(PolygonRoutine, nullptr);
    EXPECT_EQ(RenderFlags, 0u);
    EXPECT_TRUE(SystemFlags & SF_3D_OPEN);
}

// A second open closes the first: its tables and their contents are not left
// behind, and the new tables start free.
TEST_F(OpenTest, ASecondOpenStartsAfreshWithoutLeaking) {
    // Two marks are taken: the usage before any open, which the final close must return to, and
    // the usage with one set of tables open, which the second open must match.
    u64 before = QMallocUsage();
    ASSERT_EQ(OpenDefaults(), 0);
    u64 open = QMallocUsage();
    // Taking a texture and a RAM object makes the first set of tables differ from a new one, so
    // the full free counts below prove that the contents were renewed.
    ASSERT_NE(AllocTexture(), nullptr);
    ASSERT_NE(AllocRamObject(), nullptr);
    // There is deliberately no Close3d between the two opens. If the second open failed to release
    // the first set, the usage would be about twice the mark.
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(QMallocUsage(), open);
    EXPECT_EQ(CountFreeTextures(), MaxTextures);
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects);
    EXPECT_EQ(Close3d(0), 0);
    EXPECT_EQ(QMallocUsage(), before);
    EXPECT_EQ(Console(), "");
}

} // namespace
