// Fuzz target: any bytes as a surface file, read with ReadSurfaceFile (tagged,
// as ".bbf", when the bytes begin with a file tag; text, as ".srf", otherwise)
// and evaluated at points; what was read is written and read back, which must
// give as many surfaces, and the run aborts unless every slot is free and every
// block given back after CloseSurfaces.
//
// Input: the file, optionally followed by points (pairs of floats x, z, a count
// byte and "PTS!"); without them each surface read is sampled across its bounds.
// Seeds: 3d/*.srf 3d/*.bbf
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

constexpr char TRAILER[4] = {'P', 'T', 'S', '!'};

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

bool Tagged(const uint8_t *data, size_t size) {
    if (size < 4) return false;
    const u32 tag = (u32)data[0] | (u32)data[1] << 8 | (u32)data[2] << 16 | (u32)data[3] << 24;
    return tag == FILE_TAG_PLAIN || tag == FILE_TAG_KEYED;
}

void DerivePoints(std::vector<float> &points) {
    static const float F[4] = {0.0f, 0.3f, 0.7f, 1.0f};
    for (const Surface &s : Surfaces) {
        if (s.Flags & SURF_FREE) continue;
        for (float fx : F)
            for (float fz : F) {
                points.push_back(s.X0 + (s.X1 - s.X0) * fx);
                points.push_back(s.Z0 + (s.Z1 - s.Z0) * fz);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr) != 0) abort();
    OpenUsage = QMallocUsage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<float> points;
    size_t fileSize = size;
    if (size >= 5 && memcmp(data + size - 4, TRAILER, 4) == 0) {
        const size_t count = data[size - 5];
        if (size >= 5 + count * 8) {
            fileSize = size - 5 - count * 8;
            points.resize(2 * count);
            if (count) memcpy(points.data(), data + fileSize, count * 8);
        }
    }
    const char *name = Tagged(data, fileSize) ? "input.bbf" : "input.srf";
    if (!WriteScratchFile(name, data, fileSize)) return 0;

    ReadSurfaceFile(name);
    if (points.empty()) DerivePoints(points);
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        for (i16 slot = 0; slot < (i16)MAXSURFACES; ++slot) {
            FloatVector p;
            SurfacePoint(slot, points[i], points[i + 1], &p);
            SurfaceCellPoint(slot, (i16)(i / 2), points[i], points[i + 1], &p);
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
