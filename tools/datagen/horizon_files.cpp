// The horizon's textures and the background ring (see horizon_files.h). The
// pictures are small and plain so that a picture of a frame shows at a glance
// which of them drew where: a sky fading to pale at the horizon, a chequered
// ground, hills against the sky for the band, and a grey floor with white
// lines and a red square at the world's origin.
#include "tools/datagen/horizon_files.h"
#include <cmath>
#include <filesystem>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/picture_files.h"

namespace {

std::string Picture(u16 width, u16 height, const std::vector<u8> &pixels) {
    const u8 *rgb = GamePaletteRgb();
    return EncodeBif(MakeBif(8, width, height, pixels, std::vector<u8>(rgb, rgb + 768)));
}

// 64 x 64: pale in the first row, which the sky quad lays along the horizon,
// deepening to blue in eight steps towards the last, the quad's far edge.
std::string Sky() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) pixels.push_back(GamePaletteIndex(GR_SKY, 13 - y / 8));
    return Picture(64, 64, pixels);
}

// 64 x 64: squares of 16 in two greens.
std::string Ground() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            pixels.push_back(GamePaletteIndex(GR_GREEN, ((x / 16 + y / 16) & 1) ? 8 : 10));
    return Picture(64, 64, pixels);
}

// 64 x 32: rolling hills (a sum of two waves) in brown under a pale sky.
std::string Hills() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 64; ++x) {
            const double a = 2 * M_PI * x / 64;
            const double ridge = 14 + 6 * std::sin(a) + 3 * std::sin(3 * a + 1);
            pixels.push_back(y >= ridge ? GamePaletteIndex(GR_BROWN, 8)
                                        : GamePaletteIndex(GR_SKY, 13));
        }
    return Picture(64, 32, pixels);
}

// 64 x 64: grey tarmac, a white line every 16 texels, a red square at the
// centre (the world's origin).
std::string Floor() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < FLOOR_TEXELS; ++y)
        for (u32 x = 0; x < FLOOR_TEXELS; ++x) {
            u8 c = GamePaletteIndex(GR_GREY, 6 + (x * 7 + y * 3) % 3);
            if (x % 16 == 0 || y % 16 == 0) c = GamePaletteIndex(GR_GREY, 15);
            if (x >= 28 && x < 36 && y >= 28 && y < 36) c = GamePaletteIndex(GR_RED, 11);
            pixels.push_back(c);
        }
    return Picture(FLOOR_TEXELS, FLOOR_TEXELS, pixels);
}

std::string Textures() {
    return "; The horizon: sky and ground quads, the band, and the floor.\n"
           "sky\nTEX_MAP1\nsky.bif\n4\n0,0\n63,0\n63,63\n0,63\n"
           "ground\nTEX_MAP1\nground.bif\n4\n0,0\n63,0\n63,63\n0,63\n"
           "horizon\nTEX_MAP4\nhorizon.bif\n4\n0,0\n63,0\n63,31\n0,31\n"
           "floor\nTEX_FLOOR\nfloor.bif\n0\n";
}

// Quad i stands from angle i on its right to angle i + 1 + HORIZON_RING_OVERLAP
// on its left (to a viewer inside the ring, a larger angle lies to the left):
// a band is drawn in whole groups of four columns from its left edge, and the
// up to three columns it leaves at its right are covered by the next quad to
// the right, which starts that far past them. Points 4i and 4i + 1 stand at
// angle i on the ground line and above it, points 4i + 2 and 4i + 3 at the
// quad's left angle. Each quad runs top left, top right, bottom right, bottom
// left: clockwise on the screen, the side a facet's front texture shows, and
// from the top-left corner, as a band is drawn (its columns span the first
// corner's column to the third's and climb from the last two corners' rows).
std::string Ring() {
    std::string t = "; A ring of hills round the world, seen from inside.\nbackdrop\n";
    t += std::to_string(4 * HORIZON_RING_QUADS) + "\n";
    auto point = [&](double turn, i32 y) {
        const double a = 2 * M_PI * turn / HORIZON_RING_QUADS;
        t += std::to_string((i32)std::lround(HORIZON_RING_RADIUS * std::cos(a))) + "," +
             std::to_string(y) + "," +
             std::to_string((i32)std::lround(HORIZON_RING_RADIUS * std::sin(a))) + "\n";
    };
    for (u32 i = 0; i < HORIZON_RING_QUADS; ++i)
        for (double turn : {(double)i, i + 1 + HORIZON_RING_OVERLAP})
            for (i32 y : {HORIZON_RING_BOTTOM, HORIZON_RING_TOP}) point(turn, y);
    t += std::to_string(HORIZON_RING_QUADS) + "\n";
    for (u32 i = 0; i < HORIZON_RING_QUADS; ++i) {
        t += "4\nhorizon\nNULL\n";
        t += std::to_string(4 * i + 3) + "," + std::to_string(4 * i + 1) + "," +
             std::to_string(4 * i) + "," + std::to_string(4 * i + 2) + "\n";
    }
    return t;
}

bool WriteGenerated(const std::string &directory) {
    return WriteHorizonFiles(directory);
}

DataGenerator reg("horizon files", WriteGenerated);

} // namespace

bool WriteHorizonFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string sky = Sky(), ground = Ground(), hills = Hills(), floor = Floor();
    return WriteBytes(dir + "/sky.bif", sky.data(), sky.size()) &&
           WriteBytes(dir + "/ground.bif", ground.data(), ground.size()) &&
           WriteBytes(dir + "/horizon.bif", hills.data(), hills.size()) &&
           WriteBytes(dir + "/floor.bif", floor.data(), floor.size()) &&
           WriteText(dir + "/horizon.tex", Textures()) && WriteText(dir + "/horizon.obs", Ring());
}
