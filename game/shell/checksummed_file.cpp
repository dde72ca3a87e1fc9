// Checksummed binary files: the CRC-32 of the data, then the data.
#include "game/shell/checksummed_file.h"
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "game/shell/safe_save.h"
#include <cstring>

i16 LoadChecksummedFile(const char *fileName, void *data, u32 length) {
    if (!FileExists(fileName)) return -1;
    if ((u64)FileSize(fileName) != (u64)length + 4) return -1;
    u16 handle = FileOpen(fileName, "rb");
    if (handle == NO_HANDLE) return -1;
    // The open looks for a tag word at the start; a CRC can look like one.
    FileSeek(handle, 0, 0);
    // The data is checked in a scratch block so a damaged file changes nothing.
    u8 *scratch = (u8 *)QMalloc(length + 4, "LoadChecksummedFile");
    if (!scratch) {
        FileClose(handle);
        return -1;
    }
    bool whole = FileRead(handle, scratch, length + 4) == length + 4;
    FileClose(handle);
    u32 stored = (u32)scratch[0] | (u32)scratch[1] << 8 | (u32)scratch[2] << 16 |
                 (u32)scratch[3] << 24;
    bool good = whole && Crc32(scratch + 4, length) == stored;
    if (good && length) memcpy(data, scratch + 4, length);
    QFree(scratch);
    return good ? 0 : -1;
}

i16 SaveChecksummedFile(const char *fileName, const void *data, u32 length) {
    SafeSave save;
    if (SafeSaveOpen(&save, fileName, "wb") != 0) return -1;
    u32 crc = Crc32(data, length);
    u8 head[4] = {(u8)crc, (u8)(crc >> 8), (u8)(crc >> 16), (u8)(crc >> 24)};
    SafeSaveWrite(&save, head, 4);
    SafeSaveWrite(&save, data, length);
    return SafeSaveClose(&save);
}
