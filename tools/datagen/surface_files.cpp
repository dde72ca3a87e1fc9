// "3d/ramp.srf" and "3d/ramp.bbf": a plane needs only three coefficient
// triples a cell: its corner point (u^0 w^0), one cell across (u^1 w^0) and one
// cell down, toward smaller z (u^0 w^1).
#include "tools/datagen/surface_files.h"
#include <cstdio>
#include <filesystem>
#include <vector>
#include "engine/core/file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/tagged_writer.h"

namespace {

std::string Line(const char *format, float a, float b, float c, float d) {
    char text[256];
    snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The file's lines: the header of the one surface and twelve lines a cell.
std::vector<std::string> RampLines() {
    std::vector<std::string> lines = {
        std::to_string(RAMP_CELLS_ACROSS * RAMP_CELLS_DOWN),
        std::to_string(RAMP_CELLS_ACROSS) + "," + std::to_string(RAMP_CELLS_DOWN),
        Line("%f,%f,%f,%f", RAMP_X0, RAMP_Z0, RAMP_X1, RAMP_Z1),
        std::to_string(RAMP_CELL_WIDTH) + "," + std::to_string(RAMP_CELL_DEPTH)};
    for (i32 row = 0; row < RAMP_CELLS_DOWN; ++row)
        for (i32 column = 0; column < RAMP_CELLS_ACROSS; ++column) {
            const float x = RAMP_X0 + (float)(column * RAMP_CELL_WIDTH);
            const float z = RAMP_Z0 - (float)(row * RAMP_CELL_DEPTH);
            // triple[4a + b] multiplies u^(3-a) w^(3-b).
            float triple[16][3] = {};
            triple[4 * 3 + 3][0] = x;
            triple[4 * 3 + 3][1] = RAMP_H0 + RAMP_SLOPE * x;
            triple[4 * 3 + 3][2] = z;
            triple[4 * 2 + 3][0] = (float)RAMP_CELL_WIDTH;
            triple[4 * 2 + 3][1] = RAMP_SLOPE * (float)RAMP_CELL_WIDTH;
            triple[4 * 3 + 2][2] = -(float)RAMP_CELL_DEPTH;
            for (i32 a = 0; a < 4; ++a)
                for (i32 axis = 0; axis < 3; ++axis)
                    lines.push_back(Line("%f,%f,%f,%f", triple[4 * a][axis],
                                         triple[4 * a + 1][axis], triple[4 * a + 2][axis],
                                         triple[4 * a + 3][axis]));
        }
    return lines;
}

} // namespace

bool WriteSurfaceFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/3d", ec);
    std::string text = "; A ramp of 3 x 2 cells rising a quarter unit per unit of x.\n";
    TaggedText tagged{FILE_TAG_KEYED, {}};
    for (const std::string &line : RampLines()) {
        text += line;
        text += "\n";
        AddTaggedLine(tagged, line);
    }
    return WriteText(directory + "/3d/ramp.srf", text) &&
           WriteTaggedText(directory + "/3d/ramp.bbf", tagged);
}

namespace {
DataGenerator reg("3d/ramp.srf", WriteSurfaceFiles);
} // namespace
