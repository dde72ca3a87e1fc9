// Routines of the 3D world that the layer's open and close call before their own
// files exist. Each stands in until its topic is built, which moves it to its own
// file; the tables they would work on stay empty until then.
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/spline.h"
#include "engine/world3d/surface.h"

// Replaced when effects land.
i16 DestroyEffectRecord(Effect *) {
    return 0;
}

// Replaced when splines land.
i16 CloseSpline(i16) {
    return 0;
}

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

// Replaced when curved surfaces land.
i16 CloseSurfaces() {
    return 0;
}

// Replaced when the collision reader lands.
void WalkCollisionTree(CollisionTreeNode *, CollisionTreeVisit) {}
