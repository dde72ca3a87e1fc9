// The smoke program's 3D scene and the loading picture (see
// smoke_scene_files.h). Every solid's facets run clockwise as seen from
// outside, the side the renderer draws, so their normals point out and the
// faces turned to a light are the lit ones.
#include "tools/datagen/smoke_scene_files.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/picture_files.h"
#include "tools/datagen/solid.h"

namespace {

// The palette goes in as 768 bytes, three for each of 256 colours. The pixels are one byte each,
// in rows, and must number width times height.
std::string Picture(u16 width, u16 height, const std::vector<u8> &pixels) {
    const u8 *rgb = GamePaletteRgb();
    return EncodeBif(MakeBif(8, width, height, pixels, std::vector<u8>(rgb, rgb + 768)));
}

std::string Loading() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < LOADING_HEIGHT; ++y)
        for (u32 x = 0; x < LOADING_WIDTH; ++x) pixels.push_back(LoadingPixel(x, y));
    return Picture(LOADING_WIDTH, LOADING_HEIGHT, pixels);
}

// 64 x 64: grass in stripes on the left half, earth in squares on the right.
std::string Field() {
    std::vector<u8> pixels;
    // Pixels are appended, so y must be the outer loop for them to come out in rows. Stripes are
    // four rows high: rows 0 to 3 take shade 9, rows 4 to 7 shade 7. Squares are eight pixels
    // wide: at x 32, y 0 the sum 4 + 0 is even, giving shade 10, and at x 40 it is odd, giving 7.
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            pixels.push_back(x < 32 ? GamePaletteIndex(GR_GREEN, (y / 4) & 1 ? 7 : 9)
                                    : GamePaletteIndex(GR_BROWN, ((x / 8 + y / 8) & 1) ? 7 : 10));
    return Picture(64, 64, pixels);
}

// The newline is part of the result, as the palette index fills a line of its own in the texture
// file.
std::string Index(GameRamp ramp, u32 shade) {
    return std::to_string(GamePaletteIndex(ramp, shade)) + "\n";
}

std::string Textures() {
    std::string t =
        "; The smoke scene's textures: the ball, the detail shapes and the mesh cells.\n";
    t += "Shiny\nTEX_SHINY\n60,110,230\n110,16,0\n";
    const GameRamp lod[SMOKE_DETAIL_LEVELS] = {GR_ORANGE, GR_LIME, GR_MAGENTA, GR_YELLOW};
    // These names must match the ones Shapes() gives its prisms, or a detail level would name a
    // texture that this file lacks.
    for (u32 k = 0; k < SMOKE_DETAIL_LEVELS; ++k)
        t += "Lod" + std::to_string(k) + "\nTEX_FLATL\n" + Index(lod[k], GAME_FULL_SHADE);
    t += "meshcol0\nTEX_FLAT\n" + Index(GR_GREEN, 5);
    t += "meshcol1\nTEX_FLAT\n" + Index(GR_SAND, 8);
    // The corners split field.bif between the two cells: columns 0 to 31 are grass, 32 to 63
    // earth. Moving the split in Field() means changing both lists.
    t += "meshcol2\nTEX_MAP1\nfield.bif\n4\n0,0\n31,0\n31,63\n0,63\n";
    t += "meshcol3\nTEX_MAP1\nfield.bif\n4\n32,0\n63,0\n63,63\n32,63\n";
    return t;
}

// A sphere of rings of latitude between two poles.
Solid Ball(double radius, u32 rings, u32 segments) {
    // Points are stored as the top pole, then the inner rings, then the bottom pole. With 8 rings
    // of 12 segments that is 1 + 7 * 12 + 1 = 86 points.
    Solid s;
    const u32 top = s.Add(0, radius, 0);
    for (u32 r = 1; r < rings; ++r) {
        const double a = M_PI * r / rings;
        for (u32 k = 0; k < segments; ++k) {
            const double b = 2 * M_PI * k / segments;
            s.Add(radius * std::sin(a) * std::cos(b), radius * std::cos(a),
                  radius * std::sin(a) * std::sin(b));
        }
    }
    const u32 bottom = s.Add(0, -radius, 0);
    // Rings count from 1, since the poles are single points. The remainder closes the seam: with
    // 12 segments, at(1, 12) is point 1 again, the same as at(1, 0).
    auto at = [&](u32 r, u32 k) { return 1 + (r - 1) * segments + k % segments; };
    // The sum is left undivided because Solid::Facet uses only the sign of a dot product. It
    // points outward because the ball is centred on the origin.
    auto centre = [&](const std::vector<u32> &f) {
        Point3 c{0, 0, 0};
        for (u32 i : f) c.x += s.points[i].x, c.y += s.points[i].y, c.z += s.points[i].z;
        return c;
    };
    for (u32 k = 0; k < segments; ++k) {
        std::vector<u32> cap{top, at(1, k), at(1, k + 1)};
        s.Facet(cap, centre(cap));
        // Bands join ring r to r + 1, so they stop one ring short of the bottom cap: six bands a
        // segment for 8 rings.
        for (u32 r = 1; r + 1 < rings; ++r) {
            std::vector<u32> band{at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)};
            s.Facet(band, centre(band));
        }
        std::vector<u32> foot{bottom, at(rings - 1, k + 1), at(rings - 1, k)};
        s.Facet(foot, centre(foot));
    }
    return s;
}

// An upright prism of n sides round the y axis.
Solid Prism(u32 sides, double radius, double half) {
    Solid s;
    // The lower ring takes indices 0 to sides - 1 and the upper one the next sides, so sides + k
    // stands directly above k.
    for (double y : {-half, half})
        for (u32 k = 0; k < sides; ++k) {
            const double b = 2 * M_PI * k / sides;
            s.Add(radius * std::cos(b), y, radius * std::sin(b));
        }
    std::vector<u32> base, lid;
    for (u32 k = 0; k < sides; ++k) {
        const u32 j = (k + 1) % sides;
        // Half a step on from corner k is the middle of the side, the way it faces. With 3 sides,
        // side 0 lies between corners at 0 and 120 degrees and faces 60.
        const double b = 2 * M_PI * (k + 0.5) / sides;
        s.Facet({k, j, sides + j, sides + k}, {std::cos(b), 0, std::sin(b)});
        base.push_back(k);
        lid.push_back(sides + k);
    }
    // Both ends list their corners in the same order. Facet() reverses whichever one would face
    // inward.
    s.Facet(base, {0, -1, 0});
    s.Facet(lid, {0, 1, 0});
    return s;
}

std::string Shapes() {
    std::string t = "; The smoke scene's shapes: a shiny ball and four detail levels of a post.\n";
    t += Ball(SMOKE_BALL_RADIUS, 8, 12).Text("ball", "Shiny");
    const u32 sides[SMOKE_DETAIL_LEVELS] = {12, 8, 6, 3};
    for (u32 k = 0; k < SMOKE_DETAIL_LEVELS; ++k)
        t += Prism(sides[k], 110, 160).Text("lod" + std::to_string(k), "Lod" + std::to_string(k));
    return t;
}

// shape [group [bias]]; name [flags]; [detail shapes]; x,y,z; angles.
std::string Instances() {
    // The casts drop any fraction, so positions should be whole numbers.
    auto xyz = [](const FloatVector &p) {
        return std::to_string((i32)p.X) + "," + std::to_string((i32)p.Y) + "," +
               std::to_string((i32)p.Z) + "\n";
    };
    std::string t = "; The smoke scene: a lit cube, a shiny ball, a post of four detail levels\n"
                    "; and a patch of the landscape beyond them.\n";
    t += "cube\ncube\n" + xyz(SMOKE_CUBE) + "0,512,0\n";
    t += "ball\nball\n" + xyz(SMOKE_BALL) + "0,0,0\n";
    t += "lod0\npost 8193\n";
    // The post's own shape, lod0, is listed again as the first detail level, with its switch
    // value: "lod0 1400" up to "lod3 1000000".
    for (u32 k = 0; k < SMOKE_DETAIL_LEVELS; ++k)
        t += "lod" + std::to_string(k) + " " + std::to_string(SMOKE_DETAIL_SWITCHES[k]) + "\n";
    t += xyz(SMOKE_POST) + "0,0,0\n";
    t += "patch\npatch\n" + xyz(SMOKE_PATCH) + "0,0,0\n";
    return t;
}

// The smoke program's world: the horizon's ring of hills round the origin,
// then the scene.
std::string World() {
    return "; The smoke program's world: the horizon's ring of hills round the scene.\n"
           "backdrop\nbackdrop\n0,0,0\n0,0,0\n"
           "#include smokeobj.trk\n";
}

DataGenerator reg("smoke scene", WriteSmokeSceneFiles);

} // namespace

// Each ramp takes 480 / 16 = 30 rows, so row 29 is still ramp 0 and row 30 starts ramp 1.
// Coordinates must stay inside the picture, or the ramp and shade run past their last values.
u8 LoadingPixel(u32 x, u32 y) {
    return GamePaletteIndex((GameRamp)(y * 16 / LOADING_HEIGHT),
                            x * GAME_RAMP_SHADES / LOADING_WIDTH);
}

bool WriteSmokeSceneFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    std::error_code ec;
    // This also makes the data directory itself if needed, which loading.bif relies on. The error
    // code is not looked at: a failure shows when a write below fails, and the files after that
    // one are then not written.
    std::filesystem::create_directories(dir, ec);
    const std::string loading = Loading(), field = Field();
    return WriteBytes(directory + "/loading.bif", loading.data(), loading.size()) &&
           WriteBytes(dir + "/field.bif", field.data(), field.size()) &&
           WriteText(dir + "/smoke3d.tex", Textures()) &&
           WriteText(dir + "/smoke3d.obs", Shapes()) &&
           WriteText(dir + "/smokeobj.trk", Instances()) &&
           WriteText(dir + "/smoke3d.trk", World());
}
