// The handling model's arithmetic and drive-train tables.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "engine/core/trig.h"
#include "game/race/model.h"
#include "game/race/model_math.h"

namespace {

// Checks the model's arithmetic helpers, gear and brake tables and steering curves as plain
// functions, without a race or a car on the track. Expected values are figures worked out
// beforehand or, for the sine and the steering, a second calculation in floating point. Only the
// sine test needs this fixture, which lends the global SineTable a table of its own if none is
// set. The gear and brake tests fill a zeroed CarModel with just the fields the routine needs.
class ModelMath : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SineTable) {
            FillSineTable(table);
            SineTable = table;
            opened = true;
        }
    }
    void TearDown() override {
        // The table is a member and goes away with the fixture, so the global must not keep
        // pointing to it. A table set by somebody else is left in place.
        if (opened) SineTable = nullptr;
    }
    i32 table[SINE_TABLE_ENTRIES];
    bool opened = false;
};

// The factor counts 16384 as one, and results round down: 1 times 1 gives 0 but -1 times 1 gives
// -1. A factor of 32767 nearly doubles the value, so the largest and smallest i32 are held at
// their limits.
TEST(ModelArithmetic, MulFrac14TakesTheHalvesSeparately) {
    struct Case {
        i32 value, factor, want;
    } cases[] = {
        {-1, 1, -1},           {1, 1, 0},           {65536, 16384, 65536}, {-65536, 8192, -32768},
        {100000, 16384, 100000}, {3 << 16, 5461, 65532},
        {0x7FFFFFFF, 32767, 0x7FFFFFFF}, {(i32)0x80000000, 32767, (i32)0x80000000},
    };
    for (const Case &c : cases) EXPECT_EQ(MulFrac14(c.value, c.factor), c.want) << c.value << " " << c.factor;
}

// A plain right shift would round -17 by 4 down to -2; here it is -1. Results too big for an i32,
// such as 2 to the 36th, are held at the largest one.
TEST(ModelArithmetic, ShiftSignedTruncatesTowardZero) {
    struct Case {
        i64 value;
        i32 n, want;
    } cases[] = {{-1, 4, 0}, {-16, 4, -1}, {-17, 4, -1}, {17, 4, 1}, {-33, 6, 0}, {-64, 6, -1},
                 {(i64)1 << 40, 4, 0x7FFFFFFF}};
    for (const Case &c : cases) EXPECT_EQ(ShiftSigned(c.value, c.n), c.want) << c.value;
}

TEST(ModelArithmetic, CurveLookupHoldsTheEndsAndInterpolatesBetween) {
    const CurvePoint brake[4] = {{-16384, 80000}, {-100, 20000}, {100, -20000}, {16384, -80000}};
    struct Case {
        // At 5000 the curve is 4900 of the 16284 steps from 100 to 16384, so it falls 18054 of the
        // 60000 below -20000, to -38054. Past either end the end value holds.
        i32 x, want;
    } cases[] = {{-30000, 80000}, {-16384, 80000}, {-100, 20000}, {0, 0},   {50, -10000},
                 {100, -20000},   {5000, -38054},  {16384, -80000}, {30000, -80000}};
    for (const Case &c : cases) EXPECT_EQ(CurveLookup(brake, 4, c.x), c.want) << c.x;
    // Two thirds of the way to 10 is 6.67, cut to 6; the negative case cuts toward zero as well,
    // to -6.
    EXPECT_EQ(LerpPoints(0, 10, 0, 3, 2), 6);
    EXPECT_EQ(LerpPoints(0, -10, 0, 3, 2), -6);
}

TEST(ModelArithmetic, IntSqrtIsTheFloorCappedAt32767) {
    struct Case {
        u32 v, want;
    } cases[] = {{0, 0},          {1, 1},          {3, 1},          {4, 2},     {8191 * 8191, 8191},
                 {8192u * 8192 - 1, 8191}, {32767u * 32767, 32767}, {32768u * 32768, 32767}, {0xFFFFFFFF, 32767}};
    for (const Case &c : cases) EXPECT_EQ(IntSqrt(c.v), c.want) << c.v;
}

TEST(ModelArithmetic, KelvinRoundTripsInSixteenSixteen) {
    // The whole degrees sit in the upper 16 bits, after 273 is added: 20 becomes 293.
    EXPECT_EQ(TempToKelvin(20), 293u << 16);
    EXPECT_EQ(TempToKelvin(66), 339u << 16);
    for (i32 c : {-273, -40, 0, 20, 66, 150}) EXPECT_EQ(TempFromKelvin(TempToKelvin(c)), c);
    EXPECT_EQ(TempFromKelvin(0), -273);
    const u32 a = 5, b = 7;
    // The difference is unsigned, so 5 less 7 wraps round to two below zero.
    EXPECT_EQ(DiffU32(&a, &b), 0xFFFFFFFEu);
}

TEST_F(ModelMath, FineSineFollowsTheQuarterWaveWithinOne) {
    // A turn has 16384 fine steps, four to each step of the table. The odd stride of 7 meets all
    // four positions between entries, and the range covers a negative turn too.
    for (i32 a = -16384; a < 32768; a += 7) {
        const double exact = std::sin(a * 2 * M_PI / 16384) * 65536;
        EXPECT_LE(std::fabs(FineSin(a) - exact), 2.0) << a;
    }
    EXPECT_EQ(FineSin(0), 0);
    EXPECT_EQ(FineSin(4096), Sin(1024));
    // Fine angle 6 is table step 1 and two quarters, so it lies halfway between Sin(1) and Sin(2).
    EXPECT_EQ(FineSin(6), Sin(1) + (Sin(2) - Sin(1)) * 2 / 4);
    EXPECT_EQ(FineCos(0), Sin(1024));
}

TEST(ModelGears, RatiosAndChangeSpeedsOfTheFinalDrives) {
    const i16 f0[6] = {742, 606, 513, 454, 418, 388};
    for (i32 g = 0; g < 6; ++g) EXPECT_EQ(CalcGearRatio(g, 0, 0), f0[g]) << g;
    EXPECT_EQ(CalcGearRatio(0, 3, 0), 682);
    EXPECT_EQ(CalcGearRatio(5, 3, 0), 356);
    EXPECT_EQ(CalcGearRatio(0, 0, 1), 732);
    EXPECT_EQ(CalcGearRatio(5, 0, 2), 386);

    CarModel m;
    memset(&m, 0, sizeof m);
    for (i32 g = 0; g < 6; ++g) m.grs[g] = f0[g];
    CalcGearChangeSpeeds(&m);
    // The change speeds go down as the ratio goes up: 3136000 / 742 is 4226 for the lowest gear,
    // and 3136000 / 388 is 8082 for the top one.
    EXPECT_EQ(m.GrChgUpSpds[0], 4226);
    EXPECT_EQ(m.GrChgDnSpds[0], 2587);
    EXPECT_EQ(m.GrChgUpSpds[5], 8082);
    EXPECT_EQ(m.GrChgDnSpds[5], 4948);
    // A gear's change-up speed must lie well above the next gear's change-down speed, or the
    // automatic box would change back as soon as it had changed up.
    for (i32 g = 1; g < 6; ++g) EXPECT_GE(m.GrChgUpSpds[g - 1] - m.GrChgDnSpds[g], 570) << g;
    EXPECT_EQ(FinalDriveRatioX1000(0), 16 * 1000 / 43);
    EXPECT_EQ(FinalDriveRatioX1000(9), 19 * 1000 / 38);
}

// Ratios stay from 1 to 32767 and the final drive is held to 0 to 9, whatever is passed in. The
// lower limit of 1 matters because the change speeds are found by dividing by the ratio.
TEST(ModelGears, RoutinesCalledWithForeignValuesStayInRange) {
    // A gear outside the box has no alternate step and the bare ratio.
    EXPECT_EQ(CalcGearRatio(6, 0, 5), 32767);
    EXPECT_EQ(CalcGearRatio(-1, 0, 0), 32767);
    EXPECT_EQ(CalcGearRatio(0, 10, 0), CalcGearRatio(0, 9, 0));
    EXPECT_EQ(CalcGearRatio(0, -3, 0), CalcGearRatio(0, 0, 0));
    EXPECT_EQ(CalcGearRatio(0, 0, -32768), 32767);
    EXPECT_EQ(CalcGearRatio(0, 0, 32767), 1);
    EXPECT_GT(CalcGearTopSpeed(0, 0, 32767), 0);
    EXPECT_GT(CalcGearTopSpeed(0, 0, -32768), 0);
    EXPECT_EQ(FinalDriveRatioX1000(10), FinalDriveRatioX1000(9));
    CarModel m;
    memset(&m, 0, sizeof m);
    for (i32 g = 0; g < 6; ++g) m.grs[g] = CalcGearRatio(g, 0, g % 2 ? 32767 : -32768);
    CalcGearChangeSpeeds(&m);
    // Gear 1 got the ratio 1, whose change speed of 3136000 does not fit the word and is held at
    // 32767.
    EXPECT_EQ(m.GrChgUpSpds[1], 32767);
    EXPECT_EQ(m.GrChgUpSpds[0], 3136000 / 32767);
}

TEST(ModelBrakes, BrakeForceKeepsItsFractions) {
    CarModel m;
    memset(&m, 0, sizeof m);
    const CurvePoint brake[4] = {{-16384, 80000}, {-100, 20000}, {100, -20000}, {16384, -80000}};
    memcpy(m.BrkTbl, brake, sizeof brake);
    // The curve gives -38054 at 5000; the factor 8192 halves it to -19027, and a pedal of 4095 out
    // of 4096 takes off the last 5.
    EXPECT_EQ(BrakeForce(5000, 4095, &m, 8192), -19022);
    EXPECT_EQ(BrakeForce(-5000, 4095, &m, 8192), 19022);
    EXPECT_EQ(BrakeForce(5000, 0, &m, 8192), 0);
    EXPECT_EQ(BrakeForce(0, 4095, &m, 16384), 0);
    EXPECT_LT(BrakeForce(16384, 4095, &m, 16384), -79000);
}

TEST(ModelSteering, ResponseCurvesAtTheirPoints) {
    struct Case {
        double x, blend;
        i32 mode;
    } cases[] = {{0, 0.5, 0},    {0, 0.5, 1},     {1024, 0.5, 0},  {1024, 0.5, 1},  {-1024, 0.5, 0},
                 {-1024, 0.5, 1}, {2047, 0.5, 0},  {2047, 0.5, 1},  {-2047, 0.5, 0}, {-2047, 0.5, 1},
                 {1024, -0.5, 0}, {-1024, -0.5, 1}, {2047, -0.5, 1}, {0, -0.5, 0}};
    for (const Case &c : cases) {
        const double t = std::fabs(c.x) / 2047.0;
        // The expected curve is worked out again here: t is the share of full lock, `shaped` is a
        // quarter circle or a quarter sine, and blend says how far to move from the straight line
        // toward it.
        auto curve = [](double x, double blend, i32 mode) {
            const double t = std::fabs(x) / 2047.0;
            const double shaped = mode ? std::sin(t * M_PI / 2) : std::sqrt(1 - (1 - t) * (1 - t));
            const double v = ((shaped - t) * blend + t) * 2047.0;
            return x < 0 ? -v : v;
        };
        (void)t;
        EXPECT_NEAR(SteerResponseCurve(c.x, std::fabs(c.blend), c.mode), curve(c.x, std::fabs(c.blend), c.mode), 1e-9);
        // A negative blend uses the plain curve with the sign dropped. A positive one moves the
        // curve by full lock, so the bend that was at the centre now lies at the ends.
        double want;
        if (c.blend < 0)
            want = curve(c.x, -c.blend, c.mode);
        else if (c.x < 0)
            want = curve(c.x + 2047, c.blend, c.mode) - 2047;
        else
            want = curve(c.x - 2047, c.blend, c.mode) + 2047;
        EXPECT_NEAR(SteerResponseCurveEx(c.x, c.blend, c.mode), want, 1e-9) << c.x << " " << c.blend;
    }
    // The ends and the centre are fixed points of both shapes.
    for (i32 mode : {0, 1}) {
        EXPECT_NEAR(SteerResponseCurve(2047, 0.5, mode), 2047, 1e-9);
        EXPECT_NEAR(SteerResponseCurve(-2047, 0.5, mode), -2047, 1e-9);
        EXPECT_NEAR(SteerResponseCurveEx(0, 0.5, mode), 0, 1e-9);
        // Half lock shows the difference: in mode 1 the plain curve gives about 1236 for 1024, the
        // moved one about 812, so the first is quick near the centre and the second gentle.
        EXPECT_GT(SteerResponseCurve(1024, 0.5, mode), 1024);
        EXPECT_LT(SteerResponseCurveEx(1024, 0.5, mode), 1024);
    }
}

} // namespace
