// Walks the chunks of a RIFF WAVE file to its PCM format and sample data.
#include "platform/host/wav_file.h"
#include <cstring>

namespace {

constexpr u16 FORMAT_PCM = 1;

u32 Read32(const u8 *p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

u16 Read16(const u8 *p) {
    return (u16)(p[0] | p[1] << 8);
}

} // namespace

bool ParseWav(const u8 *bytes, size_t size, HostSoundFormat *format, const u8 **data, u32 *length) {
    if (!bytes || size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    HostSoundFormat found = {};
    size_t at = 12;
    while (at + 8 <= size) {
        const u8 *chunk = bytes + at;
        u64 chunkSize = Read32(chunk + 4);
        size_t body = at + 8;
        size_t present = size - body;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || present < 16) return false;
            const u8 *f = bytes + body;
            if (Read16(f) != FORMAT_PCM) return false;
            found.channels = Read16(f + 2);
            found.rate = Read32(f + 4);
            found.bits = Read16(f + 14);
            if ((found.channels != 1 && found.channels != 2) ||
                (found.bits != 8 && found.bits != 16) || found.rate == 0)
                return false;
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            // The format must come first: nothing says how to read data before it.
            if (!haveFormat) return false;
            u64 usable = chunkSize < present ? chunkSize : present;
            u32 frame = found.channels * found.bits / 8;
            *format = found;
            *data = bytes + body;
            *length = (u32)(usable - usable % frame);
            return true;
        }
        // Chunks are padded to an even length.
        u64 next = (u64)body + chunkSize + (chunkSize & 1);
        if (next > size) break;
        at = (size_t)next;
    }
    return false;
}
