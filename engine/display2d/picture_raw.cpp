// Headerless .raw and .rgb pictures: the file's size tells the picture's shape.
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"

namespace {

struct RawShape {
    u16 width, height;
};
const RawShape RAW_SHAPES[] = {{320, 200}, {640, 480}, {640, 400}, {1024, 768}};

} // namespace

u8 *LoadRawPicture(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut,
                   u16 *bitsOut) {
    // A raw picture carries no colours: none of the last picture's may stick to it.
    PicturePalette.Count = 0;
    u32 size = FileSize(name); // 0 for a file that is not there
    u16 width = 0, height = 0, bits = 0;
    for (const RawShape &shape : RAW_SHAPES) {
        for (u32 k = 1; k <= 4 && !bits; ++k) {
            if (size == (u32)shape.width * shape.height * k) {
                width = shape.width, height = shape.height, bits = (u16)(8 * k);
            }
        }
        if (bits) break;
    }
    if (!bits || (dest && destSize < size)) return nullptr;
    u8 *pixels = dest ? dest : (u8 *)QMalloc(size, "Memory for .raw / .rgb");
    if (!pixels) return nullptr;
    u16 file = FileOpen(name, "rb");
    if (file == NO_HANDLE || FileRead(file, pixels, size) != size) {
        if (file != NO_HANDLE) FileClose(file);
        if (!dest) QFree(pixels);
        return nullptr;
    }
    FileClose(file);
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    if (bitsOut) *bitsOut = bits;
    return pixels;
}
