// Fuzz target: any bytes as a surface file, text (".srf") or tagged (".bbf"),
// read with ReadSurfaceFile and evaluated at points from the input; what was
// read is written and read back, which must give as many surfaces, and the run
// aborts unless every slot is free and every block given back after
// CloseSurfaces.
//
// Input: a control byte (bit 0: tagged; bits 4..7: the number of points), the
// points as pairs of floats (x, z), then the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/surface.h"
#include "fuzz/fuzz_support.h"

namespace {

u64 OpenUsage;

i32 SurfacesInUse() {
    i32 n = 0;
    for (const Surface &s : Surfaces) n += (s.Flags & SURF_FREE) ? 0 : 1;
    return n;
}

void CheckAllFree() {
    for (const Surface &s : Surfaces)
        if (s.Flags != SURF_FREE || s.Coefficients || s.Object) abort();
    if (QMallocUsage() != OpenUsage) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr) != 0) abort();
    OpenUsage = QMallocUsage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const u8 control = data[0];
    size_t at = 1;
    std::vector<float> points;
    for (u32 k = 0; k < (u32)(control >> 4) && at + 8 <= size; ++k, at += 8) {
        float xz[2];
        memcpy(xz, data + at, sizeof xz);
        points.insert(points.end(), xz, xz + 2);
    }
    const bool tagged = control & 1;
    std::vector<u8> file;
    if (tagged) file = {0x01, 0x02, 0xCF, 0xBA}; // the keyed file tag
    file.insert(file.end(), data + at, data + size);
    const char *name = tagged ? "input.bbf" : "input.srf";
    if (!WriteScratchFile(name, file.data(), file.size())) return 0;

    ReadSurfaceFile(name);
    for (size_t i = 0; i < points.size(); i += 2) {
        for (i16 slot = 0; slot < (i16)MAXSURFACES; ++slot) {
            FloatVector p;
            SurfacePoint(slot, points[i], points[i + 1], &p);
            SurfaceCellPoint(slot, (i16)i, points[i], points[i + 1], &p);
        }
        FloatVector p{points[i], 0.0f, points[i + 1]};
        FindSurfacePoint(&p);
    }
    const i32 read = SurfacesInUse();
    if (read > 0) {
        if (WriteSurfaceFile("again.srf") != 0) abort();
        CloseSurfaces();
        if (ReadSurfaceFile("again.srf") != 0 || SurfacesInUse() != read) abort();
    }
    CloseSurfaces();
    CheckAllFree();
    ResetFuzzEngine();
    return 0;
}
