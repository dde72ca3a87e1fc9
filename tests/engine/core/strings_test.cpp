// String wrappers: number texts in any radix, comparisons.
#include <gtest/gtest.h>
#include <string>
#include "engine/core/strings.h"

namespace {

TEST(Strings, IntegerToString) {
    struct Case {
        i32 value, radix;
        const char *text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {1234, 10, "1234"},
        {-1234, 10, "-1234"},
        {-2147483647 - 1, 10, "-2147483648"},
        {255, 16, "ff"},
        {-1, 16, "ffffffff"},
        {-1, 2, "11111111111111111111111111111111"},
        {35, 36, "z"},
        {5, 1, ""},
        {5, 37, ""},
    };
    for (const Case &c : cases) {
        char buffer[34];
        EXPECT_EQ(IntegerToString(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
        EXPECT_STREQ(LongToString(c.value, buffer, c.radix), c.text);
    }
}

TEST(Strings, Comparisons) {
    EXPECT_EQ(CompareNoCase("Car.DAT", "car.dat"), 0);
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(StringCompare("abc", "abc"), 0);
    EXPECT_EQ(StringCompare("abc", "abd"), -1);
    EXPECT_EQ(StringCompare("b", "a"), 1);
    // Bytes above 127 sort after ASCII, never as negative characters.
    EXPECT_EQ(StringCompare("\xE9", "z"), 1);
    EXPECT_EQ(StringCompare("Z", "a"), -1);
}

TEST(Strings, CopyAppendLength) {
    char buffer[32];
    EXPECT_EQ(StringCopy(buffer, "car"), buffer);
    EXPECT_EQ(StringAppend(buffer, ".dat"), buffer);
    EXPECT_STREQ(buffer, "car.dat");
    EXPECT_EQ(StringLength(buffer), 7u);
    EXPECT_EQ(StringLength(""), 0u);
}

} // namespace
