// The game palette's files: "PAL!" palette, blend table and fog shade tables.
#include <cstdio>
#include <filesystem>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

// The fog the six tables fade towards, and how far each goes (eighths).
const u8 FOG_COLOUR[3] = {176, 184, 196};

// The layout is 6 header bytes, 768 palette bytes and 32 tables of 256, 8966 bytes in all; table k
// starts at 774 + 256 * k.
bool WritePaletteFile(const std::string &path) {
    std::vector<u8> file = {'P', 'A', 'L', '!', 6, 0}; // colours and remap tables follow
    const u8 *rgb = GamePaletteRgb();
    file.insert(file.end(), rgb, rgb + 768);
    u8 table[256];
    for (u32 k = 0; k < 32; ++k) {
        GameRemapTable(k, table);
        file.insert(file.end(), table, table + 256);
    }
    return WriteBytes(path, file.data(), file.size());
}

// Writes the table as text, one decimal palette index to a line, in colour order after a comment
// block.
bool WriteFogTable(const std::string &path, u32 number) {
    u8 table[256];
    GameFogTable(number, table);
    char line[64];
    // With a one-digit number the heading is 63 characters and fills the buffer exactly with its
    // terminator. A longer heading would be cut before the comment closes.
    snprintf(line, sizeof line,
             "/*\n   Fog shading %u: each colour %u/8 of the way to the fog.\n*/\n", number,
             number);
    std::string text = line;
    for (u32 c = 0; c < 256; ++c) {
        snprintf(line, sizeof line, "%u\n", table[c]);
        text += line;
    }
    return WriteText(path, text);
}

bool WritePalettes(const std::string &directory) {
    return WritePaletteFiles(directory);
}

DataGenerator reg("palette files", WritePalettes);

} // namespace

// Scales each colour by (table + 1) / 16 and looks up the nearest palette entry. Table 7 halves,
// table 15 leaves the colour as it is, and table 31 doubles, so a component of 200 becomes 400 and
// is held at 255.
void GameRemapTable(u32 table, u8 *out) {
    const u8 *rgb = GamePaletteRgb();
    const u32 level = 4096 * (table + 1);
    for (u32 c = 0; c < 256; ++c) {
        i32 v[3];
        for (int k = 0; k < 3; ++k) {
            u32 scaled = rgb[3 * c + k] * level >> 16;
            v[k] = (i32)(scaled > 255 ? 255 : scaled);
        }
        out[c] = GamePaletteNearest(v[0], v[1], v[2]);
    }
}

// Fills 65536 bytes, row a and column b, with the entry nearest the average of the two colours.
// Halves round down (10 and 13 give 11), and swapping a and b gives the same result.
void GameBlendTable(u8 *out) {
    const u8 *rgb = GamePaletteRgb();
    for (u32 a = 0; a < 256; ++a)
        for (u32 b = 0; b < 256; ++b)
            out[a * 256 + b] = GamePaletteNearest((rgb[3 * a] + rgb[3 * b]) / 2,
                                                  (rgb[3 * a + 1] + rgb[3 * b + 1]) / 2,
                                                  (rgb[3 * a + 2] + rgb[3 * b + 2]) / 2);
}

void GameFogTable(u32 number, u8 *out) {
    const u8 *rgb = GamePaletteRgb();
    for (u32 c = 0; c < 256; ++c) {
        i32 v[3];
        // The cast keeps the sum signed, since a component brighter than the fog has a negative
        // difference: 200 towards 176 at number 2 gives 200 - 48 / 8 = 194. Unsigned arithmetic
        // would turn that into a huge value.
        for (int k = 0; k < 3; ++k)
            v[k] = rgb[3 * c + k] + ((FOG_COLOUR[k] - rgb[3 * c + k]) * (i32)number) / 8;
        out[c] = GamePaletteNearest(v[0], v[1], v[2]);
    }
}

bool WritePaletteFiles(const std::string &directory) {
    const std::string misc = directory + "/z/misc";
    std::error_code ec;
    std::filesystem::create_directories(misc, ec);
    if (ec) return false;
    bool ok = WritePaletteFile(misc + "/palette.pal");
    std::vector<u8> blend(65536);
    GameBlendTable(blend.data());
    // The write stands before "&& ok" so that an earlier failure does not skip it; the fog loop
    // does the same.
    ok = WriteBytes(misc + "/ftable.pal", blend.data(), blend.size()) && ok;
    for (u32 n = 1; n <= 6; ++n)
        ok = WriteFogTable(misc + "/foggy" + std::to_string(n) + ".shd", n) && ok;
    return ok;
}
