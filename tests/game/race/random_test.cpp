// The race's random table: its order of draws, the index the race clock sets,
// and the draws before the table exists.
#include <gtest/gtest.h>
#include "engine/core/random.h"
#include "game/race/race_random.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Checks the table of random entries that the race draws from. InitRandom fills it from a seed and
// puts the index at 0; Random then moves the index on, wrapping at the end, and returns the
// remainder of the entry it lands on. Because the move comes before the read, entry 0 is drawn
// only after a wrap.
class RandomTest : public RaceTest {};

TEST_F(RandomTest, TheTableIsTheEngineSequenceAndTheFirstDrawIsItsSecondEntry) {
    SeedRandomNumber(777);
    u32 sequence[4];
    for (u32 &v : sequence) v = RandomNumber(0xFFFFFFFFu);
    ASSERT_EQ(InitRandom(777), 1);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(RandomEntry(k), sequence[k]) << k;
    EXPECT_EQ(RandomIndex(), 0);
    EXPECT_EQ(Random(1000), sequence[1] % 1000);
    EXPECT_EQ(Random(1000), sequence[2] % 1000);
}

TEST_F(RandomTest, ZeroAndNegativeRangesGiveZeroAndStillMoveOn) {
    InitRandom(12345);
    for (i32 n : {0, -5, -0x7FFFFFFF}) {
        const u16 before = RandomIndex();
        EXPECT_EQ(Random(n), 0u) << n;
        EXPECT_EQ(RandomIndex(), (u16)(before + 1)) << n;
    }
    // The three draws above moved the index to 3 although they returned 0, so this one reads entry
    // 4.
    EXPECT_EQ(Random(1u << 30), RandomEntry(4) % (1u << 30));
}

TEST_F(RandomTest, TheIndexWrapsAndFollowsTheRaceClocksLowBits) {
    InitRandom(5);
    SetRandomIndex(1023);
    EXPECT_EQ(Random(0x7FFFFFFF), RandomEntry(0) % 0x7FFFFFFF);
    // Only the low bits count: the large part drops out and 17 remains, so the next draw reads
    // entry 18.
    SetRandomIndex(0xFFFFF000u + 17);
    EXPECT_EQ(RandomIndex(), 17);
    EXPECT_EQ(Random(0x7FFFFFFF), RandomEntry(18) % 0x7FFFFFFF);
}

TEST_F(RandomTest, TheRemainderOfALargeEntryIsUnsigned) {
    InitRandom(12345);
    u32 index = 0;
    // Looks for an entry with its top bit set whose signed remainder differs. For 0x80000000 the
    // unsigned remainder by 7 is 2, while the signed one is -2.
    while (index < RACE_RANDOM_ENTRIES &&
           (RandomEntry(index) < 0x80000000u ||
            (u32)((i32)RandomEntry(index) % 7) == RandomEntry(index) % 7))
        ++index;
    ASSERT_LT(index, RACE_RANDOM_ENTRIES);
    // One before the wanted entry, as the draw steps first. An index of 0 wraps to 0xFFFFFFFF,
    // whose low bits select the last entry, and the step leads back to 0.
    SetRandomIndex(index - 1);
    EXPECT_EQ(Random(7), RandomEntry(index) % 7);
}

TEST_F(RandomTest, TheSameSeedGivesTheSameTableAndAnotherSeedAnother) {
    InitRandom(12345);
    std::vector<u32> first;
    for (u32 k = 0; k < RACE_RANDOM_ENTRIES; ++k) first.push_back(RandomEntry(k));
    SeedRandomNumber(1);  // the engine generator moved on in between
    RandomNumber(10);
    InitRandom(12345);
    u32 differing = 0;
    for (u32 k = 0; k < RACE_RANDOM_ENTRIES; ++k) EXPECT_EQ(RandomEntry(k), first[k]);
    InitRandom(12346);
    for (u32 k = 0; k < RACE_RANDOM_ENTRIES; ++k) differing += RandomEntry(k) != first[k];
    EXPECT_GT(differing, RACE_RANDOM_ENTRIES / 2);
}

TEST_F(RandomTest, BeforeTheTableADrawIsReportedAndZero) {
    EXPECT_EQ(Random(100), 0u);
    EXPECT_NE(Shown().find("Random not set up\n"), std::string::npos);
    // Without a table the draw is 0, and even that must not pass a chance of 0.
    EXPECT_FALSE(PercentChance(0));
}

TEST_F(RandomTest, PercentChanceOfNoneAndAll) {
    InitRandom(3);
    for (u32 k = 0; k < 200; ++k) {
        EXPECT_FALSE(PercentChance(0));
        EXPECT_TRUE(PercentChance(100));
    }
    // Two calls in each of 200 rounds: a chance of 0 or 100 still costs one draw, though its
    // result is fixed.
    EXPECT_EQ(RandomIndex(), 400 % RACE_RANDOM_ENTRIES);
}

} // namespace
