// Day numbers and their texts.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include "engine/core/dates.h"

namespace {

// Checks day numbers and their texts against fixed cases, the system clock and a fixed layout.
TEST(Dates, DateText) {
    struct Case {
        u32 day;
        const char *text;
    };
    // Months count as 31 days and years as 366, and both start at 0: 365 is 11 x 31 + 24, hence
    // 24-11-0.
    const Case cases[] = {
        {0, "0-0-0"},   {30, "30-0-0"},      {31, "0-1-0"}, {365, "24-11-0"},
        {366, "0-0-1"}, {45000, "7-11-122"}, // 45000 = 122 x 366 + 348; 348 = 11 x 31 + 7
    };
    for (const Case &c : cases) {
        char out[32];
        EXPECT_EQ(DateText(c.day, out), 0);
        EXPECT_STREQ(out, c.text) << c.day;
    }
}

TEST(Dates, DayNumberIsDaysSince1970Plus25550) {
    // The clock is read on both sides of the call, so a midnight in between does not fail the
    // test.
    u32 before = (u32)(time(nullptr) / 86400) + 25550;
    u32 day = DayNumber();
    u32 after = (u32)(time(nullptr) / 86400) + 25550;
    EXPECT_GE(day, before);
    EXPECT_LE(day, after);
}

TEST(Dates, DateTimeTextHasTheStandardShape) {
    char out[32];
    EXPECT_EQ(DateTimeText(out), 0);
    // "Wed Jun 30 21:49:08 1993\n"
    ASSERT_EQ(strlen(out), 25u) << out;
    EXPECT_EQ(out[3], ' ');
    EXPECT_EQ(out[7], ' ');
    EXPECT_EQ(out[13], ':');
    EXPECT_EQ(out[16], ':');
    EXPECT_EQ(out[24], '\n');
}

} // namespace
