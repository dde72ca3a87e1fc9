// Picture encoders of the data generator (.bif, .bmp, IFF) and the small
// pictures it writes, described as the engine holds them once loaded.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// Fields are written as given, so a caller can make any malformed variant.
struct BifPicture {
    u16 flags; // bit 0: a colour list follows the header
    u16 bits, width, height;
    u32 dataSize; // the header's count of pixel bytes
    u16 colourCount;
    std::vector<u8> colours; // written as they are (3 bytes a colour)
    std::vector<u8> pixels;  // written as they are
};
std::string EncodeBif(const BifPicture &picture);
// A well-formed picture: data size and colour count taken from the vectors.
BifPicture MakeBif(u16 bits, u16 width, u16 height, const std::vector<u8> &pixels,
                   const std::vector<u8> &colours = {});

struct BmpPicture {
    u32 width, height;
    u16 bitsPerPixel = 24;
    u32 compression = 0;
    bool padded = true;     // rows padded to 4 bytes as standard files are
    std::vector<u8> pixels; // B, G, R per pixel, rows in file order, unpadded
};
std::string EncodeBmp(const BmpPicture &picture);

// One row of ByteRun1: repeats of 3 or more become runs (at most 128), the rest
// literals (at most 128).
std::vector<u8> EncodeByteRun1(const u8 *bytes, u32 count);

struct IffPicture {
    u16 width, height;
    i8 planes;               // 8, or 4 for two pixels per byte, high nibble first
    u8 compression;          // 0 none, 1 ByteRun1
    std::vector<u8> colours; // the CMAP data
    std::vector<u8> rows;    // decoded rows, (width + 1) / 2 bytes each with 4 planes
};
// A FORM of type "PBM " with BMHD, CMAP and BODY; rows of odd byte length are
// padded to an even length before they are written or packed.
std::string EncodeIff(const IffPicture &picture);

// Pictures of the generated data set.
struct GeneratedPicture {
    const char *name;        // path below the data directory
    u16 width, height, bits; // as loaded
    std::vector<u8> pixels;  // as loaded
    std::vector<u8> colours; // the file's colour list (empty for none)
};
const std::vector<GeneratedPicture> &GeneratedPictures();
// The 256 colours the 8-bit generated pictures share.
std::vector<u8> GeneratedPictureColours();
bool WritePictureFiles(const std::string &directory);
