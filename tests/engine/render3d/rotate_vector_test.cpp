// Directions turned by a matrix's rotation and turned back by its transpose.
#include <gtest/gtest.h>
#include "engine/render3d/rotate_vector.h"

namespace {

// Rows of a turn about z by 90 degrees, with translation words that must be
// ignored.
const Matrix quarter = {{{0, 1, 0, 500}, {-1, 0, 0, 600}, {0, 0, 1, 700}}};

TEST(RotateVector, RowsTimesTheVector) {
    FloatVector v{1, 2, 3};
    RotateVector(&v, &quarter);
    EXPECT_EQ(v.X, 2.0f);
    EXPECT_EQ(v.Y, -1.0f);
    EXPECT_EQ(v.Z, 3.0f);
    InverseRotateVector(&v, &quarter);
    EXPECT_EQ(v.X, 1.0f);
    EXPECT_EQ(v.Y, 2.0f);
    EXPECT_EQ(v.Z, 3.0f);
}

// A general matrix tells the rows from the columns.
TEST(RotateVector, TransposeIsTheOtherWay) {
    const Matrix m = {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}};
    FloatVector a{1, 10, 100}, b{1, 10, 100};
    RotateVector(&a, &m);
    InverseRotateVector(&b, &m);
    EXPECT_EQ(a.X, 321.0f);
    EXPECT_EQ(a.Y, 654.0f);
    EXPECT_EQ(a.Z, 987.0f);
    EXPECT_EQ(b.X, 741.0f);
    EXPECT_EQ(b.Y, 852.0f);
    EXPECT_EQ(b.Z, 963.0f);
}

} // namespace
