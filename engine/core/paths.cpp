// DOS-style path texts (drive, directory, name, extension), directories, the
// directory search and file names made unique.
#include "engine/core/paths.h"
#include <cstdio>
#include <cstring>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "platform/host/host_fs.h"
#include "platform/platform.h"

namespace {

// Longest path text the directory routines rebuild in place.
constexpr u32 PATH_TEXT_SIZE = 512;

struct SearchState {
    HostFindData found;
};

SearchState Search;

// Names composed on the host may carry either separator.
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where each part of a path begins and ends.
struct PathParts {
    u32 driveEnd;  // 2 with a drive, else 0
    u32 nameStart; // after the last separator or the drive's colon
    u32 nameEnd;   // the extension's dot, or the end
    u32 length;
};

PathParts Locate(const char *path) {
    PathParts parts;
    parts.length = (u32)strlen(path);
    parts.driveEnd = parts.length >= 2 && path[1] == ':' ? 2 : 0;
    parts.nameStart = parts.driveEnd;
    for (u32 k = parts.driveEnd; k < parts.length; k++)
        if (IsSeparator(path[k])) parts.nameStart = k + 1;
    parts.nameEnd = parts.length;
    // The extension is the last dot and at most three characters after it; a dot
    // in a directory name is followed by a separator and so lies before nameStart.
    for (u32 k = parts.length; k > parts.nameStart; k--) {
        if (path[k - 1] == '.') {
            if (parts.length - (k - 1) <= 4) parts.nameEnd = k - 1;
            break;
        }
    }
    return parts;
}

u16 CopyPart(const char *path, u32 from, u32 to, char *out) {
    if (to <= from) {
        out[0] = 0;
        return 0xFFFF;
    }
    memcpy(out, path + from, to - from);
    out[to - from] = 0;
    return (u16)(to - from);
}

void StripTrailingSeparators(char *text) {
    size_t n = strlen(text);
    while (n > 1 && IsSeparator(text[n - 1])) text[--n] = 0;
}

} // namespace

i16 PathDrive(const char *path, char *out) {
    PathParts parts = Locate(path);
    if (!parts.driveEnd) {
        out[0] = 0;
        return -1;
    }
    CopyPart(path, 0, 2, out);
    return 2;
}

u16 PathDirectory(const char *path, char *out) {
    PathParts parts = Locate(path);
    return CopyPart(path, parts.driveEnd, parts.nameStart, out);
}

u16 PathName(const char *path, char *out) {
    PathParts parts = Locate(path);
    return CopyPart(path, parts.nameStart, parts.nameEnd, out);
}

u16 PathExtension(const char *path, char *out) {
    PathParts parts = Locate(path);
    return CopyPart(path, parts.nameEnd, parts.length, out);
}

i16 SplitPath(const char *path, char *drive, char *directory, char *name, char *extension) {
    if (drive) PathDrive(path, drive);
    if (directory) PathDirectory(path, directory);
    if (name) PathName(path, name);
    if (extension) PathExtension(path, extension);
    return 0;
}

i16 MakePath(char *out, const char *drive, const char *directory, const char *name,
             const char *extension) {
    out[0] = 0;
    const char *parts[4] = {drive, directory, name, extension};
    for (const char *part : parts)
        if (part) strcat(out, part);
    return 0;
}

i16 ChangeExtension(const char *path, char *out, const char *extension) {
    PathParts parts = Locate(path);
    memmove(out, path, parts.nameEnd);
    out[parts.nameEnd] = 0;
    if (extension) strcat(out, extension);
    return 0;
}

i16 MakeUniqueFileName(char *name, u32 capacity) {
    if (!FileExists(name)) return 0;
    PathParts parts = Locate(name);
    u32 prefixEnd = parts.nameStart + 4 < parts.nameEnd ? parts.nameStart + 4 : parts.nameEnd;
    char head[PATH_TEXT_SIZE], extension[PATH_TEXT_SIZE];
    if (parts.length >= PATH_TEXT_SIZE) return -1;
    memcpy(head, name, prefixEnd);
    head[prefixEnd] = 0;
    strcpy(extension, name + parts.nameEnd);
    for (u32 counter = 0;; counter++) {
        char candidate[PATH_TEXT_SIZE + 16];
        int n = snprintf(candidate, sizeof candidate, "%s%u%s", head, counter, extension);
        if (n < 0 || (u32)n >= capacity) return -1;
        strcpy(name, candidate);
        if (!FileExists(name)) return 0;
    }
}

u16 FileOpenAskOverwrite(const char *name, const char *mode) {
    if (!FileExists(name)) return FileOpen(name, mode);
    for (;;) {
        fputs("File exists. Continue with write operation?\n", stdout);
        fflush(stdout);
        // A console that has run dry can never say yes: leave the file alone.
        u8 scan = ReadScanCode(SC_N);
        if (scan == SC_Y) return FileOpen(name, mode);
        if (scan == SC_N) return 0xFFFF;
    }
}

i16 GetCurrentDir(char *buffer) {
    WGetCurrentDirectory(buffer);
    return 0;
}

i16 ChangeDir(const char *path) {
    char text[PATH_TEXT_SIZE];
    if (strlen(path) >= sizeof text) return -1;
    strcpy(text, path);
    StripTrailingSeparators(text);
    return HostChdir(text) == 0 ? 0 : -1;
}

i16 SetDirectory(const char *path) {
    // Only "X:\..." names a place; anything shorter has no root to start from.
    if (strlen(path) < 3 || path[1] != ':' || !IsSeparator(path[2])) return -1;
    if (HostChdir("\\") != 0) return -1;
    if (!path[3]) return 0;
    return ChangeDir(path + 3);
}

i16 MakeDirectoryPath(const char *path) {
    char prefix[PATH_TEXT_SIZE];
    u32 length = (u32)strlen(path);
    if (length >= sizeof prefix) return 0;
    u32 driveEnd = length >= 2 && path[1] == ':' ? 2 : 0;
    for (u32 k = driveEnd; k < length; k++) {
        if (!IsSeparator(path[k]) || k == driveEnd) continue;
        memcpy(prefix, path, k);
        prefix[k] = 0;
        HostMkdir(prefix);
    }
    if (length > driveEnd) HostMkdir(path);
    return 0;
}

u32 DiskFreeBytes(u8 drive) {
    (void)drive; // the host has one file system under the working directory
    u64 bytes = HostDiskFreeBytes();
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)bytes;
}

const char *FindFile(const char *pattern) {
    if (pattern) {
        if (SystemFlags & SF_SEARCH_OPEN) HostFindClose();
        SystemFlags |= SF_SEARCH_OPEN;
        if (HostFindFirst(pattern, &Search.found) == 0) return Search.found.name;
    } else {
        if (!(SystemFlags & SF_SEARCH_OPEN)) return nullptr;
        if (HostFindNext(&Search.found) == 0) return Search.found.name;
    }
    HostFindClose();
    SystemFlags &= ~(u32)SF_SEARCH_OPEN;
    return nullptr;
}
