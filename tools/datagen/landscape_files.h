// The generator's landscape: "3d/land.lnd", a LAND file of 256 x 256 points
// with both grids (rolling ground and a checker of cell texture numbers), and
// "3d/land.obs", one patch of it: 8 x 8 cells from grid point (10, 20).
#pragma once
#include <string>
#include "engine/core/qtypes.h"

constexpr i32 LAND_POINTS = 256;
constexpr i32 LAND_PATCH_CELLS = 8;
constexpr i32 LAND_PATCH_X = 10, LAND_PATCH_Z = 20;
constexpr i32 LAND_PATCH_CELL_SIZE = 4000;

// The generated grids at grid point (x, z).
u16 LandHeight(i32 x, i32 z);
u16 LandInfo(i32 x, i32 z);
// A whole LAND file: header, then the grids the flags name, each row by row.
std::string LandFile(u16 flags, u16 width, u16 height, u16 (*heightAt)(i32, i32),
                     u16 (*infoAt)(i32, i32));

bool WriteLandscapeFiles(const std::string &directory);
