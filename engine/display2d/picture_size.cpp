// How many bytes of picture data a picture file's header describes, so that an
// archive can announce the memory its pictures need.
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_internal.h"
#include "engine/display2d/iff_picture.h"

u32 BitmapPixelCount(const char *name, const u8 *header, u32 headerSize, u32 fallback) {
    if (!header) return fallback;
    if (HasExtension(name, ".lbm") || HasExtension(name, ".bbm")) {
        const u8 *bmhd = FindIffChunk(header, headerSize, "BMHD");
        if (!bmhd || (u64)(bmhd - header) + 12 > headerSize) return fallback;
        return ReadBe16(bmhd + 8) * ReadBe16(bmhd + 10);
    }
    if (HasExtension(name, ".bif")) {
        if (headerSize < 12) return fallback;
        // The pixel bytes as the reader sizes them: whole bytes per pixel.
        u64 bytes =
            PictureBytes(ReadLe16(header + 4), ReadLe16(header + 6), (u16)ReadLe16(header + 2));
        if (ReadLe16(header) & 1) {
            if (headerSize < 14) return fallback;
            bytes += 3 * ReadLe16(header + 12);
        }
        return bytes > 0xFFFFFFFFu ? fallback : (u32)bytes;
    }
    return fallback;
}
