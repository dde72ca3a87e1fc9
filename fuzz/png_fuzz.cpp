// Fuzz target: any bytes as a PNG picture, decoded and, when that succeeds,
// encoded again and decoded back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include "tools/png/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    RgbImage image, back;
    std::string error;
    if (!DecodePng(data, size, &image, &error)) return 0;
    std::vector<u8> bytes;
    if (!EncodePng(image, &bytes) || !DecodePng(bytes.data(), bytes.size(), &back, &error) ||
        back.pixels != image.pixels)
        abort();
    return 0;
}
