// Byte readers on engine file handles. Bytes past the end of a file read as 0,
// so a short file gives a short value, never stale memory.
#include "engine/display2d/file_bytes.h"
#include "engine/core/file.h"

namespace {

u32 NextByte(u16 handle) {
    u16 b = FileGetByte(handle);
    return b == 0xFFFF ? 0 : b;
}

} // namespace

u32 FileReadLongBE(u16 handle) {
    u32 value = 0;
    for (u32 i = 0; i < 4; ++i) value = value << 8 | NextByte(handle);
    return value;
}

u16 FileReadWordBE(u16 handle) {
    u32 high = NextByte(handle);
    return (u16)(high << 8 | NextByte(handle));
}

u16 FileReadWord(u16 handle) {
    u8 bytes[2] = {0, 0};
    FileRead(handle, bytes, 2);
    return (u16)(bytes[0] | bytes[1] << 8);
}

u16 FileReadByte(u16 handle) {
    return FileGetByte(handle);
}
