// What the window files share: whether the drawing state points into a window.
#pragma once
#include "engine/display2d/window.h"

// DrawBuffer addresses one of the window's buffers.
bool DrawStateTargets(const Window *w);
