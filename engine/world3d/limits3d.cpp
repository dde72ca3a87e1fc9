// The 3D layer's table limits and settings: their defaults and the limits file
// "config3D.dat".
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/render3d/raster.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/trail.h"

i32 MaxRomCoords, MaxFacets, MaxTextures, MaxObjects, MaxTTextures, MaxRObjects;
i32 MaxLights, MaxPolys, MaxCoords, MaxPoints;
i32 MaxCollisionVols, MaxBinaryTreeNodes, MaxTCoords, MaxCacheCoords, MaxHardPolygons;
i32 MaxBrights, MaxEffects, MaxParticles, MaxTrails;
i32 MeshNum, MeshX, MeshY;
i32 MaxLightStrength, HorizonCurveTop, HorizonCurveBottom;
i32 DefaultHorizonDetail, DefaultHorizonOffset, DefaultHorizonShift, AmbientLight;
u32 RenderFlags;
u8 *ShinyTable;

namespace {

struct LimitKey {
    const char *key;
    i32 *value;
    i32 defaultValue;
    bool sizesTable; // a count of records: never negative
};

// In the order the file's lines are offered to them.
const LimitKey KEYS[] = {
    {"MaxRomCoords", &MaxRomCoords, 20000, true},
    {"MaxFacets", &MaxFacets, 10000, true},
    {"MaxTextures", &MaxTextures, 500, true},
    {"MaxObjects", &MaxObjects, 1000, true},
    {"MaxTTextures", &MaxTTextures, 256, true},
    {"MaxRObjects", &MaxRObjects, 1000, true},
    {"MaxLights", &MaxLights, 50, true},
    {"MaxPolys", &MaxPolys, 2000, true},
    {"MaxCoords", &MaxCoords, 5000, true},
    {"MaxPoints", &MaxPoints, 256, true},
    {"MaxBrights", &MaxBrights, 256, true},
    {"MaxCollisionVols", &MaxCollisionVols, 256, true},
    {"MeshNum", &MeshNum, 0, true},
    {"MeshX", &MeshX, 0, true},
    {"MeshY", &MeshY, 0, true},
    {"MaxLightStrength", &MaxLightStrength, 10000000, false},
    {"MaxBinaryTreeNodes", &MaxBinaryTreeNodes, 256, true},
    {"HorizonCurveTop", &HorizonCurveTop, 32768, false},
    {"HorizonCurveBottom", &HorizonCurveBottom, 8192, false},
    {"DefaultHorizonDetail", &DefaultHorizonDetail, 0, false},
    {"DefaultHorizonOffset", &DefaultHorizonOffset, 0, false},
    {"DefaultHorizonShift", &DefaultHorizonShift, 2, false},
    {"AmbientLight", &AmbientLight, 16, false},
    {"MaxHardPolygons", &MaxHardPolygons, 2000, true},
    {"MaxTCoords", &MaxTCoords, 1024, true},
    {"MaxCacheCoords", &MaxCacheCoords, 1024, true},
    {"MaxEffects", &MaxEffects, 8, true},
    {"MaxParticles", &MaxParticles, 32, true},
    {"MaxTrails", &MaxTrails, 16, true},
};

} // namespace

// While the layer is open its limits are the sizes of its tables: they are left
// alone until it closes.
i16 SetDefaults3d() {
    if (SystemFlags & SF_3D_OPEN) return -1;
    for (const LimitKey &k : KEYS) *k.value = k.defaultValue;
    RenderFlags = 0;
    PolygonRoutine = nullptr;
    ShinyTable = nullptr;
    Effects = nullptr;
    Particles = nullptr;
    Trails = nullptr;
    return 0;
}

// A value given twice takes the last; a negative count of records is reported
// and the value before it kept.
i16 ReadConfig3d(const char *name) {
    if (!name || !FileExists(name)) return -1;
    if (SystemFlags & SF_3D_OPEN) return -1;
    u16 handle = FileOpen(name, "rt");
    if (handle == NO_HANDLE) return -1;
    char line[256];
    while (FileReadLine(handle, line, FRL_CONFIG, sizeof line) == 0) {
        for (const LimitKey &k : KEYS) {
            u32 value;
            if (ParseConfigInt(line, k.key, &value) != 0) continue;
            if (k.sizesTable && (i32)value < 0)
                ErrorMessage("Error parsing config file : ", line, 2, 7);
            else
                *k.value = (i32)value;
        }
    }
    FileClose(handle);
    return 0;
}
