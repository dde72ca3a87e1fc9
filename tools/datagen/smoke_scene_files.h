// The files of the 3D scene the smoke program and the scene pictures show,
// and the loading picture, in the generated data set.
#pragma once
#include <string>
#include "engine/core/qtypes.h"

// "loading.bif" at the data directory's top: 320 x 480, 8 bits over the game
// palette, sixteen bands of the sixteen ramps, each running from its darkest
// shade at the left to its lightest at the right.
constexpr u16 LOADING_WIDTH = 320, LOADING_HEIGHT = 480;
u8 LoadingPixel(u32 x, u32 y);

bool WriteSmokeSceneFiles(const std::string &directory);
