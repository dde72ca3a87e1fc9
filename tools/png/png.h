// PNG reading and writing for 8-bit RGB pictures (the renderer's image tests,
// tools and benchmarks; the engine itself never reads PNG).
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

struct RgbImage {
    i32 width = 0, height = 0;
    std::vector<u8> pixels; // width x height x 3 bytes, rows top to bottom
};

// Limits a PNG must keep to be read: anything larger is refused unread.
constexpr i32 PNG_MAX_SIDE = 16384;
constexpr size_t PNG_MAX_PIXELS = 4096 * 4096;

// Encodes the image as a non-interlaced 8-bit RGB PNG; false when the image
// is empty, too large or its pixel count does not match its size.
bool EncodePng(const RgbImage &image, std::vector<u8> *out);
bool WritePng(const std::string &path, const RgbImage &image);

// Decodes an 8-bit RGB PNG without interlacing (what EncodePng writes). On
// failure returns false with the reason in *error.
bool DecodePng(const u8 *data, size_t size, RgbImage *image, std::string *error);
bool ReadPng(const std::string &path, RgbImage *image, std::string *error);
