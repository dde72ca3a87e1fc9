// "config3D.dat", the 3D layer's limits file, as the generator writes it.
#pragma once
#include <string>
#include "engine/core/qtypes.h"

// What the file raises; it names none of the ten limits the game passes to
// Open3d, which a value here would override.
constexpr int CONFIG3D_MAX_TRAILS = 528;
constexpr int CONFIG3D_MAX_PARTICLES = 800;
constexpr int CONFIG3D_MAX_EFFECTS = 16;
constexpr int CONFIG3D_MAX_TCOORDS = 32768;
constexpr int CONFIG3D_MAX_HARD_POLYGONS = 4096;
// The collision tables hold a track's boxes (two a section and the pit
// walls): at least 2 x sections + 64, a power of two, 1024 at the least.
i32 Config3dCollisionLimit(i32 sections);
// For a track of that many sections; without, for the data set's circuit.
bool WriteConfig3dDat(const std::string &directory, i32 sections);
bool WriteConfig3dDat(const std::string &directory);
