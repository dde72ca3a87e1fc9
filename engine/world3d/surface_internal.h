// What the surface routines and the surface file share.
#pragma once
#include "engine/world3d/surface.h"

// A zeroed block of count cells; null when it cannot be made.
float *AllocSurfaceCells(i32 count);
// Gives back a slot's block and sets it free.
void ReleaseSurface(Surface &s);
