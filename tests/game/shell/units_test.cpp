// Unit conversions of speeds and the faring dial.
#include "game/shell/units.h"
#include <gtest/gtest.h>

namespace {

// Runs four speed and dial conversions through one table of function pointers, then the dial's
// separate Int form. Both signs are tried because rounding down differs from truncation below
// zero: at 160900 / 3600, MphToSpeed(-1) is -44.69 and must give -44, not -45.
TEST(Units, ConversionsTruncateTowardZero) {
    struct Case {
        i32 (*convert)(i32);
        i32 in, out;
    };
    const Case cases[] = {
        {SpeedToMph, 160900, 3600},   {SpeedToMph, -160900, -3600}, {SpeedToMph, 44, 0},
        {SpeedToMph, -45, -1},        {SpeedToKph, 100000, 3600},   {SpeedToKph, -28, -1},
        {MphToSpeed, 3600, 160900},   {MphToSpeed, -1, -44},        {MphToSpeed, 1, 44},
        {ScaleToFaringDial, 39, 32},  {ScaleToFaringDial, -40, -32}, {ScaleToFaringDial, 2, 1},
        // Products beyond 32 bits are formed in 64.
        {SpeedToMph, 2000000000, 44748290}, {MphToSpeed, 40000, 1787777},
    };
    for (const Case &c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.in;
    EXPECT_EQ(ScaleToFaringDialInt(39), 32);
    EXPECT_EQ(ScaleToFaringDialInt(-40), -32);
    EXPECT_EQ(ScaleToFaringDialInt(32767), 26885);
}

} // namespace
