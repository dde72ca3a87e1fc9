// Distances: 64-bit sums of squares and a 64-bit integer square root.
#include "game/track/distances.h"

u32 IntegerSqrt64(u64 value) {
    if (value == 0) return 0;
    u64 root = 0;
    // Digit by digit from the highest even bit at or below the value's top bit,
    // without branches: a mask takes or leaves each digit.
    for (u64 bit = (u64)1 << ((63 - __builtin_clzll(value)) & ~1); bit; bit >>= 2) {
        u64 trial = root + bit;
        u64 take = (u64)0 - (u64)(value >= trial);
        value -= trial & take;
        root = (root >> 1) + (bit & take);
    }
    return (u32)root;
}

namespace {

// Exact while coordinates differ by less than 2^31 (the sum of two such
// squares stays below 2^63); beyond that the unsigned products wrap, defined.
u64 Square(i32 a, i32 b) {
    i64 d = (i64)a - (i64)b;
    u64 m = d < 0 ? (u64)-d : (u64)d;
    return m * m;
}

} // namespace

u64 DistanceSquaredXZ(const i32 p[3], const i32 q[3]) { return Square(p[0], q[0]) + Square(p[2], q[2]); }

i32 Distance2D(i32 x1, i32 z1, i32 x2, i32 z2) {
    return (i32)IntegerSqrt64(Square(x1, x2) + Square(z1, z2));
}

i32 DistanceXZ(const i32 p[3], const i32 q[3]) { return Distance2D(p[0], p[2], q[0], q[2]); }

i32 Distance3D(const i32 p[3], const i32 q[3]) {
    i32 h = DistanceXZ(p, q);
    return (i32)IntegerSqrt64(Square(h, 0) + Square(p[1], q[1]));
}
