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
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

// Replaced when placed instances land.
i16 DestroyObjectList(u16) {
    return 0;
}

// Replaced when effects land.
i16 DestroyEffectRecord(Effect *) {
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

// Replaced when shapes made in code land: until then no box gets a visible
// instance.
RomObject *FindCollisionCubeModel() {
    return nullptr;
}
RamObject *MakeCollisionCube(RomObject *, const CollisionCorner *, i16, u16) {
    return nullptr;
}

// Replaced when object lists land with the name cache: until then a walk of
// the list.
RamObject *FindRamObject(const char *name, u16 list) {
    if (!name || list >= MAXOBJECTLISTS) return nullptr;
    for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next)
        if (n->Object && StringCompare(n->Object->Name, name) == 0) return n->Object;
    return nullptr;
}

// Replaced when lights land: until then a light is where it is stored, tied
// to nothing, and its direction is left zero.
void CalcLightVector(const Light *light, FloatVector *position, FloatVector *target,
                     ShapePoint *direction) {
    *position = light->Position;
    *target = light->Target;
    *direction = ShapePoint{0, 0, 0};
}
