// Fuzz target: any bytes as the lights file "fuzz.lts" and as the instances
// file "fuzz.trk" (which may include itself), read over the generated data
// set's shapes, read once into a 3D layer of small tables. Every light and
// instance left must be whole (names, flags, strengths, parents without loops,
// caches inside the pool, no parent names left); their brightness and ray
// tests must stay in range; and destroying them all must give every record,
// node and brights entry back.
// Seeds: 3d/*.trk 3d/*.lts
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/core/tagged_file.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/screen_rays.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/shape_files.h"
#include "tools/datagen/texture_files.h"

namespace {

void Check(bool ok) {
    if (!ok) abort();
}

bool InTable(const RamObject *o) {
    return o >= RamObjects && o < RamObjects + MaxRObjects;
}

bool ShapeInUse(const RomObject *s) {
    return s >= RomObjects && s < RomObjects + MaxObjects && !(s->Flags & SHF_FREE);
}

void CheckInstance(RamObject *o) {
    Check(InTable(o) && !(o->Flags & ROF_FREE));
    Check(strnlen(o->Name, NAMECHARS) < NAMECHARS);
    for (u8 b : o->ParentName) Check(b == 0);
    Check(!o->Shape || ShapeInUse(o->Shape));
    for (const RomObject *s : o->DetailShapes) Check(!s || ShapeInUse(s));
    if (o->Flags & ROF_PARENTED) {
        Check(InTable(o->Parent) && !(o->Parent->Flags & ROF_FREE));
        const RamObject *a = o;
        for (i32 steps = 0; a && (a->Flags & ROF_PARENTED); a = a->Parent)
            Check(++steps <= MaxRObjects);
    } else {
        Check(o->Parent == nullptr);
    }
    if (o->Flags & (ROF_CACHED | ROF_CACHE_STALE)) {
        Check((o->Flags & ROF_CACHED) && o->Cache);
        const u32 points = o->Shape ? o->Shape->PointCount : 0;
        Check(o->Cache >= CacheCoordPool && o->Cache + points <= CacheCoordNext);
    } else {
        Check(o->Cache == nullptr);
    }
    Ray ray{{{0, 0, -5000}, 1}, {0.001f, 0.002f, 1}};
    RayHit hits[4];
    Check(RayHitsRamObject(&ray, o, hits, 4) <= 4);
}

void CheckLight(const Light *l) {
    Check(l >= Lights && l < Lights + MaxLights && !(l->Flags & LF_FREE));
    Check(strnlen(l->Name, NAMECHARS) < NAMECHARS);
    Check((l->Flags & ~(LF_REACH | LF_SPOT | LF_ON)) == 0 && (l->Flags & LF_ON));
    Check(l->Strength >= 0 && l->Strength <= MaxLightStrength);
    Check(l->Cone <= 4095);
}

u32 Chained(const LightListNode *n) {
    u32 count = 0;
    for (; n; n = n->Next) ++count;
    return count;
}

u32 Chained(const ObjectListNode *n) {
    u32 count = 0;
    for (; n; n = n->Next) ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    if (!WriteTextureFiles(".") || !WriteShapeFiles(".")) abort();
    const char limits[] = "MaxRObjects 24\nMaxLights 6\nMaxBrights 12\nMaxCacheCoords 40\n";
    if (!WriteScratchFile("fuzz3d.dat", limits, sizeof limits - 1)) abort();
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "fuzz3d.dat") != 0) abort();
    SystemFlags |= SF_DATA_DIRECTORY;
    if (ReadTextures("3d/scene.tex", 1, 0) != 0 || ReadRom("3d/scene.obs") != 0) abort();
    SystemFlags &= ~SF_DATA_DIRECTORY;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("fuzz.lts", data, size) || !WriteScratchFile("fuzz.trk", data, size))
        return 0;
    const i16 lights = ReadLights("fuzz.lts");
    const i16 list = ReadRamObjects("fuzz.trk", -1);
    Check(IncludeStackEntries() == 0);
    for (u16 h = 0; h < MAXFILES; ++h) Check(FileStreamOf(h) == nullptr);

    Check(lights >= -1 && lights < (i16)MAXLIGHTLISTS && list >= -1 && list < (i16)MAXOBJECTLISTS);
    for (const LightListNode *n = LightLists[0]; n; n = n->Next) CheckLight(n->Light);
    for (ObjectListNode *n = ObjectLists[0]; n; n = n->Next) CheckInstance(n->Object);
    Check(Chained(LightLists[0]) == (u32)(MaxLights - CountFreeLights()));
    Check(Chained(ObjectLists[0]) == (u32)(MaxRObjects - CountFreeRamObjects()));
    const ShapePoint normals[3] = {{0, 1, 0}, {3, -4, 12}, {0, 0, 0}};
    const FloatVector points[3] = {{0, 0, 0}, {0.25f, 0.5f, -0.75f}, {1e30f, -1e30f, 0}};
    for (u16 k = 0; k < 3; ++k) CalcPointBrightness(&points[k], &normals[k], LightLists[0]);

    Check(DestroyAllRamObjects(0xFFFF) == 0);
    Check(DestroyLights(65535) >= 0);
    Check(CountFreeRamObjects() == MaxRObjects && Chained(ObjectListFree) == (u32)MaxRObjects);
    Check(CountFreeLights() == MaxLights && Chained(LightListFree) == (u32)MaxLights);
    for (i32 i = 0; i < MaxBrights; ++i) Check(BrightsFlags[i] == 0);
    for (u16 l = 0; l < MAXOBJECTLISTS; ++l) Check(!ObjectLists[l] && !LightLists[l]);
    // The pool never gives points back while the layer is open: each input
    // starts from an empty one.
    CacheCoordNext = CacheCoordPool;
    CurrentObjectList = 0;
    ResetFuzzEngine();
    return 0;
}
