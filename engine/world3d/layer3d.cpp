// Opening and closing the 3D layer: every table allocated once from the limits,
// every record put into its free state, the fixed tables built, the renderer's
// hooks installed; and all of it given back on close.
#include "engine/world3d/layer3d.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/mesh_scratch.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/polygon_sort.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/family.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/light.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/spline.h"
#include "engine/world3d/surface.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"

namespace {

// The library registry hands its close routine one word.
void Close3dLibrary(u16 report) {
    // Close3d takes this routine off the registry again, so a close that comes from the registry
    // and a direct call to Close3d run the same teardown.
    Close3d(report);
}

// Port type 0 is updated through its owner number, the viewport handle.
void UpdateViewPortOwner(u16 owner) {
    UpdateViewPort(owner);
}

// A table of count records, cleared; false when it could not be made.
template <typename T> bool Take(T *&table, i64 count, const char *tag) {
    table = AllocRecords3d<T>(count, tag);
    // The memset runs only for a table that was made and has records. Success is judged by the
    // pointer alone, so a count of 0 passes when the allocator still returns a pointer.
    if (table && count > 0) memset((void *)table, 0, (size_t)count * sizeof(T));
    return table != nullptr;
}

// The && chain stops at the first table that can't be made, and Open3d then gives back the ones
// before it. List nodes are sized by what they link: MaxRObjects object nodes, MaxLights light
// nodes and MaxCollisionVols collision nodes.
bool AllocateRecordTables() {
    return Take(RomCoords, MaxRomCoords, "Coords for ROM objects.") &&
           Take(Facets, MaxFacets, "Facets for ROM objects.") &&
           Take(Textures, MaxTextures, "Textures for ROM objects.") &&
           Take(RomObjects, MaxObjects, "ROM objects.") &&
           Take(RamObjects, MaxRObjects, "RAM objects.") && Take(Lights, MaxLights, "Lights.") &&
           Take(CollisionVolumes, MaxCollisionVols, "CollisionVols.") &&
           Take(ObjectListNodes, MaxRObjects, "Object lists.") &&
           Take(LightListNodes, MaxLights, "Light lists.") &&
           Take(CollisionListNodes, MaxCollisionVols, "Collision lists.") &&
           Take(TexturePointers, MaxTTextures, "Texture pointer array.") &&
           Take(CollisionTreeNodes, MaxBinaryTreeNodes, "Binary tree nodes.") &&
           Take(TCoordPool, MaxTCoords, "Memory for tcoords..") &&
           Take(CacheCoordPool, MaxCacheCoords, "Memory for fcoords (world cache)..") &&
           Take(HardPolygonPool, MaxHardPolygons, "Memory for exe polygons.");
}

// Needs AllocateRecordTables to have succeeded, because it copies the new base pointers. For the
// ROM coordinates and facets, the distance from base to cursor is the number in use, which
// PrintUsage relies on.
void SetCursorsToBases() {
    RomCoordNext = RomCoords;
    FacetNext = Facets;
    LightListFree = LightListNodes;
    ObjectListFree = ObjectListNodes;
    TexturePointerNext = TexturePointers;
    CollisionListFree = CollisionListNodes;
    CacheCoordNext = CacheCoordPool;
    HardPolygonNext = HardPolygonPool;
    TCoordNext = TCoordPool;
    ResetFrameTCoords();
}

bool AllocateFrameTables() {
    if (!Take(PolygonTreePool, MaxPolys, "Polygon tree.") ||
        !Take(PolygonOrderPool, MaxPolys, "Polygon order.") ||
        !Take(PolygonKeyEarliest, POLYGON_KEY_SLOTS, "Polygon key slots.") ||
        !Take(PolygonHasNearer, MaxPolys, "Polygon order.") ||
        !Take(CoordListPool, MaxCoords, "Transformed coordinates.") ||
        !Take(SparePoints0, MaxPoints, "Spare lcoords for polygon generation.") ||
        !Take(SparePoints1, MaxPoints, "Spare coords for polygon generation.") ||
        !Take(SparePoints2, MaxPoints, "Spare coords for polygon generation.") ||
        !Take(SparePoints3, MaxPoints, "Spare coords for polygon generation."))
        return false;
    static const char *const SCRATCH_TAGS[MESH_LONG_COORD_BLOCKS] = {
        "Long coords for mesh generation. (0)", "Long coords for mesh generation. (1)",
        "Long coords for mesh generation. (0)", "Long coords for mesh generation. (1)"};
    // Take counts records, so the byte size is divided by the size of an i32 to give each block
    // MESH_SCRATCH_BYTES bytes.
    for (u16 i = 0; i < MESH_LONG_COORD_BLOCKS; ++i)
        if (!Take(MeshLongCoords[i], MESH_SCRATCH_BYTES / sizeof(i32), SCRATCH_TAGS[i]))
            return false;
    // The limit is widened before the multiplication so that a large MaxBrights doesn't overflow
    // 32 bits. Take accepts the 64-bit count as it is.
    return Take(BrightsPool, (i64)MaxBrights * BRIGHTS_ENTRY_BYTES,
                "Memory for FBrights and NBrights.") &&
           Take(BrightsFlags, MaxBrights, "Memory for Brights flags.");
}

// Every record free, every free chain built in table order.
void SetFreeStates() {
    // The zeros left by Take don't mean free: a light, for example, is free only with LF_FREE
    // (0x20) set, so a zeroed one would pass for a light in use. Every record therefore gets its
    // free flag explicitly.
    for (i32 i = 0; i < MaxTextures; ++i) {
        Textures[i].Type = NO_TEXTURE_TYPE;
        Textures[i].Bitmap = -1;
        Textures[i].Flags = TXF_FREE;
    }
    for (i32 i = 0; i < MaxObjects; ++i) RomObjects[i].Flags = SHF_FREE;
    for (i32 i = 0; i < MaxRObjects; ++i) RamObjects[i].Flags = ROF_FREE;
    for (i32 i = 0; i < MaxLights; ++i) Lights[i].Flags = LF_FREE;
    for (i32 i = 0; i < MaxCollisionVols; ++i) CollisionVolumes[i].Flags = CVF_FREE;
    // Object nodes are linked both ways, light and collision nodes forwards only. With MaxRObjects
    // 3 the chain runs 0, 1, 2: node 0 has no Prev and node 2 has no Next.
    for (i32 i = 0; i < MaxRObjects; ++i) {
        ObjectListNodes[i].Prev = i > 0 ? &ObjectListNodes[i - 1] : nullptr;
        ObjectListNodes[i].Next = i + 1 < MaxRObjects ? &ObjectListNodes[i + 1] : nullptr;
    }
    for (i32 i = 0; i < MaxLights; ++i)
        LightListNodes[i].Next = i + 1 < MaxLights ? &LightListNodes[i + 1] : nullptr;
    for (i32 i = 0; i < MaxCollisionVols; ++i)
        CollisionListNodes[i].Next =
            i + 1 < MaxCollisionVols ? &CollisionListNodes[i + 1] : nullptr;
    // SetCursorsToBases has already pointed the three chain heads at their tables. With a limit of
    // 0 there is no first node to hand out, so the head must become null here, after that call.
    if (MaxRObjects == 0) ObjectListFree = nullptr;
    if (MaxLights == 0) LightListFree = nullptr;
    if (MaxCollisionVols == 0) CollisionListFree = nullptr;
}

// Handles are only set to null here and nothing is released, so whatever they pointed to must have
// been closed before. Open3d sees to that by closing an open layer first.
void ClearHandlesAndLists() {
    for (u16 i = 0; i < MAXOBJECTLISTS; ++i) ObjectLists[i] = nullptr;
    for (u16 i = 0; i < MAXLIGHTLISTS; ++i) LightLists[i] = nullptr;
    for (u16 i = 0; i < MAXCOLLISIONHANDLES; ++i) {
        CollisionLists[i] = nullptr;
        CollisionTreeRoots[i] = nullptr;
    }
    for (ViewPort *&vp : ViewPorts) vp = nullptr;
    CurrentObjectList = 0;
    CurrentLightList = 0;
    memset(RamObjectNameCache, 0, sizeof RamObjectNameCache);
    memset(TextureNameCache, 0, sizeof TextureNameCache);
    for (Spline *&s : Splines) s = nullptr;
    for (Landscape *&l : Landscapes) l = nullptr;
    for (RamObject *&r : RamObjectHandles) r = nullptr;
    for (RomObject *&r : RomObjectHandles) r = nullptr;
    for (Texture *&t : TextureHandles) t = nullptr;
    ResetFrameLists();
    CurrentViewPort = nullptr;
    CurrentViewPortNumber = NO_HANDLE;
    CurrentLandscape = nullptr;
}

// Entries 0..127 are 0 and 384..511 are 255; between them the highlight curve
// 255 x ((e^(i/256) - 1) / (e - 1))^2.
void BuildShinyTable() {
    // Worked values: entry 192 has f = 0.1653 and gives 6, entry 256 has f = 0.3775 and gives 36,
    // entry 383 has f = 0.9938 and gives 251. The cast truncates. Since i is unsigned, the first
    // branch also keeps i - 128 from wrapping below zero.
    for (u32 i = 0; i < SHINY_TABLE_BYTES; ++i) {
        if (i < 128) {
            ShinyTable[i] = 0;
        } else if (i >= 384) {
            ShinyTable[i] = 255;
        } else {
            double f = (std::exp((i - 128) / 256.0) - 1.0) / (std::exp(1.0) - 1.0);
            ShinyTable[i] = (u8)(255.0 * f * f);
        }
    }
}

// Every bucket starts out empty, and only its depth differs: bucket 3 gets 3 x DEPTH_BUCKET_SPAN.
// The array itself is not allocated by Open3d, so the close has nothing to release for it.
void BuildDepthBuckets() {
    for (u16 i = 0; i < DEPTH_BUCKETS; ++i)
        DepthBuckets[i] = DepthBucket{0, nullptr, i * DEPTH_BUCKET_SPAN, NO_POLYGON, NO_POLYGON};
}

// Besides the family pool, this resets state that needs no allocation: the mesh scratch, family
// handles, ROM file ids, object groups and surfaces. The scratch and the handles are cleared
// before the allocation, so they are in order even when it fails.
bool AllocateFamilyPool() {
    memset(MeshScratch, 0, sizeof MeshScratch);
    for (Family *&f : Families) f = nullptr;
    if (!Take(FamilyPool, FAMILY_NODES, "Memory for family structures.")) return false;
    for (u16 i = 0; i < FAMILY_NODES; ++i) FamilyPool[i].Flags = FAMF_FREE;
    ClearRomFileIds();
    ResetRamObjectGroups();
    for (Surface &s : Surfaces) {
        // The whole record is reset first and the flag set afterwards; the other way round the
        // reset would wipe SURF_FREE.
        s = Surface{};
        s.Flags = SURF_FREE;
    }
    return true;
}

// This is the last step of Open3d that can fail. The free flags are set only once all three pools
// exist.
bool AllocateEffectPools() {
    if (!Take(Effects, MaxEffects, "Memory for effect.\n") ||
        !Take(Particles, MaxParticles, "Memory for particles.\n") ||
        !Take(Trails, MaxTrails, "Memory for trails..\n"))
        return false;
    for (i32 i = 0; i < MaxEffects; ++i) Effects[i].Flags = EFF_FREE;
    for (i32 i = 0; i < MaxParticles; ++i) Particles[i].Flags = PTF_FREE;
    for (i32 i = 0; i < MaxTrails; ++i) Trails[i].Flags = TRF_FREE;
    return true;
}

// Everything Open3d allocated, in the order Close3d gives it back; what was not
// made is skipped.
void FreeTables() {
    // FamilyPool, ShinyTable, Effects, Particles and Trails are not released here. Open3d's
    // failure path releases those five itself, so a new table has to be added either here or
    // there.
    Release3d(HardPolygonPool);
    Release3d(LightListNodes);
    Release3d(ObjectListNodes);
    Release3d(Lights);
    Release3d(RamObjects);
    Release3d(RomObjects);
    Release3d(RomCoords);
    Release3d(Facets);
    Release3d(Textures);
    Release3d(TexturePointers);
    Release3d(CollisionVolumes);
    Release3d(CollisionListNodes);
    Release3d(TCoordPool);
    Release3d(CacheCoordPool);
    for (i32 *&block : MeshLongCoords) Release3d(block);
    Release3d(PolygonTreePool);
    Release3d(PolygonOrderPool);
    Release3d(PolygonKeyEarliest);
    Release3d(PolygonHasNearer);
    Release3d(CoordListPool);
    Release3d(SparePoints0);
    Release3d(SparePoints1);
    Release3d(SparePoints2);
    Release3d(SparePoints3);
    Release3d(BrightsPool);
    Release3d(BrightsFlags);
    Release3d(CollisionTreeNodes);
    FreeMeshRam();
    // These cursors and chain heads pointed into the tables just released, so they are set to null
    // rather than left dangling.
    RomCoordNext = nullptr;
    FacetNext = nullptr;
    TexturePointerNext = nullptr;
    ObjectListFree = nullptr;
    LightListFree = nullptr;
    CollisionListFree = nullptr;
    CacheCoordNext = nullptr;
    HardPolygonNext = nullptr;
    TCoordNext = TCoordTop = nullptr;
    ResetFrameLists();
}

// Usage comes from two sources: cursor minus base for coordinates and facets, limit minus free
// records for the rest. With MaxLights 50 and 47 free lights it prints 3 out of 50. The tables
// must still exist when this runs.
void PrintUsage() {
    printf("\nCurrent RAM usage :");
    printf("\n%d out of %d ROM Coords.", (int)(RomCoordNext - RomCoords), MaxRomCoords);
    printf("\n%d out of %d Facets.", (int)(FacetNext - Facets), MaxFacets);
    printf("\n%d out of %d Textures.", MaxTextures - CountFreeTextures(), MaxTextures);
    printf("\n%d out of %d ROM Objects.", MaxObjects - CountFreeRomObjects(), MaxObjects);
    printf("\n%u out of %u RAM Objects.", (unsigned)(MaxRObjects - CountFreeRamObjects()),
           (unsigned)MaxRObjects);
    printf("\n%d out of %d Lights.", MaxLights - CountFreeLights(), MaxLights);
    // The usage word's low half is the bytes in use.
    printf("\nCurrent RAM used : %d", (int)(u32)QMallocUsage());
    printf("\n");
    fflush(stdout);
}

} // namespace

// A layer open already is closed first, so nothing of it is lost. When a table
// cannot be made (with the allocation report switched off or dropped) whatever
// was made is given back and the layer stays closed.
i16 Open3d(i32 maxRomCoords, i32 maxFacets, i32 maxTextures, i32 maxObjects, i32 maxTTextures,
           i32 maxRObjects, i32 maxLights, i32 maxPolys, i32 maxCoords, i32 maxPoints,
           const char *limitsFile) {
    // This must come before SetDefaults3d: Close3d walks the tables up to MaxObjects and
    // MaxTextures, which must still be the limits those tables were allocated with.
    if (SystemFlags & SF_3D_OPEN) Close3d(0);
    SetDefaults3d();
    // given and limits are paired by index, so both must keep the same order and the same length
    // as the loop below.
    const i32 given[] = {maxRomCoords, maxFacets, maxTextures, maxObjects, maxTTextures,
                         maxRObjects,  maxLights, maxPolys,    maxCoords,  maxPoints};
    i32 *const limits[] = {&MaxRomCoords, &MaxFacets, &MaxTextures, &MaxObjects, &MaxTTextures,
                           &MaxRObjects,  &MaxLights, &MaxPolys,    &MaxCoords,  &MaxPoints};
    // A negative argument keeps the default, while 0 is taken as a real limit: maxLights -1 leaves
    // MaxLights alone, and maxLights 0 asks for an empty light table.
    for (u16 k = 0; k < 10; ++k)
        if (given[k] >= 0) *limits[k] = given[k];
    // Read after the arguments, so a value in the file wins over both argument and default. With a
    // null name the arguments stand.
    if (limitsFile) ReadConfig3d(limitsFile);
    // The layer counts as open while its tables are still being made; the failure path below takes
    // the flag off again.
    SystemFlags |= SF_3D_OPEN;
    SetPortTypeRoutine(UpdateViewPortOwner, PORT_VIEWPORT);

    // made carries the first failure through to the end: each later allocation is skipped once it
    // is false, and one cleanup path serves them all.
    bool made = AllocateRecordTables();
    if (made) SetCursorsToBases();
    made = made && AllocateFrameTables();
    if (made) {
        SetFreeStates();
        ClearHandlesAndLists();
        AllocateMeshRam(MeshNum, MeshX, MeshY);
        // A null MeshRam is a failure only if mesh memory was asked for. With MeshNum, MeshX or
        // MeshY at 0 or below, the layer opens without it.
        made = MeshRam || MeshNum <= 0 || MeshX <= 0 || MeshY <= 0;
    }
    made = made && AllocateFamilyPool();
    made = made && Take(ShinyTable, SHINY_TABLE_BYTES, "Memory for shiny table");
    if (made) {
        BuildShinyTable();
        BuildDepthBuckets();
    }
    made = made && AllocateEffectPools();
    if (!made) {
        FreeTables();
        // FreeTables does not cover these five pools, so they are given back one by one.
        Release3d(FamilyPool);
        Release3d(ShinyTable);
        Release3d(Effects);
        Release3d(Particles);
        Release3d(Trails);
        SystemFlags &= ~SF_3D_OPEN;
        return -1;
    }
    // Reached only with every table made, so a failed open leaves no close routine registered and
    // installs no clip hooks or raster converters.
    RegisterLibrary(Close3dLibrary, "3d", 1);
    InstallClipHooks();
    InstallRasterConverters();
    return 0;
}

// Teardown goes from contents to containers: records are freed while their tables still exist,
// then the tables go, then what is held outside them. Returns 0, or -1 after an error message when
// the layer is not open.
i16 Close3d(u16 report) {
    if (!(SystemFlags & SF_3D_OPEN)) {
        ErrorMessage("Trying to close 3d when it isn't open.", "", 1, 4);
        return -1;
    }
    UnregisterLibrary(Close3dLibrary);
    FreeTrails();
    DestroyAllEffects(1);
    Release3d(ShinyTable);
    // Only the value 1 prints. The report has to come before the loops below, which free the
    // records it counts, and before the cursors return to their bases.
    if (report == 1) PrintUsage();

    for (u16 list = 0; list < MAXOBJECTLISTS; ++list) DestroyObjectList(list);
    // The loop reads the flags of every record and frees only those in use, so it needs both the
    // table and an unchanged MaxObjects.
    for (i32 i = 0; i < MaxObjects; ++i)
        if (!(RomObjects[i].Flags & SHF_FREE)) FreeRomObject(&RomObjects[i]);
    // With every ROM object freed, the coordinate, facet and texture pointer tables count as empty
    // again.
    RomCoordNext = RomCoords;
    FacetNext = Facets;
    TexturePointerNext = TexturePointers;
    ClearRomFileIds();
    for (i32 i = 0; i < MaxTextures; ++i)
        if (!(Textures[i].Flags & TXF_FREE)) FreeTexture(&Textures[i]);
    memset(TextureNameCache, 0, sizeof TextureNameCache);
    for (u16 h = 0; h < MAXCOLLISIONHANDLES; ++h) FreeCollisions(h);

    // From here on the record tables are gone; anything that reads a ROM object or texture record
    // belongs above this line.
    FreeTables();
    for (i16 s = 0; s < (i16)MAXSPLINES; ++s)
        if (Splines[s]) CloseSpline(s);
    CloseFamilies();
    // Called for empty slots too; CloseLandscape answers -1 for those, and the result is ignored.
    for (i16 l = 0; l < (i16)MAXLANDSCAPES; ++l) CloseLandscape(l);
    CloseAllHorizons();
    ClearRomFileIds();
    FreeAllRamObjectGroups();
    CloseSurfaces();
    // Cleared last, so the layer counts as open throughout the teardown. A second Close3d after
    // this ends in the error above.
    SystemFlags &= ~SF_3D_OPEN;
    return 0;
}
