// DOS-style path texts (drive, directory, name, extension), directories, the
// directory search and file names made unique.
#pragma once
#include "engine/core/qtypes.h"

// Every out buffer of the splitting routines must hold the whole path.
i16 PathDrive(const char *path, char *out);
u16 PathDirectory(const char *path, char *out);
u16 PathName(const char *path, char *out);
u16 PathExtension(const char *path, char *out);
// Null out pointers are skipped.
i16 SplitPath(const char *path, char *drive, char *directory, char *name, char *extension);
// Null parts count as empty.
i16 MakePath(char *out, const char *drive, const char *directory, const char *name,
             const char *extension);
i16 ChangeExtension(const char *path, char *out, const char *extension);

// name is rewritten in place; -1 when a new name would not fit in capacity bytes.
i16 MakeUniqueFileName(char *name, u32 capacity = 256);
u16 FileOpenAskOverwrite(const char *name, const char *mode);

// buffer holds 256 bytes.
i16 GetCurrentDir(char *buffer);
// 0 on success, -1 on failure (an empty path or one without "X:\" included).
i16 ChangeDir(const char *path);
i16 SetDirectory(const char *path);
i16 MakeDirectoryPath(const char *path);
u32 DiskFreeBytes(u8 drive);

// A pattern starts a new search, null continues it; the name found, or null.
const char *FindFile(const char *pattern);
