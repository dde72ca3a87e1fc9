// Routines of the 3D world that the layer's open and close call before their own
// files exist. Each stands in until its topic is built, which moves it to its own
// file; the tables they would work on stay empty until then.
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/family.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/spline.h"
#include "engine/world3d/surface.h"
#include "engine/world3d/texture.h"

// Replaced when the texture reader lands.
i16 FreeTexture(Texture *) {
    return 0;
}

// Replaced when the texture reader lands: the table searched in order.
Texture *FindTexture(const char *name) {
    for (Texture *t = NextTexture(nullptr); t && name; t = NextTexture(t))
        if (CompareNoCase(t->Name, name) == 0) return t;
    return nullptr;
}

// Replaced when the texture reader lands: the lit, per-facet bright and shiny
// bits of the type table, all the shape reader asks of it.
u16 TextureTypeFlags(u16 type) {
    switch (type) {
    case 1: case 3: return 0x0002;
    case 4: return 0x0001;
    case 12: return 0x0003;
    case 17: return 0x0281;
    default: return 0;
    }
}

// Replaced when placed instances land.
i16 DestroyObjectList(u16) {
    return 0;
}

// Replaced when effects land.
i16 DestroyEffectRecord(Effect *) {
    return 0;
}

// Replaced when splines land.
i16 CloseSpline(i16) {
    return 0;
}

// Replaced when families land; until then it gives back the pool Open3d made.
i16 CloseFamilies() {
    Release3d(FamilyPool);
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
