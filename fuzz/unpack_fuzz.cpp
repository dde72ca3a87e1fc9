// Fuzz target: arbitrary bytes as a packed stream for UnpackBuffer, and as input
// to PackBuffer with a tight output block, whose result must unpack to the input.
// No seeds: the data set holds packed streams only inside its archive.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include "engine/core/lzhuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    // The first four bytes choose the unpacked length (at most 64 KB) and the room
    // given to the packer; the rest is the stream.
    u32 word;
    memcpy(&word, data, 4);
    const u8 *stream = data + 4;
    u32 streamSize = (u32)(size - 4);
    u32 length = word % (1u << 16) + 1;
    // Exactly the length, and not cleared (that would cost more than the unpacking):
    // any write past it is caught.
    std::unique_ptr<u8[]> out(new u8[length]);
    UnpackBuffer(stream, out.get(), length, streamSize);

    if (streamSize == 0) return 0;
    u32 capacity = streamSize * (word >> 30) / 2 + (word >> 20 & 0x3FF) % 64;
    std::vector<u8> packed(capacity);
    u32 n = PackBuffer(stream, packed.data(), streamSize, capacity);
    if (n == 0xFFFFFFFF) return 0;
    if (n > capacity) abort();
    std::vector<u8> back(streamSize);
    if (UnpackBuffer(packed.data(), back.data(), streamSize, n) != 0 ||
        memcmp(back.data(), stream, streamSize) != 0)
        abort();
    return 0;
}
