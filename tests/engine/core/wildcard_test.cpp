// Wildcard result codes, sets and ranges, and pattern lists.
#include <gtest/gtest.h>
#include "engine/core/wildcard.h"

namespace {

TEST(Wildcard, ResultCodes) {
    struct Case {
        const char *pattern, *name;
        i16 result;
    };
    const Case cases[] = {
        {"", "", 1},
        {"", "a", 2},
        {"*.c", "main.c", 1},
        {"*.c", "main.cpp", 3},
        {"*.c", "main.h", 3},
        {"*.C", "main.c", 3}, // case-sensitive
        {"[a-c]x", "bx", 1},
        {"[c-a]x", "bx", 1}, // a range may run either way
        {"[!a-c]x", "bx", 4},
        {"[^a-c]x", "dx", 1},
        {"[a-c]x", "dx", 4},
        {"[abc", "a", 6},
        {"[]a]", "a", 6},
        {"[!]a]", "a", 6},
        {"[a-]", "a", 6},
        {"[a-", "b", 6},
        {"[\\]]", "]", 1},
        {"[\\-x]", "-", 1},
        {"[a\\-]x", "-x", 1},
        {"abc*", "ab", 3},
        {"abc*", "abc", 1},
        {"abc**", "abc", 3}, // only a single star may stand for nothing at the end
        {"ab", "abc", 2},
        {"abd", "abc", 5},
        {"a?c", "abc", 1},
        {"a?c", "ac", 3},
        {"*", "", 1},
        {"*", "anything", 1},
        {"*?", "", 3},
        {"*??", "a", 3},
        {"*??", "ab", 1},
        {"*x*y", "axbxcy", 1},
        {"*[0-9].raw", "snap12.raw", 1},
        {"*[0-9", "snap12", 6},
        {"*.c", "", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.result)
            << "'" << c.pattern << "' '" << c.name << "'";
}

TEST(Wildcard, IsWildcardMatchOnlyForCodeOne) {
    EXPECT_EQ(IsWildcardMatch("*.dat", "car.dat"), 1);
    EXPECT_EQ(IsWildcardMatch("*.dat", "car.da"), 0);
    EXPECT_EQ(IsWildcardMatch("[x", "x"), 0);
}

TEST(Wildcard, IsWildcardPattern) {
    EXPECT_EQ(IsWildcardPattern("car.dat"), 0);
    EXPECT_EQ(IsWildcardPattern(""), 0);
    EXPECT_EQ(IsWildcardPattern("car*"), 1);
    EXPECT_EQ(IsWildcardPattern("c?r"), 1);
    EXPECT_EQ(IsWildcardPattern("[ab]"), 1);
}

TEST(Wildcard, PatternLists) {
    const char *const empty[] = {nullptr};
    const char *const shapes[] = {"*.obs", "tree*", nullptr};
    const char *const cars[] = {"car?", nullptr};
    struct Case {
        const char *name;
        const char *const *include, *const *exclude;
        i16 result;
    };
    const Case cases[] = {
        {"anything", nullptr, nullptr, 1}, {"anything", empty, nullptr, 0},
        {"house.obs", shapes, nullptr, 1}, {"tree2", shapes, nullptr, 1},
        {"car1", shapes, nullptr, 0},      {"car1", nullptr, empty, 1},
        {"car1", nullptr, cars, 0},        {"car12", nullptr, cars, 1},
        {"car1", empty, cars, 0},  // the include list is not looked at
        {"tree2", empty, cars, 1}, // nor here, though it is empty
        {"car1", shapes, empty, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchPatternList(c.name, c.include, c.exclude), c.result) << c.name;
}

} // namespace
