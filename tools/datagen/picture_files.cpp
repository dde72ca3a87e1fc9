// One small picture of each format the engine reads: 8-, 16- and 15-bit .bif,
// .raw, a padded-row .bmp, a run-length .lbm and a 4-plane .bbm.
#include "tools/datagen/picture_files.h"
#include <filesystem>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

void PutLe16(std::string &out, u32 v) {
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}
void PutLe32(std::string &out, u32 v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
void PutBe16(std::string &out, u32 v) {
    out += (char)((v >> 8) & 0xFF);
    out += (char)(v & 0xFF);
}
void PutBe32(std::string &out, u32 v) {
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}
void PutBytes(std::string &out, const std::vector<u8> &bytes) {
    out.append(bytes.begin(), bytes.end());
}
void PutChunk(std::string &out, const char *id, const std::string &data) {
    out += id;
    PutBe32(out, (u32)data.size());
    out += data;
    if (data.size() & 1) out += '\0';
}

void PutPixel16(std::vector<u8> &pixels, u32 value) {
    pixels.push_back((u8)value);
    pixels.push_back((u8)(value >> 8));
}

// 40 x 30, 8 bits: five rows of colour 9 (the most frequent colour), an 8 x 8
// square of colour 7 (the key block) and a pattern that has no other square.
GeneratedPicture Title8() {
    GeneratedPicture p{"pictures/title8.bif", 40, 30, 8, {}, GeneratedPictureColours()};
    for (u32 y = 0; y < 30; ++y)
        for (u32 x = 0; x < 40; ++x) {
            u8 v = (u8)(1 + (x + 3 * y) % 50);
            if (y < 5) v = 9;
            if (x >= 20 && x < 28 && y >= 10 && y < 18) v = 7;
            p.pixels.push_back(v);
        }
    return p;
}

// 32 x 24, 5-6-5: a gradient with a green 8 x 8 square at (4, 4).
GeneratedPicture Panel16() {
    GeneratedPicture p{"pictures/panel16.bif", 32, 24, 16, {}, {}};
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 32; ++x) {
            u32 v = (x & 31) << 11 | ((2 * y) & 63) << 5 | ((x + y) & 31);
            if (x >= 4 && x < 12 && y >= 4 && y < 12) v = 0x07E0;
            PutPixel16(p.pixels, v);
        }
    return p;
}

// 32 x 24, 5-5-5: a gradient with no square of one colour.
GeneratedPicture Panel15() {
    GeneratedPicture p{"pictures/panel15.bif", 32, 24, 15, {}, {}};
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 32; ++x) PutPixel16(p.pixels, (x & 31) << 10 | (y & 31) << 5 | 3);
    return p;
}

// 320 x 200, one byte per pixel: diagonal bands.
GeneratedPicture Screen() {
    GeneratedPicture p{"pictures/screen.raw", 320, 200, 8, {}, {}};
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) p.pixels.push_back((u8)((x + y) / 8));
    return p;
}

// 13 x 9 true colour, so each row carries a pad; read back as B, G, R, 0.
GeneratedPicture Photo() {
    GeneratedPicture p{"pictures/photo.bmp", 13, 9, 32, {}, {}};
    for (u32 y = 0; y < 9; ++y)
        for (u32 x = 0; x < 13; ++x) {
            p.pixels.push_back((u8)(20 * x));
            p.pixels.push_back((u8)(25 * y));
            p.pixels.push_back((u8)(200 - 7 * x - 3 * y));
            p.pixels.push_back(0);
        }
    return p;
}

// 33 x 20, 8 bits, odd width: long runs of one colour and literal stretches.
GeneratedPicture Sky() {
    GeneratedPicture p{"pictures/sky.lbm", 33, 20, 8, {}, GeneratedPictureColours()};
    for (u32 y = 0; y < 20; ++y)
        for (u32 x = 0; x < 33; ++x)
            p.pixels.push_back(x < 20 ? (u8)GamePaletteIndex(GR_SKY, y / 3)
                                      : (u8)GamePaletteIndex(GR_GREEN, (x * y) % 16));
    return p;
}

// 16 x 12 with 4 planes and 16 colours, widened to one index per byte on load.
GeneratedPicture Icons() {
    GeneratedPicture p{"pictures/icons.bbm", 16, 12, 8, {}, {}};
    const u8 *rgb = GamePaletteRgb();
    p.colours.assign(rgb, rgb + 48);
    for (u32 y = 0; y < 12; ++y)
        for (u32 x = 0; x < 16; ++x) p.pixels.push_back((u8)(x < 8 ? 5 : (x ^ y) & 15));
    return p;
}

// The pixels of an 8-bit picture packed two to a byte, high nibble first.
std::vector<u8> PackNibbles(const GeneratedPicture &p) {
    std::vector<u8> packed;
    for (size_t k = 0; k + 1 < p.pixels.size(); k += 2)
        packed.push_back((u8)(p.pixels[k] << 4 | (p.pixels[k + 1] & 15)));
    return packed;
}

// The 16-bit pictures as files: 16 and 15 bits are both two bytes a pixel.
std::string FileOf(const GeneratedPicture &p) {
    std::string name = p.name;
    std::string ext = name.substr(name.size() - 4);
    if (ext == ".bif") return EncodeBif(MakeBif(p.bits, p.width, p.height, p.pixels, p.colours));
    if (ext == ".raw") return std::string(p.pixels.begin(), p.pixels.end());
    if (ext == ".bmp") {
        BmpPicture bmp{p.width, p.height, 24, 0, true, {}};
        for (u32 k = 0; k < p.pixels.size(); k += 4)
            bmp.pixels.insert(bmp.pixels.end(), p.pixels.begin() + k, p.pixels.begin() + k + 3);
        return EncodeBmp(bmp);
    }
    if (ext == ".lbm") return EncodeIff({p.width, p.height, 8, 1, p.colours, p.pixels});
    return EncodeIff({p.width, p.height, 4, 1, p.colours, PackNibbles(p)});
}

DataGenerator reg("pictures", WritePictureFiles);

} // namespace

std::string EncodeBif(const BifPicture &p) {
    std::string out;
    PutLe16(out, p.flags);
    PutLe16(out, p.bits);
    PutLe16(out, p.width);
    PutLe16(out, p.height);
    PutLe32(out, p.dataSize);
    if (p.flags & 1) {
        PutLe16(out, p.colourCount);
        PutBytes(out, p.colours);
    }
    PutBytes(out, p.pixels);
    return out;
}

BifPicture MakeBif(u16 bits, u16 width, u16 height, const std::vector<u8> &pixels,
                   const std::vector<u8> &colours) {
    return {(u16)(colours.empty() ? 0 : 1), bits,    width, height, (u32)pixels.size(),
            (u16)(colours.size() / 3),      colours, pixels};
}

std::string EncodeBmp(const BmpPicture &p) {
    u32 rowBytes = p.width * 3;
    u32 fileRow = p.padded ? (rowBytes + 3) & ~3u : rowBytes;
    u32 dataSize = fileRow * p.height;
    std::string out = "BM";
    PutLe32(out, 54 + dataSize);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, p.width);
    PutLe32(out, p.height);
    PutLe16(out, 1);
    PutLe16(out, p.bitsPerPixel);
    PutLe32(out, p.compression);
    PutLe32(out, dataSize);
    out.append(16, '\0');
    for (u32 y = 0; y < p.height; ++y) {
        size_t start = (size_t)y * rowBytes;
        for (u32 k = 0; k < rowBytes; ++k)
            out += start + k < p.pixels.size() ? (char)p.pixels[start + k] : '\0';
        out.append(fileRow - rowBytes, '\0');
    }
    return out;
}

std::vector<u8> EncodeByteRun1(const u8 *bytes, u32 count) {
    std::vector<u8> out;
    u32 k = 0;
    while (k < count) {
        u32 run = 1;
        while (k + run < count && run < 128 && bytes[k + run] == bytes[k]) ++run;
        if (run >= 3) {
            out.push_back((u8)(i8)(1 - (i32)run));
            out.push_back(bytes[k]);
            k += run;
            continue;
        }
        // A literal up to the next run of three or the 128-byte limit.
        u32 start = k, length = 0;
        while (k < count && length < 128) {
            if (k + 2 < count && bytes[k] == bytes[k + 1] && bytes[k] == bytes[k + 2]) break;
            ++k, ++length;
        }
        out.push_back((u8)(length - 1));
        out.insert(out.end(), bytes + start, bytes + start + length);
    }
    return out;
}

std::string EncodeIff(const IffPicture &p) {
    std::string bmhd;
    PutBe16(bmhd, p.width);
    PutBe16(bmhd, p.height);
    PutBe32(bmhd, 0); // x, y
    bmhd += (char)p.planes;
    bmhd += '\0'; // masking
    bmhd += (char)p.compression;
    bmhd += '\0';                       // pad
    PutBe16(bmhd, 0);                   // transparent colour
    bmhd += (char)10, bmhd += (char)11; // aspect
    PutBe16(bmhd, p.width);
    PutBe16(bmhd, p.height);
    std::string body;
    if (!p.compression) {
        PutBytes(body, p.rows);
    } else {
        // Each row packed on its own; 8-bit rows of an odd width padded to even.
        bool padded = p.planes == 8 && (p.width & 1);
        u32 rowBytes = p.planes == 4 ? (p.width & 1 ? (u32)p.rows.size() : p.width / 2u) : p.width;
        u32 stored = rowBytes + (padded ? 1 : 0);
        std::vector<u8> row(stored);
        for (size_t at = 0; at < p.rows.size(); at += rowBytes) {
            std::fill(row.begin(), row.end(), 0);
            for (u32 k = 0; k < rowBytes && at + k < p.rows.size(); ++k) row[k] = p.rows[at + k];
            PutBytes(body, EncodeByteRun1(row.data(), stored));
        }
    }
    std::string form = "PBM ";
    PutChunk(form, "BMHD", bmhd);
    PutChunk(form, "CMAP", std::string(p.colours.begin(), p.colours.end()));
    PutChunk(form, "BODY", body);
    std::string out = "FORM";
    PutBe32(out, (u32)form.size());
    return out + form;
}

std::vector<u8> GeneratedPictureColours() {
    const u8 *rgb = GamePaletteRgb();
    return std::vector<u8>(rgb, rgb + 768);
}

const std::vector<GeneratedPicture> &GeneratedPictures() {
    static const std::vector<GeneratedPicture> pictures = {Title8(), Panel16(), Panel15(), Screen(),
                                                           Photo(),  Sky(),     Icons()};
    return pictures;
}

bool WritePictureFiles(const std::string &dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir + "/pictures", ec);
    for (const GeneratedPicture &p : GeneratedPictures()) {
        std::string bytes = FileOf(p);
        if (!WriteBytes(dir + "/" + p.name, bytes.data(), bytes.size())) return false;
    }
    return true;
}
