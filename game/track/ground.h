// The ground under a point of the track's landscape.
#pragma once
#include "engine/core/qtypes.h"

constexpr i32 GROUND_NONE = 200000;       // no usable ground
constexpr i32 GROUND_NOT_FOUND = 200001;  // no landscape piece found at all

// The ground height under the point; section is where the search starts and
// receives the section whose piece was hit. surfaceOut (with wantSurface) gets
// the surface bits, brightnessOut (when given) the face's brightness.
i32 FindGroundUnder(i32 ignored, const i32 point[3], i16 *section, i32 referenceY, i16 wantSurface,
                    u32 *surfaceOut, u16 objectMask, i32 *brightnessOut);
