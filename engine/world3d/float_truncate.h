// Floats to whole numbers toward zero, held at the ends of the integer's range
// and NaN as 0: positions, depths and rows come out of the transforms and the
// clipper anywhere, and a plain cast of a value the integer cannot hold is
// undefined.
#pragma once
#include <cstdint>
#include "engine/core/qtypes.h"

inline i32 TruncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    return (i32)value;
}

inline i64 TruncateToInt64(float value) {
    if (!(value == value)) return 0;
    if (value >= 9223372036854775808.0f) return INT64_MAX;
    if (value < -9223372036854775808.0f) return INT64_MIN;
    return (i64)value;
}
