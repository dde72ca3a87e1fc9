// The rasteriser's per-polygon routine, chosen once per frame for the pixel
// size, render mode and depth queue.
#pragma once
#include "engine/core/qtypes.h"

struct PolygonNode;

typedef void (*PolygonRoutineType)(PolygonNode *node);
extern PolygonRoutineType PolygonRoutine; // null until a renderer is chosen
