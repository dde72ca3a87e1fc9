// The front end's fonts and wallpapers: the generator's alphabet at two sizes in
// 5-6-5 with a colour per font, the button, pointer and picture glyphs, and
// wallpapers of a gradient with a band of their own colour (the pictures of a
// championship's final place with their caption).
#include "tools/datagen/front_end_art.h"
#include <cstring>
#include <filesystem>
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/picture_files.h"

namespace {

constexpr u8 PIXELS16 = 0x10;
constexpr u16 KEY565 = 0xF81F; // transparent
constexpr u16 SHADOW565 = 0x2104;
constexpr u32 FIRST_CODE = 32, LAST_CODE = 255;

u16 Rgb565(u32 r, u32 g, u32 b) {
    return (u16)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

bool Lit(u32 code, u32 x, u32 y) {
    if (code > ALPHABET_LAST) {
        // A box for the codes the alphabet has no strokes for.
        return y < ALPHABET_HEIGHT && x < ALPHABET_WIDTH &&
               (x == 0 || y == 0 || x == ALPHABET_WIDTH - 1 || y == ALPHABET_HEIGHT - 1);
    }
    return x < ALPHABET_WIDTH && y < ALPHABET_HEIGHT &&
           (AlphabetRows((u8)code)[y] >> (ALPHABET_WIDTH - 1 - x) & 1);
}

void Put16(std::vector<u8> &pixels, u16 v) {
    pixels.push_back((u8)v);
    pixels.push_back((u8)(v >> 8));
}

// One glyph of size w x h drawn by the predicate.
template <typename F>
FontGlyph Glyph(u16 cellW, u16 cellH, u16 w, u16 h, F colourAt) {
    FontGlyph g{cellW, cellH, 0, 0, w, h, {}};
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) Put16(g.pixels, colourAt(x, y));
    return g;
}

// The alphabet with a shadow, at scale 1 (7 x 10 cells) or 2 (12 x 17 cells).
FontDescription TextFont(u32 scale, u16 ink) {
    FontDescription f{0xFFFF, (i8)FIRST_CODE, PIXELS16, {}, {}, {}};
    const u16 w = (u16)(ALPHABET_WIDTH * scale + 1), h = (u16)(ALPHABET_HEIGHT * scale + 1);
    for (u32 c = FIRST_CODE; c <= LAST_CODE; ++c)
        f.glyphs.push_back(Glyph((u16)(w + 1), (u16)(h + 2), w, h, [&](u32 x, u32 y) -> u16 {
            if (Lit(c, x / scale, y / scale) && x + 1u < w && y + 1u < h) return ink;
            if (x && y && Lit(c, (x - 1) / scale, (y - 1) / scale)) return SHADOW565;
            return KEY565;
        }));
    return f;
}

// The alphabet font with some glyphs replaced.
void Replace(FontDescription &f, u32 code, const FontGlyph &g) {
    f.glyphs[code - FIRST_CODE] = g;
}

FontDescription ButtonsFont() {
    FontDescription f = TextFont(2, Rgb565(255, 255, 255));
    const u16 grey = Rgb565(160, 160, 160), white = Rgb565(255, 255, 255);
    const u16 red = Rgb565(230, 40, 40);
    // 'C' an empty choice box, 'D' a chosen one, 'Q' the slider knob.
    Replace(f, 'C', Glyph(14, 14, 12, 12, [&](u32 x, u32 y) -> u16 {
                return x == 0 || y == 0 || x == 11 || y == 11 ? white : KEY565;
            }));
    Replace(f, 'D', Glyph(14, 14, 12, 12, [&](u32 x, u32 y) -> u16 {
                return x == 0 || y == 0 || x == 11 || y == 11 ? white : red;
            }));
    Replace(f, 'Q', Glyph(6, 14, 6, 14, [&](u32, u32) -> u16 { return red; }));
    // 'R': the slider's bar, 100 steps and the knob's width.
    Replace(f, 'R', Glyph(106, 14, 106, 14, [&](u32 x, u32 y) -> u16 {
                return y == 6 || y == 7 || x == 0 || x == 105 ? grey : KEY565;
            }));
    // Arrows: a triangle pointing left or right.
    Replace(f, '<', Glyph(14, 14, 12, 12, [&](u32 x, u32 y) -> u16 {
                i32 d = (i32)y - 6;
                return (i32)x >= (d < 0 ? -d : d) * 2 ? grey : KEY565;
            }));
    Replace(f, '>', Glyph(14, 14, 12, 12, [&](u32 x, u32 y) -> u16 {
                i32 d = (i32)y - 6;
                return 11 - (i32)x >= (d < 0 ? -d : d) * 2 ? grey : KEY565;
            }));
    return f;
}

FontDescription PointerFont() {
    FontDescription f = TextFont(1, Rgb565(255, 255, 255));
    // 'A': an arrow pointer whose tip is the glyph's top-left pixel.
    Replace(f, 'A', Glyph(12, 16, 12, 16, [&](u32 x, u32 y) -> u16 {
                if (x > y || y > 15) return KEY565;
                if (y > 11 && x + 4 > y) return KEY565;
                return x == 0 || x == y || y == 11 ? Rgb565(0, 0, 0) : Rgb565(255, 255, 255);
            }));
    return f;
}

// 'Q': the circuit's thumbnail, a green field with a grey loop.
FontDescription PicturesFont() {
    FontDescription f = TextFont(1, Rgb565(255, 255, 255));
    Replace(f, 'Q', Glyph(96, 64, 96, 64, [&](u32 x, u32 y) -> u16 {
                i32 dx = (i32)x - 48, dy = ((i32)y - 32) * 3 / 2;
                i32 r = dx * dx + dy * dy;
                if (r > 33 * 33 && r < 40 * 40) return Rgb565(90, 90, 90);
                return Rgb565(40, 140, 40);
            }));
    return f;
}

struct FontFile {
    const char *name;
    u32 scale;
    u8 r, g, b;
};
const FontFile FONT_FILES[] = {
    {"font1.fff", 1, 255, 255, 255},   {"banner.fff", 2, 255, 220, 80},
    {"back.fff", 1, 200, 200, 255},    {"mouse.fff", 1, 255, 255, 255},
    {"font1f.fff", 1, 255, 255, 0},    {"tabs.fff", 2, 255, 255, 255},
    {"dfont5.fff", 1, 180, 255, 180},  {"resb.fff", 1, 255, 255, 255},
    {"pfont.fff", 1, 255, 200, 160},   {"font2.fff", 2, 255, 255, 255},
    {"sfont.fff", 1, 220, 220, 220},   {"races.fff", 2, 255, 160, 60},
    {"smlfont.fff", 1, 255, 255, 255}, {"10x12.fff", 2, 255, 255, 255},
    {"buttons.fff", 2, 255, 255, 255}, {"GsPics.fff", 1, 255, 255, 255},
    {"smlfontf.fff", 1, 128, 128, 128}, {"posfont.fff", 2, 255, 255, 0},
    {"FONT3.fff", 1, 160, 220, 255},   {"FONT4.fff", 2, 160, 220, 255},
    {"raceb.fff", 2, 255, 80, 80},
};

FontDescription FrontEndFont(const FontFile &file) {
    std::string name = file.name;
    if (name == "buttons.fff") return ButtonsFont();
    if (name == "mouse.fff") return PointerFont();
    if (name == "GsPics.fff") return PicturesFont();
    return TextFont(file.scale, Rgb565(file.r, file.g, file.b));
}

} // namespace

const std::vector<std::string> &FrontEndFontNames() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const FontFile &f : FONT_FILES) n.push_back(f.name);
        return n;
    }();
    return names;
}

const std::vector<std::string> &WallpaperNames() {
    static const std::vector<std::string> names = {
        "plain",    "title0",   "title1",   "league8",  "league4",  "results",
        "workshop", "gameset",  "realism",  "bikeset",  "control",  "display",
        "racemenu", "network",  "credits",  "loading",  "champwon", "champlos",
        "qualify",  "champbrz", "champsil", "champgld", "message",  "title2"};
    return names;
}

u16 WallpaperBandColour(u32 index) {
    // Hues spread round the wheel, bright enough to tell from the gradient.
    u32 k = index % 24;
    u32 phase = k * 6 % 24;
    u32 r = phase < 8 ? 255 - phase * 30 : phase < 16 ? 15 : (phase - 16) * 30 + 15;
    u32 g = phase < 8 ? phase * 30 + 15 : phase < 16 ? 255 - (phase - 8) * 30 : 15;
    u32 b = phase < 8 ? 15 : phase < 16 ? (phase - 8) * 30 + 15 : 255 - (phase - 16) * 30;
    return Rgb565(r, g, b);
}

u16 WallpaperPixel(u32 index, u32 x, u32 y) {
    if (y >= WALLPAPER_BAND_TOP && y < WALLPAPER_BAND_TOP + WALLPAPER_BAND_HEIGHT)
        return WallpaperBandColour(index);
    // A dark blue gradient, lighter to the bottom right.
    return Rgb565(x * 60 / WALLPAPER_WIDTH, y * 60 / WALLPAPER_HEIGHT, 60 + y * 100 / WALLPAPER_HEIGHT);
}

namespace {

// The pictures of a championship's final place say which place they show.
const char *WallpaperCaption(const std::string &name) {
    if (name == "champgld") return "CHAMPION";
    if (name == "champsil") return "SECOND PLACE";
    if (name == "champbrz") return "THIRD PLACE";
    if (name == "champlos") return "CHAMPIONSHIP OVER";
    if (name == "champwon") return "CHAMPIONSHIP WON";
    return nullptr;
}

constexpr u32 CAPTION_SCALE = 4;

// The caption in white on a black box, in the middle of the picture.
void DrawWallpaperCaption(std::vector<u8> &pixels, const char *caption) {
    const u32 advance = (ALPHABET_WIDTH + 1) * CAPTION_SCALE, height = ALPHABET_HEIGHT * CAPTION_SCALE;
    const u32 width = (u32)strlen(caption) * advance;
    const u32 left = (WALLPAPER_WIDTH - width) / 2, top = (WALLPAPER_HEIGHT - height) / 2;
    auto put = [&](u32 x, u32 y, u16 v) {
        const size_t at = ((size_t)y * WALLPAPER_WIDTH + x) * 2;
        pixels[at] = (u8)v;
        pixels[at + 1] = (u8)(v >> 8);
    };
    for (u32 y = top - CAPTION_SCALE * 2; y < top + height + CAPTION_SCALE * 2; ++y)
        for (u32 x = left - CAPTION_SCALE * 2; x < left + width + CAPTION_SCALE; ++x) put(x, y, 0);
    for (u32 k = 0; caption[k]; ++k)
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < ALPHABET_WIDTH * CAPTION_SCALE; ++x)
                if (Lit((u8)caption[k], x / CAPTION_SCALE, y / CAPTION_SCALE))
                    put(left + k * advance + x, top + y, 0xFFFF);
}

} // namespace

bool WriteFrontEndArt(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/d/fnt", ec);
    std::filesystem::create_directories(directory + "/d/bfs", ec);
    bool ok = true;
    for (const FontFile &f : FONT_FILES)
        ok = WriteText(directory + "/d/fnt/" + f.name, EncodeFont(FrontEndFont(f))) && ok;
    for (u32 k = 0; k < WallpaperNames().size(); ++k) {
        std::vector<u8> pixels;
        pixels.reserve((size_t)WALLPAPER_WIDTH * WALLPAPER_HEIGHT * 2);
        for (u32 y = 0; y < WALLPAPER_HEIGHT; ++y)
            for (u32 x = 0; x < WALLPAPER_WIDTH; ++x) Put16(pixels, WallpaperPixel(k, x, y));
        if (const char *caption = WallpaperCaption(WallpaperNames()[k])) DrawWallpaperCaption(pixels, caption);
        std::string bytes = EncodeBif(MakeBif(16, WALLPAPER_WIDTH, WALLPAPER_HEIGHT, pixels));
        ok = WriteText(directory + "/d/bfs/" + WallpaperNames()[k] + ".bif", bytes) && ok;
    }
    return ok;
}
