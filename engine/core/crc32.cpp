// The standard CRC-32 (reflected, polynomial 0xEDB88320) of checksummed data.
#include "engine/core/crc32.h"
#include <array>

namespace {

constexpr std::array<u32, 256> MakeCrcTable() {
    std::array<u32, 256> table{};
    for (u32 n = 0; n < 256; n++) {
        u32 c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<u32, 256> CrcTable = MakeCrcTable();

} // namespace

u32 Crc32(const void *buffer, u32 length) {
    if (length == 0) return 0;
    const u8 *p = (const u8 *)buffer;
    u32 crc = 0xFFFFFFFFu;
    for (u32 k = 0; k < length; k++) crc = CrcTable[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
