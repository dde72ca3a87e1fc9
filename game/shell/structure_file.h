// Structure files: records described by a field table, read and written in a
// text form (one "Name=values" line per field) or in the checksummed binary form.
#pragma once
#include "engine/core/qtypes.h"

// One field of a record. A record is packed in row order; a table ends with a
// row of size 0. Size 1 with a count of 2 or more is a NUL-padded text.
struct FieldRow {
    char name[32];
    i16 size;
    i16 count;
};
static_assert(sizeof(FieldRow) == 36);

// Lines of a text structure file are read up to this many characters: enough
// for a 256-byte text written as numbers after its name.
constexpr u32 STRUCTURE_LINE_BYTES = 2048;
// Every file name the shell builds fits in this many bytes, or is not used.
constexpr u32 SHELL_NAME_BYTES = 256;

// 0 on success; 255 when the file is missing, cannot be opened, or is a damaged
// or wrongly sized checksummed file (the record is then unchanged). Names ending
// in ".cfg" or ".jfg" are read from the ".jfg" twin in the checksummed form.
u8 ReadTextStructure(const FieldRow *table, void *record, const char *fileName);
// 0 / -1. The ".jfg" twin in the checksummed form, or the text form for any
// other name; the old file stays whole unless the new one was written in full.
i16 WriteTextStructure(const FieldRow *table, const void *record, const char *fileName);
void ClearTextStructure(const FieldRow *table, void *record);
u32 TextStructureSize(const FieldRow *table);
// The row's offset in the record (size and count through the pointers that are
// not null); -1 when no row has the name (compared without regard to case).
i32 FindTextStructureField(const FieldRow *table, const char *name, i16 *size = nullptr,
                           i16 *count = nullptr);
// The values of one field as the text form writes them, into out (capacity
// bytes); -1 for an unknown name, an illegal size or text that does not fit.
i16 FormatTextField(const FieldRow *table, const void *record, const char *name, char *out,
                    u32 capacity);

// Reads lines (FileReadLine) up to the first that is neither empty nor begins
// with a blank, a ';' or a line feed; the line reader's result.
u16 ReadConfigLine(u16 handle, char *buffer, u8 flags, i16 max);

// 1 with the ".jfg" twin (SHELL_NAME_BYTES) of a name ending in ".cfg" or ".jfg",
// 0 for a name of the text form, -1 when the name is too long.
i16 BinaryTwinName(const char *fileName, char *out);

// Builds a file name within SHELL_NAME_BYTES; -1 (reported) when it does not fit.
i16 MakeShellFileName(char *out, const char *format, ...);
