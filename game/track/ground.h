// The ground under a point of the track's landscape, and the surface kinds its
// texture names tell.
#pragma once
#include "engine/core/qtypes.h"

constexpr i32 GROUND_NONE = 200000;       // no usable ground
constexpr i32 GROUND_NOT_FOUND = 200001;  // no landscape piece found at all

// Surface word bits the game tests.
constexpr u32 SURFACE_ROAD = 0x800;
constexpr u32 SURFACE_GROUND = 0x10000;

// The group of the track's "MapSect" landscape pieces (each carries its
// section + 1 as its group); 0xFFFF until the race loader makes it.
extern u16 MapSectGroup;

// The ground height under the point; section is where the search starts and
// receives the section whose piece was hit. surfaceOut (with wantSurface) gets
// the surface bits, brightnessOut (when given) the face's brightness.
// objectMask is how many sections away a piece may lie.
i32 FindGroundUnder(i32 ignored, const i32 point[3], i16 *section, i32 referenceY, i16 wantSurface,
                    u32 *surfaceOut, u16 objectMask, i32 *brightnessOut);

// Indexes the landscape group's pieces by section so a probe tests only the
// pieces near it (the same pieces, in the same order, as a walk of the whole
// group). 0, or -1 with no group or no room; the probe walks without it.
// Made again whenever the group is; freed before the group is.
i32 IndexGroundPieces();
void FreeGroundIndex();

// The surface word of a texture name's first four bytes (case matters); 0 for
// null or a tag not in the table.
u32 SurfaceTypeOfTag(const char *tag);
// The tag's four letters into out (5 bytes), or an empty text: true when
// there was a tag.
bool SurfaceTagText(char *out, const char *tag);
