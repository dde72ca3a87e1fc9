// The handling model's arithmetic helpers.
#include "game/race/model_math.h"
#include "engine/core/trig.h"

i32 ClampI32(i64 v) {
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (v < -(i64)0x80000000) return (i32)0x80000000;
    return (i32)v;
}

i32 ClampInt(i64 v, i32 low, i32 high) {
    if (v < low) return low;
    if (v > high) return high;
    return (i32)v;
}

// The lowest i32 has no positive twin, so it becomes 0x7FFFFFFF.
i32 AbsI32(i32 v) { return v < 0 ? (v == (i32)0x80000000 ? 0x7FFFFFFF : -v) : v; }

i32 MulFrac14(i32 value, i32 factor) {
    const i64 hi = (i64)value >> 16;
    const i64 lo = (i64)(value & 0xFFFF);
    // The high half has lost 16 bits and the factor carries 14, hence the times 4: 65536 by 8192
    // gives 1 * 8192 * 4 = 32768.
    return ClampI32(hi * factor * 4 + ((lo * factor) >> 14));
}

i32 ShiftSigned(i64 value, i32 n) {
    const i64 d = (i64)1 << n;
    // Division truncates where a shift would round down: -5 by one bit gives -2, not -3.
    return ClampI32(value / d);
}

i32 LerpPoints(i32 y0, i32 y1, i32 x0, i32 x1, i32 x) {
    if (x1 == x0) return y0;
    return ClampI32((i64)y0 + ((i64)y1 - y0) * ((i64)x - x0) / ((i64)x1 - x0));
}

// The points must ascend in x. An empty curve gives 0.
i32 CurveLookup(const CurvePoint *points, u32 count, i32 x) {
    if (!count) return 0;
    if (x <= points[0].x) return points[0].y;
    for (u32 i = 1; i < count; ++i)
        if (x < points[i].x)
            return LerpPoints(points[i - 1].y, points[i].y, points[i - 1].x, points[i].x, x);
    return points[count - 1].y;
}

// Tries the bits from 14 down and keeps each one whose square still fits: for 10 it keeps 2, then
// 1, giving 3.
u32 IntSqrt(u32 v) {
    u32 root = 0;
    for (u32 bit = 1u << 14; bit; bit >>= 1) {
        const u32 trial = root | bit;
        if ((u64)trial * trial <= v) root = trial;
    }
    return root;
}

u32 TempToKelvin(i32 celsius) { return (u32)(celsius + 273) << 16; }

i32 TempFromKelvin(u32 kelvin) { return (i32)(kelvin - 0x1110000u) >> 16; }

u32 DiffU32(const u32 *a, const u32 *b) { return *a - *b; }

i32 FineSin(i32 angle) {
    const i32 a = angle & 0x3FFF;
    // The upper 12 bits pick the table entry and the low two the quarter between neighbours. At
    // the end of the turn this asks for Sin(4096), which must wrap to Sin(0).
    const i32 s0 = Sin(a >> 2), s1 = Sin((a >> 2) + 1);
    return s0 + ((s1 - s0) * (a & 3)) / 4;
}

i32 FineCos(i32 angle) { return FineSin(angle + 4096); }

i32 TruncDouble(double v) {
    // Written as a negated test so that a NaN also lands here and never reaches the cast.
    if (!(v > -2147483648.0)) return (i32)0x80000000;
    if (!(v < 2147483647.0)) return 0x7FFFFFFF;
    return (i32)v;
}
