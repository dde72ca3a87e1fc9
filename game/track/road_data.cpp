// Road data and curvature tables, and the racing line's lateral distances.
#include "game/track/road_data.h"
#include <cstdio>
#include "engine/world3d/spline.h"
#include "game/shell/checksummed_file.h"
#include "game/track/distances.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_splines.h"
#include "engine/core/file.h"

RoadEdgeRow RoadEdges[MAX_TRACK_SECTIONS];
i16 SectionCurvatures[MAX_TRACK_SECTIONS];

namespace {

bool HasSection(i16 section) { return section >= 0 && section < NumSections() && section < (i32)MAX_TRACK_SECTIONS; }

void RoadDataFileName(char *name) {
    snprintf(name, TRACK_PATH_BYTES, "%s%croad.dat", TrackDirectory(), '\\');
}

u32 RoadDataBytes() { return (u32)NumSections() * sizeof(RoadEdgeRow); }

} // namespace

void CalcSectionCurvature() {
    if (CentreLineSpline == NO_HANDLE) return;
    for (i32 i = 0; i < NumSections() && i < (i32)MAX_TRACK_SECTIONS; ++i) {
        i16 ahead = (i16)CentreLineAngleAt(WrapSection((i16)(i + 2)), 0, nullptr);
        i16 here = (i16)CentreLineAngleAt(WrapSection((i16)i), 0, nullptr);
        SectionCurvatures[i] = (i16)-WrapDifference(ahead, here, 4096);
    }
}

i16 SectionCurvature(i16 section) { return HasSection(section) ? SectionCurvatures[section] : 0; }

bool SectionIsCurved(i16 section) { return AngleAbs(SectionCurvature(section)) > 227; }

i32 LoadRoadData() {
    if (NumSections() < 1 || NumSections() > (i32)MAX_TRACK_SECTIONS) return -1;
    char name[TRACK_PATH_BYTES];
    RoadDataFileName(name);
    if (!FileExists(name)) return NO_HANDLE;
    return LoadChecksummedFile(name, RoadEdges, RoadDataBytes());
}

i16 SaveRoadData() {
    if (NumSections() < 1 || NumSections() > (i32)MAX_TRACK_SECTIONS) return -1;
    char name[TRACK_PATH_BYTES];
    RoadDataFileName(name);
    return SaveChecksummedFile(name, RoadEdges, RoadDataBytes());
}

i16 RoadEdgeDistances(i16 section, i16 *left, i16 *right) {
    RoadEdgeRow row = HasSection(section) ? RoadEdges[section] : RoadEdgeRow{};
    *left = row.LeftEdge;
    *right = row.RightEdge;
    return row.RightEdge;
}

void BarrierDistances(i16 section, i16 *left, i16 *right) {
    RoadEdgeRow row = HasSection(section) ? RoadEdges[section] : RoadEdgeRow{};
    *left = row.LeftBarrier;
    *right = row.RightBarrier;
}

i16 RoadRacingLineOffset(i16 section) { return HasSection(section) ? RoadEdges[section].RacingOffset : 0; }

i32 RacingLineOffset(i16 section) {
    if (!TrackSections || !HasSection(section)) return 0;
    const TrackSection &s = TrackSections[section];
    i32 x = (i32)((u32)s.RacingPoint.X - (u32)s.CentrePoint.X);
    i32 z = (i32)((u32)s.RacingPoint.Z - (u32)s.CentrePoint.Z);
    RotateXZ(-(i32)s.Heading, &x, &z);
    return x;
}

i32 DistanceFromCentreLineAt(i32 trackPos, i32 heading) {
    if (RacingLineSpline == NO_HANDLE || CentreLineSpline == NO_HANDLE) return 0;
    i32 racing[3], centre[3];
    CalcSplinePosition(RacingLineSpline, trackPos, racing);
    CalcSplinePosition(CentreLineSpline, trackPos, centre);
    i32 distance = DistanceXZ(racing, centre);
    // Left is judged in the road data's frame, so the sign agrees with RacingLineOffset.
    i32 x = (i32)((u32)racing[0] - (u32)centre[0]);
    i32 z = (i32)((u32)racing[2] - (u32)centre[2]);
    RotateXZ(-heading, &x, &z);
    return x < 0 ? -distance : distance;
}

i32 DistanceFromCentreLine(i16 section, i32 distance, i32 heading) {
    return DistanceFromCentreLineAt(TrackPosFromSection(section, distance), heading);
}

i32 NearestSplinePos(u16 spline, const i32 point[3], i16 firstSection, i16 sectionCount,
                     i16 stepsPerSection) {
    if (sectionCount < 1 || stepsPerSection < 1 || !GetSpline(spline)) return 0;
    i32 best = 0;
    // A sample is nearer when its whole distance is smaller: floor(sqrt(s)) <
    // r with r = floor(sqrt(b)), b the best sample's square, that is s < r x r.
    // r x r lies above b - 2r - 1, so a sample under b - 2 bound - 1, bound
    // any figure at or above r, is nearer without a root being taken; only a
    // sample within that band of b needs r itself. The roots only shrink as
    // the best does, so the last root taken bounds every later one.
    u64 bestSquared = 0, bound = 0;
    bool first = true, rooted = false;
    i32 step = TRACKPOS_PER_SECTION / stepsPerSection;
    // The line's own samples when the steps are theirs: the same points.
    i32 sampleCount = 0;
    const i32 *samples = stepsPerSection == SPLINE_SAMPLES_PER_SECTION ? SplineSamples(spline, &sampleCount) : nullptr;
    if (sampleCount != NumSections() * SPLINE_SAMPLES_PER_SECTION) samples = nullptr;
    for (i32 n = 0; n < sectionCount; ++n) {
        i32 section = WrapSection((i16)(firstSection + n));
        i32 base = section * TRACKPOS_PER_SECTION;
        for (i32 k = 0; k < stepsPerSection; ++k) {
            i32 pos = base + k * step;
            u64 squared;
            if (samples) {
                // DistanceSquaredXZ's sum, worked here: 80 samples a car a frame.
                const i32 *xz = samples + 2 * (section * SPLINE_SAMPLES_PER_SECTION + k);
                const i64 dx = (i64)xz[0] - point[0], dz = (i64)xz[1] - point[2];
                const u64 mx = dx < 0 ? (u64)-dx : (u64)dx, mz = dz < 0 ? (u64)-dz : (u64)dz;
                squared = mx * mx + mz * mz;
            } else {
                i32 at[3];
                CalcSplinePosition(spline, pos, at);
                squared = DistanceSquaredXZ(at, point);
            }
            bool nearer = first;
            if (!first && squared < bestSquared) {
                if (bestSquared - squared > 2 * bound + 1) {
                    nearer = true;
                } else {
                    if (!rooted) bound = IntegerSqrt64(bestSquared);
                    rooted = true;
                    nearer = squared < bound * bound;
                }
            }
            if (nearer) {
                rooted = first;
                if (first) bound = IntegerSqrt64(squared);
                bestSquared = squared;
                best = pos;
                first = false;
            }
        }
    }
    return best;
}
