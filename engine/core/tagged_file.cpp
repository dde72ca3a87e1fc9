// Tagged data files and the number readers of marked lines.
//
// A tagged file is its 4-byte tag followed by lines, each stored as a
// little-endian u16 length and that many scrambled bytes. Each line's bytes are
// XORed with a stream from a small generator seeded by the key and the line's
// length, so lines can be read one at a time without any state across lines.
// Files of the first kind use a fixed key, files of the second the per-run key.
#include "engine/core/tagged_file.h"
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/system.h"

namespace {

constexpr u32 PLAIN_KEY = 0x5EC0DE01;

struct TaggedReaderState {
    u32 keyedKey;
};
TaggedReaderState T;

u32 KeyFor(u16 handle) { return (FileTagBitsOf(handle) & 2) ? T.keyedKey : PLAIN_KEY; }

void Scramble(u8 *bytes, u32 length, u32 key) {
    u32 x = key ^ (length * 0x9E3779B9u);
    for (u32 i = 0; i < length; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] ^= (u8)(x >> 24);
    }
}

} // namespace

void SetTaggedReaderKey(u32 key) { T.keyedKey = key; }

i16 WriteTaggedHeader(u16 handle, u32 tag) {
    u8 bytes[4] = {(u8)tag, (u8)(tag >> 8), (u8)(tag >> 16), (u8)(tag >> 24)};
    if (FileWrite(handle, bytes, 4) != 4) return -1;
    if (tag == FILE_TAG_KEYED) {
        SetFileTagBits(handle, 3);
        SetTaggedReaderKey(TaggedFileKey);
    } else {
        SetFileTagBits(handle, 1);
    }
    return 0;
}

i16 WriteTaggedBytes(u16 handle, const u8 *bytes, u32 length) {
    FILE *stream = FileStreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to write a line to a file not opened with FileOpen.", "", 0, 2);
        return -1;
    }
    if (length > 0xFFFF) return -1;
    static u8 line[0x10000];
    memcpy(line, bytes, length);
    Scramble(line, length, KeyFor(handle));
    u8 head[2] = {(u8)length, (u8)(length >> 8)};
    if (fwrite(head, 1, 2, stream) != 2 || fwrite(line, 1, length, stream) != length) return -1;
    return 0;
}

i16 WriteTaggedLine(u16 handle, const char *text) {
    size_t length = strlen(text);
    if (length > 0xFFFF) return -1;
    return WriteTaggedBytes(handle, (const u8 *)text, (u32)length);
}

u16 ReadTaggedLine(u16 handle, char *buffer, i16 max) {
    FILE *stream = FileStreamOf(handle);
    if (!stream) {
        ErrorMessage("Trying to read a line from a file not opened with FileOpen.", "", 0, 2);
        return 0xFFFF;
    }
    if (max < 1) return 0xFFFF;
    buffer[0] = 0;
    u8 head[2];
    if (fread(head, 1, 2, stream) != 2) return 0xFFFF;
    u32 length = (u32)head[0] | (u32)head[1] << 8;
    static u8 line[0x10000];
    if (fread(line, 1, length, stream) != length) return 0xFFFF;
    Scramble(line, length, KeyFor(handle));
    u32 keep = length < (u32)(max - 1) ? length : (u32)(max - 1);
    memcpy(buffer, line, keep);
    // Packed numbers may hold zero bytes, so their reader goes by the buffer's
    // size rather than the text's: the rest of the buffer holds no stale line.
    memset(buffer + keep, 0, (size_t)max - keep);
    return 0;
}

i32 ScanTaggedLine(const char *line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    i32 n = ScanTaggedLineV(line, format, args);
    va_end(args);
    return n;
}

i32 ScanTaggedLineV(const char *line, const char *format, va_list targets) {
    return vsscanf(line, format, targets);
}

i16 ReadLongWords(LongWordScanner scanner, const char *line, i16 count, u32 *array,
                  u32 lineLength) {
    if (count <= 0) return count;
    if (scanner == SCAN_PACKED) {
        i16 got = UnpackNumbers((const u8 *)line, lineLength, array, (u32)count);
        if (got < count) {
            // As on a text line: the values that are not there read as 0. The
            // line itself is binary, so the report does not print it.
            ErrorMessage("Not enough long words.", "", 1, 5);
            for (i16 k = got; k < count; ++k) array[k] = 0;
        }
        return count;
    }
    const char *at = line;
    for (i16 k = 0; k < count; ++k) {
        int value = 0;
        if (sscanf(at, "%d", &value) != 1) {
            ErrorMessage("Error scanning for a line of long words.", line, 1, 5);
            value = 0;
        }
        array[k] = (u32)value;
        if (k == count - 1) break;
        const char *comma = strchr(at, ',');
        if (!comma) {
            // The values that are not on the line read as 0.
            ErrorMessage("Not enough long words.", line, 1, 5);
            for (++k; k < count; ++k) array[k] = 0;
            break;
        }
        at = comma + 1;
    }
    return count;
}

i16 UnpackNumbers(const u8 *line, u32 lineLength, u32 *array, u32 capacity) {
    if (lineLength < 1) return 0;
    u32 n = line[0];
    u32 stored = 0, at = 1;
    while (stored < n && stored < capacity && at < lineLength) {
        u8 type = line[at] & 15;
        u32 run = line[at] >> 4;
        ++at;
        if (type > 5) break;  // no such type: the data ends here
        static const u8 width[6] = {1, 1, 2, 2, 4, 4};
        for (u32 r = 0; r < run && stored < n && stored < capacity; ++r) {
            if (at + width[type] > lineLength) return (i16)stored;
            const u8 *p = line + at;
            u32 v;
            switch (type) {
            case 0: v = (u32)(i32)(i8)p[0]; break;
            case 1: v = p[0]; break;
            case 2: v = (u32)(i32)(i16)(p[0] | p[1] << 8); break;
            case 3: v = (u32)(p[0] | p[1] << 8); break;
            default: v = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; break;
            }
            array[stored++] = v;
            at += width[type];
        }
    }
    return (i16)stored;
}
