// Shape files of the generated data set, in "3d/" over the generated textures,
// and the track-size shape files of the benchmarks.
//
// "3d/scene.obs" ("3d/scenet.obs"):
//   cube     a lit cube (Smooth): normals for its corners
//   panel    a quad subdivided to level 2, its shape's flatness checked: one
//            corner is lifted, so the check keeps its flag
//   sign     a facet of three texture pairs (Checker, Panel, Sign)
//   pyramid  per-facet bright, shiny, filter and renamed textures (Matt,
//            Chrome, Glass, Grass0, Blue); Chrome makes it lit
// "3d/parts.obs" ("3d/partst.obs"), which the first includes:
//   decal    per-point texture coordinates
//   tile     per-facet texture coordinates
//   wire     a 2-point line with its two width bytes
//   ground   a 3 x 3-cell mesh of its own
//   wheel    an eight-sided wheel turning about x, for the scene's car
#include "tools/datagen/shape_files.h"
#include <cstdio>
#include <filesystem>
#include "engine/core/file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// A shape file in its two forms: text lines the same in both, rows of numbers
// (facet indices, mesh heights) comma-separated text or packed.
struct ShapeText {
    std::string plain;
    TaggedText tagged{FILE_TAG_PLAIN, {}};

    void Add(const std::string &line) {
        plain += line + "\n";
        AddTaggedLine(tagged, line);
    }
    void Comment(const std::string &text) { plain += "; " + text + "\n"; }
    // Each form includes its own twin.
    void Include(const std::string &plainName, const std::string &taggedName) {
        plain += "#include " + plainName + "\n";
        AddTaggedLine(tagged, "#include " + taggedName);
    }
    void Row(const std::vector<i32> &values) {
        std::string line;
        for (size_t k = 0; k < values.size(); ++k) {
            if (k) line += ',';
            line += std::to_string(values[k]);
        }
        plain += line + "\n";
        AddTaggedRow(tagged, values);
    }
    void Point(i32 x, i32 y, i32 z) {
        Add(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
    }
    void Facet(const std::string &line, const std::vector<std::string> &textures,
               const std::vector<i32> &points) {
        Add(line);
        for (const std::string &t : textures) Add(t);
        Row(points);
    }
};

bool WriteTwins(const std::string &directory, const ShapeText &text, const char *plainName,
                const char *taggedName) {
    return WriteText(directory + "/" + plainName, text.plain) &&
           WriteTaggedText(directory + "/" + taggedName, text.tagged);
}

// Corner i of a cube of half-side h: bit 0 gives x, bit 1 y, bit 2 z.
void Cube(ShapeText &t, const char *name, const char *texture, i32 h) {
    t.Add(name);
    t.Add("8");
    for (i32 i = 0; i < 8; ++i) t.Point(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    // Each face runs clockwise as seen from outside, the side the renderer
    // draws, so that its normal points out.
    static const std::vector<i32> faces[6] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    t.Add("6");
    for (const std::vector<i32> &f : faces) t.Facet("4", {texture, "NULL"}, f);
}

ShapeText Scene() {
    ShapeText t;
    t.Comment("Scene shapes; the rest are in parts.obs.");
    t.Include("parts.obs", "partst.obs");
    Cube(t, "cube", "Smooth", 100);

    t.Comment("A quad subdivided twice; the flatness check finds its lifted corner.");
    t.Add("panel");
    t.Add("4,0,256");
    t.Point(-200, 0, -200);
    t.Point(200, 0, -200);
    t.Point(200, 40, 200);
    t.Point(-200, 0, 200);
    t.Add("1");
    t.Facet("4,0,2", {"Checker", "Road"}, {0, 1, 2, 3});

    t.Comment("Three texture pairs: the renderer picks one by frame.");
    t.Add("sign");
    t.Add("4,-20");
    t.Point(0, 0, 0);
    t.Point(64, 0, 0);
    t.Point(64, 64, 0);
    t.Point(0, 64, 0);
    t.Add("1");
    t.Facet("4,0,0,3", {"Checker", "NULL", "Panel", "NULL", "Sign", "NULL"}, {0, 1, 2, 3});

    t.Add("pyramid");
    t.Add("5");
    t.Point(-50, 0, -50);
    t.Point(50, 0, -50);
    t.Point(50, 0, 50);
    t.Point(-50, 0, 50);
    t.Point(0, 80, 0);
    t.Add("5");
    // Clockwise as seen from outside, so that every normal points out.
    t.Facet("3", {"Matt", "NULL"}, {4, 1, 0});
    t.Facet("3", {"Chrome", "NULL"}, {4, 2, 1});
    t.Facet("3", {"Glass", "Glass"}, {4, 3, 2});
    t.Facet("3,12", {"Grass0", "NULL"}, {4, 0, 3});
    t.Facet("4", {"Blue", "NULL"}, {0, 1, 2, 3});
    return t;
}

ShapeText Parts() {
    ShapeText t;
    t.Comment("More scene shapes.");
    t.Add("decal");
    t.Add("4,0,32768");
    t.Point(0, 0, 0);
    t.Point(32, 0, 0);
    t.Point(32, 0, 32);
    t.Point(0, 0, 32);
    for (const char *uv : {"0,0", "1,0", "1,1", "0,1"}) t.Add(uv);
    t.Add("1");
    t.Facet("4", {"Panel", "Panel"}, {0, 1, 2, 3});

    t.Add("tile");
    t.Add("4");
    t.Point(0, 0, 0);
    t.Point(128, 0, 0);
    t.Point(128, 0, 128);
    t.Point(0, 0, 128);
    t.Add("1");
    t.Facet("4,0,8192", {"Checker", "NULL"}, {0, 1, 2, 3});
    for (const char *uv : {"0,0", "0.5,0", "0.5,0.5", "0,0.5"}) t.Add(uv);

    t.Comment("A line 3 wide at its foot and 7 at its top.");
    t.Add("wire");
    t.Add("2");
    t.Add("0,0,0,200");
    t.Add("0,100,0,100");
    t.Add("1");
    t.Facet("2", {"3,7", "Red", "NULL"}, {0, 1});

    t.Add("ground 1");
    t.Add("500,500");
    t.Add("3,3");
    for (i32 z = 0; z < 4; ++z) t.Row({10 * z, 10 * z + 5, 10 * z + 3, 10 * z + 8});

    t.Comment("Radius 40, 20 wide: points 0..7 on its -x side, 8..15 on its +x side.");
    t.Add("wheel");
    t.Add("16");
    static const i32 rim[8][2] = {{40, 0},  {28, 28},   {0, 40},  {-28, 28},
                                  {-40, 0}, {-28, -28}, {0, -40}, {28, -28}};
    for (i32 side : {-10, 10})
        for (const auto &p : rim) t.Point(side, p[0], p[1]);
    t.Add("10");
    // Wound as the cube's faces, so that each normal points out.
    for (i32 i = 0; i < 8; ++i) {
        const i32 j = (i + 1) % 8;
        t.Facet("4", {"Red", "NULL"}, {i, j, 8 + j, 8 + i});
    }
    t.Facet("8", {"Red", "NULL"}, {7, 6, 5, 4, 3, 2, 1, 0});
    t.Facet("8", {"Red", "NULL"}, {8, 9, 10, 11, 12, 13, 14, 15});
    return t;
}

bool WriteGenerated(const std::string &directory) {
    return WriteShapeFiles(directory);
}

DataGenerator reg("shape files", WriteGenerated);

} // namespace

bool WriteShapeFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return WriteTwins(dir, Scene(), "scene.obs", "scenet.obs") &&
           WriteTwins(dir, Parts(), "parts.obs", "partst.obs");
}

const std::vector<std::string> &GeneratedShapeNames() {
    static const std::vector<std::string> names = {"cube", "panel", "sign",   "pyramid", "decal",
                                                   "tile", "wire",  "ground", "wheel"};
    return names;
}

// A 4 x 4 grid of points bent into a trough, covered by 9 quads and, over the
// middle row, 3 triangles more.
bool WriteTrackShapes(const std::string &directory) {
    ShapeText t;
    t.Comment("A track's shapes.");
    for (u32 s = 0; s < TRACK_SHAPES; ++s) {
        char name[16];
        snprintf(name, sizeof name, "S%04u", s);
        t.Add(name);
        t.Add(std::to_string(TRACK_SHAPE_POINTS));
        for (i32 z = 0; z < 4; ++z)
            for (i32 x = 0; x < 4; ++x)
                t.Point(x * 100 + (i32)s, (x == 1 || x == 2) ? -20 : 40, z * 100);
        t.Add(std::to_string(TRACK_SHAPE_FACETS));
        // T0001 and T0004 are lit (TEX_GOURAUD); T0000 is mapped, T0002 flat.
        const char *front = s % 2 ? "T0001" : "T0000";
        const char *back = s % 2 ? "T0004" : "T0002";
        for (i32 z = 0; z < 3; ++z)
            for (i32 x = 0; x < 3; ++x) {
                i32 p = z * 4 + x;
                t.Facet("4", {front, "NULL"}, {p, p + 1, p + 5, p + 4});
            }
        for (i32 x = 0; x < 3; ++x) t.Facet("3,0,0", {back, front}, {4 + x, 9 + x, 5 + x});
    }
    return WriteTwins(directory, t, "track.obs", "trackt.obs");
}
