// Routines of the cameras and views that the cars call (Present 1).
#pragma once
#include "engine/core/qtypes.h"

// The view's flag word.
u32 ViewFlags(u16 view);
// The first view from view on whose flags hold all of flags.
u16 FindPreferredView(u16 view, u32 flags);
// The track's GarageSection plus the car's team index, wrapped.
u16 TeamGarageSection(u16 car);
