// The handling model's arithmetic: every rounding the model relies on lives
// here once, so that a race is bit-identical on every machine and build.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_model.h"

// An i64 narrowed to i32, saturating.
i32 ClampI32(i64 v);
i32 ClampInt(i64 v, i32 low, i32 high);
i32 AbsI32(i32 v);
// value x factor / 16384 for a 16.16 value: the high and low halves taken
// separately, so MulFrac14(-1, 1) = -1 and MulFrac14(1, 1) = 0.
i32 MulFrac14(i32 value, i32 factor);
// value >> n rounded toward zero.
i32 ShiftSigned(i64 value, i32 n);
// The line through (x0, y0) and (x1, y1) at x, truncating.
i32 LerpPoints(i32 y0, i32 y1, i32 x0, i32 x1, i32 x);
// Piecewise linear: the first y below the first x, the last above the last.
i32 CurveLookup(const CurvePoint *points, u32 count, i32 x);
// Floor of the root, at most 32767.
u32 IntSqrt(u32 v);
u32 TempToKelvin(i32 celsius);
i32 TempFromKelvin(u32 kelvin);
u32 DiffU32(const u32 *a, const u32 *b);
// 16.16 sine and cosine of 16384-per-turn angles, from the engine's table
// interpolated in integers.
i32 FineSin(i32 angle);
i32 FineCos(i32 angle);
// A double truncated toward zero into an i32; out-of-range values saturate.
i32 TruncDouble(double v);
