// The texture-coordinate pool's permanent end and the reset of its frame end.
#include "engine/world3d/tcoord_pool.h"
#include "engine/core/error.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

TCoord *TCoordPool;
TCoord *TCoordNext;
TCoord *TCoordTop;

// The permanent part may grow up to the frame part's lowest entry in use: with
// the frame part empty that is the whole pool.
TCoord *AllocTCoords(i16 n) {
    if (!TCoordPool || n < 0) return nullptr;
    i64 used = TCoordNext - TCoordPool;
    i64 room = (TCoordTop + 1) - TCoordNext;
    if (MaxTCoords - used < room) room = MaxTCoords - used;
    if (n > room) {
        ErrorMessage("No more TCoords. Increase MaxTCoords.", "", 0, 4);
        return nullptr;
    }
    TCoord *first = TCoordNext;
    TCoordNext += n;
    return first;
}

void ResetFrameTCoords() {
    if (!TCoordPool) return;
    TCoordTop = TCoordPool + (MaxTCoords > 0 ? MaxTCoords - 1 : 0);
}
