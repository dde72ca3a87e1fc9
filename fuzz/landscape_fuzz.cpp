// Fuzz target: any bytes as a LAND file, loaded with LoadLandscape; patches of
// it made at input offsets, by OpenMakeLandscapePatch and by the shape reader,
// each checked to lie inside the grids; meshes of their own made beside them;
// then the landscape closed. The run aborts unless every patch over it is
// empty after the close, and every landscape slot, shape, instance and
// object-list node is free again with no block left behind.
//
// Input: the file, optionally followed by patches (the FuzzPatch records, a
// count byte and "PAT!"); without them a few windows are derived from the
// grid's size, at its corners and just past them.
// Seeds: 3d/*.lnd
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/mesh_objects.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "fuzz/fuzz_support.h"

namespace {

// A window of the grid; bit 0 of how makes it through the shape reader,
// bit 1 adds a mesh of its own of the same size, bit 2 randomises the
// information words.
struct FuzzPatch {
    i16 x, z;
    u16 across, down; // cells
    u16 how;
};
static_assert(sizeof(FuzzPatch) == 10);

constexpr char TRAILER[4] = {'P', 'A', 'T', '!'};

u64 OpenUsage;

void CheckAllFree() {
    for (const Landscape *l : Landscapes)
        if (l) abort();
    if (CurrentLandscape) abort();
    if (CountFreeRomObjects() != MaxObjects || CountFreeRamObjects() != MaxRObjects) abort();
    i32 nodes = 0;
    for (ObjectListNode *n = ObjectListFree; n; n = n->Next)
        if (++nodes > MaxRObjects || n->Object) abort();
    if (nodes != MaxRObjects) abort();
    for (u16 list = 0; list < MAXOBJECTLISTS; ++list)
        if (ObjectLists[list]) abort();
    if (QMallocUsage() != OpenUsage) abort();
}

void DerivePatches(const Landscape &land, std::vector<FuzzPatch> &patches) {
    const i16 w = (i16)land.Width, h = (i16)land.Height;
    const FuzzPatch derived[] = {
        {0, 0, 8, 8, 0},
        {(i16)(w - 9), (i16)(h - 9), 8, 8, 1},
        {(i16)(w - 8), 0, 8, 8, 2},
        {0, (i16)(h - 1), 1, 1, 5},
        {-1, 0, 2, 2, 1},
        {0, 0, (u16)(w - 1), (u16)(h - 1), 0},
    };
    patches.assign(derived, derived + sizeof derived / sizeof derived[0]);
}

// Every height and word of each mesh's window, read: a window outside its
// grids is an access the sanitizer sees.
u32 ReadPatches(const Landscape &land) {
    u32 sum = 0;
    const u64 words = (u64)land.Width * land.Height;
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
        if (s->Kind != SHAPE_MESH || !s->Heights) continue;
        if (s->MeshAcross > MESH_MAX_POINTS || s->MeshDown > MESH_MAX_POINTS) abort();
        if (s->Landscape != NO_LANDSCAPE) {
            const u64 at = (u64)(s->Heights - land.Heights);
            if (s->Heights < land.Heights ||
                at + (u64)(s->MeshDown - 1) * s->RowStride + s->MeshAcross > words)
                abort();
            if (s->Info != land.Info + at) abort();
        }
        for (u16 z = 0; z < s->MeshDown; ++z)
            for (u16 x = 0; x < s->MeshAcross; ++x)
                sum += s->Heights[z * s->RowStride + x] + s->Info[z * s->RowStride + x];
    }
    return sum;
}

void MakePatch(const FuzzPatch &p, const Landscape &land) {
    const i32 at[3] = {p.x * 100, 0, p.z * 100};
    if (p.how & 1) {
        char text[160];
        const int n = snprintf(text, sizeof text, "patch 1\n4000,4000\n%u,%u,%d,%d\nland.lnd\n",
                               p.across, p.down, p.x, p.z);
        if (WriteScratchFile("patch.obs", text, (size_t)n)) ReadRom("patch.obs");
    } else {
        OpenMakeLandscapePatch(at, p.x, p.z, p.across, p.down);
    }
    if (p.how & 2) {
        const i16 across = (i16)(p.across % 70), down = (i16)(p.down % 70);
        std::vector<u16> heights((size_t)across * (size_t)(down > 0 ? down : 0) + 1);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = land.Heights[i % ((size_t)land.Width * land.Height)];
        const float position[3] = {(float)at[0], 0.0f, (float)at[2]};
        MakeMeshObject(position, across, down, 100, 100, heights.data());
    }
    if (p.how & 4) RandomiseLandscapeInfo();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    // Small tables, so that patches run out of shapes and instances.
    static const char limits[] = "MaxObjects 12\nMaxRObjects 10\n";
    if (!WriteScratchFile("config3D.dat", limits, sizeof limits - 1) ||
        Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat") != 0)
        abort();
    OpenUsage = QMallocUsage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<FuzzPatch> patches;
    size_t fileSize = size;
    if (size >= 5 && memcmp(data + size - 4, TRAILER, 4) == 0) {
        const size_t count = data[size - 5];
        if (size >= 5 + count * sizeof(FuzzPatch)) {
            fileSize = size - 5 - count * sizeof(FuzzPatch);
            patches.resize(count);
            if (count) memcpy(patches.data(), data + fileSize, count * sizeof(FuzzPatch));
        }
    }
    if (!WriteScratchFile("land.lnd", data, fileSize)) return 0;

    const i16 slot = LoadLandscape("land.lnd");
    if (slot >= 0) {
        if (slot >= (i16)MAXLANDSCAPES || !Landscapes[slot]) abort();
        const Landscape &land = *Landscapes[slot];
        if (!land.Heights || !land.Info || !land.Width || !land.Height) abort();
        if (FindLandscape("LAND.LND") != slot) abort();
        if (SelectLandscape(slot) != 0) abort();
        if (patches.empty()) DerivePatches(land, patches);
        for (const FuzzPatch &p : patches) MakePatch(p, land);
        ReadPatches(land);
        if (CloseLandscape(slot) != 0) abort();
        for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s))
            if (s->Kind == SHAPE_MESH && s->Landscape != NO_LANDSCAPE) abort();
    } else {
        for (const Landscape *l : Landscapes)
            if (l) abort();
    }
    DestroyAllRamObjects(0xFFFF);
    FreeAllRomObjects();
    CheckAllFree();
    ResetFuzzEngine();
    return 0;
}
