// Routines of the 3D world that the layer's open and close call before their own
// files exist. Each stands in until its topic is built, which moves it to its own
// file; the tables they would work on stay empty until then.
#include "engine/core/error.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

// Replaced when landscapes land.
i16 CloseLandscape(i16) {
    return 0;
}

// Replaced when landscapes land: until then no file gives a landscape, and the
// shape reader's patches of one stay empty.
i16 LoadLandscape(const char *name) {
    ErrorMessage("Error reading height map information from", name, 1, 7);
    return -1;
}

// Replaced when shapes made in code land: until then no box gets a visible
// instance.
RomObject *FindCollisionCubeModel() {
    return nullptr;
}
RamObject *MakeCollisionCube(RomObject *, const CollisionCorner *, i16, u16) {
    return nullptr;
}
