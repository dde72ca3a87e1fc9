// Renderer support: the rasteriser choice, the render-flag word, the frame end
// of the tcoord pool after an update and its print, and the four perspective
// fractions (zero denominators, negative and oversized quotients, 64-bit sizes).
#include "engine/render3d/render_support.h"
#include "engine/world3d/tcoord_pool.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;
using RenderSupportTest = FrameTest;

TEST_F(RenderSupportTest, TheRasteriserChoice) {
    EXPECT_EQ(RenderFlags, 0u);
    EXPECT_EQ(SelectHardwareRender(), -1);
    EXPECT_EQ(RenderFlags, 0u);
    EXPECT_EQ(SelectSoftwareRender(), 0);
    // Selecting the software rasteriser twice is answered with 0xFFFF, and the flag stays set.
    EXPECT_EQ(SelectSoftwareRender(), 0xFFFF);
    EXPECT_EQ(RenderFlags, (u32)RENDER_SOFTWARE);
    // The device path again: 0 when the rasteriser was selected, -1 once clear.
    EXPECT_EQ(SelectHardwareRender(), 0);
    EXPECT_EQ(RenderFlags, 0u);
    EXPECT_EQ(SelectHardwareRender(), -1);
}

// Each call works on the word the last one left, so the order matters: 5 | 8 = 0xD, masking with
// 0xFFFE drops bit 0 to give 0xC, and 0xC & 4 = 4.
TEST_F(RenderSupportTest, TheFlagWordAnswersItsNewValue) {
    EXPECT_EQ(SetRenderFlags(0x0005), 0x0005u);
    EXPECT_EQ(OrRenderFlags(0x0008), 0x000Du);
    EXPECT_EQ(MaskRenderFlags(0xFFFE), 0x000Cu);
    EXPECT_EQ(AndRenderFlags(0x0004), 0x0004u);
    EXPECT_EQ(RenderFlags, 0x0004u);
}

// After an update the frame part is empty: 15 entries come from the very top.
TEST_F(RenderSupportTest, FrameTCoordsComeFromTheTop) {
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    // Frame entries are taken downwards and TCoordTop stays on the next free one: 15 entries fill
    // 1009 to 1023, leaving the top at 1008, which the single entry then takes.
    EXPECT_EQ(AllocFrameTCoords(15), TCoordPool + 1024 - 15);
    EXPECT_EQ(TCoordTop, TCoordPool + 1024 - 16);
    EXPECT_EQ(AllocFrameTCoords(1), TCoordPool + 1024 - 16);
    // A second update gives the frame entries back, so the top returns to 1023.
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(TCoordTop, TCoordPool + 1023);
}

TEST_F(RenderSupportTest, ThePrintCountsTheEntriesBetweenTheEnds) {
    // The two calls take from opposite ends: 100 entries below and 15 above leave the top at 1008,
    // and 1008 - 100 = 908. The entry under TCoordTop itself is not counted.
    ASSERT_NE(AllocTCoords(100), nullptr);
    ASSERT_NE(AllocFrameTCoords(15), nullptr);
    HeadlessClearConsole();
    PrintFreeTCoords();
    EXPECT_EQ(Console(), "Free CTFree : 908\n");
}

TEST(PerspectiveFractions, FloatForms) {
    struct Case {
        i16 z0, z1;
        u16 t, total;
        float pair, plain;
    };
    // The plain results fit (total - t) * z0 / ((total - t) * z0 + t * z1), held to 0..1: depths
    // 10 and 30 halfway give 50 / 200 = 0.25. The pair form weighs the larger depth first
    // whichever way round they come, hence 0.75 for both orders. A zero denominator gives 0.
    const Case cases[] = {
        {10, 10, 5, 10, 0.5f, 0.5f},   {10, 30, 5, 10, 0.75f, 0.25f},
        {30, 10, 5, 10, 0.75f, 0.75f}, {0, 0, 5, 10, 0.0f, 0.0f},    // zero denominators
        {10, 30, 0, 0, 0.0f, 0.0f},    {-10, 10, 2, 10, 1.0f, 1.0f}, // negative quotient
        {10, -10, 2, 10, 1.0f, 1.0f},  {20, 30, 10, 8, 0.0f, 0.0f},  // above 1
        {10, 30, 20, 10, 1.0f, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(PerspectiveFractionPair(c.z0, c.z1, c.t, c.total), c.pair, 1e-6f)
            << c.z0 << " " << c.z1 << " " << c.t << " " << c.total;
        EXPECT_NEAR(PerspectiveFractionF(c.z0, c.z1, c.t, c.total), c.plain, 1e-6f)
            << c.z0 << " " << c.z1 << " " << c.t << " " << c.total;
    }
}

TEST(PerspectiveFractions, FixedForms) {
    struct Case16 {
        i16 z0, z1;
        u16 t, total, fraction;
    };
    // Here 65535 stands for one and the fraction is cut, not rounded: 0.25 * 65535 = 16383.75
    // gives 16383. It falls as t grows, from 65535 at t = 0 to 0 at t = total. The 32767 rows need
    // more than 32 bits once their products are scaled by 65535.
    const Case16 cases16[] = {
        {10, 30, 5, 10, 16383},
        {30, 10, 5, 10, 49151},
        {0, 0, 1, 1, 0},
        {10, 30, 0, 10, 65535},
        {10, 30, 10, 10, 0},
        {10, -30, 1, 10, 65535},
        {32767, 32767, 65535, 65535, 0},
        {32767, 32767, 32768, 65535, 32767},
    };
    for (const Case16 &c : cases16)
        EXPECT_EQ(PerspectiveFraction16(c.z0, c.z1, c.t, c.total), c.fraction)
            << c.z0 << " " << c.z1 << " " << c.t << " " << c.total;

    struct CaseFixed {
        i32 a, b, t, fraction;
    };
    // One is 65536 here and the fraction rises with t, opposite to the 16-bit form. Swapping a and
    // b changes nothing: 10 and 30 at half give 16384 either way. Two zero depths hand t back
    // unchanged, and 2^30 times 65536 is 2^46, which needs 64-bit products.
    const CaseFixed casesFixed[] = {
        {10, 10, 32768, 32768},
        {10, 30, 32768, 16384},
        {30, 10, 32768, 16384},
        {0, 0, 5000, 5000},
        {1 << 30, (1 << 30) + 1, 65536, 65536},
        {100, 300, 0, 0},
    };
    for (const CaseFixed &c : casesFixed)
        EXPECT_EQ(PerspectiveFractionFixed(c.a, c.b, c.t), c.fraction)
            << c.a << " " << c.b << " " << c.t;
}

} // namespace
