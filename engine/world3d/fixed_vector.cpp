// 16.16 vectors: lengths, normalising, dot and cross products, normals of
// three points and distances, in integers only so that every machine agrees.
#include "engine/world3d/fixed_vector.h"
#include "engine/display2d/primitives.h"

namespace {

// 16.16 product: the 64-bit product shifted on its own.
inline i64 FixedMul(i32 a, i32 b) {
    return (i64)a * b >> 16;
}

inline u32 Magnitude(i32 v) {
    return v < 0 ? 0u - (u32)v : (u32)v;
}

// Each component over the length, in 64 bits: the quotient stays near 65536
// because the lengths never fall far below the largest component.
void DivideByLength(FixedVector *v, u32 length) {
    if (!length) return;
    v->X = (i32)(((i64)v->X << 16) / (i64)length);
    v->Y = (i32)(((i64)v->Y << 16) / (i64)length);
    v->Z = (i32)(((i64)v->Z << 16) / (i64)length);
}

void Cross(const FixedVector *a, const FixedVector *b, FixedVector *out) {
    out->X = (i32)(FixedMul(a->Y, b->Z) - FixedMul(a->Z, b->Y));
    out->Y = (i32)(FixedMul(a->Z, b->X) - FixedMul(a->X, b->Z));
    out->Z = (i32)(FixedMul(a->X, b->Y) - FixedMul(a->Y, b->X));
}

// Differences wrap at 32 bits, as the coordinates they come from do.
FixedVector Difference(const FixedVector *a, const FixedVector *b) {
    return FixedVector{(i32)((u32)a->X - (u32)b->X), (i32)((u32)a->Y - (u32)b->Y),
                       (i32)((u32)a->Z - (u32)b->Z)};
}

// Bits needed above the sign to hold v in two's complement.
u32 SignificantBits(__int128 v) {
    unsigned __int128 m = v < 0 ? (unsigned __int128)~v : (unsigned __int128)v;
    u64 high = (u64)(m >> 64), low = (u64)m;
    if (high) return 128 - (u32)__builtin_clzll(high);
    return low ? 64 - (u32)__builtin_clzll(low) : 0;
}

} // namespace

u32 FixedVectorLength(const FixedVector *v) {
    u32 x = Magnitude(v->X), y = Magnitude(v->Y), z = Magnitude(v->Z);
    if (!(x | y | z)) return 0;
    u32 k = 0;
    while (x >= 32768 || y >= 32768 || z >= 32768) {
        x >>= 1;
        y >>= 1;
        z >>= 1;
        ++k;
    }
    // Three squares below 2^30 each fit 32 bits; the scaled root may not,
    // for components near 2^31, so it is formed in 64.
    u64 s = FixedSqrt(x * x + y * y + z * z);
    if (k < 8) return (u32)((s + 128) >> (8 - k));
    return (u32)(s << (k - 8));
}

u32 FastFixedVectorLength(const FixedVector *v) {
    u32 a = Magnitude(v->X), b = Magnitude(v->Y), c = Magnitude(v->Z);
    u32 t;
    if (a < b) t = a, a = b, b = t;
    if (a < c) t = a, a = c, c = t;
    if (b < c) t = b, b = c, c = t;
    return a + 11 * (b >> 5) + (c >> 2);
}

void NormaliseFixed(FixedVector *v) {
    DivideByLength(v, FixedVectorLength(v));
}

void FastNormaliseFixed(FixedVector *v) {
    DivideByLength(v, FastFixedVectorLength(v));
}

u32 ShortVectorLength(const ShapePoint *v) {
    i32 x = v->X, y = v->Y, z = v->Z;
    return FixedSqrt((u32)(x * x) + (u32)(y * y) + (u32)(z * z));
}

i32 DotFixed(const FixedVector *a, const FixedVector *b) {
    return (i32)(FixedMul(a->X, b->X) + FixedMul(a->Y, b->Y) + FixedMul(a->Z, b->Z));
}

i32 CosAngleFixed(const FixedVector *a, const FixedVector *b) {
    FixedVector u = *a, w = *b;
    NormaliseFixed(&u);
    NormaliseFixed(&w);
    return DotFixed(&u, &w);
}

i32 FastCosAngleFixed(const FixedVector *a, const FixedVector *b) {
    FixedVector u = *a, w = *b;
    FastNormaliseFixed(&u);
    FastNormaliseFixed(&w);
    return DotFixed(&u, &w);
}

void CrossUnitFixed(FixedVector *a, FixedVector *b, FixedVector *out) {
    NormaliseFixed(a);
    NormaliseFixed(b);
    Cross(a, b, out);
}

void CrossFastUnitFixed(FixedVector *a, FixedVector *b, FixedVector *out) {
    FastNormaliseFixed(a);
    FastNormaliseFixed(b);
    Cross(a, b, out);
}

void CalcFixedNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                     FixedVector *out) {
    FixedVector u = Difference(p0, p1), w = Difference(p2, p1);
    CrossUnitFixed(&u, &w, out);
}

void CalcFastFixedNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                         FixedVector *out) {
    FixedVector u = Difference(p0, p1), w = Difference(p2, p1);
    CrossFastUnitFixed(&u, &w, out);
}

// The unnormalised cross product of two edges, halved until it fits 16 bits.
// Edges of 33 bits give products of 66: the products are formed wide enough
// that far-apart points keep the direction near ones would give.
i16 CalcShortNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                    ShapePoint *out) {
    i64 ux = (i64)p0->X - p1->X, uy = (i64)p0->Y - p1->Y, uz = (i64)p0->Z - p1->Z;
    i64 wx = (i64)p2->X - p1->X, wy = (i64)p2->Y - p1->Y, wz = (i64)p2->Z - p1->Z;
    __int128 nx = (__int128)uy * wz - (__int128)uz * wy;
    __int128 ny = (__int128)uz * wx - (__int128)ux * wz;
    __int128 nz = (__int128)ux * wy - (__int128)uy * wx;
    // Halving k times at once is the same arithmetic shift as halving one at
    // a time: k is what the widest component needs to fit 15 bits and a sign.
    u32 bits = SignificantBits(nx);
    if (SignificantBits(ny) > bits) bits = SignificantBits(ny);
    if (SignificantBits(nz) > bits) bits = SignificantBits(nz);
    u32 k = bits > 15 ? bits - 15 : 0;
    out->X = (i16)(nx >> k);
    out->Y = (i16)(ny >> k);
    out->Z = (i16)(nz >> k);
    return out->Z;
}

u32 FixedSqrtBits(u32 value) {
    u32 root = 0;
    for (u32 bit = 1u << 15; bit; bit >>= 1) {
        u32 trial = root | bit;
        if (trial * trial <= value) root = trial;
    }
    return root << 8;
}

// Differences divided by 100 first, so that the squares fit; their sum,
// which may pass 32 bits for points far apart, is held at the largest value
// the root takes.
u32 PointDistance(const FixedVector *a, const FixedVector *b) {
    i64 dx = ((i64)a->X - b->X) / 100, dy = ((i64)a->Y - b->Y) / 100, dz = ((i64)a->Z - b->Z) / 100;
    u64 sum = (u64)(dx * dx) + (u64)(dy * dy) + (u64)(dz * dz);
    return 100 * FixedSqrt(sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)sum);
}
