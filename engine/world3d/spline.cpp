// Splines: cubic B-spline and Catmull-Rom curves through control points, with
// each segment's polynomial worked out when the points change so that sampling
// costs a few multiplies. The coefficient arithmetic wraps at 32 bits by
// definition (the curves of stored tracks were made that way), so it is done in
// unsigned words; every product is formed in 64 bits and keeps its low 32.
#include "engine/world3d/spline.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/fixed_vector.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/math3d_types.h"

namespace {

constexpr i32 TERMINATOR = 0x7FFFFFFF;
constexpr u32 COEFFICIENTS = 4; // t^3, t^2, t, 1

// Rows give the multipliers of t^3, t^2, t and 1; columns weigh the point
// before, the point itself, the next and the one after. The point's own column
// meets a difference of 0 and is never used.
constexpr i32 BASES[2][4][4] = {
    {{-10922, 32768, -32768, 10922},
     {32768, -65536, 32768, 0},
     {-32768, 0, 32768, 0},
     {10922, 43690, 10922, 0}},
    {{-32768, 98304, -98304, 32768},
     {65536, -163840, 131072, -32768},
     {-32768, 0, 32768, 0},
     {0, 65536, 0, 0}},
};

// The low 32 bits of a 64-bit product shifted right by 16 (arithmetically).
inline i32 MulShift(i64 a, i64 b) {
    return (i32)(u32)((u64)(a * b >> 16));
}

inline i32 Wrapping(u32 v) {
    return (i32)v;
}

// 2p - q per coordinate, wrapping at 32 bits.
SplinePoint Mirror(const SplinePoint &p, const SplinePoint &q) {
    SplinePoint m;
    m.X = Wrapping(2u * (u32)p.X - (u32)q.X);
    m.Y = Wrapping(2u * (u32)p.Y - (u32)q.Y);
    m.Z = Wrapping(2u * (u32)p.Z - (u32)q.Z);
    m.W = p.W;
    return m;
}

// The difference of the low 16 bits of two coordinates, sign-extended.
inline i32 Difference16(i32 a, i32 b) {
    return (i16)(u16)((u16)(u32)a - (u16)(u32)b);
}

void AxisCoefficients(const i32 (*m)[4], i32 d0, i32 d2, i32 d3, i32 *out) {
    for (u32 r = 0; r < COEFFICIENTS; ++r)
        out[r] = Wrapping((u32)((u64)((i64)m[r][0] * d0)) + (u32)((u64)((i64)m[r][2] * d2)) +
                          (u32)((u64)((i64)m[r][3] * d3)));
}

void SegmentCoefficients(Spline *s, i32 i) {
    const i32 n = s->PointCount;
    const SplinePoint *pts = s->Points;
    const SplinePoint &p1 = pts[i];
    SplinePoint p0, p2, p3;
    if (s->Flags & SPLF_CLOSED) {
        p0 = pts[i == 0 ? n - 1 : i - 1];
        p2 = pts[(i + 1) % n];
        p3 = pts[(i + 2) % n];
    } else {
        p0 = i == 0 ? Mirror(pts[0], pts[1]) : pts[i - 1];
        p2 = i == n - 1 ? Mirror(p1, p0) : pts[i + 1];
        p3 = i >= n - 2 ? Mirror(p2, p1) : pts[i + 2];
    }
    const i32(*m)[4] = BASES[s->Basis];
    AxisCoefficients(m, Difference16(p0.X, p1.X), Difference16(p2.X, p1.X),
                     Difference16(p3.X, p1.X), &s->XCoefficients[COEFFICIENTS * i]);
    AxisCoefficients(m, Difference16(p0.Y, p1.Y), Difference16(p2.Y, p1.Y),
                     Difference16(p3.Y, p1.Y), &s->YCoefficients[COEFFICIENTS * i]);
    AxisCoefficients(m, Difference16(p0.Z, p1.Z), Difference16(p2.Z, p1.Z),
                     Difference16(p3.Z, p1.Z), &s->ZCoefficients[COEFFICIENTS * i]);
}

// The segments within three of a point: wrapped round a closed curve, clipped
// at the ends of an open one, each computed once.
void NearbyCoefficients(Spline *s, i32 index) {
    const i32 n = s->PointCount;
    if (n <= 7) {
        for (i32 i = 0; i < n; ++i) SegmentCoefficients(s, i);
        return;
    }
    for (i32 i = index - 3; i <= index + 3; ++i) {
        if (s->Flags & SPLF_CLOSED)
            SegmentCoefficients(s, (i + n) % n);
        else if (i >= 0 && i < n)
            SegmentCoefficients(s, i);
    }
}

Spline *Lookup(i32 handle) {
    return handle >= 0 && handle < MAXSPLINES ? Splines[handle] : nullptr;
}

// Segment and 16.16 fraction of a step count; the segment wraps by floor
// modulo into the curve, so step counts run round it in either direction.
struct Place {
    i32 segment;
    i32 t;
};

inline Place Locate(const Spline *s, i32 step) {
    Place p;
    if (!(s->Flags & SPLF_STEPS_NOT_POWER)) {
        const i32 k = s->StepShift;
        p.segment = step >> k;
        p.t = (i32)((u32)(step & ((1 << k) - 1)) << (16 - k));
    } else {
        // Negative steps follow the formulas as they stand: the fraction is
        // negative and the cubic is evaluated before its segment's start.
        p.segment = step / s->Steps;
        p.t = (step % s->Steps) * (65536 / s->Steps);
    }
    const i32 n = s->SegmentCount;
    if ((u32)p.segment >= (u32)n)
        p.segment = p.segment >= 0 ? p.segment % n : n - ((-1 - p.segment) % n) - 1;
    return p;
}

inline i32 AxisPosition(const i32 *k, i32 start, i32 t, i32 t2, i32 t3) {
    u32 v = (u32)k[3] + (u32)MulShift(k[2], t) + (u32)MulShift(k[1], t2) + (u32)MulShift(k[0], t3);
    return Wrapping((u32)start + (u32)(Wrapping(v) >> 16));
}

// The three terms of the derivative c + 2t b + 3t^2 a.
struct Slope {
    i32 c, b, a;
};

inline Slope AxisSlope(const i32 *k, i32 t, i32 t2) {
    return Slope{k[2], MulShift(2 * t, k[1]), MulShift(3 * t2, k[0])};
}

void SetIdentityRotation(Matrix *m) {
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c) m->Row[r][c] = r == c ? 1.0f : 0.0f;
}

FloatVector Cross(const FloatVector &a, const FloatVector &b) {
    return FloatVector{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

template <typename T> bool Take(T *&block, i32 count, const char *tag) {
    block = (T *)QMalloc((u32)count * (u32)sizeof(SplinePoint), tag);
    return block != nullptr;
}

void Release(Spline *s) {
    if (s->Points) QFree(s->Points);
    if (s->XCoefficients) QFree(s->XCoefficients);
    if (s->YCoefficients) QFree(s->YCoefficients);
    if (s->ZCoefficients) QFree(s->ZCoefficients);
    QFree(s);
}

} // namespace

u16 OpenSpline(const SplinePoint *points, i16 count, i32 steps, u16 basis, u16 flags) {
    i32 taken = count, capacity = count;
    if (count < 0) {
        capacity = -(i32)count;
        taken = capacity;
        if (capacity <= MAXSPLINEPOINTS) {
            for (i32 i = 0; i < capacity; ++i)
                if (points[i].X == TERMINATOR && points[i].Y == TERMINATOR &&
                    points[i].Z == TERMINATOR) {
                    taken = i;
                    break;
                }
        }
    }
    if (capacity > MAXSPLINEPOINTS) {
        ErrorMessage("Too many points for a spline.", "Increase MAXSPLINEPOINTS.", 1, 7);
        return 0xFFFF;
    }
    if (taken < 2) {
        ErrorMessage("Need at least 2 points for a spline.", "", 1, 7);
        return 0xFFFF;
    }
    if (steps < 1 || steps > 65536) {
        ErrorMessage("Number of steps for a spline must be 1...65536.", "", 1, 7);
        return 0xFFFF;
    }
    // Only two bases have a matrix; any other value would index past them.
    if (basis > SPLINE_CATMULL_ROM) {
        ErrorMessage("Basis for a spline must be 0 or 1.", "", 1, 7);
        return 0xFFFF;
    }
    i32 handle = 0;
    while (handle < MAXSPLINES && Splines[handle]) ++handle;
    if (handle == MAXSPLINES) {
        ErrorMessage("No more free spline handles.", "Increase MAXSPLINES.", 1, 7);
        return 0xFFFF;
    }

    Spline *s = (Spline *)QMalloc(sizeof(Spline), "Memory for a spline.");
    if (!s) return 0xFFFF;
    memset(s, 0, sizeof *s);
    Splines[handle] = s;
    bool made = Take(s->Points, capacity, "Points for a spline.");
    made = Take(s->XCoefficients, capacity, "X coefficients for a spline.") && made;
    made = Take(s->YCoefficients, capacity, "Y coefficients for a spline.") && made;
    made = Take(s->ZCoefficients, capacity, "Z coefficients for a spline.") && made;
    if (!made) {
        Release(s);
        Splines[handle] = nullptr;
        return 0xFFFF;
    }

    i16 shift = 0;
    for (i16 k = 1; k <= 16; ++k) {
        i32 dk = (1 << k) - steps, best = (1 << shift) - steps;
        if ((dk < 0 ? -dk : dk) < (best < 0 ? -best : best)) shift = k;
    }
    if ((1 << shift) != steps) flags |= SPLF_STEPS_NOT_POWER;

    s->Basis = basis;
    s->PointCount = s->SegmentCount = (i16)taken;
    s->Capacity = s->CapacityCopy = (i16)capacity;
    s->Flags = flags;
    s->StepShift = shift;
    s->Steps = steps;
    memcpy(s->Points, points, (size_t)taken * sizeof(SplinePoint));
    memset(s->Points + taken, 0, (size_t)(capacity - taken) * sizeof(SplinePoint));
    memset(s->XCoefficients, 0, (size_t)capacity * sizeof(SplinePoint));
    memset(s->YCoefficients, 0, (size_t)capacity * sizeof(SplinePoint));
    memset(s->ZCoefficients, 0, (size_t)capacity * sizeof(SplinePoint));
    for (i32 i = 0; i < taken; ++i) SegmentCoefficients(s, i);
    return (u16)handle;
}

i16 CloseSpline(i16 handle) {
    Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Trying to close a NULL spline.", "", 1, 7);
        return -1;
    }
    Release(s);
    Splines[handle] = nullptr;
    return 0;
}

i16 CalcSplinePosition(u16 handle, i32 step, i32 out[3]) {
    const Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Can't calc a position from a NULL spline.", "", 1, 7);
        out[0] = out[1] = out[2] = 0;
        return -1;
    }
    const Place p = Locate(s, step);
    const i32 t2 = MulShift(p.t, p.t), t3 = MulShift(t2, p.t);
    const u32 at = COEFFICIENTS * (u32)p.segment;
    const SplinePoint &start = s->Points[p.segment];
    out[0] = AxisPosition(&s->XCoefficients[at], start.X, p.t, t2, t3);
    out[1] = AxisPosition(&s->YCoefficients[at], start.Y, p.t, t2, t3);
    out[2] = AxisPosition(&s->ZCoefficients[at], start.Z, p.t, t2, t3);
    return 0;
}

i16 CalcSplineDirection(i16 handle, i32 step, i32 out[3]) {
    const Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Can't calc a direction from a NULL spline.", "", 1, 7);
        return -1;
    }
    const Place p = Locate(s, step);
    const i32 t2 = MulShift(p.t, p.t);
    const u32 at = COEFFICIENTS * (u32)p.segment;
    const i32 *k[3] = {&s->XCoefficients[at], &s->YCoefficients[at], &s->ZCoefficients[at]};
    i32 e[3];
    for (u32 a = 0; a < 3; ++a) {
        Slope d = AxisSlope(k[a], p.t, t2);
        e[a] = Wrapping((u32)d.c + (u32)d.b + (u32)d.a);
    }
    FixedVector v{e[0], e[1], e[2]};
    NormaliseFixed(&v);
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
    return 0;
}

i16 CalcSplineMatrix(i16 handle, i32 step, Matrix *out) {
    const Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Can't calc a direction from a NULL spline.", "", 1, 7);
        SetIdentityRotation(out);
        return -1;
    }
    const Place p = Locate(s, step);
    const i32 t2 = MulShift(p.t, p.t);
    const u32 at = COEFFICIENTS * (u32)p.segment;
    const i32 *k[3] = {&s->XCoefficients[at], &s->YCoefficients[at], &s->ZCoefficients[at]};
    float f[3];
    for (u32 a = 0; a < 3; ++a) {
        Slope d = AxisSlope(k[a], p.t, t2);
        f[a] = (float)d.c + (float)d.b + (float)d.a;
    }
    FloatVector F{f[0], f[1], f[2]};
    NormaliseFloatVector(&F);
    // Straight up or down: lean toward x so that the right vector exists.
    if (F.X == 0.0f && F.Z == 0.0f) F.X = 1.0f;
    FloatVector U{0.0f, 1.0f, 0.0f};
    NormaliseFloatVector(&U);
    NormaliseFloatVector(&F);
    FloatVector R = Cross(U, F);
    NormaliseFloatVector(&F);
    NormaliseFloatVector(&R);
    U = Cross(F, R);
    NormaliseFloatVector(&R);
    const FloatVector *rows[3] = {&R, &U, &F};
    for (u32 r = 0; r < 3; ++r) {
        out->Row[r][0] = rows[r]->X;
        out->Row[r][1] = rows[r]->Y;
        out->Row[r][2] = rows[r]->Z;
    }
    return 0;
}

i16 SetSplinePoints(i16 handle, const SplinePoint *points) {
    Spline *s = Lookup(handle);
    if (!s) return -1;
    memcpy(s->Points, points, (size_t)s->PointCount * sizeof(SplinePoint));
    for (i32 i = 0; i < s->PointCount; ++i) SegmentCoefficients(s, i);
    return 0;
}

i16 SetSplinePoint(i16 handle, i16 index, const SplinePoint *point) {
    Spline *s = Lookup(handle);
    if (!s || index < 0 || index >= s->PointCount) return -1;
    s->Points[index] = *point;
    NearbyCoefficients(s, index);
    return 0;
}

i16 MoveSplinePoint(i16 handle, i16 index, i16 dx, i16 dy, i16 dz) {
    Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Spline handle has no data.", "", 1, 7);
        return -1;
    }
    if (index < 0 || index >= s->PointCount) return -1;
    SplinePoint &p = s->Points[index];
    p.X = Wrapping((u32)p.X + (u32)(i32)dx);
    p.Y = Wrapping((u32)p.Y + (u32)(i32)dy);
    p.Z = Wrapping((u32)p.Z + (u32)(i32)dz);
    NearbyCoefficients(s, index);
    return 0;
}

i16 CalcSplineCoefficients(i16 handle, i16 index) {
    Spline *s = Lookup(handle);
    if (!s) {
        ErrorMessage("Spline handle has no data.", "", 1, 7);
        return -1;
    }
    if (index < 0 || index >= s->PointCount) return -1;
    SegmentCoefficients(s, index);
    return 0;
}

Spline *GetSpline(u16 handle) {
    return Lookup(handle);
}

i16 SetSpline(u16 handle, Spline *spline) {
    if (handle >= MAXSPLINES) return -1;
    Splines[handle] = spline;
    return 0;
}
