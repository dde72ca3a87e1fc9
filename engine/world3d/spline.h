// Splines: up to 20 cubic curves through control points, 16.16 fixed point.
#pragma once
#include "engine/core/qtypes.h"

struct Matrix;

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

// Bases.
enum : u16 { SPLINE_BSPLINE = 0, SPLINE_CATMULL_ROM = 1 };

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

// A count of 2 or more takes that many points; -n takes the points before the
// first whose x, y and z are all 0x7FFFFFFF among the n given (all n without
// one), with room for n. Steps per segment 1..65536. The points are copied.
// The handle 0..19, or 0xFFFF after a report.
u16 OpenSpline(const SplinePoint *points, i16 count, i32 steps, u16 basis, u16 flags);
i16 CloseSpline(i16 handle);

// The point at a step count along the curve (x, y, z). Step counts run round a
// closed curve in either direction; an open one repeats its segments the same way.
i16 CalcSplinePosition(u16 handle, i32 step, i32 out[3]);
// The 16.16 unit tangent at a step count; zero where the curve stands still.
i16 CalcSplineDirection(i16 handle, i32 step, i32 out[3]);
// Rotation rows looking along the curve (row 2), up (row 1) and right (row 0);
// the translation column is left as it is.
i16 CalcSplineMatrix(i16 handle, i32 step, Matrix *out);

// New points, point count of them, and every segment recomputed.
i16 SetSplinePoints(i16 handle, const SplinePoint *points);
// One point replaced or moved; the segments within three of it are recomputed.
// -1 for an index outside the points.
i16 SetSplinePoint(i16 handle, i16 index, const SplinePoint *point);
i16 MoveSplinePoint(i16 handle, i16 index, i16 dx, i16 dy, i16 dz);
i16 CalcSplineCoefficients(i16 handle, i16 index);

Spline *GetSpline(u16 handle);
i16 SetSpline(u16 handle, Spline *spline);
