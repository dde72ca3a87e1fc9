// Fuzz target: any bytes as a PNG picture, decoded and, when that succeeds,
// encoded again and decoded back to the same pixels. An input of even length
// has the CRC of each of its chunks made right first, so that changed headers
// and picture data reach the decoder past its CRC test.
// Seeds: seeds/png/*.png
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <zlib.h>
#include "tools/png/png.h"

namespace {

u32 Be32(const u8 *p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

void FixCrcs(std::vector<u8> &b) {
    for (size_t at = 8; at + 12 <= b.size();) {
        const u32 length = Be32(&b[at]);
        if (length > b.size() - at - 12) return;
        const u32 crc = (u32)crc32(0L, &b[at + 4], length + 4);
        for (int k = 0; k < 4; ++k) b[at + 8 + length + k] = (u8)(crc >> (24 - 8 * k));
        at += (size_t)length + 12;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
    std::vector<u8> given(input, input + size);
    if (size % 2 == 0) FixCrcs(given);
    const u8 *data = given.data();
    RgbImage image, back;
    std::string error;
    if (!DecodePng(data, size, &image, &error)) return 0;
    std::vector<u8> bytes;
    if (!EncodePng(image, &bytes) || !DecodePng(bytes.data(), bytes.size(), &back, &error) ||
        back.pixels != image.pixels)
        abort();
    return 0;
}
