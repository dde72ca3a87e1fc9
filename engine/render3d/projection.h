// View-space points onto a viewport's screen.
#pragma once
#include "engine/core/qtypes.h"

struct ScreenVertex;
struct ViewPort;

// x * ScaleX / z + centre x, -y * ScaleY / z + centre y, with z no nearer than
// Near; the depth and the two light bytes copied. Answers the screen point.
ScreenVertex *ProjectPoint(const ViewPort *viewport, const ScreenVertex *view,
                           ScreenVertex *screen);
