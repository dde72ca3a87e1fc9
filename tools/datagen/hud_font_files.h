// The race HUD's fonts of the data set, below "z/fonts" (see the writer).
#pragma once
#include <string>
#include "tools/datagen/font_files.h"

// The font of that file name; ownPalette gives the 16-bit copy of
// "z/fonts/OwnPal".
FontDescription GeneratedHudFont(const std::string &name, bool ownPalette = false);
