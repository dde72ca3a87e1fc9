// The generator's fonts: the .fff encoder, and from the host's 5 x 7 alphabet an
// 8-bit font with a palette, an 8-bit run-length font and a 16-bit font.
#include "tools/datagen/font_files.h"
#include <filesystem>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

constexpr u32 GLYPH_HEADER_BYTES = 16;
constexpr u8 RUNS = 0x1, PALETTE = 0x8, PIXELS16 = 0x10;
constexpr u16 KEY565 = 0xF81F; // transparent 16-bit pixel
constexpr u16 WHITE565 = 0xFFFF, SHADOW565 = 0x2104;

void PutLe16(std::string &out, u32 v) {
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

bool Lit(u8 code, u32 x, u32 y) {
    return x < ALPHABET_WIDTH && y < ALPHABET_HEIGHT &&
           (AlphabetRows(code)[y] >> (ALPHABET_WIDTH - 1 - x) & 1);
}

// 6 x 9 cells, 5 x 7 strokes one row down, in a bright yellow of the game palette.
FontDescription Small8() {
    FontDescription f{0xFFFF, (i8)ALPHABET_FIRST, PALETTE, {}, {}, {}};
    f.palette.assign(GamePaletteRgb(), GamePaletteRgb() + 768);
    u8 ink = GamePaletteIndex(GR_YELLOW, 13);
    for (u32 c = ALPHABET_FIRST; c <= ALPHABET_LAST; ++c) {
        FontGlyph g{6, 9, 0, 1, ALPHABET_WIDTH, ALPHABET_HEIGHT, {}};
        for (u32 y = 0; y < ALPHABET_HEIGHT; ++y)
            for (u32 x = 0; x < ALPHABET_WIDTH; ++x) g.pixels.push_back(Lit((u8)c, x, y) ? ink : 0);
        f.glyphs.push_back(g);
    }
    return f;
}

// The race's small font: the alphabet's strokes in white, no palette of its own,
// in 6 x 8 cells.
FontDescription Small4x7() {
    FontDescription f{0xFFFF, (i8)ALPHABET_FIRST, 0, {}, {}, {}};
    u8 ink = GamePaletteIndex(GR_GREY, GAME_RAMP_SHADES - 1);
    for (u32 c = ALPHABET_FIRST; c <= ALPHABET_LAST; ++c) {
        FontGlyph g{6, 8, 0, 0, ALPHABET_WIDTH, ALPHABET_HEIGHT, {}};
        for (u32 y = 0; y < ALPHABET_HEIGHT; ++y)
            for (u32 x = 0; x < ALPHABET_WIDTH; ++x) g.pixels.push_back(Lit((u8)c, x, y) ? ink : 0);
        f.glyphs.push_back(g);
    }
    return f;
}

// Doubled strokes (10 x 14) in 12 x 16 cells, run-length coded, shaded from a
// light orange at the top to a dark one at the bottom.
FontDescription Runs8() {
    FontDescription f{0xFFFF, (i8)ALPHABET_FIRST, RUNS, {}, {}, {}};
    const u16 w = ALPHABET_WIDTH * 2, h = ALPHABET_HEIGHT * 2;
    for (u32 c = ALPHABET_FIRST; c <= ALPHABET_LAST; ++c) {
        std::vector<u8> pixels;
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x)
                pixels.push_back(
                    Lit((u8)c, x / 2, y / 2) ? GamePaletteIndex(GR_ORANGE, 14 - (y * 8) / h) : 0);
        f.glyphs.push_back(FontGlyph{12, 16, 1, 1, w, h, EncodeGlyphRuns(pixels, w, h, 0)});
    }
    return f;
}

// 5-6-5 white strokes with a dark shadow one pixel down and right, on the
// colour key, in 7 x 10 cells.
FontDescription Wide16() {
    FontDescription f{0xFFFF, (i8)ALPHABET_FIRST, PIXELS16, {}, {}, {}};
    const u16 w = ALPHABET_WIDTH + 1, h = ALPHABET_HEIGHT + 1;
    for (u32 c = ALPHABET_FIRST; c <= ALPHABET_LAST; ++c) {
        FontGlyph g{7, 10, 0, 1, w, h, {}};
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                u16 v = Lit((u8)c, x, y)                     ? WHITE565
                        : x && y && Lit((u8)c, x - 1, y - 1) ? SHADOW565
                                                             : KEY565;
                g.pixels.push_back((u8)v);
                g.pixels.push_back((u8)(v >> 8));
            }
        f.glyphs.push_back(g);
    }
    return f;
}

} // namespace


std::string EncodeFont(const FontDescription &font) {
    std::string out;
    PutLe16(out, font.glyphCount == 0xFFFF ? (u32)font.glyphs.size() : font.glyphCount);
    out += (char)font.firstCode;
    out += (char)font.flags;
    out.append(font.colourTable.begin(), font.colourTable.end());
    out.append(font.palette.begin(), font.palette.end());
    for (const FontGlyph &g : font.glyphs) {
        u32 length = g.length ? g.length : GLYPH_HEADER_BYTES + (u32)g.pixels.size();
        PutLe16(out, length & 0xFFFF);
        PutLe16(out, length >> 16);
        PutLe16(out, g.cellWidth);
        PutLe16(out, g.cellHeight);
        out += (char)g.offsetX;
        out += (char)g.offsetY;
        out += std::string(2, '\0');
        PutLe16(out, g.width);
        PutLe16(out, g.height);
        out.append(g.pixels.begin(), g.pixels.end());
    }
    return out;
}

std::vector<u8> EncodeGlyphRuns(const std::vector<u8> &pixels, u16 width, u16 height, u8 clear) {
    std::vector<u8> out;
    for (u32 y = 0; y < height; ++y) {
        const u8 *row = pixels.data() + (size_t)y * width;
        for (u32 x = 0; x < width;) {
            u32 end = x;
            bool gap = row[x] == clear;
            while (end < width && (row[end] == clear) == gap && end - x < 127) ++end;
            u32 n = end - x;
            if (gap) {
                out.push_back((u8)(-(i32)n));
            } else {
                out.push_back((u8)n);
                out.insert(out.end(), row + x, row + end);
            }
            x = end;
        }
        out.push_back(0);
    }
    return out;
}

FontDescription GeneratedFont(const std::string &name) {
    if (name == FONT_SMALL8) return Small8();
    if (name == FONT_RUNS8) return Runs8();
    if (name == FONT_4X7) return Small4x7();
    return Wide16();
}

bool WriteFontFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/fonts", ec);
    bool ok = true;
    for (const char *name : {FONT_SMALL8, FONT_RUNS8, FONT_WIDE16, FONT_4X7}) {
        std::string bytes = EncodeFont(GeneratedFont(name));
        ok = WriteText(directory + "/" + name, bytes) && ok;
    }
    return ok;
}

namespace {
DataGenerator reg("fonts", WriteFontFiles);
} // namespace
