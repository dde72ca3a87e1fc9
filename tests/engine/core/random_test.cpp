// The engine's random generator: known draws from the default seed, including
// those after the first rotation of the leading pair, and the result ranges.
#include <gtest/gtest.h>
#include "engine/core/random.h"

namespace {

// Draw k (0-based) after SeedRandomNumber(DefaultRandomSeed()); worked out
// separately from the generator's definition. Draw 16064 is the first after the
// pair rotation (64 draws x 251 passes), and differs from the unrotated value.
struct Golden {
    u32 draw;
    u32 value;
};
constexpr Golden DefaultSeedDraws[] = {
    {0, 0xf063396e},     {1, 0x789a7249},     {2, 0x45ca3c84},     {16063, 0xbdd590df},
    {16064, 0x4e813637}, {16065, 0xef0c02c8}, {19999, 0x14b6b223},
};

TEST(Random, DefaultSeedGivesKnownDraws) {
    EXPECT_EQ(DefaultRandomSeed(), 0x77073096u);
    SeedRandomNumber(DefaultRandomSeed());
    u32 draw = 0;
    for (const Golden &g : DefaultSeedDraws) {
        u32 value = 0;
        for (; draw <= g.draw; draw++) value = RandomNumber(0);
        EXPECT_EQ(value, g.value) << "draw " << g.draw;
    }
}

TEST(Random, OtherSeedGivesItsOwnDraws) {
    SeedRandomNumber(12345);
    EXPECT_EQ(RandomNumber(0), 0xad6fb866u);
    EXPECT_EQ(RandomNumber(0), 0x22c2f2e8u);
    EXPECT_EQ(RandomNumber(0), 0x1e97cf24u);
}

TEST(Random, ReseedingRepeatsTheSequence) {
    SeedRandomNumber(99);
    u32 first[300];
    for (u32 &v : first) v = RandomNumber(0);
    SeedRandomNumber(99);
    for (u32 v : first) ASSERT_EQ(RandomNumber(0), v);
}

TEST(Random, ResultIsTheRawDrawModuloN) {
    const u32 ranges[] = {1, 2, 3, 10, 1000, 65536, 0x7FFFFFFF, 0xFFFFFFFF};
    for (u32 n : ranges) {
        SeedRandomNumber(DefaultRandomSeed());
        u32 raw[200];
        for (u32 &v : raw) v = RandomNumber(0);
        SeedRandomNumber(DefaultRandomSeed());
        for (u32 v : raw) ASSERT_EQ(RandomNumber(n), v % n) << "n " << n;
    }
}

TEST(Random, OneAlwaysGivesZero) {
    SeedRandomNumber(7);
    for (int k = 0; k < 20000; k++) ASSERT_EQ(RandomNumber(1), 0u);
}

TEST(Random, RotatePairCarriesTheTopBitsAcross) {
    struct Case {
        u32 low, high, wantLow, wantHigh;
    };
    const Case cases[] = {
        {0x80000001, 0x00000002, 0x00000002, 0x00000005},
        {0x00000001, 0x80000000, 0x00000003, 0x00000000},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x40000000, 0x00000000, 0x80000000, 0x00000000},
    };
    for (const Case &c : cases) {
        u32 pair[2] = {c.low, c.high};
        RotatePair(pair);
        EXPECT_EQ(pair[0], c.wantLow);
        EXPECT_EQ(pair[1], c.wantHigh);
    }
}

} // namespace
