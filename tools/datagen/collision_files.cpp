// "3d/boxes.cdf" and "3d/boxes_t.cdf": the same boxes as commented text and
// as a tagged file of plain lines; "3d/ccube.obs", the visible box.
#include "tools/datagen/collision_files.h"
#include <cstdio>
#include <filesystem>
#include "engine/core/file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// Lays out the boxes of a straight track along x and writes them twice, as commented text and as
// tagged lines, then writes a cube model with the same corner numbering. GeneratedBoxes makes the
// list, Header and Corner turn a box into lines, and BoxCorner alone fixes the corner order for
// all three outputs. The DataGenerator at the end registers WriteCollisionFiles during static
// initialisation.
constexpr i32 BARRIER_Y[2] = {0, 100};
constexpr i32 LEFT_Z[2] = {-600, -500};
constexpr i32 RIGHT_Z[2] = {500, 600};
constexpr i32 OBSTACLE_X[2] = {400, 600}; // within its section
constexpr i32 OBSTACLE_Z[2] = {-50, 50};

// Only x and z differ in extent between boxes; the height comes from BARRIER_Y, so the obstacle is
// as tall as the barriers.
GeneratedBox MakeBox(i32 section, u16 second, const i32 x[2], const i32 z[2]) {
    return GeneratedBox{
        (i16)section, second, {x[0], BARRIER_Y[0], z[0]}, {x[1], BARRIER_Y[1], z[1]}};
}

std::string Header(const GeneratedBox &b) {
    char line[32];
    // 65535 marks a box without a second id, so it cannot itself be written as one.
    if (b.secondId == 65535)
        snprintf(line, sizeof line, "%d", b.id);
    else
        snprintf(line, sizeof line, "%d,%d", b.id, b.secondId);
    return line;
}

std::string Corner(const GeneratedBox &b, u16 k) {
    i32 c[3];
    BoxCorner(b, k, c);
    char line[48];
    snprintf(line, sizeof line, "%d,%d,%d", c[0], c[1], c[2]);
    return line;
}

// The corners of each face of a box, in the order its plane is built from.
constexpr u8 FACE_CORNERS[6][4] = {{0, 1, 2, 3}, {2, 6, 7, 3}, {4, 7, 6, 5},
                                   {0, 4, 5, 1}, {1, 5, 6, 2}, {0, 3, 7, 4}};

std::string CubeModel() {
    const GeneratedBox cube{0,
                            65535,
                            {-CUBE_MODEL_HALF, -CUBE_MODEL_HALF, -CUBE_MODEL_HALF},
                            {CUBE_MODEL_HALF, CUBE_MODEL_HALF, CUBE_MODEL_HALF}};
    std::string text = "; The shape each collision box is drawn as: corners in the boxes' order,\n"
                       "; faces as the collision planes take them.\nccube\n8\n";
    for (u16 k = 0; k < 8; ++k) text += Corner(cube, k) + "\n";
    text += "6\n";
    // Along each face's indices the cross product of the first two edges points out of the cube:
    // 0,1,2 goes up y, then along x, which gives -z on the z0 face.
    for (const u8 *f : FACE_CORNERS) {
        char line[32];
        snprintf(line, sizeof line, "%d,%d,%d,%d", f[0], f[1], f[2], f[3]);
        text += std::string("4\nRed\nNULL\n") + line + "\n";
    }
    return text;
}

} // namespace

std::vector<GeneratedBox> GeneratedBoxes() {
    std::vector<GeneratedBox> boxes;
    for (i32 s = 0; s < BOX_SECTIONS; ++s) {
        // Neighbouring sections meet without a gap: section 7 spans 7000 to 8000 and section 8
        // starts at 8000.
        const i32 x[2] = {BOX_SECTION_LENGTH * s, BOX_SECTION_LENGTH * (s + 1)};
        // Both barriers carry the section number as id; only the left one can get the second id.
        boxes.push_back(MakeBox(s, s == BOX_SECOND_ID_SECTION ? BOX_SECOND_ID : 65535, x, LEFT_Z));
        boxes.push_back(MakeBox(s, 65535, x, RIGHT_Z));
        if (s == BOX_OBSTACLE_SECTION) {
            // The obstacle's x is relative to its section: 7000 + 400 to 7000 + 600.
            const i32 ox[2] = {x[0] + OBSTACLE_X[0], x[0] + OBSTACLE_X[1]};
            boxes.push_back(MakeBox(s, 65535, ox, OBSTACLE_Z));
        }
    }
    return boxes;
}

void BoxCorner(const GeneratedBox &box, u16 k, i32 out[3]) {
    static const u8 X1[4] = {0, 0, 1, 1}, Y1[4] = {0, 1, 1, 0};
    // The low two bits of k choose x and y, and k >= 4 chooses z1. For k = 6, 6 & 3 is 2, which
    // gives (x1,y1,z1).
    out[0] = X1[k & 3] ? box.max[0] : box.min[0];
    out[1] = Y1[k & 3] ? box.max[1] : box.min[1];
    out[2] = k >= 4 ? box.max[2] : box.min[2];
}

bool WriteCollisionFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/3d", ec);
    std::string text =
        "; Collision boxes of the generated track: two barriers a section, section 7\n"
        "; has an obstacle too. A header gives the section number as the id (and a\n"
        "; second id where the track switches a box), then the eight corners.\n"
        "/*\n"
        "   Corner order: 0 (x0,y0,z0) 1 (x0,y1,z0) 2 (x1,y1,z0) 3 (x1,y0,z0),\n"
        "   4..7 the same at z1, so that every face's normal points out.\n"
        "*/\n";
    TaggedText tagged{FILE_TAG_KEYED, {}};
    for (const GeneratedBox &b : GeneratedBoxes()) {
        text += "\n";
        text += Header(b);
        text += "\t; Id\n";
        // The tagged file takes the same strings as the text, so the two cannot disagree on a
        // number.
        AddTaggedLine(tagged, Header(b));
        for (u16 k = 0; k < 8; ++k) {
            text += Corner(b, k);
            text += "\t; Point ";
            text += std::to_string(k);
            text += "\n";
            AddTaggedLine(tagged, Corner(b, k));
        }
    }
    // The first failed write skips the rest. A directory that could not be made shows up here as a
    // failed write.
    return WriteText(directory + "/3d/boxes.cdf", text) &&
           WriteTaggedText(directory + "/3d/boxes_t.cdf", tagged) &&
           WriteText(directory + "/3d/ccube.obs", CubeModel());
}

namespace {
DataGenerator reg("3d/boxes.cdf", WriteCollisionFiles);
} // namespace
