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
    bool sizesTable; // a count of records: never negative
};

// In the order the file's lines are offered to them.
const LimitKey KEYS[] = {
    {"MaxRomCoords", &MaxRomCoords, true},
    {"MaxFacets", &MaxFacets, true},
    {"MaxTextures", &MaxTextures, true},
    {"MaxObjects", &MaxObjects, true},
    {"MaxTTextures", &MaxTTextures, true},
    {"MaxRObjects", &MaxRObjects, true},
    {"MaxLights", &MaxLights, true},
    {"MaxPolys", &MaxPolys, true},
    {"MaxCoords", &MaxCoords, true},
    {"MaxPoints", &MaxPoints, true},
    {"MaxBrights", &MaxBrights, true},
    {"MaxCollisionVols", &MaxCollisionVols, true},
    {"MeshNum", &MeshNum, true},
    {"MeshX", &MeshX, true},
    {"MeshY", &MeshY, true},
    {"MaxLightStrength", &MaxLightStrength, false},
    {"MaxBinaryTreeNodes", &MaxBinaryTreeNodes, true},
    {"HorizonCurveTop", &HorizonCurveTop, false},
    {"HorizonCurveBottom", &HorizonCurveBottom, false},
    {"DefaultHorizonDetail", &DefaultHorizonDetail, false},
    {"DefaultHorizonOffset", &DefaultHorizonOffset, false},
    {"DefaultHorizonShift", &DefaultHorizonShift, false},
    {"AmbientLight", &AmbientLight, false},
    {"MaxHardPolygons", &MaxHardPolygons, true},
    {"MaxTCoords", &MaxTCoords, true},
    {"MaxCacheCoords", &MaxCacheCoords, true},
    {"MaxEffects", &MaxEffects, true},
    {"MaxParticles", &MaxParticles, true},
    {"MaxTrails", &MaxTrails, true},
};

} // namespace

// While the layer is open its limits are the sizes of its tables: they are left
// alone until it closes.
i16 SetDefaults3d() {
    if (SystemFlags & SF_3D_OPEN) return -1;
    MaxObjects = 1000;
    MaxRomCoords = 20000;
    MaxTTextures = 256;
    MaxFacets = 10000;
    MaxRObjects = 1000;
    MaxTextures = 500;
    MaxPoints = 256;
    MaxLights = 50;
    MaxBrights = 256;
    MaxPolys = 2000;
    MaxCollisionVols = 256;
    MaxCoords = 5000;
    MaxBinaryTreeNodes = 256;
    MaxLightStrength = 10000000;
    RenderFlags = 0;
    HorizonCurveTop = 32768;
    MeshNum = MeshX = MeshY = 0;
    HorizonCurveBottom = 8192;
    DefaultHorizonDetail = 0;
    DefaultHorizonShift = 2;
    DefaultHorizonOffset = 0;
    AmbientLight = 16;
    MaxHardPolygons = 2000;
    MaxTCoords = 1024;
    MaxCacheCoords = 1024;
    MaxEffects = 8;
    MaxParticles = 32;
    MaxTrails = 16;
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
