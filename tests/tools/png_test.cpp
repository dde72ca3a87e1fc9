// PNG writing and reading: exact round trips, every row filter, and refusal of
// damaged or oversized files without reading past them.
#include <gtest/gtest.h>
#include <zlib.h>
#include "tools/png/png.h"

namespace {

// Builds small RGB gradients and checks the PNG encoder and decoder with them. One test sends a
// picture through both; the others feed the decoder files assembled here with zlib, so that row
// filters and damage can be chosen freely. The damaged files start from a good one or from single
// chunks, and the encoder is also given pictures it must refuse.
RgbImage Gradient(i32 w, i32 h) {
    RgbImage image;
    image.width = w, image.height = h;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            image.pixels.push_back((u8)(x * 8));
            image.pixels.push_back((u8)(y * 8));
            image.pixels.push_back((u8)(x * y));
        }
    return image;
}

// A PNG built by hand: the given filter on every row, chunks as given.
std::vector<u8> Chunk(const char *type, const std::vector<u8> &body) {
    std::vector<u8> out;
    u32 n = (u32)body.size();
    // The length is stored high byte first and counts the body alone.
    for (int s = 24; s >= 0; s -= 8) out.push_back((u8)(n >> s));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers type and body but not the length: a 3-byte body gives 7 bytes, starting at
    // offset 4.
    uLong crc = crc32(0, out.data() + 4, n + 4);
    for (int s = 24; s >= 0; s -= 8) out.push_back((u8)(crc >> s));
    return out;
}

// Writes each row as a filter byte and the differences from that filter's prediction, then wraps
// the packed rows in a complete file. Filter 5 has no predictor, so its bytes go out unchanged
// under an unknown number.
std::vector<u8> Filtered(const RgbImage &image, u8 filter) {
    size_t stride = (size_t)image.width * 3;
    std::vector<u8> raw;
    for (i32 y = 0; y < image.height; ++y) {
        raw.push_back(filter);
        const u8 *row = &image.pixels[y * stride], *up = y ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are the same component one pixel left, above, and above left; those
            // outside the picture count as 0.
            int a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            // The Paeth choice: with a 10, b 20 and c 15, p is 15 and c is nearest. Ties go to a,
            // then b.
            int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
            int predictor[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // Differences wrap modulo 256: 5 predicted as 10 is stored as 251.
            raw.push_back((u8)(row[i] - (filter < 5 ? predictor[filter] : 0)));
        }
    }
    uLongf size = compressBound(raw.size());
    std::vector<u8> packed(size);
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    // Only the low byte of each dimension is filled in, so pictures here must stay under 256
    // pixels each way.
    std::vector<u8> header = {0, 0, 0, (u8)image.width, 0, 0, 0, (u8)image.height, 8, 2, 0, 0, 0};
    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (auto &c : {Chunk("IHDR", header), Chunk("tEXt", {'a', 0, 'b'}), Chunk("IDAT", packed), Chunk("IEND", {})})
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

TEST(Png, WrittenPicturesReadBackExactly) {
    RgbImage image = Gradient(13, 7), back;
    std::vector<u8> bytes;
    ASSERT_TRUE(EncodePng(image, &bytes));
    std::string error;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(back.width, 13);
    EXPECT_EQ(back.height, 7);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(Png, EveryRowFilterIsUndone) {
    RgbImage image = Gradient(9, 6);
    for (u8 filter = 0; filter <= 4; ++filter) {
        std::vector<u8> bytes = Filtered(image, filter);
        RgbImage back;
        std::string error;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), &back, &error)) << (int)filter << error;
        EXPECT_EQ(back.pixels, image.pixels) << (int)filter;
    }
}

TEST(Png, DamagedFilesAreRefused) {
    RgbImage image = Gradient(9, 6);
    std::vector<u8> good = Filtered(image, 4);
    struct Case {
        const char *name;
        std::vector<u8> bytes;
        const char *error;
    };
    std::vector<Case> cases;
    // The cuts fall at nothing, inside the signature, just after it, inside IHDR and inside tEXt;
    // the last two lose one byte of IDAT's CRC with all 12 of IEND, and the final byte.
    for (size_t cut : {0ul, 7ul, 8ul, 20ul, 40ul, good.size() - 13, good.size() - 1})
        cases.push_back({"truncated", std::vector<u8>(good.begin(), good.begin() + cut), nullptr});
    std::vector<u8> crc = good;
    // Byte 20 is the first of IHDR's height; its stored CRC is left as it was.
    crc[20] ^= 1;
    cases.push_back({"crc", crc, "chunk CRC mismatch"});
    std::vector<u8> filter = Filtered(image, 5);
    cases.push_back({"filter", filter, "unknown row filter"});
    std::vector<u8> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Both sides are 65536 and the CRC is right, so the size itself has to be refused.
    auto ihdr = Chunk("IHDR", {0, 1, 0, 0, 0, 1, 0, 0, 8, 2, 0, 0, 0});
    huge.insert(huge.end(), ihdr.begin(), ihdr.end());
    cases.push_back({"huge", huge, "picture size out of range"});
    std::vector<u8> grey = good;
    // Signature 8, length and type 8, then offset 9 in the body: the colour type, set to
    // greyscale.
    grey[8 + 8 + 9] = 0;
    // The chunk is rebuilt with a matching CRC, or the mismatch could be reported instead.
    auto fixed = Chunk("IHDR", std::vector<u8>(grey.begin() + 16, grey.begin() + 29));
    std::copy(fixed.begin(), fixed.end(), grey.begin() + 8);
    cases.push_back({"grey", grey, "only 8-bit RGB without interlacing is read"});
    for (const Case &c : cases) {
        RgbImage back;
        // A marker that shows a refused file leaves the caller's width alone.
        back.width = 99;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), &back, &error)) << c.name;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.name;
        }
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(back.width, 99) << c.name;
    }
}

TEST(Png, EmptyOrMismatchedPicturesAreNotWritten) {
    RgbImage empty, odd = Gradient(4, 4);
    // One byte short: 47 where 4 x 4 pixels need 48.
    odd.pixels.pop_back();
    std::vector<u8> bytes;
    EXPECT_FALSE(EncodePng(empty, &bytes));
    EXPECT_FALSE(EncodePng(odd, &bytes));
}

} // namespace
