// PNG over zlib: one IHDR, the picture in IDAT chunks, IEND. Reading checks
// every length against what is left and every chunk's CRC before using it.
#include "tools/png/png.h"
#include <cstdio>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace {

const u8 SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

u32 Be32(const u8 *p) {
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}
void PutBe32(std::vector<u8> &out, u32 v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((u8)(v >> s));
}

// The chunk is built in place: length first, then type and data, and the CRC is run over the bytes
// just appended. The length counts the data alone while the CRC covers type and data, so start is
// taken after the length. Null data is fine with size 0, as for IEND.
void PutChunk(std::vector<u8> &out, const char *type, const u8 *data, size_t size) {
    PutBe32(out, (u32)size);
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, (uInt)(size + 4));
    PutBe32(out, (u32)crc);
}

// Takes i64 so that a 32-bit side read from a header stays positive; the sides are tested before
// they are multiplied.
bool SizeOk(i64 width, i64 height) {
    return width > 0 && height > 0 && width <= PNG_MAX_SIDE && height <= PNG_MAX_SIDE &&
           (size_t)(width * height) <= PNG_MAX_PIXELS;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a 10, b 20, c 15 the
// estimate is 15, the distances are 5, 5 and 0, and c is returned. The sums need int, as they can
// leave the range of u8.
u8 Paeth(u8 a, u8 b, u8 c) {
    int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p,
        pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool Fail(std::string *error, const char *why) {
    if (error) *error = why;
    return false;
}

} // namespace

bool EncodePng(const RgbImage &image, std::vector<u8> *out) {
    // The row loop below reads stride bytes per row without further tests, so the pixel count must
    // match exactly.
    if (!SizeOk(image.width, image.height) ||
        image.pixels.size() != (size_t)image.width * image.height * 3)
        return false;
    size_t stride = (size_t)image.width * 3;
    std::vector<u8> raw;
    // Each row carries one filter byte ahead of its pixels: a 2x2 picture takes 2 * (6 + 1) = 14
    // bytes.
    raw.reserve((stride + 1) * image.height);
    for (i32 y = 0; y < image.height; ++y) {
        raw.push_back(0); // no filter: the pictures are small and exact
        const u8 *row = image.pixels.data() + y * stride;
        raw.insert(raw.end(), row, row + stride);
    }
    // Goes in as the room available and comes back as the length used, so the IDAT chunk takes
    // packedSize and not packed.size().
    uLongf packedSize = compressBound((uLong)raw.size());
    std::vector<u8> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 9) != Z_OK)
        return false;
    out->assign(SIGNATURE, SIGNATURE + 8);
    u8 header[13];
    u32 w = (u32)image.width, h = (u32)image.height;
    for (int i = 0; i < 4; ++i) header[i] = (u8)(w >> (24 - 8 * i)), header[4 + i] = (u8)(h >> (24 - 8 * i));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    PutChunk(*out, "IHDR", header, sizeof header);
    PutChunk(*out, "IDAT", packed.data(), packedSize);
    PutChunk(*out, "IEND", nullptr, 0);
    return true;
}

bool WritePng(const std::string &path, const RgbImage &image) {
    std::vector<u8> bytes;
    if (!EncodePng(image, &bytes)) return false;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed after a short write too; its result counts
    // because buffered bytes may fail only then.
    return fclose(f) == 0 && ok;
}

bool DecodePng(const u8 *data, size_t size, RgbImage *image, std::string *error) {
    if (size < 8 || memcmp(data, SIGNATURE, 8) != 0) return Fail(error, "not a PNG file");
    size_t at = 8;
    i64 width = 0, height = 0;
    bool header = false, ended = false;
    std::vector<u8> packed;
    while (!ended) {
        // 12 is the length, type and CRC around a body. at never passes size, so the subtraction
        // cannot wrap.
        if (size - at < 12) return Fail(error, "truncated chunk");
        u32 length = Be32(data + at);
        // Subtracting from what is left avoids a sum that a huge length could wrap. With 25 bytes
        // left, a body of up to 13 fits.
        if (length > size - at - 12) return Fail(error, "chunk runs past the end of the file");
        const u8 *type = data + at + 4, *body = data + at + 8;
        if (crc32(0L, type, length + 4) != Be32(body + length)) return Fail(error, "chunk CRC mismatch");
        if (!header && memcmp(type, "IHDR", 4) != 0) return Fail(error, "first chunk is not IHDR");
        if (memcmp(type, "IHDR", 4) == 0) {
            if (header || length != 13) return Fail(error, "bad IHDR");
            width = Be32(body);
            height = Be32(body + 4);
            if (!SizeOk(width, height)) return Fail(error, "picture size out of range");
            if (body[8] != 8 || body[9] != 2 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return Fail(error, "only 8-bit RGB without interlacing is read");
            header = true;
        } else if (memcmp(type, "IDAT", 4) == 0) {
            // The chunks form one zlib stream that may be split anywhere, so they are joined
            // before inflating.
            packed.insert(packed.end(), body, body + length);
        } else if (memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (!(type[0] & 0x20)) {
            // A clear 0x20 bit means an upper-case first letter: PLTE is refused here, while tEXt
            // is skipped once its CRC has matched.
            return Fail(error, "unknown critical chunk");
        }
        at += (size_t)length + 12;
    }
    size_t stride = (size_t)width * 3;
    std::vector<u8> raw((stride + 1) * (size_t)height);
    uLongf rawSize = (uLongf)raw.size();
    // Too much data fails inside uncompress, too little shows in rawSize.
    if (packed.empty() || uncompress(raw.data(), &rawSize, packed.data(), (uLong)packed.size()) != Z_OK ||
        rawSize != raw.size())
        return Fail(error, "picture data does not inflate to its size");
    // Built aside and moved out at the end, so a failure leaves the caller's image untouched.
    RgbImage picture;
    picture.width = (i32)width;
    picture.height = (i32)height;
    picture.pixels.assign(stride * (size_t)height, 0);
    for (i64 y = 0; y < height; ++y) {
        const u8 *in = raw.data() + y * (stride + 1);
        u8 *row = picture.pixels.data() + y * stride;
        const u8 *up = y ? row - stride : nullptr;
        u8 filter = in[0];
        ++in;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours come from the rebuilt picture, not the filtered input, so rows run top
            // down and bytes left to right. Three bytes back is the same colour of the previous
            // pixel; outside the picture counts as 0.
            u8 a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            switch (filter) {
            case 0: row[i] = in[i]; break;
            case 1: row[i] = (u8)(in[i] + a); break;
            case 2: row[i] = (u8)(in[i] + b); break;
            // The sum is an int and keeps its carry: 200 and 100 average to 150.
            case 3: row[i] = (u8)(in[i] + ((a + b) >> 1)); break;
            case 4: row[i] = (u8)(in[i] + Paeth(a, b, c)); break;
            default: return Fail(error, "unknown row filter");
            }
        }
    }
    *image = std::move(picture);
    return true;
}

bool ReadPng(const std::string &path, RgbImage *image, std::string *error) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return Fail(error, "cannot open file");
    std::vector<u8> bytes;
    u8 buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > (64u << 20)) {
            fclose(f);
            return Fail(error, "file too large");
        }
    }
    fclose(f);
    return DecodePng(bytes.data(), bytes.size(), image, error);
}
