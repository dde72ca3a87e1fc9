// The debug value bar against hand-written pixels.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "game/shell/shell_utilities.h"
#include "tests/engine/display2d/sprite_fixture.h"

namespace {

class ValueBarTest : public Layer2dTest {};

using Rows = std::vector<std::string>;

// Rows 0..23 of columns 0..5 as text: '.' background, '#' the bar's colour.
TEST_F(ValueBarTest, BarsGrowFromTheZeroLineOrTheBottomAndAnEmptyRangeDrawsNoShare) {
    struct Case {
        i32 value, min, max;
        std::vector<i32> rows;  // rows holding ink, and the columns the zero line widens
        bool zeroLine;
    };
    const Case cases[] = {
        {0, -10, 10, {12}, true},                  // only the zero line
        {5, -10, 10, {7, 8, 9, 10, 11, 12}, true}, // above zero
        {-5, -10, 10, {12, 13, 14, 15, 16}, true}, // below zero, the line on top
        {5, 0, 10, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, false},
        {7, 7, 7, {}, false},                      // an empty range: background only
        {11, -10, 10, {}, false},                  // outside: printed, no bar
        // The share of a range past 32 bits is formed in 64.
        {2147483647, -2147483647, 2147483647, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true},
    };
    for (const Case &k : cases) {
        OpenLayer(8, 24, 8);
        DrawValueBar(2, 2, k.value, k.min, k.max, 20, 7);
        for (i32 y = 0; y < 24; ++y) {
            const bool inked = std::find(k.rows.begin(), k.rows.end(), y) != k.rows.end();
            for (i32 x = 2; x < 5; ++x)
                EXPECT_EQ(Pixel(x, y) == 7, inked) << k.value << " " << k.min << " row " << y << " x " << x;
        }
        if (k.zeroLine) {
            const i32 zero = 2 + 20 - (i32)((0 - (i64)k.min) * 20 / ((i64)k.max - k.min));
            EXPECT_EQ(Pixel(1, zero), 7u) << k.value;
        }
        EXPECT_TRUE(CloseAll());
    }
}

}  // namespace
