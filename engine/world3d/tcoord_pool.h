// The texture-coordinate pool: permanent coordinates grow up from the bottom,
// the frame's temporary ones down from the top, and the two never meet.
#pragma once
#include "engine/core/qtypes.h"

struct TCoord;

extern TCoord *TCoordPool; // MaxTCoords entries, made by Open3d
extern TCoord *TCoordNext; // first free permanent entry
extern TCoord *TCoordTop;  // highest free per-frame entry

// Permanent entries that can still be taken.
i64 PermanentTCoordsLeft();
// n permanent entries; fatal when they do not fit.
TCoord *AllocTCoords(i16 n);
// n entries from the top; answers the lowest. Fatal when they would meet
// the permanent part.
TCoord *AllocFrameTCoords(i16 n);
// The per-frame part empty again, and the frame's temporary textures searched
// for from the end of the texture table.
void ResetFrameTCoords();
// Prints the entries between the two ends.
void PrintFreeTCoords();
