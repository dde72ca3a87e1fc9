// The race HUD's fonts under "z/fonts": the alphabet in a colour of its own
// per font, small (6 x 9 cells) for windows of at most 240 lines and doubled
// above, then the symbols the HUD draws by code: the assist and penalty icons
// and the start lamps (general font), the steering arrows and the leader mark
// (grid font and the message font), the position badges in place of the
// message font's lower case, and the dashboard outline (panel font).
#include <filesystem>
#include <string>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/hud_font_files.h"

namespace {

constexpr u8 FIRST_CODE = 32;
constexpr u32 LAST_CODE = 156;
constexpr u8 PIXELS16 = 0x10;

// A symbol of 9 x 9 drawn from rows of '#' and '.'.
using Art = const char *[9];

const Art LAMP_LIT = {".........", "...###...", "..#####..", ".#######.", ".#######.",
                      ".#######.", "..#####..", "...###...", "........."};
const Art LAMP_DARK = {".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.",
                       ".#.....#.", "..#...#..", "...###...", "........."};
const Art ICON_BRAKE = {"#########", "#.......#", "#..###..#", "#.#...#.#", "#.#####.#",
                        "#.#...#.#", "#.#...#.#", "#.......#", "#########"};
const Art ICON_LINE = {"#########", "#.....#.#", "#....#..#", "#...#...#", "#...#...#",
                       "#..#....#", "#.#.....#", "#.#.....#", "#########"};
const Art ICON_STEER = {"#########", "#.......#", "#..####.#", "#.#.....#", "#..###..#",
                        "#.....#.#", "#.####..#", "#.......#", "#########"};
const Art ICON_PENALTY = {"#########", "#########", "##....###", "##.##.###", "##....###",
                          "##.######", "##.######", "#########", "#########"};
const Art ARROW_LEFT = {"....#....", "...##....", "..###....", ".########", "#########",
                        ".########", "..###....", "...##....", "....#...."};
const Art ARROW_RIGHT = {"....#....", "....##...", "....###..", "########.", "#########",
                         "########.", "....###..", "....##...", "....#...."};
const Art LEADER = {"#...#...#", "##.###.##", "#########", "#########", ".#######.",
                    ".#######.", ".........", ".#######.", "........."};
const Art DASHBOARD = {"..#####..", ".#.....#.", "#...#...#", "#...#...#", "#....#..#",
                       "#.....#.#", "#.......#", ".#.....#.", "..#####.."};

// Digits of three columns by five rows for the badges.
const char *const DIGITS[10] = {"###.#.#.#.#.###", ".#.##..#..#.###", "###..#####..###", "###..###...####",
                                "#.##.####..#..#", "####..###..####", "####..####.####", "###..#..#..#..#",
                                "####.#####.####", "####.####..####"};

struct Bitmap {
    u16 w = 0, h = 0;
    std::vector<u8> on;  // w x h
    bool At(u32 x, u32 y) const { return x < w && y < h && on[y * w + x]; }
};

Bitmap FromArt(const Art &art) {
    Bitmap b{9, 9, std::vector<u8>(81)};
    for (u32 y = 0; y < 9; ++y)
        for (u32 x = 0; x < 9; ++x) b.on[y * 9 + x] = art[y][x] == '#';
    return b;
}

Bitmap Letter(u8 code) {
    Bitmap b{ALPHABET_WIDTH, ALPHABET_HEIGHT, std::vector<u8>(ALPHABET_WIDTH * ALPHABET_HEIGHT)};
    for (u32 y = 0; y < ALPHABET_HEIGHT; ++y)
        for (u32 x = 0; x < ALPHABET_WIDTH; ++x)
            b.on[y * ALPHABET_WIDTH + x] = AlphabetRows(code)[y] >> (ALPHABET_WIDTH - 1 - x) & 1;
    return b;
}

// A filled 9 x 9 plate with the position cut out of it in small digits.
Bitmap Badge(u32 position) {
    Bitmap b{9, 9, std::vector<u8>(81, 1)};
    const std::string digits = std::to_string(position);
    const u32 width = (u32)digits.size() * 4 - 1, left = (9 - width) / 2;
    for (size_t d = 0; d < digits.size(); ++d)
        for (u32 y = 0; y < 5; ++y)
            for (u32 x = 0; x < 3; ++x)
                if (DIGITS[digits[d] - '0'][y * 3 + x] == '#') b.on[(y + 2) * 9 + left + d * 4 + x] = 0;
    return b;
}

enum class Kind { Plain, General, Grid, Message, Panel };

Bitmap Symbol(u32 code, Kind kind) {
    if (kind == Kind::General) {
        switch (code) {
        case ' ': return FromArt(LAMP_DARK);
        case '!': return FromArt(LAMP_LIT);
        case 34: return FromArt(ICON_BRAKE);
        case 35: return FromArt(ICON_LINE);
        case 36: return FromArt(ICON_STEER);
        case 37: return FromArt(ICON_PENALTY);
        default: break;
        }
    }
    if (kind == Kind::Grid || kind == Kind::Message) {
        if (code == 145) return FromArt(ARROW_LEFT);
        if (code == 146) return FromArt(ARROW_RIGHT);
        if (code == 147) return FromArt(LEADER);
    }
    // Messages never show lower case: those codes are the race positions.
    if (kind == Kind::Message && code >= 114 && code <= 138) return Badge(code - 114);
    if (kind == Kind::Panel && code == 156) return FromArt(DASHBOARD);
    if (code <= ALPHABET_LAST) return Letter((u8)code);
    return Bitmap{};
}

struct HudFontSpec {
    const char *name;
    Kind kind;
    u32 scale;
    GameRamp ink;
};

const HudFontSpec FONTS[] = {
    {"general.fff", Kind::General, 1, GR_LIME},  {"revbarl.fff", Kind::Plain, 1, GR_ORANGE},
    {"tsf3.fff", Kind::Message, 1, GR_YELLOW},   {"bdiall.fff", Kind::Panel, 1, GR_GREY},
    {"lvideo.fff", Kind::Plain, 1, GR_CYAN},     {"hvideo.fff", Kind::Plain, 2, GR_CYAN},
    {"gridlow0.cff", Kind::Grid, 1, GR_RED},     {"gridhi0.cff", Kind::Grid, 2, GR_RED},
    {"msglarge.fff", Kind::Message, 2, GR_YELLOW}, {"panlarge.fff", Kind::Panel, 2, GR_GREY},
    {"font1.fff", Kind::Plain, 1, GR_SKY},       {"10x12f.fff", Kind::Plain, 2, GR_SAND},
    {"10x12.fff", Kind::Plain, 2, GR_PINK},      {"smlfont.fff", Kind::Plain, 1, GR_VIOLET},
};

// The ink's full shade, or white for the grey ramp.
u8 Ink(GameRamp ramp) {
    return GamePaletteIndex(ramp, ramp == GR_GREY ? GAME_RAMP_SHADES - 1 : GAME_FULL_SHADE);
}

FontDescription Build(const HudFontSpec &spec, bool wide) {
    FontDescription f{0xFFFF, (i8)FIRST_CODE, (u8)(wide ? PIXELS16 : 0), {}, {}, {}};
    const u8 ink = Ink(spec.ink);
    const u32 s = spec.scale;
    for (u32 code = FIRST_CODE; code <= LAST_CODE; ++code) {
        const Bitmap b = Symbol(code, spec.kind);
        const u16 w = (u16)(b.w * s), h = (u16)(b.h * s);
        // Cells one column and two rows wider than the strokes, nine rows at least.
        FontGlyph g{(u16)(w + s), (u16)((b.h > 7 ? b.h : 7) * s + 2 * s), 0, (i8)s, w, h, {}};
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const bool lit = b.At(x / s, y / s);
                if (wide) {
                    // 5-6-5 magenta: the palette's own copy is told apart by its colour.
                    const u16 v = lit ? 0xF81F ^ 0x0010 : 0xF81F;
                    g.pixels.push_back((u8)v);
                    g.pixels.push_back((u8)(v >> 8));
                } else {
                    g.pixels.push_back(lit ? ink : 0);
                }
            }
        f.glyphs.push_back(g);
    }
    return f;
}

bool WriteHudFonts(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/fonts/OwnPal", ec);
    bool ok = true;
    for (const HudFontSpec &spec : FONTS)
        ok = WriteText(directory + "/z/fonts/" + spec.name, EncodeFont(Build(spec, false))) && ok;
    ok = WriteText(directory + "/z/fonts/OwnPal/general.fff", EncodeFont(Build(FONTS[0], true))) && ok;
    return ok;
}

DataGenerator reg("hud fonts", WriteHudFonts);

}  // namespace

FontDescription GeneratedHudFont(const std::string &name, bool ownPalette) {
    for (const HudFontSpec &spec : FONTS)
        if (name == spec.name) return Build(spec, ownPalette);
    return Build(FONTS[0], ownPalette);
}
