// Font files of the data generator: the .fff encoder, the generator's own 5 x 7
// alphabet and the fonts it writes.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "platform/host/host_alphabet.h"

// Fields are written as given, so a caller can make any malformed variant.
struct FontGlyph {
    u16 cellWidth, cellHeight;
    i8 offsetX, offsetY;
    u16 width, height;
    std::vector<u8> pixels; // w x h bytes or words, or run lists, as stored
    u32 length = 0;         // record length; 0 for 16 + the pixels' size
};
struct FontDescription {
    u16 glyphCount = 0xFFFF; // 0xFFFF for the number of glyphs given
    i8 firstCode;
    u8 flags;
    std::vector<u8> colourTable; // 512 bytes with flag 0x4
    std::vector<u8> palette;     // 768 bytes with flag 0x8
    std::vector<FontGlyph> glyphs;
};
std::string EncodeFont(const FontDescription &font);

// Run lists of one glyph: rows of w values, where transparent (value `clear`)
// stretches become gaps and the rest literal runs of at most 127.
std::vector<u8> EncodeGlyphRuns(const std::vector<u8> &pixels, u16 width, u16 height, u8 clear);

// The fonts are made from the host's own alphabet (AlphabetRows).

// The fonts of the data set, below the data directory.
constexpr const char *FONT_SMALL8 = "fonts/small8.fff"; // 8-bit with the game palette
constexpr const char *FONT_RUNS8 = "fonts/runs8.fff";   // 8-bit run-length, doubled size
constexpr const char *FONT_WIDE16 = "fonts/wide16.fff"; // 5-6-5 with a drop shadow
constexpr const char *FONT_4X7 = "fonts/font4x7.fff";   // 8-bit, the race's small font
FontDescription GeneratedFont(const std::string &name);
bool WriteFontFiles(const std::string &directory);
