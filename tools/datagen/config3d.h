// "config3D.dat", the 3D layer's limits file, as the generator writes it.
#pragma once
#include <string>

// What the file raises; it names none of the ten limits the game passes to
// Open3d, which a value here would override.
constexpr int CONFIG3D_MAX_TRAILS = 528;
constexpr int CONFIG3D_MAX_PARTICLES = 400;
constexpr int CONFIG3D_MAX_TCOORDS = 32768;
constexpr int CONFIG3D_MAX_HARD_POLYGONS = 4096;
bool WriteConfig3dDat(const std::string &directory);
