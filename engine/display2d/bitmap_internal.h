// Helpers shared by the bitmap table's files (not part of the engine's interface).
#pragma once
#include "engine/core/qtypes.h"

// Records of the bitmap table, fixed when it was opened.
u16 BitmapTableSize();

// Bytes per pixel of a depth.
inline u32 PictureBytesPerPixel(u16 bits) {
    return (bits + 7u) / 8u;
}
// The depths a picture record may carry.
inline bool IsPictureDepth(u16 bits) {
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}
// width x height x bytes per pixel in 64 bits (never wraps).
inline u64 PictureBytes(u32 width, u32 height, u16 bits) {
    return (u64)width * height * PictureBytesPerPixel(bits);
}

// True when the name's extension (the '.' and up to three characters) equals
// extension, ignoring case.
bool HasExtension(const char *name, const char *extension);

// The value of the first 8 x 8 square of one pixel value, or the depth's
// default when there is none.
u32 FindKeyBlock(const u8 *pixels, u16 width, u16 height, u16 bits);

// Little-endian and big-endian reads from bytes.
inline u32 ReadLe16(const u8 *p) {
    return (u32)p[0] | (u32)p[1] << 8;
}
inline u32 ReadLe32(const u8 *p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}
inline u32 ReadBe16(const u8 *p) {
    return (u32)p[0] << 8 | (u32)p[1];
}
inline u32 ReadBe32(const u8 *p) {
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | (u32)p[3];
}
