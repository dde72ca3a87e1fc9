// The generated test circuit: a closed lap of straights and bends built from
// the engine's integer Sin/Cos/RotateXZ/ArcTan2, so tests reproduce every
// point exactly. N = 2(M + 31) sections; the second half is the first turned
// half a turn about the lap's centre, so the lap closes exactly.
#pragma once
#include <vector>
#include "engine/core/qtypes.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"

constexpr i32 CIRCUIT_DATA_SET_M = 24;  // N = 110
constexpr i32 CIRCUIT_BENCH_M = 469;    // N = 1000

// A bend of `steps` steps of `delta` each (positive to the left) whose first
// step leaves section `first`.
struct CircuitBend {
    i32 first;
    i32 steps;
    i32 delta;
};

struct CircuitModel {
    i32 M, N;
    std::vector<SplinePoint> centre;  // P(i) at its height y(i)
    std::vector<u16> heading;         // h(i)
    std::vector<CircuitBend> bends;
    std::vector<i32> racingOffset;    // r(i)
    std::vector<i32> pitOffset;       // L(i)
    std::vector<i32> mph;             // the speed file's whole mph
    i32 lapTime = 0;                  // what the speeds give a lap, hundredths
    std::vector<i16> rightBarrier;
    std::vector<u16> soundBits;
    std::vector<u8> extraCollision;
    // The files' images.
    TrackInfo info;
    std::vector<TrackSection> sections;
    std::vector<RoadEdgeRow> road;
    TrackInformation information;
    i32 pitStart, pitEnd, garage;
};

CircuitModel MakeCircuit(i32 M);
// X(i, s, t): the point s right of and t ahead of section i's centre point,
// at the section's height.
SplinePoint CircuitPoint(const CircuitModel &circuit, i32 section, i32 s, i32 t);
// The speeds of the laid lap and the lap time they give.
void PlanCircuitSpeeds(CircuitModel &circuit);
// The radius of the circle through three points (x, z), 1e12 for points on a
// line: how tightly a car steering past them turns.
double CircleRadius(const double a[2], const double b[2], const double c[2]);
