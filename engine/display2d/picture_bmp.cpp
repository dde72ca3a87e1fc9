// 24-bit .bmp pictures: the reader widens them to 32 bits, the writer saves any
// registered picture in the standard padded-row layout.
#include <cstdio>
#include <cstring>
#include <string>
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_internal.h"

namespace {

// Converts between 24-bit .bmp files and pictures in memory. Loading checks the header, works out
// from the file size whether rows are padded, reads the rows packed at 3 bytes per pixel into the
// final buffer and then widens them there to 4. Saving builds the whole file in one temporary
// block, fetching each pixel as an RGB value, and writes it in a single call. Both return a
// failure value instead of a partial result.
constexpr u32 BMP_HEADER_BYTES = 54;

void PutLe16(u8 *p, u32 v) {
    p[0] = (u8)v, p[1] = (u8)(v >> 8);
}
void PutLe32(u8 *p, u32 v) {
    for (u32 k = 0; k < 4; ++k) p[k] = (u8)(v >> (8 * k));
}

// Rounds up to a multiple of 4: width 5 gives 15 bytes, stored as 16, while width 4 gives 12 and
// stays 12.
u32 PaddedRowBytes(u32 width) {
    return (width * 3 + 3) & ~3u;
}

} // namespace

u8 *LoadBmp(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut) {
    PicturePalette.Count = 0; // a true-colour picture carries no colour list
    u32 fileSize = FileSize(name);
    u16 file = FileOpen(name, "rb");
    if (file == NO_HANDLE) return nullptr;
    u8 head[BMP_HEADER_BYTES];
    bool ok =
        fileSize >= BMP_HEADER_BYTES && FileRead(file, head, BMP_HEADER_BYTES) == BMP_HEADER_BYTES;
    u32 width = 0, height = 0, rowBytes = 0, fileRowBytes = 0;
    if (ok) {
        width = ReadLe32(head + 18);
        height = ReadLe32(head + 22);
        // Height is read as unsigned, so a negative one, which marks a top-down file, exceeds
        // 0xFFFF and is refused.
        ok = head[0] == 'B' && head[1] == 'M' && ReadLe16(head + 28) == 24 &&
             ReadLe32(head + 30) == 0 && width >= 1 && width <= 0xFFFF && height >= 1 &&
             height <= 0xFFFF;
    }
    if (ok) {
        // Standard files pad each row to 4 bytes; older ones of ours wrote rows unpadded.
        rowBytes = width * 3;
        // Cannot wrap below zero, because ok already implies that the file holds at least a
        // header.
        u64 room = fileSize - BMP_HEADER_BYTES;
        if ((u64)PaddedRowBytes(width) * height <= room)
            fileRowBytes = PaddedRowBytes(width);
        else if ((u64)rowBytes * height <= room)
            fileRowBytes = rowBytes;
        else
            ok = false;
    }
    u64 outBytes = (u64)width * height * 4;
    // The buffer must hold the widened picture, 4 bytes per pixel, although the file supplies only
    // 3. This limit also keeps the 32-bit offsets used below from overflowing.
    if (ok && (outBytes > 0xFFFFFFF0u || (dest && destSize < outBytes))) ok = false;
    u8 *pixels = nullptr;
    if (ok) {
        printf("%d,%d\n", (int)width, (int)height);
        pixels = dest ? dest : (u8 *)QMalloc((u32)outBytes, "Memory for .bmp");
    }
    if (pixels) {
        // Rows are kept in file order; the pad bytes after each row are skipped.
        u32 pad = fileRowBytes - rowBytes;
        // At most 3 pad bytes follow a row.
        u8 skip[4];
        for (u32 row = 0; row < height && pixels; ++row) {
            if (FileRead(file, pixels + row * rowBytes, rowBytes) != rowBytes ||
                (pad && FileRead(file, skip, pad) != pad)) {
                // Only a block allocated here is freed. A caller's buffer stays the caller's, and
                // may already hold some rows when the load fails.
                if (!dest) QFree(pixels);
                pixels = nullptr;
            }
        }
    }
    FileClose(file);
    if (!pixels) return nullptr;
    // Widen in place from the last pixel back: B, G, R, 0.
    for (u32 k = width * height; k-- > 0;) {
        // All three bytes are taken before any is written, since source and target can overlap:
        // pixel 1 is read from bytes 3 to 5 and written to 4 to 7.
        u8 b = pixels[3 * k], g = pixels[3 * k + 1], r = pixels[3 * k + 2];
        pixels[4 * k] = b, pixels[4 * k + 1] = g, pixels[4 * k + 2] = r, pixels[4 * k + 3] = 0;
    }
    if (widthOut) *widthOut = (u16)width;
    if (heightOut) *heightOut = (u16)height;
    if (bitsOut) *bitsOut = 32;
    return pixels;
}

i16 SaveBmp(u16 n, const char *name) {
    const Bitmap *b = BitmapPointer(n);
    if (!b || !b->Pixels) return -1;
    std::string fileName;
    if (name) {
        fileName = name;
    } else {
        const char *own = FindBitmapName(b->Pixels);
        if (!own || !own[0]) return -1;
        // Room for four more characters and the terminator, in case the name has no extension to
        // replace.
        std::string out(strlen(own) + 5, '\0');
        ChangeExtension(own, out.data(), ".bmp");
        fileName = out.c_str();
    }
    u32 width = b->Width, height = b->Height;
    u32 rowBytes = PaddedRowBytes(width);
    u64 dataSize = (u64)rowBytes * height;
    if (dataSize + BMP_HEADER_BYTES > 0xFFFFFFF0u) return -1;
    u32 total = (u32)dataSize + BMP_HEADER_BYTES;
    u8 *block = (u8 *)QMalloc(total, "Temp memory for bmp save..");
    if (!block) return -1;
    // The zeros serve as row padding and as the header fields not set below, among them the
    // compression field, where 0 means uncompressed.
    memset(block, 0, total);
    block[0] = 'B', block[1] = 'M';
    PutLe32(block + 2, total);
    PutLe32(block + 10, BMP_HEADER_BYTES);
    PutLe32(block + 14, 40);
    PutLe32(block + 18, width);
    PutLe32(block + 22, height);
    PutLe16(block + 26, 1);
    PutLe16(block + 28, 24);
    PutLe32(block + 34, (u32)dataSize);
    for (u32 row = 0; row < height; ++row) {
        u8 *out = block + BMP_HEADER_BYTES + row * rowBytes;
        i32 y = (i32)(height - 1 - row); // bottom row first
        for (u32 x = 0; x < width; ++x) {
            u32 rgb = (u32)GetBitmapPixelRgb(n, (i32)x, y);
            // The low byte goes first, so 0x112233 is stored as 33 22 11.
            out[3 * x] = (u8)rgb, out[3 * x + 1] = (u8)(rgb >> 8), out[3 * x + 2] = (u8)(rgb >> 16);
        }
    }
    u16 file = FileOpen(fileName.c_str(), "wb");
    i16 result = -1;
    if (file != NO_HANDLE) {
        if (FileWrite(file, block, total) == total) result = 0;
        FileClose(file);
    }
    QFree(block);
    return result;
}
