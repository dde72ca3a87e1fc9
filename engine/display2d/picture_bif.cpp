// The .bif picture format: a 12-byte header, an optional colour list and the
// pixel rows, read from a file or from memory.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_internal.h"

namespace {

constexpr u32 BIF_HEADER_BYTES = 12;
constexpr u16 BIF_HAS_PALETTE = 1;

struct BifLayout {
    u16 width, height, bits;
    u16 colours;      // 0 without a colour list
    u32 pixelOffset;  // where the rows start
    u32 pixelBytes;   // width x height x bytes per pixel: what the picture needs
    u32 minimumBytes; // width x height x bits / 8: the least a well-formed file carries
    u32 dataSize;     // the header's own count
};

// Checks the fixed header and the colour count against the bytes there are
// (available counts from the start of the header). The picture palette holds
// 256 colours: a longer list is reported, whoever hands the picture over.
bool ParseBifHeader(const u8 *h, u32 available, const char *name, BifLayout *out) {
    if (available < BIF_HEADER_BYTES) return false;
    u32 flags = ReadLe16(h);
    out->bits = (u16)ReadLe16(h + 2);
    out->width = (u16)ReadLe16(h + 4);
    out->height = (u16)ReadLe16(h + 6);
    out->dataSize = ReadLe32(h + 8);
    if (!IsPictureDepth(out->bits) || out->width == 0 || out->height == 0) return false;
    out->colours = 0;
    out->pixelOffset = BIF_HEADER_BYTES;
    if (flags & BIF_HAS_PALETTE) {
        if (available < BIF_HEADER_BYTES + 2) return false;
        u32 count = ReadLe16(h + BIF_HEADER_BYTES);
        if (count > 256) {
            ErrorMessage("Too many colours in picture : ", name ? name : "", 1, 2);
            return false;
        }
        out->colours = (u16)count;
        out->pixelOffset = BIF_HEADER_BYTES + 2 + 3 * count;
        if (available < out->pixelOffset) return false;
    }
    u64 need = PictureBytes(out->width, out->height, out->bits);
    if (need > 0xFFFFFFF0u) return false;
    out->pixelBytes = (u32)need;
    out->minimumBytes = (u32)((u64)out->width * out->height * out->bits / 8);
    return true;
}

void SetPictureColours(const u8 *rgb, u16 count) {
    PicturePalette.Count = count;
    if (count) memcpy(PicturePalette.Rgb, rgb, 3u * count);
}

void ReportSize(const BifLayout &layout, u16 *widthOut, u16 *heightOut, u16 *bitsOut) {
    if (widthOut) *widthOut = layout.width;
    if (heightOut) *heightOut = layout.height;
    if (bitsOut) *bitsOut = layout.bits;
}

} // namespace

u8 *LoadBif(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut) {
    PicturePalette.Count = 0;
    u32 fileSize = FileSize(name);
    u16 file = FileOpen(name, "rb");
    if (file == NO_HANDLE) return nullptr;
    // The header with the largest colour list.
    u8 head[BIF_HEADER_BYTES + 2 + 768];
    u32 got = FileRead(file, head, fileSize < sizeof head ? fileSize : (u32)sizeof head);
    BifLayout layout;
    bool ok = got != 0xFFFFFFFF && ParseBifHeader(head, got, name, &layout);
    // Rows are padded with zeros up to the picture's size; a count below what the
    // picture's bits give, or above what the file holds, is a broken file.
    if (ok && layout.dataSize < layout.minimumBytes) ok = false;
    if (ok && (u64)layout.pixelOffset + layout.dataSize > fileSize) {
        ErrorMessage("Can't read all of the file : ", name, 1, 2);
        ok = false;
    }
    if (ok && dest && destSize < layout.pixelBytes) ok = false;
    u8 *pixels = nullptr;
    if (ok) pixels = dest ? dest : (u8 *)QMalloc(layout.pixelBytes, "Memory for .bif");
    if (pixels) {
        SetPictureColours(head + BIF_HEADER_BYTES + 2, layout.colours);
        u32 take = layout.dataSize < layout.pixelBytes ? layout.dataSize : layout.pixelBytes;
        FileSeek(file, (i32)layout.pixelOffset, 0);
        u32 read = FileRead(file, pixels, take);
        if (read != take) {
            ErrorMessage("Can't read all of the file : ", name, 1, 2);
            if (!dest) QFree(pixels);
            pixels = nullptr;
            PicturePalette.Count = 0;
        } else {
            memset(pixels + take, 0, layout.pixelBytes - take);
            ReportSize(layout, widthOut, heightOut, bitsOut);
        }
    }
    FileClose(file);
    return pixels;
}

u8 *DecodeBif(u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut, u8 *dest,
              u32 destSize, const char *name) {
    PicturePalette.Count = 0;
    if (!data) return nullptr;
    BifLayout layout;
    if (!ParseBifHeader(data, dataSize, name, &layout)) return nullptr;
    u32 present = dataSize - layout.pixelOffset;
    if (present < layout.minimumBytes) return nullptr;
    if (dest && destSize < layout.pixelBytes) return nullptr;
    u8 *pixels = dest ? dest : (u8 *)QMalloc(layout.pixelBytes, "Bif destination.");
    if (!pixels) return nullptr;
    // The colours first: the rows may be moved down over them.
    SetPictureColours(data + BIF_HEADER_BYTES + 2, layout.colours);
    u32 take = present < layout.pixelBytes ? present : layout.pixelBytes;
    memmove(pixels, data + layout.pixelOffset, take);
    memset(pixels + take, 0, layout.pixelBytes - take);
    ReportSize(layout, widthOut, heightOut, bitsOut);
    return pixels;
}
