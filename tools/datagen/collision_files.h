// The generator's collision boxes: "3d/boxes.cdf" and its tagged twin
// "3d/boxes_t.cdf", a track of 40 sections with a barrier box on each side of
// every section and an obstacle in the middle of section 7; and "3d/ccube.obs",
// the shape "ccube" that boxes read with makeCubes are drawn as: a cube of
// half-side CUBE_MODEL_HALF, its points in the boxes' corner order, its six
// faces those of the collision planes (front texture "Red" of "3d/scene.tex").
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

constexpr i32 BOX_SECTIONS = 40;
constexpr i32 BOX_SECTION_LENGTH = 1000; // along x: section s spans 1000 s .. 1000 s + 1000
constexpr i32 BOX_OBSTACLE_SECTION = 7;
constexpr i32 BOX_SECOND_ID_SECTION = 12; // its first box's header is "12,3"
constexpr i32 BOX_SECOND_ID = 3;
constexpr i32 CUBE_MODEL_HALF = 50;

struct GeneratedBox {
    i16 id;
    u16 secondId; // 65535: a header with the id alone
    i32 min[3];   // x0, y0, z0
    i32 max[3];   // x1, y1, z1
};

// The boxes in file order: each section's left barrier, right barrier and (in
// section 7) the obstacle.
std::vector<GeneratedBox> GeneratedBoxes();
// Corner k of a box in the order the file gives them: 0 (x0,y0,z0), 1 (x0,y1,z0),
// 2 (x1,y1,z0), 3 (x1,y0,z0), and 4..7 the same at z1.
void BoxCorner(const GeneratedBox &box, u16 k, i32 out[3]);

bool WriteCollisionFiles(const std::string &directory);
