// The load callback: counter handed to the routine, reset, and no routine set.
#include <gtest/gtest.h>
#include <vector>
#include "engine/core/load_callback.h"

namespace {

std::vector<u32> Seen;
void Record(u32 counter) {
    Seen.push_back(counter);
}

TEST(LoadCallback, RoutineSeesTheCounterBeforeItCounts) {
    Seen.clear();
    ASSERT_EQ(SetLoadCallback(Record), 0);
    ASSERT_EQ(ResetLoadCallbackCount(), 0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(CallLoadCallback(), 0);
    ResetLoadCallbackCount();
    EXPECT_EQ(CallLoadCallback(), 0);
    EXPECT_EQ(Seen, (std::vector<u32>{0, 1, 2, 0}));
    SetLoadCallback(nullptr);
}

TEST(LoadCallback, NoRoutineGivesMinusOne) {
    SetLoadCallback(nullptr);
    EXPECT_EQ(CallLoadCallback(), -1);
}

} // namespace
