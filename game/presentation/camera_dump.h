// One line of a camera's state per frame, for dumps compared between runs.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

struct CameraControl;

// "frame view eye(x y z) look-at(x y z) heading pitch zoom kind w0 w1 w2 w3
// lift\n"; the length written.
i32 FormatCameraDumpLine(char *out, size_t size, u32 frame, const CameraControl *camera);
