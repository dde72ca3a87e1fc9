// BZIP archive writers: a new archive, entries packed from the files a pattern
// finds, and the close.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "engine/core/archive.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/lzhuf.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include <sys/stat.h>
#include "platform/host/host_fs.h"

namespace {

// Packed output rarely grows past a quarter more than the input; the retry's
// bound always holds, since no code in the adaptive tree is longer than 22 bits.
u32 PackFirstBound(u32 size) {
    // 1000 bytes get 1000 + 250 + 64 = 1314.
    return size + size / 4 + 64;
}
u32 PackSafeBound(u32 size) {
    // 22 bits are 2.75 bytes, so three bytes per input byte cover the worst code: 1000 bytes need
    // at most 2750 and get 3064 with the margin.
    return size * 3 + 64;
}

// Packs into a new block; the packed size in *packedSize. Null when it fails.
u8 *PackData(const u8 *data, u32 size, u32 *packedSize) {
    u32 bounds[2] = {PackFirstBound(size), PackSafeBound(size)};
    // Tries the small block first and goes on to the large one when PackBuffer answers 0xFFFFFFFF.
    for (u32 bound : bounds) {
        if (bound < size) return nullptr; // too large for the entry's size words
        u8 *packed = (u8 *)QMalloc(bound, "Memory for packed data.");
        if (!packed) return nullptr;
        u32 n = PackBuffer(data, packed, size, bound);
        if (n != 0xFFFFFFFF) {
            *packedSize = n;
            // The block now belongs to the caller, who frees it with QFree.
            return packed;
        }
        // Freed before the larger block is asked for, so the two never exist together.
        QFree(packed);
    }
    return nullptr;
}

// Whether two names reach the same file (the spellings may differ).
bool SameFile(const char *a, const char *b) {
    char pathA[4096], pathB[4096];
    struct stat sa, sb;
    // Compares device and inode, not text. If either file can't be found the answer is false.
    return stat(HostMapPath(a, pathA, sizeof pathA), &sa) == 0 &&
           stat(HostMapPath(b, pathB, sizeof pathB), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

// The picture memory is not known yet, so the header says BZIP_NOT_GIVEN. The handle is left just
// past the header, where the first entry belongs.
u16 CreateBzipArchive(const char *name) {
    u16 handle = FileOpen(name, "wb");
    if (handle == NO_HANDLE) return NO_HANDLE;
    BzipHeader header;
    FillBzipHeader(&header, BZIP_NOT_GIVEN);
    if (FileWrite(handle, &header, sizeof header) != sizeof header) {
        ErrorMessage("Can't write archive header.", name, 2, 2);
    }
    return handle;
}

i16 CloseBzipArchive(u16 handle) {
    FileClose(handle);
    return 0;
}

i16 WriteBzipEntry(u16 handle, const char *name, const u8 *data, u32 size) {
    size_t length = strlen(name);
    if (length > BZIP_MAX_NAME) {
        ErrorMessage("Name too long for an archive entry.", name, 2, 2);
        return -1;
    }
    // Zeroed so that the spare bytes are written as zeros and an empty file keeps a packed size of
    // 0, as BzipEntrySizesSound demands.
    BzipEntryHeader header{};
    u8 *packed = nullptr;
    if (size) {
        packed = PackData(data, size, &header.PackedSize);
        if (!packed) {
            ErrorMessage("Can't pack archive entry.", name, 2, 2);
            return -1;
        }
    }
    header.UnpackedSize = size;
    // Taken over the packed bytes because LoadBzipEntry checks it before unpacking.
    header.Crc = Crc32(packed, header.PackedSize);
    header.NameLength = (u8)length;
    // The order is that of the file: header, name, packed bytes. The first short write stops the
    // rest.
    bool whole = FileWrite(handle, &header, sizeof header) == sizeof header &&
                 FileWrite(handle, name, (u32)length) == length &&
                 (!packed || FileWrite(handle, packed, header.PackedSize) == header.PackedSize);
    if (packed) QFree(packed);
    if (!whole) {
        ErrorMessage("Can't write archive entry.", name, 2, 2);
        return -1;
    }
    return 0;
}

i16 AddMatchingFilesToBzip(u16 handle, const char *pattern, const char *skip,
                           BzipFileCounter counter, u64 *total) {
    char drive[512], directory[512];
    // Drive and directory are pieces of the pattern, so a pattern shorter than 512 keeps both
    // within their buffers.
    if (strlen(pattern) >= sizeof directory) return -1;
    PathDrive(pattern, drive);
    PathDirectory(pattern, directory);
    // Remembers a failure while the loop goes on, so one bad file doesn't keep the others out.
    i16 result = 0;
    // The first call starts the search and the calls with null continue it. The found name comes
    // without its directory, so the path is put together again below.
    for (const char *found = FindFile(pattern); found; found = FindFile(nullptr)) {
        char path[1024];
        if (snprintf(path, sizeof path, "%s%s%s", drive, directory, found) >= (int)sizeof path) {
            ErrorMessage("Name too long for an archive entry.", found, 2, 2);
            result = -1;
            continue;
        }
        // Compared as files, so skip is recognised under another spelling too.
        if (skip && SameFile(path, skip)) continue;
        char name[sizeof path];
        // Copies first and tests afterwards, so the terminating zero is copied as well. The file
        // is still opened by path, in its own spelling; the lower-case name goes into the entry.
        for (u32 k = 0;; k++) {
            name[k] = (char)tolower((unsigned char)path[k]);
            if (!path[k]) break;
        }
        // The path buffer holds up to 1023 characters but an entry name at most 255.
        if (strlen(name) > BZIP_MAX_NAME) {
            ErrorMessage("Name too long for an archive entry.", name, 2, 2);
            result = -1;
            continue;
        }
        printf("%s\n", name);
        u32 size = 0;
        u8 *data = (u8 *)LoadFile(path, nullptr, "rb", 0xFFFFFFFF, &size);
        if (!data) {
            result = -1;
            continue;
        }
        if (WriteBzipEntry(handle, name, data, size) != 0) result = -1;
        if (counter && total) *total += counter(name, data, size);
        QFree(data);
    }
    // Pushes the listed names out before returning to the caller.
    fflush(stdout);
    return result;
}

// The nulls switch off skipping and counting.
i16 AddFilesToBzip(u16 handle, const char *pattern) {
    return AddMatchingFilesToBzip(handle, pattern, nullptr, nullptr, nullptr);
}
