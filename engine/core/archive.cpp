// BZIP archives: recognising and scanning archives and walking their entries,
// with every size checked against the file before it is trusted.
#include "engine/core/archive.h"
#include <cstring>
#include <strings.h>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/lzhuf.h"
#include "engine/core/wildcard.h"

namespace {

// A symbol costs at least one bit and gives at most 60 bytes.
constexpr u64 MAX_BYTES_PER_PACKED_BYTE = 8 * 60;

// Magic has no terminating zero, hence a compare of exactly four bytes.
bool HasMagic(const BzipHeader &header) {
    return memcmp(header.Magic, "BZIP", 4) == 0;
}

} // namespace

// AddMatchingFilesToBzip stores names in lower case, so a wildcard pattern must be in lower case
// to find them, while a plain name may be spelled either way.
i16 BzipNameMatches(const char *pattern, const char *name) {
    if (IsWildcardPattern(pattern)) return IsWildcardMatch(pattern, name);
    return strcasecmp(pattern, name) == 0 ? 1 : 0;
}

void FillBzipHeader(BzipHeader *header, u32 pictureMemory) {
    memcpy(header->Magic, "BZIP", 4);
    header->PictureMemory = pictureMemory;
    // Each word adds 0x11111111 to the one before; k = 5 gives 0x33333333 + 0x55555555 =
    // 0x88888888.
    for (u32 k = 0; k < 6; k++) header->Fill[k] = 0x33333333u + k * 0x11111111u;
}

i16 IsBzipFile(const char *name) {
    if (!name || !FileExists(name) || FileSize(name) < 4) return 0;
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return 0;
    char magic[4];
    u32 got = FileRead(handle, magic, 4);
    // Closed before the result is judged, so no path out leaves the file open.
    FileClose(handle);
    return got == 4 && memcmp(magic, "BZIP", 4) == 0 ? 1 : 0;
}

// On success the handle stands just past the 32-byte header, at the first entry, and the caller
// must close it. On failure nothing stays open and fileSize is not written.
u16 OpenBzipForReading(const char *archive, BzipHeader *header, u32 *fileSize) {
    if (!IsBzipFile(archive)) return NO_HANDLE;
    u32 size = FileSize(archive);
    // A file can carry the magic and still be too short for a whole header.
    if (size < sizeof(BzipHeader)) return NO_HANDLE;
    u16 handle = FileOpen(archive, "rb");
    if (handle == NO_HANDLE) return NO_HANDLE;
    if (FileRead(handle, header, sizeof *header) != sizeof *header || !HasMagic(*header)) {
        FileClose(handle);
        return NO_HANDLE;
    }
    *fileSize = size;
    return handle;
}

BzipWalk ReadBzipEntry(u16 handle, u32 fileSize, BzipEntry *entry) {
    // Taken before the read moves the position, because the entry's end is counted from here.
    i32 at = FileTell(handle);
    if (at < 0) return BZIP_DAMAGED;
    u32 got = FileRead(handle, &entry->Header, sizeof entry->Header);
    // No bytes at all is the regular end of the archive; 1 to 15 bytes are a header cut short.
    if (got == 0) return BZIP_END;
    if (got != sizeof entry->Header) return BZIP_DAMAGED;
    u32 length = entry->Header.NameLength;
    if (FileRead(handle, entry->Name, length) != length) return BZIP_DAMAGED;
    // The one-byte length is at most 255 and Name has 256 places, so the zero fits.
    entry->Name[length] = 0;
    // Added in 64 bits so that a huge PackedSize can't wrap round and pass. An entry at 32 with a
    // 5-byte name and 100 packed bytes ends at 32 + 16 + 5 + 100 = 153, so the file must have at
    // least 153 bytes.
    u64 end = (u64)(u32)at + sizeof entry->Header + length + entry->Header.PackedSize;
    return end <= fileSize ? BZIP_ENTRY : BZIP_DAMAGED;
}

// Both sizes must be zero or neither. Ten packed bytes may claim up to 10 * 480 = 4800 unpacked.
bool BzipEntrySizesSound(const BzipEntryHeader &header) {
    if (header.PackedSize == 0) return header.UnpackedSize == 0;
    return header.UnpackedSize != 0 &&
           (u64)header.UnpackedSize <= (u64)header.PackedSize * MAX_BYTES_PER_PACKED_BYTE;
}

i16 ScanBzipEntries(const char *archive, const char *pattern, BzipScan *scan) {
    BzipHeader header;
    u32 fileSize = 0;
    u16 handle = OpenBzipForReading(archive, &header, &fileSize);
    if (handle == NO_HANDLE) return -1;
    *scan = BzipScan{0xFFFFFFFF, 0xFFFFFFFF, header.PictureMemory, 0, 0};
    BzipEntry entry;
    // The end and a damaged entry both stop the walk, and the entries counted before it stay in
    // the result.
    while (ReadBzipEntry(handle, fileSize, &entry) == BZIP_ENTRY) {
        const BzipEntryHeader &h = entry.Header;
        if (BzipEntrySizesSound(h)) {
            scan->TotalUnpacked += h.UnpackedSize;
            scan->Entries++;
            if (BzipNameMatches(pattern, entry.Name)) {
                // The mark for "none" is also the largest u32, so the first match has to replace
                // it by an explicit test.
                if (scan->LargestPacked == 0xFFFFFFFF || h.PackedSize > scan->LargestPacked)
                    scan->LargestPacked = h.PackedSize;
                if (scan->LargestUnpacked == 0xFFFFFFFF || h.UnpackedSize > scan->LargestUnpacked)
                    scan->LargestUnpacked = h.UnpackedSize;
            }
        }
        // ReadBzipEntry stops at the packed bytes; this steps over them to the next header, for
        // unsound entries too.
        if (FileSeek(handle, (i32)h.PackedSize, 1) != 0) break;
    }
    FileClose(handle);
    return 0;
}

i16 ScanBzipArchive(const char *archive, const char *pattern, u32 *largestPacked,
                    u32 *largestUnpacked, u32 *pictureMemory) {
    BzipScan scan;
    // When the scan fails the outputs are left untouched. Each of them may be null.
    if (ScanBzipEntries(archive, pattern, &scan) != 0) return -1;
    if (largestPacked) *largestPacked = scan.LargestPacked;
    if (largestUnpacked) *largestUnpacked = scan.LargestUnpacked;
    if (pictureMemory) *pictureMemory = scan.PictureMemory;
    return 0;
}

// The handle must stand at the packed bytes, where ReadBzipEntry leaves it; after a success it is
// at the next entry.
i16 LoadBzipEntry(u16 handle, const BzipEntry *entry, u8 *packed, u8 *dest, const char *archive) {
    const BzipEntryHeader &h = entry->Header;
    if (!BzipEntrySizesSound(h)) {
        ErrorMessage("Bad sizes in archive entry.", entry->Name, 2, 2);
        // Nothing has been read yet, so the packed bytes are skipped to let the caller go on with
        // the next entry.
        FileSeek(handle, (i32)h.PackedSize, 1);
        return -1;
    }
    if (FileRead(handle, packed, h.PackedSize) != h.PackedSize) {
        ErrorMessage("Can't read archive entry.", archive, 2, 2);
        return -1;
    }
    // The CRC covers the packed bytes, so altered data is found before the unpacker sees it.
    if (Crc32(packed, h.PackedSize) != h.Crc) {
        ErrorMessage("Bad CRC in archive entry.", entry->Name, 2, 2);
        return -1;
    }
    // An empty file has no stream, so there is nothing to unpack and dest is not touched.
    if (h.UnpackedSize && UnpackBuffer(packed, dest, h.UnpackedSize, h.PackedSize) != 0) {
        ErrorMessage("Can't unpack archive entry.", entry->Name, 2, 2);
        return -1;
    }
    return 0;
}
