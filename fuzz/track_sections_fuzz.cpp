// Fuzz target: the first 64 bytes as a track's ".inf", the rest as its ".sct";
// what loads must give four splines, a curvature table and a nearest place on
// the lap, and everything must be released again afterwards.
// Seeds: circuit/circuit.sct
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "engine/world3d/spline.h"
#include "fuzz/fuzz_support.h"
#include "game/track/road_data.h"
#include "game/track/track_files.h"
#include "game/track/track_splines.h"

namespace {

bool NothingLoaded() {
    if (TrackSections) return false;
    for (Spline *s : Splines)
        if (s) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    size_t infoBytes = size < 64 ? size : 64;
    if (!WriteScratchFile("t.inf", data, infoBytes)) return 0;
    if (!WriteScratchFile("t.sct", data + infoBytes, size - infoBytes)) return 0;
    memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
    if (ReadTrkInfo("t.inf") == 0) {
        if (NumSections() < 2 || NumSections() > (i32)MAX_TRACK_SECTIONS) abort();
        if (ReadSections("t.sct") == 1) {
            if (!TrackSections) abort();
            OpenCentreLineSpline();
            OpenRacingLineSpline(0);
            OpenPitLineSpline();
            OpenSpeedDataSpline();
            if (CentreLineSpline != NO_HANDLE) {
                CalcSectionCurvature();
                const i32 point[3] = {TrackSections[0].CentrePoint.X, 0, TrackSections[0].CentrePoint.Z};
                i32 pos = NearestSplinePos(CentreLineSpline, point, (i16)(NumSections() - 2), 4, 4);
                if (pos < 0 || pos > NumSections() * 256) abort();
            }
        }
    }
    CloseTrackSplines();
    ReleaseTrackSections();
    if (!NothingLoaded()) abort();
    ResetFuzzEngine();
    return 0;
}
