// Splines: up to 20 cubic curves through control points, 16.16 fixed point.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXSPLINES = 20;
constexpr u16 MAXSPLINEPOINTS = 10000;

// A control point in world units; W is carried along and takes no part.
struct SplinePoint {
    i32 X, Y, Z, W;
};
static_assert(sizeof(SplinePoint) == 16);

// Spline flags.
enum : u16 {
    SPLF_CLOSED = 0x1,
    SPLF_STEPS_NOT_POWER = 0x2,
};

struct Spline {
    u16 Basis; // 0 uniform cubic B-spline, 1 Catmull-Rom
    i16 PointCount;
    i16 Capacity;
    u16 Flags;
    i16 SegmentCount;
    i16 CapacityCopy;
    i16 StepShift; // exponent of the power of two nearest the step count
    i32 Steps;     // step units per segment, 1..65536
    SplinePoint *Points;
    // Per point four words each: the multipliers of t^3, t^2, t and 1, 16.16
    // offsets from the point.
    i32 *XCoefficients;
    i32 *YCoefficients;
    i32 *ZCoefficients;
};

extern Spline *Splines[MAXSPLINES];

i16 CloseSpline(i16 handle);
