// Renderer routines called before their own files exist. Each stands in until
// its topic is built, which moves it to its own file.
#include "engine/core/error.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

// The device path's stand-ins, replaced when the hard-polygon list and its
// device drawing land. Appending keeps the list's limit: at most
// MaxHardPolygons - 1 entries.
HardSceneRecord HardScene;

void AddHardPolygonStandIn(PolygonNode *node) {
    if (!HardPolygonNext || NumHardPolygons + 1 >= (u32)MaxHardPolygons) {
        Error(ERR_FATAL, 0, "No more hard polygons. Increase MaxHardPolygons\n");
        return;
    }
    ++NumHardPolygons;
    const Texture *t = node->Texture;
    *HardPolygonNext++ = HardPolygon{node, t ? t->Type : (u16)TEX_LAST, 0};
}

i32 BeginSceneStandIn() {
    ++HardScene.Begins;
    return 0;
}

i32 DrawHardPolygonsStandIn(u16 window, HardPolygon *first, u32 count, u16 outline) {
    if (HardScene.Batches < HARD_SCENE_BATCHES)
        HardScene.Calls[HardScene.Batches] =
            HardBatchCall{window, (u32)(first - HardPolygonPool), count, outline};
    ++HardScene.Batches;
    if (HardScene.Begins > HardScene.Ends) ++HardScene.BatchesInScene;
    return (i32)count;
}

i32 EndSceneStandIn() {
    ++HardScene.Ends;
    return 0;
}

// Replaced when polygon objects are drawn; until then nothing is drawn.
i16 DrawPolygonObject(RamObject *, LightListNode *, ViewPort *) {
    return 0;
}

// Replaced when meshes are drawn; until then nothing is drawn.
i16 DrawMeshObject(RamObject *, LightListNode *, ViewPort *) {
    return 0;
}
