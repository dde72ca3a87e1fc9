// Sine table lookups, the arc tangent's quadrants and its accuracy over the
// whole range of 32-bit vectors.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include "engine/core/system.h"
#include "engine/core/trig.h"
#include "tests/support/fixture.h"

namespace {

class TrigTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_NE(SineTable, nullptr);
    }
};

TEST_F(TrigTest, SinAndCosAtKnownAngles) {
    struct Case {
        i32 angle, sin, cos;
    };
    const Case cases[] = {
        {0, 0, 65536},
        {1, 100, 65535},
        {100, 10013, 64766},
        {341, 32738, 56772},
        {512, 46340, 46340},
        {683, 56772, 32738},
        {1023, 65535, 100},
        {1024, 65536, 0},
        {1025, 65535, -100},
        {1500, 48828, -43712},
        {2048, 0, -65536},
        {2049, -100, -65535},
        {3000, -65136, -7223},
        {3072, -65536, 0},
        {3073, -65535, 100},
        {4095, -100, 65535},
        {4096 + 512, 46340, 46340},
        {-1, -100, 65535},
        {-1024, -65536, 0},
        {-512, -46340, 46340},
        {8192 + 341, 32738, 56772},
        {INT_MIN, 0, 65536},
        {INT_MAX, -100, 65535},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Sin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(Cos(c.angle), c.cos) << c.angle;
    }
}

TEST_F(TrigTest, TableIsARisingQuarterWave) {
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[1024], 65536);
    for (u32 i = 1; i < SINE_TABLE_ENTRIES; i++) ASSERT_GE(SineTable[i], SineTable[i - 1]) << i;
}

TEST_F(TrigTest, ArcTan2Quadrants) {
    struct Case {
        i32 x, y;
        u16 angle;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 5, 2048},
        {5, 0, 3072},
        {-5, 0, 1023},
        {0, -5, 4095},
        {3, 3, 2560},
        {-3, -3, 512},
        {3, -3, 3583},
        {-3, 3, 1535},
        {INT_MIN, 0, 1023},
        {0, INT_MIN, 4095},
        {INT_MIN, INT_MIN, 512},
        {INT_MAX, INT_MAX, 2560},
    };
    for (const Case &c : cases) EXPECT_EQ(ArcTan2(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// The result a points (x, y) along (-Sin a, -Cos a): exactly atan2(-x, -y) in
// angle units; the polynomial and the mirrored quadrants stay within 2 units.
TEST_F(TrigTest, ArcTan2IsWithinTwoUnitsForAnyVector) {
    u64 state = 0x9E3779B97F4A7C15ull;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (u32)(state >> 32);
    };
    double worst = 0;
    for (int k = 0; k < 200000; k++) {
        // Mix of magnitudes: shift the draws down by 0..31 bits.
        i32 x = (i32)next() >> (next() % 32);
        i32 y = (i32)next() >> (next() % 32);
        if (x == 0 && y == 0) continue;
        double exact = std::atan2(-(double)x, -(double)y) * 4096.0 / (2.0 * M_PI);
        double diff = std::fmod(ArcTan2(x, y) - exact + 8192.0, 4096.0);
        if (diff > 2048) diff -= 4096;
        worst = std::max(worst, std::fabs(diff));
        ASSERT_LE(std::fabs(diff), 2.0) << x << "," << y << " gives " << ArcTan2(x, y);
    }
    EXPECT_GT(worst, 0.5); // the comparison really measured something
}

TEST_F(TrigTest, ArcTan2InvertsSinAndCos) {
    for (i32 a = 0; a < 4096; a++) {
        i32 got = ArcTan2(-Sin(a), -Cos(a));
        i32 diff = ((got - a) % 4096 + 4096 + 2048) % 4096 - 2048;
        ASSERT_LE(std::abs(diff), 2) << a;
    }
}

} // namespace
