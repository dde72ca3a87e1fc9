// Re-laying the racing line after the editors moved some of its points: a
// spline through the edited sections carries the sections between them, and
// every racing point can be put back onto the racing-line spline.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/trig.h"
#include "engine/world3d/spline.h"
#include "game/race/ai_decide.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

namespace {

constexpr i32 MAX_SPINE_SECTIONS = 9;
constexpr i32 ALIGN_SEARCH_STEPS = 1536;
constexpr i16 ALIGN_START_BACK = 3;

// Not behind the line across the section's start (its centre point, at right
// angles to its heading).
bool NotBehind(const i32 p[3], i16 section) {
    const TrackSection &s = TrackSections[section];
    const i64 ax = -(i64)Sin(s.Heading), az = Cos(s.Heading);
    const i64 dx = (i64)p[0] - s.CentrePoint.X, dz = (i64)p[2] - s.CentrePoint.Z;
    return dx * ax + dz * az >= 0;
}

void TakePoint(i16 section, const i32 p[3]) {
    SplinePoint &r = TrackSections[section].RacingPoint;
    r.X = p[0];
    r.Y = p[1];
    r.Z = p[2];
}

bool Usable() { return TrackSections && NumSections() >= 3 && NumSections() <= (i32)MAX_TRACK_SECTIONS; }

}  // namespace

i16 AlignRacingSplinePoint(i16 section, i16 index) {
    (void)index;
    if (!Usable() || RacingLineSpline == NO_HANDLE || section < 0 || section >= NumSections()) return 0;
    const i32 start = TrackPosFromSection(WrapSection((i16)(section - ALIGN_START_BACK)), 0);
    for (i32 n = 0; n < ALIGN_SEARCH_STEPS; ++n) {
        i32 p[3] = {0, 0, 0};
        CalcSplinePosition(RacingLineSpline, WrapTrackPos(start + n), p);
        if (NotBehind(p, section)) {
            TakePoint(section, p);
            return 1;
        }
    }
    Printf("ERROR:AlignRacingSplinePoint - n >= search_length on section %d\n", section);
    return 0;
}

void AlignAllRacingSplinePoints() {
    if (!Usable() || RacingLineSpline == NO_HANDLE) return;
    for (i16 s = 0; s < NumSections(); ++s) AlignRacingSplinePoint(s, s);
    OpenRacingLineSpline(0);
}

void ChangeRacingSpine(const i16 *sections, i32 count) {
    Printf("Changing Racing Spline");
    if (!Usable() || !sections || count < 1) return;
    if (count > MAX_SPINE_SECTIONS) count = MAX_SPINE_SECTIONS;
    i16 list[MAX_SPINE_SECTIONS + 2];
    i32 n = 0;
    for (i32 k = 0; k < count; ++k)
        if (sections[k] >= 0 && sections[k] < NumSections()) list[n++] = sections[k];
    if (n < 1) return;
    SortSectionsByTrack(list, n);
    const i16 before = WrapSection((i16)(list[0] - 1)), after = WrapSection((i16)(list[n - 1] + 1));
    list[n++] = before;
    list[n++] = after;
    SortSectionsByTrack(list, n);
    // A section given twice would make an empty stretch that wraps the lap.
    i32 kept = 1;
    for (i32 k = 1; k < n; ++k)
        if (list[k] != list[kept - 1]) list[kept++] = list[k];
    n = kept;
    SplinePoint control[MAX_SPINE_SECTIONS + 2];
    for (i32 k = 0; k < n; ++k) control[k] = TrackSections[list[k]].RacingPoint;
    const u16 spline = OpenSpline(control, (i16)n, TRACKPOS_PER_SECTION, SPLINE_CATMULL_ROM, 0);
    if (spline == NO_HANDLE) {
        Printf("Failed to allocate spline control points\n");
        return;
    }
    const i32 searchSteps = n * TRACKPOS_PER_SECTION;
    i32 from = 0;
    for (i32 k = 0; k + 1 < n; ++k)
        for (i16 s = WrapSection((i16)(list[k] + 1)); s != list[k + 1]; s = WrapSection((i16)(s + 1))) {
            // The spline runs forward, so each section's point lies past the last one's.
            for (i32 step = from; step < searchSteps; ++step) {
                i32 p[3] = {0, 0, 0};
                CalcSplinePosition(spline, step, p);
                if (NotBehind(p, s)) {
                    TakePoint(s, p);
                    from = step;
                    break;
                }
            }
        }
    CloseSpline((i16)spline);
    OpenRacingLineSpline(0);
}
