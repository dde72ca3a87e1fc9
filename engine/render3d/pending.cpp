// Renderer routines called before their own files exist. Each stands in until
// its topic is built, which moves it to its own file.
#include "engine/core/error.h"
#include "engine/render3d/ground_plane.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

// Replaced when the horizon lands; until then no tables are made.
i16 OpenHorizon(u16, i32, i32, u16, i16, u16) {
    return 0;
}

// Replaced when the horizon lands; until then no sky or ground is drawn.
void DrawSkyAndGround(ViewPort *) {}

// Replaced when the ground-plane fill lands; until then no floor is drawn.
void DrawGroundPlane(i16, i16, u8 *, const u8 *, u16, u16) {}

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
