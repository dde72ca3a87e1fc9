// BZIP archives of pictures: the reader that registers every matching entry as a
// bitmap (all pixels in one block when the archive announces their memory), and
// the builder that writes that announcement.
#include "engine/display2d/archive_pictures.h"
#include <cstdio>
#include <cstring>
#include "engine/core/archive.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/screen_services.h"

namespace {

// Pictures in the shared block start on this boundary, so that 16- and 32-bit
// pixels are aligned; the builder counts the padding in what it announces.
constexpr u32 PICTURE_ALIGN = 4;
// ByteRun1 turns two bytes into at most 128 pixels of one byte: no archive's
// pictures need more than this many bytes per unpacked byte.
constexpr u64 MAX_PIXELS_PER_BYTE = 64;

u32 AlignUp(u32 n) {
    return (n + PICTURE_ALIGN - 1) & ~(PICTURE_ALIGN - 1);
}

u32 LiveBytes() {
    return (u32)QMallocUsage();
}

struct ReadState {
    const char *archive;
    u8 tag;
    u16 flags;
    BzipResults *results;
    u32 startBytes;
};

void NotePeak(ReadState &r) {
    u32 now = LiveBytes();
    u32 held = now > r.startBytes ? now - r.startBytes : 0;
    if (held > r.results->PeakBytes) r.results->PeakBytes = held;
}

// Registers a picture from its own block, which the bitmap keeps when its pixels
// were decoded in place; otherwise the block is released.
void RegisterOwnBlock(ReadState &r, const char *name, u8 *data, u32 size) {
    u8 *pixels = MakeBitmapFromMemory(name, data, size, nullptr, nullptr, nullptr, nullptr, r.tag,
                                      nullptr, 0, r.flags);
    NotePeak(r);
    if (pixels != data) QFree(data);
    if (pixels) r.results->Pictures++;
}

// Whether an announced picture memory can be believed: pictures never need more
// than their files unpack to, times the run-length gain, plus the alignment.
bool PictureMemoryPlausible(const BzipScan &scan) {
    u32 memory = scan.PictureMemory;
    if (memory == 0 || memory == BZIP_NOT_GIVEN) return false;
    return memory <= scan.TotalUnpacked * MAX_PIXELS_PER_BYTE + (u64)scan.Entries * PICTURE_ALIGN;
}

u32 PictureBytes(const char *name, const u8 *data, u32 size) {
    return AlignUp(BitmapPixelCount(name, data, size, size));
}

} // namespace

i16 ReadBzipArchive(const char *archive, const char *pattern, u8 tag, BzipResults *results,
                    u16 flags) {
    BzipResults none{};
    if (!results) results = &none;
    *results = BzipResults{};
    BzipScan scan;
    if (!IsBzipFile(archive) || ScanBzipEntries(archive, pattern, &scan) != 0) return -1;
    results->PictureMemory = scan.PictureMemory;
    if (scan.LargestPacked == 0xFFFFFFFF) return 0; // nothing matches: nothing to load

    ReadState r{archive, tag, flags, results, LiveBytes()};
    BzipHeader header;
    u32 fileSize = 0;
    u16 handle = OpenBzipForReading(archive, &header, &fileSize);
    if (handle == NO_HANDLE) return -1;

    u8 *packed =
        (u8 *)QMalloc(scan.LargestPacked ? scan.LargestPacked : 1, "Archive packed buffer..");
    u8 *unpacked = nullptr;
    u8 *block = nullptr, *cursor = nullptr, *blockEnd = nullptr;
    bool blockMode = scan.PictureMemory != 0 && scan.PictureMemory != BZIP_NOT_GIVEN;
    if (blockMode && !PictureMemoryPlausible(scan)) {
        ErrorMessage("Archive picture memory is not believable.", archive, 2, 2);
        blockMode = false;
    }
    if (blockMode) {
        unpacked = (u8 *)QMalloc(scan.LargestUnpacked ? scan.LargestUnpacked : 1,
                                 "Archive unpacked buffer..");
        block = (u8 *)QMalloc(scan.PictureMemory, "Memory for bzp graphics.");
        cursor = block;
        blockEnd = block + scan.PictureMemory;
    }
    // An allocation failure whose report was dropped leaves nothing to read into.
    if (!packed || (blockMode && (!unpacked || !block))) {
        FileClose(handle);
        if (packed) QFree(packed);
        if (unpacked) QFree(unpacked);
        if (block) QFree(block);
        return -1;
    }
    NotePeak(r);

    BzipEntry entry;
    for (;;) {
        BzipWalk walk = ReadBzipEntry(handle, fileSize, &entry);
        if (walk == BZIP_END) break;
        if (walk == BZIP_DAMAGED) {
            ErrorMessage("Archive is damaged.", archive, 2, 2);
            break;
        }
        const BzipEntryHeader &h = entry.Header;
        // An empty file has no picture in it.
        if (!BzipNameMatches(pattern, entry.Name) || (h.PackedSize == 0 && h.UnpackedSize == 0)) {
            if (FileSeek(handle, (i32)h.PackedSize, 1) != 0) break;
            continue;
        }
        if (!BzipEntrySizesSound(h)) { // reported and passed over without allocating for it
            LoadBzipEntry(handle, &entry, packed, nullptr, archive);
            continue;
        }
        if (blockMode) {
            if (LoadBzipEntry(handle, &entry, packed, unpacked, archive) != 0) continue;
            u8 *at = block + AlignUp((u32)(cursor - block));
            u32 room = at < blockEnd ? (u32)(blockEnd - at) : 0;
            u16 width = 0, height = 0, bits = 0;
            u8 *pixels = room ? MakeBitmapFromMemory(entry.Name, unpacked, h.UnpackedSize, nullptr,
                                                     &width, &height, &bits, tag, at, room, flags)
                              : nullptr;
            if (pixels) {
                u64 used = (u64)width * height * ((bits + 7u) / 8u);
                cursor = used < room ? at + used : blockEnd;
                results->Pictures++;
                NotePeak(r);
                continue;
            }
            // The rest of the block is too small for it: the picture gets a block of its own.
            u8 *own = (u8 *)QMalloc(h.UnpackedSize, "Memory to unpack to.");
            if (!own) continue;
            memcpy(own, unpacked, h.UnpackedSize);
            RegisterOwnBlock(r, entry.Name, own, h.UnpackedSize);
        } else {
            u8 *own = (u8 *)QMalloc(h.UnpackedSize, "Memory to unpack to.");
            if (!own) break;
            if (LoadBzipEntry(handle, &entry, packed, own, archive) != 0) {
                QFree(own);
                continue;
            }
            NotePeak(r);
            RegisterOwnBlock(r, entry.Name, own, h.UnpackedSize);
        }
    }
    FileClose(handle);
    QFree(packed);
    if (unpacked) QFree(unpacked);
    results->PictureBlock = block;
    return 0;
}

u16 BuildBzipArchive(const char *archive, const char *const *patterns, i16 count, i16 ask) {
    if (ask && FileExists(archive) && !ConfirmReplace(archive)) return 0xFFFF;

    // The new archive is made beside the old one, so that the rename that puts it
    // in place stays on one file system and never leaves the name without a file.
    char drive[512], directory[512], temp[1100];
    if (strlen(archive) >= sizeof directory) return 0xFFFF;
    PathDrive(archive, drive);
    PathDirectory(archive, directory);
    snprintf(temp, sizeof temp, "%s%sbzipnew.tmp", drive, directory);
    if (MakeUniqueFileName(temp, sizeof temp) != 0) {
        ErrorMessage("Can't make a temporary file for", archive, 1, 2);
        return 0xFFFF;
    }
    u16 handle = FileOpen(temp, "wb");
    if (handle == NO_HANDLE) return 0xFFFF;
    BzipHeader header;
    FillBzipHeader(&header, 0);
    bool ok = FileWrite(handle, &header, sizeof header) == sizeof header;

    u64 total = 0;
    for (i16 k = 0; ok && k < count; k++)
        if (AddMatchingFilesToBzip(handle, patterns[k], temp, PictureBytes, &total) != 0)
            ok = false;

    // The announcement goes in before the archive takes its name, so that an
    // archive under the name is always complete.
    u32 memory = total > 0xFFFFFFF0u ? BZIP_NOT_GIVEN : (u32)total;
    if (memory == BZIP_NOT_GIVEN && total <= 0xFFFFFFF0u) memory += PICTURE_ALIGN;
    FillBzipHeader(&header, memory);
    ok = ok && FileSeek(handle, 0, 0) == 0 &&
         FileWrite(handle, &header, sizeof header) == sizeof header;
    ok = FileClose(handle) == 0 && ok;
    if (!ok) {
        ErrorMessage("Archive not built.", archive, 1, 2);
        FileDelete(temp);
        return 0xFFFF;
    }
    if (FileRename(temp, archive) != 0) {
        ErrorMessage("Can't replace archive.", archive, 1, 2);
        FileDelete(temp);
        return 0xFFFF;
    }
    return 0;
}
