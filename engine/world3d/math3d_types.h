// The small maths records the 3D world and the renderer share: the 3x4 float
// matrix, float and 16.16 fixed-point vectors and the 16-bit shape point.
#pragma once
#include "engine/core/qtypes.h"

// Three rows of four floats. Words 0..2 of row r are rotation row r; word 3 of
// each row is a translation column that only composed matrices use. A point p
// maps to (row0 . p, row1 . p, row2 . p), plus word 3 where a routine says so.
struct Matrix {
    float Row[3][4];
};

struct FloatVector {
    float X, Y, Z;
};
// Records keep many vectors in four words; the fourth is carried along and takes
// no part in the arithmetic. It converts to the three-word form by pointer.
struct FloatVector4 : FloatVector {
    float W;
};

// 16.16 fixed point: 65536 is 1.0.
struct FixedVector {
    i32 X, Y, Z;
};
struct FixedVector4 : FixedVector {
    i32 W;
};

// A point of a shape in its own space.
struct ShapePoint {
    i16 X, Y, Z;
};

static_assert(sizeof(Matrix) == 48);
static_assert(sizeof(FloatVector) == 12 && sizeof(FloatVector4) == 16);
static_assert(sizeof(FixedVector) == 12 && sizeof(FixedVector4) == 16);
static_assert(sizeof(ShapePoint) == 6);
