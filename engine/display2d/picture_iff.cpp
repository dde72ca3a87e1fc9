// IFF pictures (.lbm, .bbm): chunks found by identifier within the block, plain
// or ByteRun1 bodies, 4-plane pictures widened to one colour index per byte.
#include <cstring>
#include <string>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_internal.h"
#include "engine/display2d/iff_picture.h"

namespace {

// ByteRun1 turns 2 bytes into at most 129: a body promising more than this
// many bytes per input byte is broken before anything is allocated.
constexpr u64 MAX_RUN_EXPANSION = 65;
// Holds the longest run.
constexpr u32 MIN_RUN_BUFFER = 129;

struct IffLayout {
    u16 width, height;
    u8 planes;      // 8, or 4 for two pixels per byte
    u8 compression; // 0 none, else ByteRun1
    const u8 *colours;
    u32 colourBytes; // 0 when the colour map cannot be taken
    const u8 *body;
    u32 bodyAvailable; // bytes from the body's start to the end of the block
    u32 bodyBytes;     // decoded bytes: width x height, halved for 4 planes
};

// Where the next chunk search starts: after the previous chunk's data when that
// lies inside the block, else just after its identifier.
u32 NextSearchStart(u32 chunk, u32 chunkSize, u32 blockSize) {
    u64 after = (u64)chunk + 8 + chunkSize + (chunkSize & 1);
    return after < blockSize ? (u32)after : chunk + 4;
}

i64 FindChunkFrom(const u8 *data, u32 size, u32 start, const char *id) {
    const u8 *found = start < size ? FindIffChunk(data + start, size - start, id) : nullptr;
    return found ? found - data : -1;
}

bool ParseIff(const u8 *data, u32 size, IffLayout *out) {
    if (!data) return false;
    i64 bmhd = FindChunkFrom(data, size, 0, "BMHD");
    if (bmhd < 0 || (u64)bmhd + 19 > size) return false;
    const u8 *h = data + bmhd;
    out->width = (u16)ReadBe16(h + 8);
    out->height = (u16)ReadBe16(h + 10);
    i8 planes = (i8)h[16];
    out->compression = h[18];
    if (out->width == 0 || out->height == 0 || (planes != 8 && planes != 4)) return false;
    out->planes = (u8)planes;
    out->bodyBytes = (u32)out->width * out->height;
    if (planes == 4) out->bodyBytes /= 2;

    i64 cmap = FindChunkFrom(data, size, NextSearchStart((u32)bmhd, ReadBe32(h + 4), size), "CMAP");
    if (cmap < 0 || (u64)cmap + 8 > size) return false;
    u32 cmapSize = ReadBe32(data + cmap + 4);
    out->colours = data + cmap + 8;
    out->colourBytes = cmapSize <= 768 && (u64)cmap + 8 + cmapSize <= size ? cmapSize : 0;

    i64 body = FindChunkFrom(data, size, NextSearchStart((u32)cmap, cmapSize, size), "BODY");
    if (body < 0 || (u64)body + 8 > size) return false;
    out->body = data + body + 8;
    out->bodyAvailable = size - (u32)(body + 8);

    u64 limit =
        out->compression ? (u64)out->bodyAvailable * MAX_RUN_EXPANSION : (u64)out->bodyAvailable;
    return out->bodyBytes <= limit;
}

// Where decoded bytes go: a memory block, or a file through the run buffer.
struct RunOutput {
    u8 *dest;
    u32 done;
    u16 file;
    u8 *runBuffer;
    u32 runBufferSize;
};

void EmitCopy(RunOutput &o, const u8 *source, u32 count) {
    if (!count) return;
    if (o.dest)
        memcpy(o.dest + o.done, source, count);
    else
        FileWrite(o.file, source, count);
    o.done += count;
}

void EmitFill(RunOutput &o, u8 value, u32 count) {
    if (!count) return;
    if (o.dest) {
        memset(o.dest + o.done, value, count);
    } else {
        for (u32 left = count; left;) {
            u32 piece = left < o.runBufferSize ? left : o.runBufferSize;
            memset(o.runBuffer, value, piece);
            FileWrite(o.file, o.runBuffer, piece);
            left -= piece;
        }
    }
    o.done += count;
}

// The part of [column, column + count) that lies before keep.
u32 KeptPart(u32 column, u32 count, u32 keep) {
    if (column >= keep) return 0;
    return count < keep - column ? count : keep - column;
}

// How the body's bytes are laid out: `rows` rows of `stored` bytes, of which
// the first `keep` are picture. ByteRun1 rows of an odd width are stored padded
// to an even length, as IFF rows are, and decoded row by row with the pad
// dropped; every other body is one stream of the picture's bytes.
struct BodyRows {
    u32 rows, stored, keep;
};
BodyRows RowsOf(const IffLayout &l) {
    if (l.compression && l.planes == 8 && (l.width & 1)) return {l.height, l.width + 1u, l.width};
    return {1, l.bodyBytes, l.bodyBytes};
}

// Runs stop at the end of their row and reading stops at the end of the block;
// false when the body ends before the picture does.
bool DecodeBody(const IffLayout &l, RunOutput &o) {
    if (!l.compression) {
        if (l.bodyAvailable < l.bodyBytes) return false;
        EmitCopy(o, l.body, l.bodyBytes);
        return true;
    }
    BodyRows r = RowsOf(l);
    const u8 *in = l.body, *end = l.body + l.bodyAvailable;
    for (u32 row = 0; row < r.rows; ++row) {
        u32 column = 0;
        while (column < r.stored) {
            if (in >= end) return false;
            i32 n = (i8)*in++;
            if (n >= 0) {
                u32 count = (u32)n + 1;
                u32 take = count < r.stored - column ? count : r.stored - column;
                if ((u32)(end - in) < take) return false;
                EmitCopy(o, in, KeptPart(column, take, r.keep));
                // A literal cut at the row's end is consumed whole.
                in += count < (u32)(end - in) ? count : (u32)(end - in);
                column += take;
            } else {
                u32 count = (u32)(1 - n);
                if (in >= end) return false;
                u8 value = *in++;
                u32 take = count < r.stored - column ? count : r.stored - column;
                EmitFill(o, value, KeptPart(column, take, r.keep));
                column += take;
            }
        }
    }
    return true;
}

// Two pixels per byte, high nibble first, widened in place to one per byte from
// the last pixel back (each target lies at or after every byte still to be
// read). An odd pixel count leaves the last pixel without a nibble: it is 0.
void WidenNibbles(u8 *pixels, const IffLayout &l) {
    u32 count = (u32)l.width * l.height;
    for (u32 k = count; k-- > 0;) {
        u8 byte = k / 2 < l.bodyBytes ? pixels[k / 2] : 0;
        pixels[k] = (k & 1) ? (byte & 0x0F) : (byte >> 4);
    }
}

u8 *LoadWhole(const char *name, u32 *size) {
    *size = 0;
    u8 *data = (u8 *)LoadFile(name, nullptr, "rb", 0xFFFFFFFF, size);
    // A file served by the load hook has no size reported: take its block's.
    if (data && *size == 0 && IsQMalloced(data))
        *size = QMallocSize(data) - 4; // the size counts the guard
    return data;
}

} // namespace

const u8 *FindIffChunk(const u8 *data, u32 size, const char *identifier) {
    // An identifier of another length names no chunk (and is read no further
    // than its end).
    if (!data || !identifier || strnlen(identifier, 5) != 4 || size < 4) return nullptr;
    for (u32 k = 0; k + 4 <= size; ++k)
        if (data[k] == (u8)identifier[0] && memcmp(data + k, identifier, 4) == 0) return data + k;
    return nullptr;
}

u8 *DecodeIffPicture(const u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                     u8 *dest, u32 destSize) {
    PicturePalette.Count = 0;
    IffLayout l;
    if (!ParseIff(data, dataSize, &l)) return nullptr;
    u32 pixelBytes = (u32)l.width * l.height;
    if (dest && destSize < pixelBytes) return nullptr;
    u8 *pixels = dest ? dest : (u8 *)QMalloc(pixelBytes, "LBM destination.");
    if (!pixels) return nullptr;
    RunOutput o = {pixels, 0, NO_HANDLE, nullptr, 0};
    if (!DecodeBody(l, o)) {
        if (!dest) QFree(pixels);
        return nullptr;
    }
    if (l.planes == 4) WidenNibbles(pixels, l);
    if (l.colourBytes) {
        memcpy(PicturePalette.Rgb, l.colours, l.colourBytes);
        PicturePalette.Count = (u16)(l.colourBytes / 3);
    }
    if (widthOut) *widthOut = l.width;
    if (heightOut) *heightOut = l.height;
    if (bitsOut) *bitsOut = 8;
    return pixels;
}

u8 *LoadLbm(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut) {
    PicturePalette.Count = 0;
    u32 size;
    u8 *data = LoadWhole(name, &size);
    if (!data) return nullptr;
    u8 *pixels = DecodeIffPicture(data, size, widthOut, heightOut, bitsOut, dest, destSize);
    QFree(data);
    return pixels;
}

u8 *LoadBbm(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut) {
    PicturePalette.Count = 0;
    u32 size;
    u8 *data = LoadWhole(name, &size);
    if (!data) return nullptr;
    IffLayout l;
    u8 *pixels = nullptr;
    if (ParseIff(data, size, &l)) {
        u32 pixelBytes = (u32)l.width * l.height;
        u8 *block = dest;
        if (!block) {
            std::string tag = std::string("BBM destination. (") + name + ").";
            block = (u8 *)QMalloc(pixelBytes, tag.c_str());
            destSize = pixelBytes;
        }
        if (block) {
            pixels = DecodeIffPicture(data, size, widthOut, heightOut, bitsOut, block, destSize);
            if (!pixels && !dest) QFree(block);
        }
    }
    QFree(data);
    return pixels;
}

u8 *DecodeIffRuns(const u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                  u8 *dest, u32 destSize, u16 file) {
    IffLayout l;
    if (!ParseIff(data, dataSize, &l)) return nullptr;
    RunOutput o = {nullptr, 0, file, nullptr, 0};
    if (file == NO_HANDLE) {
        if (!dest || destSize < l.bodyBytes) return nullptr;
        o.dest = dest;
    } else {
        u32 bytes = (u32)l.width * 10;
        if (bytes < MIN_RUN_BUFFER) bytes = MIN_RUN_BUFFER;
        o.runBuffer = (u8 *)QMalloc(bytes, "LBM destination.");
        o.runBufferSize = bytes;
        if (!o.runBuffer) return nullptr;
    }
    if (!DecodeBody(l, o)) {
        if (o.runBuffer) QFree(o.runBuffer);
        return nullptr;
    }
    if (widthOut) *widthOut = l.width;
    if (heightOut) *heightOut = l.height;
    if (bitsOut) *bitsOut = l.planes;
    return o.runBuffer ? o.runBuffer : dest;
}

u8 *UnpackIffToRaw(const char *sourceName, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
                   const char *destName) {
    // The source first, so a missing picture leaves no file open behind it.
    u32 size;
    u8 *data = LoadWhole(sourceName, &size);
    if (!data) return nullptr;
    u16 file = FileOpen(destName, "wb");
    u8 *runs = nullptr;
    if (file != NO_HANDLE) {
        runs = DecodeIffRuns(data, size, widthOut, heightOut, bitsOut, nullptr, 0, file);
        FileClose(file);
    }
    QFree(data);
    return runs;
}
