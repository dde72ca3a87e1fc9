// CRC-32 against the standard check values and a bitwise reference.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/core/crc32.h"

namespace {

// Bit at a time, straight from the polynomial, no table.
u32 BitwiseCrc(const u8 *p, u32 n) {
    u32 crc = 0xFFFFFFFF;
    for (u32 k = 0; k < n; k++) {
        crc ^= p[k];
        for (int b = 0; b < 8; b++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

TEST(Crc32, StandardCheckValues) {
    struct Case {
        const char *text;
        u32 crc;
    };
    const Case cases[] = {
        {"abc", 0x352441C2},
        {"123456789", 0xCBF43926},
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case &c : cases) EXPECT_EQ(Crc32(c.text, (u32)strlen(c.text)), c.crc) << c.text;
}

TEST(Crc32, EmptyBufferIsZero) {
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Crc32, AgreesWithBitwiseReferenceOnEveryByteValue) {
    std::vector<u8> data(4099);
    u32 x = 1;
    for (u8 &b : data) b = (u8)((x = x * 1103515245 + 12345) >> 16);
    for (u32 n : {1u, 2u, 255u, 256u, 1000u, 4099u})
        EXPECT_EQ(Crc32(data.data(), n), BitwiseCrc(data.data(), n)) << n;
}

// The checksum is taken in wide steps where it can be: every start alignment and
// every short tail must agree with the byte-at-a-time reference.
TEST(Crc32, AgreesAtEveryAlignmentAndLength) {
    std::vector<u8> data(64 + 300);
    u32 x = 7;
    for (u8 &b : data) b = (u8)((x = x * 1103515245 + 12345) >> 16);
    for (u32 start = 0; start < 64; ++start)
        for (u32 n = 1; n <= 300; ++n)
            ASSERT_EQ(Crc32(data.data() + start, n), BitwiseCrc(data.data() + start, n))
                << "start " << start << " length " << n;
}

// Blocks chained in any cut give the CRC of the whole run; an empty block
// leaves the running value alone.
TEST(Crc32, ChainedBlocksGiveTheCrcOfTheirConcatenation) {
    const char *text = "The quick brown fox jumps over the lazy dog";
    const u32 n = (u32)strlen(text);
    for (u32 cut : {0u, 1u, 7u, 20u, n}) {
        u32 crc = Crc32Continue(0, text, cut);
        crc = Crc32Continue(crc, text + cut, 0);
        crc = Crc32Continue(crc, text + cut, n - cut);
        EXPECT_EQ(crc, 0x414FA339u) << cut;
    }
    EXPECT_EQ(Crc32Continue(0x12345678, nullptr, 0), 0x12345678u);
}

} // namespace
