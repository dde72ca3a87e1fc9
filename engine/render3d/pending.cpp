// Renderer routines the 3D layer installs as hooks before their own files exist.
// Each stands in until its topic is built, which moves it to its own file.
#include "engine/render3d/clip.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/viewport_update.h"

// Replaced when the per-frame viewport update lands.
i16 UpdateViewPort(u16) {
    return 0;
}

// Replaced when the clippers land; until then nothing is cut.
u16 ClipPolygonToScreen(u16 count, ScreenVertex *, ViewPort *, Texture **) {
    return count;
}

// Replaced when the clippers land; until then nothing is cut.
u16 ClipPolygonNear(u16 count, ScreenVertex *, ViewPort *, Texture **, Texture **) {
    return count;
}

// Replaced when polygon objects are drawn; until then nothing is drawn.
i16 DrawPolygonObject(RamObject *, LightListNode *, ViewPort *) {
    return 0;
}

// Replaced when meshes are drawn; until then nothing is drawn.
i16 DrawMeshObject(RamObject *, LightListNode *, ViewPort *) {
    return 0;
}
