// LZHUF coder: round trips, known streams, bounded output and damaged streams.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/crc32.h"
#include "engine/core/lzhuf.h"

namespace {

std::vector<u8> Random(u32 n, u32 seed) {
    std::vector<u8> v(n);
    u32 x = seed * 2654435761u + 1;
    for (u8 &b : v) {
        x = x * 1664525u + 1013904223u;
        b = (u8)(x >> 24);
    }
    return v;
}

std::vector<u8> Text(u32 n) {
    static const char phrase[] = "Box this lap, box this lap; tyres are gone. ";
    std::vector<u8> v(n);
    for (u32 k = 0; k < n; k++) v[k] = (u8)phrase[k % (sizeof phrase - 1)];
    return v;
}

// Packs into a block of exactly the packed size (found with a generous first pass),
// so that any write past the end is caught by the address checker.
std::vector<u8> Pack(const std::vector<u8> &in) {
    std::vector<u8> big(in.size() * 3 + 64);
    u32 n = PackBuffer(in.data(), big.data(), (u32)in.size(), (u32)big.size());
    EXPECT_NE(n, 0xFFFFFFFFu);
    if (n == 0xFFFFFFFFu) return {};
    std::vector<u8> exact(n);
    EXPECT_EQ(PackBuffer(in.data(), exact.data(), (u32)in.size(), n), n);
    return exact;
}

TEST(Lzhuf, RoundTripsGeneratedBuffers) {
    const u32 lengths[] = {1, 2, 3, 59, 60, 61, 4095, 4096, 4097, 65537};
    struct Kind {
        const char *name;
        std::vector<u8> (*make)(u32);
    };
    const Kind kinds[] = {
        {"random", [](u32 n) { return Random(n, n); }},
        {"blanks", [](u32 n) { return std::vector<u8>(n, ' '); }},
        {"text", Text},
    };
    std::vector<std::vector<u8>> inputs;
    for (const Kind &k : kinds)
        for (u32 n : lengths) inputs.push_back(k.make(n));
    inputs.push_back(std::vector<u8>(100000, 0xA7));
    for (const std::vector<u8> &in : inputs) {
        std::vector<u8> packed = Pack(in);
        ASSERT_FALSE(packed.empty()) << in.size();
        std::vector<u8> out(in.size());
        ASSERT_EQ(UnpackBuffer(packed.data(), out.data(), (u32)out.size(), (u32)packed.size()), 0)
            << in.size();
        EXPECT_TRUE(out == in) << "length " << in.size() << " first byte " << (int)in[0];
    }
}

TEST(Lzhuf, KnownStreams) {
    struct Case {
        std::string text;
        std::vector<u8> packed;
    };
    const Case cases[] = {
        {"A", {0xE6, 0x80}},
        {"          ", {0x93, 0x00, 0x00}}, // one copy of 10 blanks out of the starting ring
        {"abracadabra abracadabra abracadabra",
         {0xF6, 0xFB, 0xBF, 0xD8, 0xBE, 0xFC, 0x1F, 0x08, 0xD0, 0x35, 0x08, 0x2C}},
    };
    for (const Case &c : cases) {
        std::vector<u8> in(c.text.begin(), c.text.end());
        EXPECT_EQ(Pack(in), c.packed) << c.text;
    }
}

// Text, blank runs, noise and near-repeats in turn: long enough that the
// adaptive counts are halved and the tree rebuilt many times over.
std::vector<u8> Mixed(u32 n) {
    std::vector<u8> v;
    v.reserve(n);
    std::vector<u8> text = Text(3000), noise = Random(n, 77);
    for (u32 block = 0; v.size() < n; ++block) {
        switch (block % 5) {
        case 0:
            v.insert(v.end(), text.begin() + block % 40, text.end());
            break;
        case 1:
            v.insert(v.end(), 700 + block % 300, (u8)(block * 31));
            break;
        case 2: {
            size_t from = v.size() % (noise.size() - 2500);
            v.insert(v.end(), noise.begin() + from, noise.begin() + from + 2500);
            break;
        }
        case 3:
            for (u32 k = 0; k < 2000; ++k) v.push_back((u8)(k * k >> 5));
            break;
        default: { // an earlier stretch again, with a few bytes changed
            std::vector<u8> again(v.end() - 4096, v.end() - 1024);
            for (u32 k = 0; k < again.size(); k += 97) again[k] ^= 0x5A;
            v.insert(v.end(), again.begin(), again.end());
        }
        }
    }
    v.resize(n);
    return v;
}

// The short pinned streams never count 32768 symbols, so they never see the tree
// rebuilt with halved counts; this one does, many times, and pins the result.
TEST(Lzhuf, LongMixedStreamIsPinned) {
    std::vector<u8> in = Mixed(1200000);
    std::vector<u8> packed(in.size() + in.size() / 4);
    u32 n = PackBuffer(in.data(), packed.data(), (u32)in.size(), (u32)packed.size());
    ASSERT_NE(n, 0xFFFFFFFFu);
    EXPECT_EQ(n, 813401u);
    EXPECT_EQ(Crc32(packed.data(), n), 0x68C75878u);
    std::vector<u8> out(in.size());
    ASSERT_EQ(UnpackBuffer(packed.data(), out.data(), (u32)out.size(), n), 0);
    EXPECT_TRUE(out == in);
}

TEST(Lzhuf, PackingIsDeterministic) {
    std::vector<u8> a = Text(20000), r = Random(5000, 9);
    std::vector<u8> first = Pack(a);
    Pack(r); // leaves other state behind
    EXPECT_EQ(Pack(a), first);
}

TEST(Lzhuf, BlanksPackSmall) {
    EXPECT_LT(Pack(std::vector<u8>(1000, ' ')).size(), 40u);
}

TEST(Lzhuf, ZeroLengthIsRefused) {
    u8 src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
    EXPECT_EQ(PackBuffer(src, dst, 0, sizeof dst), 0xFFFFFFFFu);
    EXPECT_EQ(UnpackBuffer(src, dst, 0, sizeof src), -1);
    EXPECT_EQ(dst[0], 9);
}

TEST(Lzhuf, PackNeverWritesPastCapacity) {
    // One byte packs to two: a quarter more than the input is not room enough.
    u8 one = 'A';
    u8 out[4] = {0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(PackBuffer(&one, out, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0x55);
    std::vector<u8> in = Random(3000, 4);
    u32 need = (u32)Pack(in).size();
    for (u32 capacity : {0u, 1u, need / 2, need - 1}) {
        std::vector<u8> block(capacity + 8, 0x55);
        EXPECT_EQ(PackBuffer(in.data(), block.data(), (u32)in.size(), capacity), 0xFFFFFFFFu)
            << capacity;
        for (u32 k = capacity; k < block.size(); k++) ASSERT_EQ(block[k], 0x55) << capacity;
    }
}

TEST(Lzhuf, EveryTruncationOfAStreamFails) {
    std::vector<u8> in = Text(3000);
    std::vector<u8> r = Random(700, 3);
    in.insert(in.end(), r.begin(), r.end());
    std::vector<u8> packed = Pack(in);
    for (u32 cut = 0; cut < packed.size(); cut++) {
        std::vector<u8> part(packed.begin(), packed.begin() + cut);
        std::vector<u8> out(in.size());
        EXPECT_EQ(UnpackBuffer(part.data(), out.data(), (u32)out.size(), cut), -1) << cut;
    }
}

TEST(Lzhuf, CopyRunningPastTheLengthFails) {
    // The first symbol of a run of blanks is a 60-byte copy.
    std::vector<u8> packed = Pack(std::vector<u8>(1000, ' '));
    std::vector<u8> out(30);
    EXPECT_EQ(UnpackBuffer(packed.data(), out.data(), 30, (u32)packed.size()), -1);
}

TEST(Lzhuf, DamagedStreamsStayInBounds) {
    // Flipped bits decode to something or fail, but never touch memory outside the
    // blocks (the address checker watches); exact-size blocks make that visible.
    std::vector<u8> in = Text(5000);
    std::vector<u8> packed = Pack(in);
    for (u32 k = 0; k < packed.size(); k += 7) {
        std::vector<u8> bad = packed;
        bad[k] ^= (u8)(1u << (k % 8));
        std::vector<u8> out(in.size());
        i32 rc = UnpackBuffer(bad.data(), out.data(), (u32)out.size(), (u32)bad.size());
        EXPECT_TRUE(rc == 0 || rc == -1);
    }
}

} // namespace
