// The generator's curved surface: "3d/ramp.srf" and its tagged twin
// "3d/ramp.bbf", 3 x 2 cells of the plane y = RAMP_H0 + RAMP_SLOPE x, with the
// coefficients in closed form. It is the surface a mesh instance makes when it
// has RAMP_POINTS_ACROSS x RAMP_POINTS_DOWN points of RAMP_CELL_WIDTH x
// RAMP_CELL_DEPTH cells at RAMP_POSITION, column i at height RAMP_HEIGHT_STEP i
// (raised by the default mesh height shift of 2).
#pragma once
#include <string>
#include "engine/core/qtypes.h"

constexpr i32 RAMP_POINTS_ACROSS = 6, RAMP_POINTS_DOWN = 5;
constexpr i32 RAMP_CELLS_ACROSS = RAMP_POINTS_ACROSS - 3, RAMP_CELLS_DOWN = RAMP_POINTS_DOWN - 3;
constexpr i32 RAMP_CELL_WIDTH = 160, RAMP_CELL_DEPTH = 100;
constexpr i32 RAMP_HEIGHT_STEP = 10;
constexpr float RAMP_POSITION[3] = {1000.0f, 50.0f, 3000.0f};
constexpr float RAMP_SLOPE = (float)(RAMP_HEIGHT_STEP << 2) / (float)RAMP_CELL_WIDTH;
constexpr float RAMP_H0 = RAMP_POSITION[1] - RAMP_SLOPE * RAMP_POSITION[0];
// Where the surface begins and ends.
constexpr float RAMP_X0 = RAMP_POSITION[0] + RAMP_CELL_WIDTH;
constexpr float RAMP_Z0 = RAMP_POSITION[2] - RAMP_CELL_DEPTH;
constexpr float RAMP_X1 = RAMP_X0 + RAMP_CELLS_ACROSS * RAMP_CELL_WIDTH;
constexpr float RAMP_Z1 = RAMP_Z0 - RAMP_CELLS_DOWN * RAMP_CELL_DEPTH;

bool WriteSurfaceFiles(const std::string &directory);
