// Texture files of the generated data set, in "3d/" beside the shape files, over
// two small bitmaps; and the track-size texture files of the benchmarks.
//
// Texture names the generated shape files use (read from "3d/scene.tex" or its
// tagged twin "3d/scenet.tex"):
//   Red      TEX_FLAT, by palette index (the red ramp's full shade)
//   Blue     TEX_FLAT, by r,g,b
//   Smooth   TEX_GOURAUD (lit: its shapes get normals)
//   Matt     TEX_FLATL (per-facet brights)
//   Checker  TEX_MAP1 over tex8.bif (64 x 64, 8 bits), four coordinates in pixels
//   Panel    TEX_MAPP over tex16.bif (32 x 32, 16 bits), four fractional coordinates
//   Glass    TEX_FILTER, filter value 8
//   Chrome   TEX_SHINY (lit and shiny), a shiny colour and three parameters
//   Glow     TEX_FLAT, linked to Red with link value 2
//   Grass    TEX_FLAT; a second record of the same name is renamed Grass0
// and from "3d/extra.tex" ("3d/extrat.tex"), which the first includes:
//   Road     TEX_MAPFLOOR over tex8.bif, four coordinates
//   Sign     TEX_MAP4 over tex16.bif, four coordinates (one in the 1 / -x form)
//   Tint     TEX_MAPCOLOURED over tex16.bif, three coordinates
#include "tools/datagen/texture_files.h"
#include <cstdio>
#include <filesystem>
#include "engine/core/file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/picture_files.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// One line in its two forms: a tagged file gives texture coordinates as
// fractions only, so a pixel pair is written there as the fractions it means.
struct TextureLine {
    std::string plain, tagged;
};

struct TextureText {
    std::vector<TextureLine> lines;

    void Add(const std::string &line) { lines.push_back({line, line}); }
    // x, y in pixels of a bitmap width x height; negative values mean 1 / -value.
    void Pixel(i32 x, i32 y, u32 width, u32 height) {
        auto fraction = [](i32 p, u32 size) { return p < 0 ? 1.0 / -p : (double)p / size; };
        char plain[32], tagged[64];
        snprintf(plain, sizeof plain, "%d,%d", x, y);
        snprintf(tagged, sizeof tagged, "%.9g,%.9g", fraction(x, width), fraction(y, height));
        lines.push_back({plain, tagged});
    }
    void Index(GameRamp ramp, u32 shade) { Add(std::to_string(GamePaletteIndex(ramp, shade))); }
};

std::string PlainText(const TextureText &text, const char *comment) {
    std::string out = std::string("; ") + comment + "\n";
    for (const TextureLine &line : text.lines) out += line.plain + "\n";
    return out;
}

bool WriteTwins(const std::string &directory, const TextureText &text, const char *plainName,
                const char *taggedName, const char *comment) {
    TaggedText tagged{FILE_TAG_KEYED, {}};
    for (const TextureLine &line : text.lines) AddTaggedLine(tagged, line.tagged);
    return WriteText(directory + "/" + plainName, PlainText(text, comment)) &&
           WriteTaggedText(directory + "/" + taggedName, tagged);
}

// 64 x 64, 8 bits over the game palette: squares of 8 x 8 in red and sand.
std::string Checker8() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            pixels.push_back(((x / 8 + y / 8) & 1) ? GamePaletteIndex(GR_SAND, 14)
                                                   : GamePaletteIndex(GR_RED, 11));
    const u8 *rgb = GamePaletteRgb();
    return EncodeBif(MakeBif(8, 64, 64, pixels, std::vector<u8>(rgb, rgb + 768)));
}

// 32 x 32, 5-6-5: red grows to the right, green downwards, blue falls.
std::string Gradient16() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            u32 p = x << 11 | (2 * y) << 5 | (31 - x);
            pixels.push_back((u8)p);
            pixels.push_back((u8)(p >> 8));
        }
    return EncodeBif(MakeBif(16, 32, 32, pixels));
}

TextureText SceneTextures(const char *included) {
    TextureText t;
    t.Add("# flat colours");
    t.Add("Red");
    t.Add("TEX_FLAT");
    t.Index(GR_RED, GAME_FULL_SHADE);
    t.Add("Blue 0");
    t.Add("TEX_FLAT");
    t.Add("0,0,255");
    t.Add("Smooth");
    t.Add("TEX_GOURAUD");
    t.Index(GR_SKY, GAME_FULL_SHADE);
    t.Add("Matt");
    t.Add("tex_flatl");
    t.Index(GR_SAND, 8);
    t.Add("# mapped");
    t.Add("Checker");
    t.Add("TEX_MAP1");
    t.Add("tex8.bif");
    t.Add("4");
    t.Pixel(0, 0, 64, 64);
    t.Pixel(32, 0, 64, 64);
    t.Pixel(32, 32, 64, 64);
    t.Pixel(0, 32, 64, 64);
    t.Add("Panel 4096");
    t.Add("TEX_MAPP");
    t.Add("tex16.bif");
    t.Add("4");
    for (const char *uv : {"0.0,0.0", "1.0,0.0", "1.0,1.0", "0.0,1.0"}) t.Add(uv);
    t.Add("# filter and shiny");
    t.Add("Glass");
    t.Add("TEX_FILTER");
    t.Add("8");
    t.Add("Chrome");
    t.Add("TEX_SHINY");
    t.Add("200,200,210");
    t.Add("200,16,4");
    t.Add("# linked, and a name that is taken");
    t.Add("Glow 0 2 Red");
    t.Add("TEX_FLAT");
    t.Add("255,220,0");
    t.Add("Grass");
    t.Add("TEX_FLAT");
    t.Index(GR_GREEN, 9);
    t.Add("Grass");
    t.Add("TEX_FLAT");
    t.Index(GR_GREEN, 6);
    t.Add(std::string("#include ") + included);
    return t;
}

TextureText ExtraTextures() {
    TextureText t;
    t.Add("Road 4096");
    t.Add("TEX_MAPFLOOR");
    t.Add("tex8.bif");
    t.Add("4");
    t.Pixel(0, 32, 64, 64);
    t.Pixel(64, 32, 64, 64);
    t.Pixel(64, 64, 64, 64);
    t.Pixel(0, 64, 64, 64);
    t.Add("Sign");
    t.Add("TEX_MAP4");
    t.Add("tex16.bif");
    t.Add("4");
    t.Pixel(-2, -2, 32, 32);
    t.Pixel(32, 16, 32, 32);
    t.Pixel(32, 32, 32, 32);
    t.Pixel(16, 32, 32, 32);
    t.Add("Tint");
    t.Add("TEX_MAPCOLOURED");
    t.Add("255,128,0");
    t.Add("tex16.bif");
    t.Add("3");
    t.Pixel(0, 0, 32, 32);
    t.Pixel(32, 0, 32, 32);
    t.Pixel(16, 32, 32, 32);
    return t;
}

bool WriteGenerated(const std::string &directory) {
    return WriteTextureFiles(directory);
}

DataGenerator reg("texture files", WriteGenerated);

} // namespace

bool WriteTextureFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string checker = Checker8(), gradient = Gradient16();
    return WriteBytes(dir + "/tex8.bif", checker.data(), checker.size()) &&
           WriteBytes(dir + "/tex16.bif", gradient.data(), gradient.size()) &&
           WriteTwins(dir, SceneTextures("extra.tex"), "scene.tex", "scenet.tex",
                      "Scene textures; extra.tex adds the rest.") &&
           WriteTwins(dir, ExtraTextures(), "extra.tex", "extrat.tex", "More scene textures.");
}

const std::vector<std::string> &GeneratedTextureNames() {
    static const std::vector<std::string> names = {"Red",    "Blue",  "Smooth", "Matt", "Checker",
                                                   "Panel",  "Glass", "Chrome", "Glow", "Grass",
                                                   "Grass0", "Road",  "Sign",   "Tint"};
    return names;
}

bool WriteTrackTextures(const std::string &directory) {
    for (u32 b = 0; b < TRACK_BITMAPS; ++b) {
        std::vector<u8> pixels;
        for (u32 y = 0; y < 64; ++y)
            for (u32 x = 0; x < 64; ++x) pixels.push_back((u8)(1 + (x * (b + 1) + y) % 200));
        char name[32];
        snprintf(name, sizeof name, "/trk%02u.bif", b);
        const std::string bytes = EncodeBif(MakeBif(8, 64, 64, pixels));
        if (!WriteBytes(directory + name, bytes.data(), bytes.size())) return false;
    }
    // Every third texture mapped, the others flat by index (lit) or by r,g,b.
    TextureText t;
    for (u32 i = 0; i < TRACK_TEXTURES; ++i) {
        char line[32];
        snprintf(line, sizeof line, "T%04u", i);
        t.Add(line);
        if (i % 3 == 0) {
            t.Add("TEX_MAP1");
            snprintf(line, sizeof line, "trk%02u.bif", i / 3 % TRACK_BITMAPS);
            t.Add(line);
            t.Add("4");
            const i32 s = (i32)(i % 32);
            t.Pixel(s, 0, 64, 64);
            t.Pixel(s + 32, 0, 64, 64);
            t.Pixel(s + 32, 32, 64, 64);
            t.Pixel(s, 32, 64, 64);
        } else if (i % 3 == 1) {
            t.Add("TEX_GOURAUD");
            t.Add(std::to_string(i % 256));
        } else {
            t.Add("TEX_FLAT");
            snprintf(line, sizeof line, "%u,%u,%u", i % 256, (i / 3) % 256, (i * 7) % 256);
            t.Add(line);
        }
    }
    return WriteTwins(directory, t, "track.tex", "trackt.tex", "A track's textures.");
}
