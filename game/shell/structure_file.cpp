// Structure files: the field-table reader and writer of both forms.
#include "game/shell/structure_file.h"
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "game/shell/checksummed_file.h"
#include "game/shell/safe_save.h"

// Records are the in-memory image of the little-endian files.
static_assert(std::endian::native == std::endian::little);

namespace {

// Where a row lies in its record.
struct RowPlace {
    // Points into the caller's table, so it is valid only as long as that table.
    const FieldRow *row;
    u32 offset;
};

bool FindRow(const FieldRow *table, const char *name, RowPlace *place) {
    // A name of 32 characters or more could match a row on its first 32 alone, so it is refused
    // before the search.
    if (strnlen(name, sizeof table->name) == sizeof table->name) return false;
    u32 offset = 0;
    for (const FieldRow *row = table; row->size; ++row) {
        if (strncasecmp(row->name, name, sizeof row->name) == 0) {
            place->row = row;
            place->offset = offset;
            return true;
        }
        // Offsets are the sum of the rows before, with no padding: after a 1 x 16 row and a 2 x 3
        // row the next field starts at 22.
        offset += (u32)row->size * (u32)row->count;
    }
    return false;
}

bool IsTextField(const FieldRow *row) { return row->size == 1 && row->count >= 2; }

// A text is written in quotes only when reading the quotes back gives the same
// bytes: printable characters other than '"', then NULs to the end.
bool QuotesRoundTrip(const u8 *bytes, u32 count) {
    u32 length = 0;
    while (length < count && bytes[length]) {
        if (bytes[length] < 32 || bytes[length] > 127 || bytes[length] == '"') return false;
        ++length;
    }
    // An empty text goes out as numbers. So does one that fills the field, because reading quotes
    // keeps at most count - 1 characters and would lose the last.
    if (length == 0 || length == count) return false;
    // Bytes after the first NUL would vanish in quotes: 'A', 0, 'B', 0 is written as 65,0,66,0
    // instead.
    for (u32 k = length; k < count; ++k)
        if (bytes[k]) return false;
    return true;
}

// Values are signed at each size, so a byte of 200 is written as -56, and reading -56 stores 200
// again. memcpy is used because a packed record may place a field at an odd address.
i32 ElementAt(const u8 *at, i16 size) {
    if (size == 1) return (i8)at[0];
    if (size == 2) {
        i16 v;
        memcpy(&v, at, 2);
        return v;
    }
    i32 v;
    memcpy(&v, at, 4);
    return v;
}

// The row's values into out; -1 for an illegal size or when they do not fit.
i16 FormatRow(const FieldRow *row, const u8 *data, char *out, u32 capacity) {
    if (capacity == 0) return -1;
    out[0] = 0;
    if (row->size != 1 && row->size != 2 && row->size != 4) {
        Error(ERR_MINOR, EC_FILES, "Illegal size for data %d, \"%s\", found while writing file.\n",
              row->size, row->name);
        return -1;
    }
    u32 count = row->count > 0 ? (u32)row->count : 0;
    int n;
    if (IsTextField(row) && QuotesRoundTrip(data, count)) {
        // Printing with %s is bounded here, as QuotesRoundTrip has found a NUL inside the field.
        // 34 is the quote character.
        n = snprintf(out, capacity, "%c%s%c", 34, (const char *)data, 34);
        if (n < 0 || (u32)n >= capacity) return out[0] = 0, -1;
        return 0;
    }
    u32 used = 0;
    for (u32 k = 0; k < count; ++k) {
        n = snprintf(out + used, capacity - used, k ? ",%d" : "%d",
                     ElementAt(data + k * (u32)row->size, row->size));
        // snprintf returns the length it wanted, so a result equal to the space left already means
        // a cut. The output is emptied rather than left with part of the values.
        if (n < 0 || (u32)n >= capacity - used) return out[0] = 0, -1;
        used += (u32)n;
    }
    return 0;
}

// Parses one element: blanks, a sign, digits. The digits gather in 64 bits that
// wrap rather than overflow; the field keeps the low bytes.
u64 ParseElement(const char *at, const char *end) {
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
    u64 value = 0;
    while (at < end && *at >= '0' && *at <= '9') value = value * 10 + (u64)(*at++ - '0');
    // Negation wraps as well: -1 becomes all one bits, and the low two bytes are again -1. Without
    // digits the value is 0, and parsing ends at the first other character.
    return negative ? 0 - value : value;
}

// Keeps the low bytes only: 70000 in a 2-byte field becomes 70000 - 65536 = 4464. Any size other
// than 1, 2 or 4 stores nothing.
void StoreElement(u8 *at, i16 size, u64 value) {
    if (size == 1) {
        at[0] = (u8)value;
    } else if (size == 2) {
        u16 v = (u16)value;
        memcpy(at, &v, 2);
    } else if (size == 4) {
        u32 v = (u32)value;
        memcpy(at, &v, 4);
    }
}

// Values of one field from the text after the '=' (up to end).
void ParseValues(const FieldRow *row, u8 *data, const char *at, const char *end) {
    u32 count = row->count > 0 ? (u32)row->count : 0;
    if (row->size == 1 && at < end && *at == '"') {
        const char *text = at + 1;
        // Without a closing quote the text runs to the end of the line; whatever follows a closing
        // quote is ignored.
        const char *close = (const char *)memchr(text, '"', (size_t)(end - text));
        u32 length = (u32)((close ? close : end) - text);
        // One byte is held back so that the text always ends in a NUL: a field of 8 keeps 7
        // characters.
        u32 keep = count ? count - 1 : 0;
        if (length > keep) length = keep;
        // The whole field is cleared first, so no tail of a longer earlier text survives behind
        // the new one.
        memset(data, 0, count);
        memcpy(data, text, length);
        return;
    }
    // Every element is set, whatever the line holds: "5,,7" into a count of 4 gives 5, 0, 7, 0.
    // Values beyond the count are ignored.
    for (u32 k = 0; k < count; ++k) {
        u8 *element = data + k * (u32)row->size;
        if (at >= end) {
            StoreElement(element, row->size, 0);
            continue;
        }
        const char *comma = (const char *)memchr(at, ',', (size_t)(end - at));
        const char *stop = comma ? comma : end;
        StoreElement(element, row->size, ParseElement(at, stop));
        at = comma ? comma + 1 : end;
    }
}

// The next line worth reading: the line reader's result. A line longer than the
// buffer is cut there, and its rest is dropped rather than read as a line.
u16 ReadStructureLine(u16 handle, char *line, u32 capacity) {
    for (;;) {
        u16 result = FileReadLine(handle, line, 0, (i16)capacity);
        if (result != 0) return result;
        size_t n = strlen(line);
        // A full buffer without a line feed is the sign of a cut line; a line that just fits with
        // its line feed passes.
        if (n == capacity - 1 && line[n - 1] != '\n') {
            char rest[256];
            for (;;) {
                if (FileReadLine(handle, rest, 0, sizeof rest) != 0) break;
                size_t r = strlen(rest);
                // A piece shorter than the buffer, or one ending in a line feed, was the last of
                // the long line.
                if (r < sizeof rest - 1 || rest[r - 1] == '\n') break;
            }
        }
        char c = line[0];
        if (c == 0 || c == ' ' || c == '\t' || c == ';' || c == '\n' || c == '\r') continue;
        return 0;
    }
}

// Fields the file doesn't mention keep what the record held before, so defaults can be set
// beforehand. When a name occurs twice, the later line wins. An unknown name is reported and
// skipped without ending the read.
void ReadTextLines(const FieldRow *table, u8 *record, u16 handle, const char *fileName) {
    char line[STRUCTURE_LINE_BYTES + 1];
    char name[STRUCTURE_LINE_BYTES + 1];
    while (ReadStructureLine(handle, line, sizeof line) == 0) {
        const char *end = line + strcspn(line, "\r\n");
        const char *equals = (const char *)memchr(line, '=', (size_t)(end - line));
        // The name runs right up to the '=', so a blank before it becomes part of the name and the
        // row is not found.
        const char *nameEnd = equals ? equals : end;
        size_t nameLength = (size_t)(nameEnd - line);
        if (nameLength == 0) continue;
        memcpy(name, line, nameLength);
        name[nameLength] = 0;
        RowPlace place;
        if (!FindRow(table, name, &place)) {
            Error(ERR_MINOR, EC_FILES, "Unknown field \"%s\" in %s\n", name, fileName);
            continue;
        }
        // A line without '=' passes an empty range, which sets the whole field to zero.
        ParseValues(place.row, record + place.offset, equals ? equals + 1 : end, end);
    }
}

} // namespace

// The twin is written to out only when the result is 1; for 0 and -1 out is untouched.
i16 BinaryTwinName(const char *fileName, char *out) {
    if (strlen(fileName) >= SHELL_NAME_BYTES) return -1;
    // Split and rebuilt, so a dot in a directory name is never taken for the extension.
    char drive[SHELL_NAME_BYTES], directory[SHELL_NAME_BYTES], name[SHELL_NAME_BYTES],
        extension[SHELL_NAME_BYTES];
    SplitPath(fileName, drive, directory, name, extension);
    // The extension is compared without regard to case, but the twin always gets it in lower case.
    if (strcasecmp(extension, ".cfg") != 0 && strcasecmp(extension, ".jfg") != 0) return 0;
    MakePath(out, drive, directory, name, ".jfg");
    return 1;
}

// Must add up rows just as FindRow does, because this total is also the byte count of the
// checksummed form and of the clearing.
u32 TextStructureSize(const FieldRow *table) {
    u32 size = 0;
    for (const FieldRow *row = table; row->size; ++row) size += (u32)row->size * (u32)row->count;
    return size;
}

void ClearTextStructure(const FieldRow *table, void *record) {
    memset(record, 0, TextStructureSize(table));
}

i32 FindTextStructureField(const FieldRow *table, const char *name, i16 *size, i16 *count) {
    RowPlace place;
    if (!FindRow(table, name, &place)) return -1;
    if (size) *size = place.row->size;
    if (count) *count = place.row->count;
    return (i32)place.offset;
}

// An unknown name also leaves out as an empty string, provided there is room for one byte.
i16 FormatTextField(const FieldRow *table, const void *record, const char *name, char *out,
                    u32 capacity) {
    RowPlace place;
    if (!FindRow(table, name, &place)) {
        if (capacity) out[0] = 0;
        return -1;
    }
    return FormatRow(place.row, (const u8 *)record + place.offset, out, capacity);
}

u8 ReadTextStructure(const FieldRow *table, void *record, const char *fileName) {
    char twin[SHELL_NAME_BYTES];
    // The name alone decides the form. A ".cfg" file is never opened as text, even when it exists
    // and its twin doesn't.
    i16 form = BinaryTwinName(fileName, twin);
    if (form < 0) return 255;
    if (form == 1) {
        if (!FileExists(twin)) {
            Error(ERR_MINOR, EC_FILES, "ReadTextStructure() Encrypted File not found \"%s\"\n",
                  twin);
            return 255;
        }
        // The table's size goes along, so a file and a table that disagree on the record are
        // refused.
        return LoadChecksummedFile(twin, record, TextStructureSize(table)) == 0 ? 0 : 255;
    }
    if (!FileExists(fileName)) return 255;
    u16 handle = FileOpen(fileName, "rt");
    if (handle == NO_HANDLE) return 255;
    ReadTextLines(table, (u8 *)record, handle, fileName);
    FileClose(handle);
    return 0;
}

i16 WriteTextStructure(const FieldRow *table, const void *record, const char *fileName) {
    char twin[SHELL_NAME_BYTES];
    i16 form = BinaryTwinName(fileName, twin);
    if (form < 0) return -1;
    if (form == 1) return SaveChecksummedFile(twin, record, TextStructureSize(table));

    SafeSave save;
    if (SafeSaveOpen(&save, fileName, "wt") != 0) return -1;
    char line[STRUCTURE_LINE_BYTES];
    const u8 *data = (const u8 *)record;
    for (const FieldRow *row = table; row->size; ++row) {
        int n = snprintf(line, sizeof line, "%.*s=", (int)sizeof row->name, row->name);
        // One byte is kept back for the line feed that strcat adds below.
        if (FormatRow(row, data, line + n, sizeof line - (u32)n - 1) != 0) {
            // Marks the save as failed before closing, so the half-written text doesn't replace
            // the old file. The close still has to run after the break.
            save.failed = true;
            break;
        }
        strcat(line, "\n");
        SafeSaveWrite(&save, line, (u32)strlen(line));
        data += (u32)row->size * (u32)row->count;
    }
    return SafeSaveClose(&save);
}

// Works without a field table: the caller gets the line as read and parses it. A tab or carriage
// return at the start counts as content here, unlike in ReadStructureLine.
u16 ReadConfigLine(u16 handle, char *buffer, u8 flags, i16 max) {
    for (;;) {
        u16 result = FileReadLine(handle, buffer, flags, max);
        if (result != 0) return result;
        char c = buffer[0];
        if (c != 0 && c != ' ' && c != ';' && c != '\n') return 0;
    }
}

i16 MakeShellFileName(char *out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, SHELL_NAME_BYTES, format, args);
    va_end(args);
    if (n >= 0 && (u32)n < SHELL_NAME_BYTES) return 0;
    // The report comes before out is cleared, so that it can show the part of the name that did
    // fit. The empty name then keeps a cut one from reaching another file.
    Error(ERR_MINOR, EC_FILES, "File name too long, not used : %s...\n", out);
    out[0] = 0;
    return -1;
}
