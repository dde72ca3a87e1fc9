// The per-frame drawing of a viewport into its port.
#pragma once
#include "engine/core/qtypes.h"

// Draws the viewport of that handle; also the update routine of port type 0.
i16 UpdateViewPort(u16 handle);
