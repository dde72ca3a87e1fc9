// The viewport camera: lag, attached eye and target, look-at or matrix mode,
// and the view matrix every point transform applies to (world - Eye).
#pragma once
#include "engine/core/qtypes.h"

struct ViewPort;

// Recomputes the camera from the wanted (or lagged, or attached) eye and
// target, the matrix of matrix mode, and the roll; refreshes the port record
// and its centre. Run by every eye, target, angle, near and far change and
// once per frame.
void UpdateCamera(ViewPort *viewport);
