// Routines of the 3D world that the layer's open and close call before their own
// files exist. Each stands in until its topic is built, which moves it to its own
// file; the tables they would work on stay empty until then.
#include "engine/core/strings.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/family.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/spline.h"
#include "engine/world3d/surface.h"
#include "engine/world3d/texture.h"

// Replaced when the shape reader lands.
i16 FreeRomObject(RomObject *) {
    return 0;
}

// Replaced when the texture reader lands.
i16 FreeTexture(Texture *) {
    return 0;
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

// Replaced when curved surfaces land.
i16 CloseSurfaces() {
    return 0;
}

// Replaced when the collision reader lands.
void WalkCollisionTree(CollisionTreeNode *, CollisionTreeVisit) {}

// The type table's flag words; replaced when the texture reader lands with
// the type table it reads names from.
const u16 TexTypeFlags[TEX_TYPES] = {
    0x0000, 0x0002, 0x0000, 0x0002, 0x0001, 0x0114, 0x2114, 0x0040, 0x0116, 0x0114, 0x0116,
    0x0115, 0x0003, 0x0114, 0x1040, 0x0114, 0x0134, 0x0681, 0x0114, 0x0004, 0x1014, 0x0114,
    0x0114, 0x0000, 0x2114, 0x2114, 0x0114, 0x0114, 0x0715, 0x1914, 0x1914, 0x1000, 0x0000};

// Replaced when the texture reader lands with its name cache: until then a
// walk of the table.
Texture *FindTexture(const char *name) {
    if (!Textures || !name) return nullptr;
    for (i32 i = 0; i < MaxTextures; ++i)
        if (!(Textures[i].Flags & TXF_FREE) && CompareNoCase(Textures[i].Name, name) == 0)
            return &Textures[i];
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
