// File layer: 16 engine handles over buffered streams, line readers, tagged files.
#pragma once
#include <cstdarg>
#include "engine/core/qtypes.h"

constexpr u16 MAXFILES = 16;
constexpr u32 FILE_TAG_PLAIN = 0xBACF0101;
constexpr u32 FILE_TAG_KEYED = 0xBACF0201;

// Line flags of FileReadLine.
enum : u8 { FRL_CONFIG = 1 };

u16 FileOpen(const char *name, const char *mode);
i16 FileClose(u16 handle);
u32 FileSize(const char *name);
i16 FileExists(const char *name);
// What a name stands for, found without opening it (opening a pipe waits for
// its writer): nothing, a regular file, or something else (a directory, a
// pipe, a device).
enum : i16 { FILE_KIND_NONE = 0, FILE_KIND_REGULAR = 1, FILE_KIND_OTHER = 2 };
i16 FileKind(const char *name);
i16 IsTaggedFile(u16 handle);
i16 IsUntaggedFile(u16 handle);
u32 FileRead(u16 handle, void *buffer, u32 count);
u32 FileWrite(u16 handle, const void *buffer, u32 count);
u16 FileGetByte(u16 handle);
u16 FilePutByte(u16 handle, u8 byte);
i16 FileSeek(u16 handle, i32 offset, i16 origin);
i32 FileTell(u16 handle);
u16 FileReadLine(u16 handle, char *buffer, u8 flags, i16 max);
i16 FileWriteLine(u16 handle, const char *text);
// dest (capacity bytes) or null for a new tagged block; size receives the file length.
void *LoadFile(const char *name, void *dest, const char *mode, u32 capacity = 0xFFFFFFFF,
               u32 *size = nullptr);
void *SaveFile(const char *name, const void *buffer, u32 count, u32 offset, const char *mode);
i16 FileRename(const char *oldName, const char *newName);
i16 FileDelete(const char *name);
// Writes the handle's buffered bytes and has the system put them on the disc.
i16 FileFlush(u16 handle);

// Test-only fault injection: the n-th FileWrite, FileFlush, FileClose or
// FileRename from now on (1 = the next) fails (a write moves nothing; a close
// still releases its handle), or with endProcess the process ends there with
// _Exit (FILE_FAULT_EXIT_CODE). 0 disarms it; the count restarts either way.
constexpr int FILE_FAULT_EXIT_CODE = 86;
void SetFileFault(u32 n, bool endProcess);
// Writes, flushes, closes and renames since the last SetFileFault.
u32 FileFaultOperations();

constexpr u32 TAGGED_LINE_BYTES = 256;
u16 ReadTaggedLine(u16 handle, char *buffer, i16 max = TAGGED_LINE_BYTES);
i32 ScanTaggedLine(const char *line, const char *format, ...);
// The same with the targets already gathered, for scanners of their own.
i32 ScanTaggedLineV(const char *line, const char *format, va_list targets);
// Scanner kinds of ReadLongWords: the standard text scanner or the packed tagged form.
enum LongWordScanner { SCAN_TEXT = 0, SCAN_PACKED = 1 };
// A packed line is read no further than lineLength bytes: by default the
// TAGGED_LINE_BYTES of a tagged line buffer, which ReadTaggedLine fills whole.
i16 ReadLongWords(LongWordScanner scanner, const char *line, i16 count, u32 *array,
                  u32 lineLength = TAGGED_LINE_BYTES);
i16 UnpackNumbers(const u8 *line, u32 lineLength, u32 *array, u32 capacity);
// Writes one line in the keyed tagged form (the tools' side of ReadTaggedLine).
i16 WriteTaggedLine(u16 handle, const char *text);
// The same for a line of bytes that may hold zeros (packed numbers).
i16 WriteTaggedBytes(u16 handle, const u8 *bytes, u32 length);
i16 WriteTaggedHeader(u16 handle, u32 tag);

typedef u16 (*FileLoadHookRoutine)(u16 op, const char *name, void *dest, const char *mode,
                                   void **result);
extern FileLoadHookRoutine FileLoadHook;
i16 ClearFileTable();
i16 CloseAllFiles();
void ClearFileLoadHook();
i16 CloseFileLoadHook();
u8 FileTagBitsOf(u16 handle);
