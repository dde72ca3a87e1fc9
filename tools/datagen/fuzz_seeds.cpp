// Seeds for fuzz targets whose files the data set does not hold: a best-lap
// record of track 0, and small PNG pictures (one as the PNG writer makes it,
// one whose rows use every row filter with its picture data stored unpacked,
// one split over two data chunks behind a text chunk).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>
#include <zlib.h>
#include "engine/core/crc32.h"
#include "game/presentation/track_files.h"
#include "tools/datagen/datagen.h"
#include "tools/png/png.h"

namespace {

bool WriteBestLapSeed(const std::string &directory) {
    BestLapRecord r{};
    r.Used = 1;
    r.LapClocks = 8345;
    for (u32 k = 0; k < 4; ++k) r.Splits[k] = 8345 / 4 * (k + 1);
    strcpy(r.Name, "Ann Lee");
    r.Crc = Crc32(&r, offsetof(BestLapRecord, Crc));
    return WriteBytes(directory + "/seeds/bestlap.lap", &r, sizeof r);
}

void PutBe32(std::vector<u8> &out, u32 v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((u8)(v >> s));
}

void PutChunk(std::vector<u8> &out, const char *type, const std::vector<u8> &data) {
    PutBe32(out, (u32)data.size());
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, (u32)crc32(0L, out.data() + start, (uInt)(data.size() + 4)));
}

// A picture of width x rows, row y filtered with filter y % 5, its data
// packed at the given level (0: stored, its bytes as they are) and split into
// parts chunks.
std::vector<u8> Picture(u32 width, u32 rows, int level, u32 parts, bool text) {
    std::vector<u8> raw;
    for (u32 y = 0; y < rows; ++y) {
        raw.push_back((u8)(y % 5));
        for (u32 x = 0; x < width * 3; ++x) raw.push_back((u8)(x * 37 + y * 11));
    }
    uLongf packedSize = compressBound((uLong)raw.size());
    std::vector<u8> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), level);
    packed.resize(packedSize);
    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<u8> header;
    PutBe32(header, width);
    PutBe32(header, rows);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    if (text) PutChunk(out, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'q', 'e', 'n'});
    const size_t piece = packed.size() / parts + 1;
    for (size_t at = 0; at < packed.size(); at += piece)
        PutChunk(out, "IDAT", std::vector<u8>(packed.begin() + (long)at,
                                              packed.begin() + (long)std::min(packed.size(), at + piece)));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePngSeeds(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/seeds/png", ec);
    RgbImage flat;
    flat.width = 4;
    flat.height = 3;
    for (u32 k = 0; k < 4 * 3 * 3; ++k) flat.pixels.push_back((u8)(k * 7));
    std::vector<u8> bytes;
    if (!EncodePng(flat, &bytes)) return false;
    const std::vector<u8> filters = Picture(3, 5, 0, 1, false), split = Picture(6, 4, 9, 2, true);
    return WriteBytes(directory + "/seeds/png/flat.png", bytes.data(), bytes.size()) &&
           WriteBytes(directory + "/seeds/png/filters.png", filters.data(), filters.size()) &&
           WriteBytes(directory + "/seeds/png/split.png", split.data(), split.size());
}

bool WriteFuzzSeeds(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/seeds", ec);
    return WriteBestLapSeed(directory) && WritePngSeeds(directory);
}

DataGenerator reg("fuzz seeds", WriteFuzzSeeds);

} // namespace
