// Brightness of a facet or a point under a light list: the ambient level plus
// each light that is on, by the angle it meets the surface at, its reach and
// its cone. Runs for every lit facet and point drawn: nothing is allocated,
// and a light that is off costs one flag test.
#include <cmath>
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"

namespace {

constexpr u16 LF_FALLS_OFF = LF_REACH | LF_SPOT;
constexpr u16 LF_TIED = LF_POSITION_TIED | LF_TARGET_TIED;

float Dot(const FloatVector &a, const FloatVector &b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// FloatVectorLength's sum and root, here where the loop can keep them.
float Length(const FloatVector &v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

typedef float Float4 __attribute__((vector_size(16)));

// v / length, or v itself for length 0. The three components are divided in
// one vector division: each lane is the same correctly rounded quotient as
// its own division would give, for the cost of one.
FloatVector Scaled(const FloatVector &v, float length) {
    if (length == 0.0f) return v;
    const Float4 q = Float4{v.X, v.Y, v.Z, 0.0f} / length;
    return FloatVector{q[0], q[1], q[2]};
}

// True when the light lies so far behind the surface (the angle between the
// normal n and the way to the light, l, past 90 degrees by more than 2^-12 of
// its cosine) that the normalised cosine is certainly below 2^-16, so that its
// 16.16 form is at most 0 and the light adds nothing: the root and divisions
// are then skipped. In doubles the three products are exact and the sum
// within 2^-52 of |n| |l|; in floats, dividing l by any positive length
// leaves the sign of the dot, and the roundings of the quotients and the dot
// stay below 2^-21 |n| |l / length|, far inside the margin. Anything not
// finite compares false and takes the full path.
bool Behind(const FloatVector &n, const FloatVector &l) {
    const double d = (double)n.X * l.X + (double)n.Y * l.Y + (double)n.Z * l.Z;
    if (!(d < 0.0)) return false;
    const double nn = (double)n.X * n.X + (double)n.Y * n.Y + (double)n.Z * n.Z;
    const double ll = (double)l.X * l.X + (double)l.Y * l.Y + (double)l.Z * l.Z;
    return d * d > nn * ll * 0x1p-24;
}

// A cosine in 16.16, truncated; unit vectors keep it within a few units of
// +-65536, and anything not finite counts as 0.
i32 Fixed(float cosine) {
    const float f = cosine * 65536.0f;
    if (!(f > -1e9f && f < 1e9f)) return 0;
    return (i32)f;
}

// The distance to the light in whole units, held at the top of 32 bits.
u32 WholeUnits(float length) {
    if (!(length < 4294967040.0f)) return 0xFFFFFFFFu;
    return (u32)length;
}

// What a light with a reach or a cone adds for cosine c (1..65535): L runs from
// the lit point to the light, length its length; direction is the light's.
i32 LightFalloff(const Light *l, i32 c, const FloatVector &toLight, float length,
                 const ShapePoint &direction) {
    if (l->Flags & LF_SPOT) {
        const FloatVector fromLight =
            Scaled(FloatVector{-toLight.X, -toLight.Y, -toLight.Z}, length);
        FloatVector aim{(float)direction.X, (float)direction.Y, (float)direction.Z};
        aim = Scaled(aim, FloatVectorLength(&aim));
        const i64 k = Fixed(Dot(aim, fromLight));
        if ((i64)l->ConeThreshold <= 65536 - k) return 0;
    }
    if (!(l->Flags & LF_REACH)) return c >> 8;
    // A light of no reach lights nothing, even at its own position.
    if (l->Strength <= 0) return 0;
    const u32 d = WholeUnits(length);
    if (d > (u32)l->Strength) return 0;
    const i64 f = 65536 - ((i64)d * 65536) / l->Strength;
    return (i32)((((i64)c * f) >> 16) >> 8);
}

u8 Held(i32 b) {
    return (u8)(b < 0 ? 0 : b > 255 ? 255 : b);
}

// The first light of the list that is on, or null: the surface is worked out
// only when some light can reach it.
const LightListNode *FirstOn(const LightListNode *node) {
    while (node && !(node->Light && (node->Light->Flags & LF_ON))) node = node->Next;
    return node;
}

// The ambient level plus every light from the first one on, for a surface at
// point with the unit normal n; held to 0..255.
u8 Brightness(const FloatVector &point, const FloatVector &n, const LightListNode *lights) {
    i32 b = AmbientLight;
    for (const LightListNode *node = lights; node; node = node->Next) {
        const Light *l = node->Light;
        if (!l || !(l->Flags & LF_ON)) continue;
        FloatVector position;
        ShapePoint direction;
        if (l->Flags & LF_TIED) {
            FloatVector target;
            CalcLightVector(l, &position, &target, &direction);
        } else {
            position = l->Position;
            direction = l->Direction;
        }
        const FloatVector toLight{position.X - point.X, position.Y - point.Y, position.Z - point.Z};
        if (Behind(n, toLight)) continue;
        const float length = Length(toLight);
        i32 c = Fixed(Dot(n, Scaled(toLight, length)));
        if (c <= 0) continue;
        if (c > 65535) c = 65535;
        if (l->Flags & LF_FALLS_OFF)
            b += (i16)LightFalloff(l, c, toLight, length, direction);
        else
            b += (c >> 8) & 255;
        if (b > 255) b = 255;
    }
    return Held(b);
}

} // namespace

// The facet's centre is the mean of its points; its normal comes from the
// first three, so a line facet has none and gets the ambient level alone.
u8 CalcFacetBrightness(const Facet *facet, const LightListNode *lights,
                       const FloatVector4 *worldPoints) {
    const u16 count = facet->PointCount < MAXFACETPOINTS ? facet->PointCount : MAXFACETPOINTS;
    lights = FirstOn(lights);
    if (!lights || count == 0) return Held(AmbientLight);
    FloatVector centre{0.0f, 0.0f, 0.0f};
    for (u16 k = 0; k < count; ++k) {
        const FloatVector4 &p = worldPoints[facet->Points[k]];
        centre.X += p.X;
        centre.Y += p.Y;
        centre.Z += p.Z;
    }
    const Float4 mean = Float4{centre.X, centre.Y, centre.Z, 0.0f} / (float)count;
    centre = FloatVector{mean[0], mean[1], mean[2]};
    FloatVector n{0.0f, 0.0f, 0.0f};
    if (count >= 3)
        CalcFloatNormal(&worldPoints[facet->Points[2]], &worldPoints[facet->Points[1]],
                        &worldPoints[facet->Points[0]], &n);
    return Brightness(centre, Scaled(n, Length(n)), lights);
}

u8 CalcPointBrightness(const FloatVector *point, const ShapePoint *normal,
                       const LightListNode *lights) {
    lights = FirstOn(lights);
    if (!lights) return Held(AmbientLight);
    FloatVector n{(float)normal->X, (float)normal->Y, (float)normal->Z};
    return Brightness(*point, Scaled(n, Length(n)), lights);
}
