// "config2d.dat", the 2D layer's settings file, as the generator writes it.
#pragma once
#include <string>

// The glyph drawn for a character a font lacks: '?' in fonts that start at the
// blank (code 32).
constexpr int CONFIG2D_DEFAULT_CHAR = 31;
constexpr int CONFIG2D_MINIMUM_CHAR = 32;
bool WriteConfig2dDat(const std::string &directory);
