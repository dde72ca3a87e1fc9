// Per-section road data (road edges, barriers, racing-line offset), the
// curvature table, and the racing line's lateral distances.
#pragma once
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"

// Lateral offsets, positive to the right of the direction of travel.
struct RoadEdgeRow {
    i16 LeftEdge;
    i16 RightEdge;
    i16 LeftBarrier;
    i16 RightBarrier;
    i16 RacingOffset;  // of the racing point from the centre point
};
static_assert(sizeof(RoadEdgeRow) == 10);

extern RoadEdgeRow RoadEdges[MAX_TRACK_SECTIONS];
extern i16 SectionCurvatures[MAX_TRACK_SECTIONS];

// Needs the centre-line spline open.
void CalcSectionCurvature();
i16 SectionCurvature(i16 section);
bool SectionIsCurved(i16 section);

// "road.dat" beside the track: 0, 0xFFFF missing, -1 wrong size or checksum
// (the table then keeps its contents).
i32 LoadRoadData();
i16 SaveRoadData();
i16 RoadEdgeDistances(i16 section, i16 *left, i16 *right);
void BarrierDistances(i16 section, i16 *left, i16 *right);
i16 RoadRacingLineOffset(i16 section);
// The racing point's offset from the centre point, across the section's heading.
i32 RacingLineOffset(i16 section);

// The racing line's distance from the centre line at a place, negative when it
// lies to the left of the heading (the same sign as RacingLineOffset).
i32 DistanceFromCentreLine(i16 section, i32 distance, i32 heading);
i32 DistanceFromCentreLineAt(i32 trackPos, i32 heading);
// The sampled TrackPos nearest the point in x and z; the first wins a tie.
i32 NearestSplinePos(u16 spline, const i32 point[3], i16 firstSection, i16 sectionCount,
                     i16 stepsPerSection);
