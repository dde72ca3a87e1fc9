// The per-frame update of a viewport: camera, emptied frame lists, every
// visible object turned into polygons, floor and horizon, then the depth
// buckets drawn far to near by the engine's rasteriser or handed to the device.
#include "engine/render3d/viewport_update.h"
#include "engine/core/error.h"
#include "engine/core/timer.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_port.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/ground_plane.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/mesh_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

u32 ObjectTime;
u32 DrawTime;

namespace {

// The buckets far to near, as outlines only when asked.
void DrawBuckets(bool outline, u16 colour) {
    for (i32 b = DEPTH_BUCKETS - 1; b >= 0; --b) {
        if (outline)
            DrawBucketTreeOutline((u16)b, colour);
        else
            DrawBucketTree((u16)b);
    }
}

// The hard-polygon list in batches between the scene's begin and end, which
// run even for an empty list; a batch that takes nothing ends the frame's.
void DrawHardPolygons(const ViewPort *vp) {
    const u16 window = vp->Port && vp->Port->Window >= 0 ? (u16)vp->Port->Window : NO_HANDLE;
    const u16 outline = vp->Flags & VPF_OUTLINE ? 1 : 0;
    HardPath.BeginScene();
    HardPolygon *first = HardPolygonPool;
    u32 left = NumHardPolygons;
    while (left) {
        const u32 count = left < HARD_POLYGON_BATCH ? left : HARD_POLYGON_BATCH;
        const i32 taken = HardPath.DrawBatch(window, first, count, outline);
        if (taken <= 0) break;
        const u32 done = (u32)taken < count ? (u32)taken : count;
        first += done;
        left -= done;
    }
    HardPath.EndScene();
}

// The object walk: the group of one object never takes in the next one's
// polygons, and instances whose shape or draw routine is gone are skipped.
void WalkObjects(const ObjectListNode *node, LightListNode *lights, ViewPort *vp) {
    for (; node; node = node->Next) {
        RamObject *o = node->Object;
        if (!o || !(o->Flags & ROF_VISIBLE) || !o->Shape || !o->Shape->Draw) continue;
        GroupNode = nullptr;
        o->Shape->Draw(o, lights, vp);
    }
    GroupNode = nullptr;
}

// The floor's texels are palette indices: a picture of 16-bit texels is not
// drawn. No polygon has chosen a palette yet, so wide pixels take the floor's
// own.
void DrawFloor(const ViewPort *vp) {
    if (!(vp->Flags & VPF_FLOOR)) return;
    const Texture *floor = FindTexture("floor");
    if (!floor || floor->Bits != 8) return;
    Raster.TexturePalette = BitmapPalettePointer(floor->Palette);
    DrawGroundPlane((i16)PortWidth, (i16)PortHeight, GetDrawBuffer(), floor->Pixels,
                    floor->WidthShift, floor->Height);
}

} // namespace

i16 DrawObjectList(u16 objectList, u16 lightList, u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp || objectList >= MAXOBJECTLISTS || lightList >= MAXLIGHTLISTS) return -1;
    WalkObjects(ObjectLists[objectList], LightLists[lightList], vp);
    return 0;
}

i16 UpdateViewPort(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) {
        ErrorMessage("Trying to update a viewport which doesn't exist.", "", ERR_SERIOUS, 4);
        return -1;
    }
    const u16 port = vp->PortHandle;
    if (!(GetPortFlags(port) & PF_ON)) return 0;
    if (!PortIsVisible(port)) return -1;
    BeginRasterFrame();
    UpdateCamera(vp);
    BeginPortUpdate(port);
    ResetFrameLists();
    ResetFrameTCoords();
    ForgetDefaultMeshTextures();
    SelectPort(port);
    SetRasterViewPort(vp);
    SelectPolygonEmitter(vp);

    ObjectTime = ReadTimer();
    if (vp->ObjectList < MAXOBJECTLISTS)
        WalkObjects(ObjectLists[vp->ObjectList],
                    vp->LightList < MAXLIGHTLISTS ? LightLists[vp->LightList] : nullptr, vp);
    ObjectTime = ReadTimer() - ObjectTime;
    if ((CoordListNext - CoordListPool) + 1 > (i64)MaxCoords)
        ErrorMessage("CCoordList overflow. Increase MaxCoords.", "", ERR_FATAL, 4);

    SelectPolygonRenderer(vp);
    DrawFloor(vp);
    if (vp->Flags & VPF_HORIZON) DrawSkyAndGround(vp);

    DrawTime = ReadTimer();
    if (!DevicePath(vp)) {
        DrawBuckets(vp->Flags & VPF_OUTLINE, vp->OutlineColour);
    } else {
        // The trees go to the list far to near: every polygon without a Z
        // buffer, with one only the groups (meshes) that bypass the emitter.
        DrawBuckets(false, 0);
        DrawHardPolygons(vp);
    }
    DrawTime = ReadTimer() - DrawTime;

    if (GetPortFlags(port) & PF_MIRROR) MirrorPort(port);
    FreeFrameTextures();
    SetCurrentBitmapPalette(0xFFFF);
    return 0;
}

i16 BeginViewPortPolygons(u16 handle) {
    ViewPort *vp = nullptr;
    if (handle != NO_HANDLE && !(vp = ViewPortPointer(handle))) return -1;
    BeginRasterFrame();
    ResetFrameLists();
    ForgetDefaultMeshTextures();
    if (vp) {
        SelectPort(vp->PortHandle);
        SetRasterViewPort(vp);
        SelectPolygonEmitter(vp);
    }
    return 0;
}

// The hard-polygon list is drawn before the temporary textures it may point
// at are freed.
i16 DrawViewPortPolygons(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp || SelectPort(vp->PortHandle) != 0) return -1;
    SetRasterViewPort(vp);
    SelectPolygonRenderer(vp);
    const bool device = DevicePath(vp);
    DrawBuckets(!device && (vp->Flags & VPF_OUTLINE), vp->OutlineColour);
    if (device) DrawHardPolygons(vp);
    FreeFrameTextures();
    return 0;
}
