// The one boundary where the engine's DOS-style names meet the Linux file system.
//
// The engine composes names such as "C:\games\data\Car.DAT": a drive prefix is
// dropped, "\" becomes "/", and when a name does not exist as written each path
// component is matched without regard to case.
#pragma once
#include <cstdio>
#include "engine/core/qtypes.h"

// Maps a DOS-style name to a host path in out (capacity bytes); returns out.
const char *HostMapPath(const char *dosName, char *out, u32 capacity);

FILE *HostFopen(const char *dosName, const char *mode);
// What the name stands for, by its status (links followed), without opening it.
enum : i32 { HOST_FILE_NONE = 0, HOST_FILE_REGULAR = 1, HOST_FILE_OTHER = 2 };
i32 HostFileKind(const char *dosName);
i32 HostChdir(const char *dosPath);
i32 HostMkdir(const char *dosPath);
i32 HostRename(const char *oldName, const char *newName);
i32 HostRemove(const char *dosName);
// Writes the stream's buffered bytes and has the system put them on the disc.
i32 HostFlushFile(FILE *stream);
// "C:\" followed by the working directory with "/" turned into "\".
u32 HostGetCurrentDirectory(char *buffer, u32 capacity);
// Free bytes of the file system holding the working directory.
u64 HostDiskFreeBytes();

// One directory search at a time, DOS semantics: case-insensitive, "*.*" matches
// every file, directories are not returned.
struct HostFindData {
    char name[256];
    u64 size;
};
i32 HostFindFirst(const char *dosPattern, HostFindData *found);
i32 HostFindNext(HostFindData *found);
void HostFindClose();
