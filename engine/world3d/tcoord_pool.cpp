// The texture-coordinate pool's permanent end and the reset of its frame end.
#include "engine/world3d/tcoord_pool.h"
#include "engine/core/error.h"
#include "engine/render3d/clip.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

TCoord *TCoordPool;
TCoord *TCoordNext;
TCoord *TCoordTop;

// The permanent part may grow up to the frame part's lowest entry in use: with
// the frame part empty that is the whole pool.
i64 PermanentTCoordsLeft() {
    if (!TCoordPool) return 0;
    i64 used = TCoordNext - TCoordPool;
    i64 room = (TCoordTop + 1) - TCoordNext;
    return MaxTCoords - used < room ? MaxTCoords - used : room;
}

TCoord *AllocTCoords(i16 n) {
    if (!TCoordPool || n < 0) return nullptr;
    if (n > PermanentTCoordsLeft()) {
        ErrorMessage("No more TCoords. Increase MaxTCoords.", "", 0, 4);
        return nullptr;
    }
    TCoord *first = TCoordNext;
    TCoordNext += n;
    return first;
}

// Entry offsets are printed, never addresses.
TCoord *AllocFrameTCoords(i16 n) {
    if (!TCoordPool || n < 0) return nullptr;
    const i64 next = TCoordNext - TCoordPool;
    const i64 start = (TCoordTop - TCoordPool) - (n - 1);
    if (start < next) {
        Printf("Trying to allocate %d tcoords %x %x (%d)\n", n, (u32)next, (u32)start, MaxTCoords);
        ErrorMessage("No more TCoords. Increase MaxTCoords.", "", ERR_FATAL, 4);
        return nullptr;
    }
    TCoordTop -= n;
    return TCoordPool + start;
}

void ResetFrameTCoords() {
    FrameTextureScan = nullptr;
    if (!TCoordPool) return;
    TCoordTop = TCoordPool + (MaxTCoords > 0 ? MaxTCoords - 1 : 0);
}

void PrintFreeTCoords() {
    Printf("Free CTFree : %d\n", TCoordPool ? (i32)(TCoordTop - TCoordNext) : 0);
}
