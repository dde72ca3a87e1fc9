// Fuzz target: arbitrary archives for ReadBzipArchive and the bitmap groups, both
// as raw files (with their entry CRCs made right, so damage reaches the unpacker)
// and as archives built from the input's pieces with sound streams, so that the
// picture decoders and the picture block see arbitrary pictures.
// Seeds: pictures.bzp
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/archive.h"
#include "engine/core/crc32.h"
#include "engine/core/lzhuf.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/archive_pictures.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_group.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr u8 TAG = 3;
const char *const NAMES[] = {"a.bif", "b.lbm", "c.bbm", "d.txt", "E.BIF", "f"};

void PutWord(std::string &s, size_t at, u32 w) {
    memcpy(&s[at], &w, 4);
}

// Sets every whole entry's CRC to that of its packed bytes.
void FixCrcs(std::string &file) {
    size_t at = 32;
    while (at + 16 <= file.size()) {
        u32 packed;
        memcpy(&packed, &file[at], 4);
        size_t stream = at + 16 + (u8)file[at + 15];
        if (stream + packed > file.size()) break;
        PutWord(file, at + 8, Crc32(file.data() + stream, packed));
        at = stream + packed;
    }
}

// An archive of entries cut from the input: each piece starts with a name choice
// and a length byte; the header's picture memory comes from the input too.
std::string BuildFrom(const u8 *data, size_t size) {
    std::string file(32, '\0');
    BzipHeader header;
    u32 memory = 0;
    if (size >= 4) memcpy(&memory, data, 4);
    FillBzipHeader(&header, memory % 4 == 0 ? BZIP_NOT_GIVEN : memory % 65536);
    memcpy(&file[0], &header, sizeof header);
    size_t at = size >= 4 ? 4 : size;
    while (at + 2 <= size) {
        const char *name = NAMES[data[at] % 6];
        u32 length = (u32)data[at + 1] * 8 + 1;
        at += 2;
        if (length > size - at) length = (u32)(size - at);
        std::vector<u8> packed(length * 3 + 64);
        u32 n = length ? PackBuffer(data + at, packed.data(), length, (u32)packed.size()) : 0;
        if (n == 0xFFFFFFFF) n = 0, length = 0;
        BzipEntryHeader e{n, length, Crc32(packed.data(), n), {0, 0, 0}, (u8)strlen(name)};
        file.append((const char *)&e, sizeof e);
        file += name;
        file.append((const char *)packed.data(), n);
        at += length;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    u8 mode = data[0];
    std::string file =
        mode & 1 ? BuildFrom(data + 1, size - 1) : std::string((const char *)data + 1, size - 1);
    if (!(mode & 1) && (mode & 2)) FixCrcs(file);
    if (!WriteScratchFile("fuzz.bzp", file.data(), file.size())) return 0;

    u64 before = QMallocUsage();
    if (mode & 4) {
        i16 group = OpenBitmapGroup("fuzz.bzp", TAG, mode >> 7);
        if (group >= 0) CloseBitmapGroup(group);
    } else {
        BzipResults results;
        u32 packed, unpacked, memory;
        ScanBzipArchive("fuzz.bzp", mode & 8 ? "*.bif" : "*.*", &packed, &unpacked, &memory);
        if (ReadBzipArchive("fuzz.bzp", mode & 8 ? "*.bif" : "*.*", TAG, &results, mode >> 7) ==
            0) {
            CloseBitmapsByTag(TAG);
            if (results.PictureBlock) QFree(results.PictureBlock);
        }
    }
    // Whatever the archive held, everything it made is gone again.
    if (QMallocUsage() != before) __builtin_trap();
    ResetFuzzEngine();
    return 0;
}
