// Takers, counters and walkers of the record tables, and the resets of the light
// and collision tables. A record is free by a flag in itself; takers scan in
// index order and leave reporting a full table to their callers.
#include <cstring>
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

template <typename T, typename Free> i32 CountFree(const T *table, i32 count, Free isFree) {
    if (!table) return 0;
    i32 n = 0;
    for (i32 i = 0; i < count; ++i) n += isFree(table[i]) ? 1 : 0;
    return n;
}

// The next record in use after the given one (or from the first), or the
// previous one before it (or from the last); null at the end.
template <typename T, typename Free> T *Walk(T *table, i32 count, T *from, i32 step, Free isFree) {
    if (!table) return nullptr;
    i32 i = from ? (i32)(from - table) + step : (step > 0 ? 0 : count - 1);
    for (; i >= 0 && i < count; i += step)
        if (!isFree(table[i])) return &table[i];
    return nullptr;
}

bool ShapeFree(const RomObject &r) {
    return r.Flags & SHF_FREE;
}
bool TextureFree(const Texture &t) {
    return t.Flags & TXF_FREE;
}
bool InstanceFree(const RamObject &r) {
    return r.Flags & ROF_FREE;
}
bool LightFree(const Light &l) {
    return l.Flags & LF_FREE;
}

} // namespace

RomObject *AllocRomObject() {
    for (i32 i = 0; RomObjects && i < MaxObjects; ++i) {
        RomObject &r = RomObjects[i];
        if (!ShapeFree(r)) continue;
        r.Flags &= ~SHF_FREE;
        memset(r.Name, 0, sizeof r.Name);
        r.Coords = nullptr;
        r.Facets = nullptr;
        r.Normals = nullptr;
        r.Heights = nullptr;
        r.DepthOffset = 0;
        r.ScaleExponent = 0;
        r.EffectData = nullptr;
        r.TrailObject = nullptr;
        r.RingSize = r.RingStart = r.RingUsed = 0;
        return &r;
    }
    return nullptr;
}

Texture *AllocTexture() {
    for (i32 i = 0; Textures && i < MaxTextures; ++i) {
        Texture &t = Textures[i];
        if (!TextureFree(t)) continue;
        t = Texture{};
        t.Red = t.Green = t.Blue = 255;
        t.Bitmap = -1;
        return &t;
    }
    return nullptr;
}

RamObject *AllocRamObject() {
    for (i32 i = 0; RamObjects && i < MaxRObjects; ++i) {
        RamObject &r = RamObjects[i];
        if (!InstanceFree(r)) continue;
        r.Flags &= ~ROF_FREE;
        r.Shape = nullptr;
        for (u16 l = 0; l < DETAIL_LEVELS; ++l) {
            r.DetailShapes[l] = nullptr;
            r.DetailDistances[l] = 0;
        }
        memset(r.ParentName, 0, sizeof r.ParentName);
        r.FBrights = nullptr;
        r.NBrights = nullptr;
        r.Cache = nullptr;
        r.TextureFrame = NO_TEXTURE_FRAME;
        return &r;
    }
    return nullptr;
}

Light *AllocLight() {
    for (i32 i = 0; Lights && i < MaxLights; ++i) {
        Light &l = Lights[i];
        if (!LightFree(l)) continue;
        l.Flags &= ~LF_FREE;
        memset(l.Name, 0, sizeof l.Name);
        l.PositionObject = nullptr;
        l.TargetObject = nullptr;
        return &l;
    }
    return nullptr;
}

i32 CountFreeRomObjects() {
    return CountFree(RomObjects, MaxObjects, ShapeFree);
}
i32 CountFreeTextures() {
    return CountFree(Textures, MaxTextures, TextureFree);
}
i32 CountFreeRamObjects() {
    return CountFree(RamObjects, MaxRObjects, InstanceFree);
}
i32 CountFreeLights() {
    return CountFree(Lights, MaxLights, LightFree);
}

RomObject *NextRomObject(RomObject *shape) {
    return Walk(RomObjects, MaxObjects, shape, 1, ShapeFree);
}
RomObject *PrevRomObject(RomObject *shape) {
    return Walk(RomObjects, MaxObjects, shape, -1, ShapeFree);
}
Texture *NextTexture(Texture *texture) {
    return Walk(Textures, MaxTextures, texture, 1, TextureFree);
}
Texture *PrevTexture(Texture *texture) {
    return Walk(Textures, MaxTextures, texture, -1, TextureFree);
}

// The lists lose their nodes with the chain rebuilt, so they are emptied too.
i16 ResetLights() {
    if (!Lights || !LightListNodes) return -1;
    for (i32 i = 0; i < MaxLights; ++i) {
        ClearLight(&Lights[i]);
        LightListNodes[i].Light = nullptr;
        LightListNodes[i].Next = i + 1 < MaxLights ? &LightListNodes[i + 1] : nullptr;
    }
    LightListFree = MaxLights > 0 ? LightListNodes : nullptr;
    for (LightListNode *&list : LightLists) list = nullptr;
    return 0;
}

i16 ClearLight(Light *light) {
    if (!light) return -1;
    light->Flags = LF_FREE;
    memset(light->Name, 0, sizeof light->Name);
    light->PositionObject = nullptr;
    light->TargetObject = nullptr;
    return 0;
}

// The handles lose their boxes and trees with the chain rebuilt, so they are
// emptied and the tree nodes set free too.
i16 ResetCollisionVolumes() {
    if (!CollisionVolumes || !CollisionListNodes) return -1;
    for (i32 i = 0; i < MaxCollisionVols; ++i) {
        CollisionVolumes[i].Id = 0;
        CollisionVolumes[i].Flags = CVF_FREE;
        CollisionListNodes[i].Volume = nullptr;
        CollisionListNodes[i].Next =
            i + 1 < MaxCollisionVols ? &CollisionListNodes[i + 1] : nullptr;
    }
    CollisionListFree = MaxCollisionVols > 0 ? CollisionListNodes : nullptr;
    for (i32 i = 0; CollisionTreeNodes && i < MaxBinaryTreeNodes; ++i)
        CollisionTreeNodes[i] = CollisionTreeNode{};
    for (u16 h = 0; h < MAXCOLLISIONHANDLES; ++h) {
        ReleaseCollisionIndex(h);
        CollisionLists[h] = nullptr;
        CollisionTreeRoots[h] = nullptr;
    }
    return 0;
}
