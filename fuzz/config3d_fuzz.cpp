// Fuzz target: any text as "config3D.dat" through ReadConfig3d; every table
// limit must come out a count Open3d can size a table by.
// Seeds: config3D.dat
#include <cstdint>
#include <cstdlib>
#include "engine/world3d/layer3d.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("config3D.dat", data, size)) return 0;
    SetDefaults3d();
    ReadConfig3d("config3D.dat");
    const i32 tableLimits[] = {MaxRomCoords,    MaxFacets,   MaxTextures,    MaxObjects,
                               MaxTTextures,    MaxRObjects, MaxLights,      MaxPolys,
                               MaxCoords,       MaxPoints,   MaxBrights,     MaxCollisionVols,
                               MeshNum,         MeshX,       MeshY,          MaxBinaryTreeNodes,
                               MaxHardPolygons, MaxTCoords,  MaxCacheCoords, MaxEffects,
                               MaxParticles,    MaxTrails};
    for (i32 limit : tableLimits)
        if (limit < 0) abort();
    ResetFuzzEngine();
    return 0;
}
