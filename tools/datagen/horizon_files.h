// The horizon's files of the generated data set, in "3d/": the textures a
// viewport's sky, ground, band and floor are drawn with, and a ring of band
// quads round the world for the background.
#pragma once
#include <string>
#include "engine/core/qtypes.h"

// "3d/horizon.tex": "sky" and "ground" (TEX_MAP1 over sky.bif and
// ground.bif), "horizon" (TEX_MAP4 over horizon.bif) and "floor" (TEX_FLOOR
// over floor.bif, 64 x 64), every picture 8 bits over the game palette.
// "3d/horizon.obs": the shape "backdrop", HORIZON_RING_QUADS quads of
// "horizon" standing on a circle of HORIZON_RING_RADIUS round the origin, each
// facing the centre (its back texture NULL) and starting at its top-left
// corner as seen from inside, as bands are drawn. Each reaches
// HORIZON_RING_OVERLAP of a quad's angle past its left neighbour's right edge,
// so that the ring shows no gap where a band leaves columns undrawn.
bool WriteHorizonFiles(const std::string &directory);

constexpr u32 HORIZON_RING_QUADS = 16;
constexpr double HORIZON_RING_OVERLAP = 0.125;
constexpr i32 HORIZON_RING_RADIUS = 20000;
constexpr i32 HORIZON_RING_BOTTOM = -200;
constexpr i32 HORIZON_RING_TOP = 3000;
constexpr u16 FLOOR_TEXELS = 64; // the floor picture's width and height
