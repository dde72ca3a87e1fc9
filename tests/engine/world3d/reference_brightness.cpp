// The brightness routines as they stood before their optimisation, kept
// unchanged so that the engine's are compared with them byte for byte. Never
// edit them to follow the engine.
#include "tests/engine/world3d/reference_brightness.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"

namespace reference_light {

namespace {

constexpr u16 LF_FALLS_OFF = LF_REACH | LF_SPOT;
constexpr u16 LF_TIED = LF_POSITION_TIED | LF_TARGET_TIED;

float Dot(const FloatVector &a, const FloatVector &b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// v / length, or v itself for length 0.
FloatVector Scaled(const FloatVector &v, float length) {
    if (length == 0.0f) return v;
    return FloatVector{v.X / length, v.Y / length, v.Z / length};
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
        const float length = FloatVectorLength(&toLight);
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
u8 FacetBrightness(const Facet *facet, const LightListNode *lights,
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
    centre = FloatVector{centre.X / count, centre.Y / count, centre.Z / count};
    FloatVector n{0.0f, 0.0f, 0.0f};
    if (count >= 3)
        CalcFloatNormal(&worldPoints[facet->Points[2]], &worldPoints[facet->Points[1]],
                        &worldPoints[facet->Points[0]], &n);
    return Brightness(centre, Scaled(n, FloatVectorLength(&n)), lights);
}

u8 PointBrightness(const FloatVector *point, const ShapePoint *normal,
                       const LightListNode *lights) {
    lights = FirstOn(lights);
    if (!lights) return Held(AmbientLight);
    FloatVector n{(float)normal->X, (float)normal->Y, (float)normal->Z};
    return Brightness(*point, Scaled(n, FloatVectorLength(&n)), lights);
}

} // namespace reference_light
