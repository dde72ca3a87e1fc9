// BZIP archives: the file format, the scan, the entry walker shared by the
// readers, and the writers that pack files into entries.
#pragma once
#include <bit>
#include "engine/core/qtypes.h"

// Picture memory word of an archive that does not announce it.
constexpr u32 BZIP_NOT_GIVEN = 0x22222222;
// An entry name is stored with a one-byte length.
constexpr u32 BZIP_MAX_NAME = 255;

// The words of both records are little-endian in the file and read as they are.
static_assert(std::endian::native == std::endian::little);

struct BzipHeader {
    char Magic[4];     // "BZIP"
    u32 PictureMemory; // bytes of pixels of all pictures, or BZIP_NOT_GIVEN
    u32 Fill[6];       // 0x33333333 .. 0x88888888
};
static_assert(sizeof(BzipHeader) == 32);

struct BzipEntryHeader {
    u32 PackedSize;
    u32 UnpackedSize;
    u32 Crc; // CRC-32 of the packed bytes
    u8 Zero[3];
    u8 NameLength; // the name follows, then the packed bytes
};
static_assert(sizeof(BzipEntryHeader) == 16);

i16 IsBzipFile(const char *name);
// Largest packed and unpacked sizes of the entries whose names match the pattern
// (0xFFFFFFFF when none does) and the header's picture memory; -1 for a file that
// is not an archive.
i16 ScanBzipArchive(const char *archive, const char *pattern, u32 *largestPacked,
                    u32 *largestUnpacked, u32 *pictureMemory);

// ScanBzipArchive's answers, and the sizes of every sound entry of the archive.
struct BzipScan {
    u32 LargestPacked, LargestUnpacked; // of the matching entries; 0xFFFFFFFF for none
    u32 PictureMemory;
    u64 TotalUnpacked; // all entries
    u32 Entries;
};
i16 ScanBzipEntries(const char *archive, const char *pattern, BzipScan *scan);

u16 CreateBzipArchive(const char *name);
// Appends an entry for every file matching the pattern; -1 when an entry could
// not be packed or written whole.
i16 AddFilesToBzip(u16 handle, const char *pattern);
i16 CloseBzipArchive(u16 handle);

// ---- shared by the archive readers and writers

// Wildcard patterns match case-sensitively, plain names without regard to case.
i16 BzipNameMatches(const char *pattern, const char *name);

void FillBzipHeader(BzipHeader *header, u32 pictureMemory);

// Opens an archive for reading and reads its header; NO_HANDLE for a missing
// file or one that is not an archive. fileSize receives the file's length.
u16 OpenBzipForReading(const char *archive, BzipHeader *header, u32 *fileSize);

struct BzipEntry {
    BzipEntryHeader Header;
    char Name[BZIP_MAX_NAME + 1];
};

enum BzipWalk : i16 {
    BZIP_ENTRY = 0,    // an entry whose packed bytes lie whole in the file
    BZIP_END = 1,      // the file ends where an entry would begin
    BZIP_DAMAGED = -1, // a header, name or packed bytes cut short by the end of the file
};
// Reads the entry header and name at the file's position; the packed bytes follow.
BzipWalk ReadBzipEntry(u16 handle, u32 fileSize, BzipEntry *entry);

// Whether the sizes of an entry can be those of a packed file: empty files have
// no stream, and a stream cannot give more than 60 bytes per bit.
bool BzipEntrySizesSound(const BzipEntryHeader &header);

// Reads the entry's packed bytes into packed (room for the packed size), checks
// their CRC and unpacks them into dest (room for the unpacked size). Reports a bad
// entry at the minor level and returns -1; 0 when dest holds the file.
i16 LoadBzipEntry(u16 handle, const BzipEntry *entry, u8 *packed, u8 *dest, const char *archive);

// Packs data into a new entry written at the file's position; the name must be
// at most BZIP_MAX_NAME characters. 0, or -1 (reported) when it fails.
i16 WriteBzipEntry(u16 handle, const char *name, const u8 *data, u32 size);

// What a builder adds up over the files it packs (entry name, whole file).
typedef u32 (*BzipFileCounter)(const char *name, const u8 *data, u32 size);
// AddFilesToBzip that leaves out the file skip (null for none) and adds
// counter's answer for every file packed to *total.
i16 AddMatchingFilesToBzip(u16 handle, const char *pattern, const char *skip,
                           BzipFileCounter counter, u64 *total);
