// Mesh shapes made in code: landscape patches and meshes of their own heights,
// each placed by an instance at the tail of the current object list. Every
// record a failed making took is given back.
#include "engine/world3d/mesh_objects.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

// Builds mesh shapes at run time and puts an instance of each at the tail of the current object
// list. Both makers check their arguments, take a blank shape, fill in its grid, work out its
// bounds and then place it, so no half-filled shape is ever linked. A landscape patch only points
// into the landscape's grids, while a mesh of its own heights fills arrays taken for it and flags
// the ones it must give back. When placing fails, Place has already undone its own part and the
// maker frees the shape.
void Fatal(const char *message) {
    ErrorMessage(message, "", ERR_FATAL, 4);
}

// A free shape taken as an empty mesh, or null after the report.
RomObject *TakeMesh() {
    RomObject *shape = AllocRomObject();
    if (!shape) {
        Fatal("No more ROM objects. Increase MaxObjects.");
        return nullptr;
    }
    *shape = RomObject{};
    shape->Kind = SHAPE_MESH;
    shape->Landscape = NO_LANDSCAPE;
    shape->Draw = DrawMeshObject;
    return shape;
}

// The flag is cleared as well as set, so it always tells how the latest calculation went; the
// on-screen measure answers 0 for a shape without it.
void Bound(RomObject *shape) {
    if (CalcRomObjectBounds(shape))
        shape->Flags |= SHF_BOUNDS;
    else
        shape->Flags &= ~SHF_BOUNDS;
}

// A visible, unturned instance of the shape at the position, linked at the
// tail of the current list; null after a report, the record given back.
RamObject *Place(RomObject *shape, const FloatVector &at) {
    RamObject *o = AllocRamObject();
    if (!o) {
        Fatal("No more RAM objects. Increase MaxRObjects.");
        return nullptr;
    }
    // Taken before any field is filled, so a full node pool leaves nothing linked and only the
    // instance to hand back.
    ObjectListNode *node = TakeObjectListNode();
    if (!node) {
        Fatal("No more RAM object list nodes. Increase MaxRObjects.");
        ReleaseRamObject(o, NO_HANDLE);
        memset(o->Name, 0, sizeof o->Name);
        return nullptr;
    }
    memset(o->Name, 0, sizeof o->Name);
    // Fields are set one by one, not by a whole reset, so one not named here keeps what
    // AllocRamObject left in it.
    o->Shape = shape;
    o->Position = at;
    o->Angles[0] = o->Angles[1] = o->Angles[2] = 0;
    o->Flags = ROF_VISIBLE;
    o->DepthBias = 0;
    o->Group = 0;
    o->BrightnessBias = 0;
    o->RotationCount = 0;
    o->Parent = nullptr;
    SetIdentityMatrix(&o->Matrix);
    FitBrightsToShape(o);
    ObjectListNode *tail = ObjectLists[CurrentObjectList];
    while (tail && tail->Next) tail = tail->Next;
    // Next needs no store, because TakeObjectListNode hands nodes out blank.
    node->Object = o;
    node->Prev = tail;
    if (tail)
        tail->Next = node;
    else
        ObjectLists[CurrentObjectList] = node;
    return o;
}

} // namespace

bool SetLandscapePatch(RomObject *shape, i16 slot, i64 x, i64 z, i64 across, i64 down,
                       const char *fileName) {
    const Landscape *land = slot >= 0 && slot < (i16)MAXLANDSCAPES ? Landscapes[slot] : nullptr;
    // Emptied before the checks, so a refused shape is a plain 0 x 0 mesh with no pointer left
    // into an earlier landscape.
    shape->MeshAcross = shape->MeshDown = 0;
    shape->RowStride = shape->GridHeight = 0;
    shape->Heights = nullptr;
    shape->Info = nullptr;
    shape->Landscape = NO_LANDSCAPE;
    if (!land || !land->Heights || x < 0 || z < 0 || across < 1 || down < 1 ||
        across > MESH_MAX_POINTS || down > MESH_MAX_POINTS || x + across > land->Width ||
        z + down > land->Height) {
        ErrorMessage("Landscape patch does not fit : ", fileName ? fileName : "", ERR_SERIOUS,
                     EC_SCANNING);
        return false;
    }
    // Index of the window's first point: with a landscape 100 points wide, x 5 and z 2 give 205.
    // Both grids share this layout.
    const u64 at = (u64)z * land->Width + (u64)x;
    shape->MeshAcross = (u16)across;
    shape->MeshDown = (u16)down;
    // The stride stays the landscape's full width, so a step down one row skips the points outside
    // the window.
    shape->RowStride = land->Width;
    shape->GridHeight = land->Height;
    shape->Heights = land->Heights + at;
    shape->Info = land->Info ? land->Info + at : nullptr;
    shape->Landscape = (u16)slot;
    return true;
}

i16 OpenMakeLandscapePatch(const i32 position[3], i16 x, i16 z, u16 cellsAcross, u16 cellsDown) {
    if (!CurrentLandscape || !position || CurrentObjectList >= MAXOBJECTLISTS) return -1;
    i16 slot = 0;
    while (slot < (i16)MAXLANDSCAPES && Landscapes[slot] != CurrentLandscape) ++slot;
    RomObject *shape = TakeMesh();
    if (!shape) return -1;
    shape->CellSizeX = CurrentLandscape->CellSizeX;
    shape->CellSizeZ = CurrentLandscape->CellSizeZ;
    // Cells need one point more than their number, so 63 cells is the most that fits. Widening
    // first turns 65535 cells into 65536 points, which is refused, where 16 bits would wrap to 0.
    SetLandscapePatch(shape, slot, x, z, (i64)cellsAcross + 1, (i64)cellsDown + 1,
                      CurrentLandscape->FileName);
    Bound(shape);
    if (!Place(shape, FloatVector{(float)position[0], (float)position[1], (float)position[2]})) {
        FreeRomObject(shape);
        return -1;
    }
    return 0;
}

RamObject *MakeMeshObject(const float position[3], i16 across, i16 down, i16 cellWidth,
                          i16 cellDepth, const u16 *heights) {
    if (!position || CurrentObjectList >= MAXOBJECTLISTS) return nullptr;
    if (across < 1 || across > MESH_MAX_POINTS || down < 1 || down > MESH_MAX_POINTS) {
        ErrorMessage("Mesh too big : ", "", ERR_SERIOUS, EC_SCANNING);
        return nullptr;
    }
    RomObject *shape = TakeMesh();
    if (!shape) return nullptr;
    shape->MeshAcross = shape->RowStride = (u16)across;
    shape->MeshDown = shape->GridHeight = (u16)down;
    shape->CellSizeX = (u16)cellWidth;
    shape->CellSizeZ = (u16)cellDepth;
    const u32 count = (u32)across * (u32)down;
    u16 *h = nullptr, *info = nullptr;
    // Any answer but 0 means a block of the shape's own; pool entries stay unflagged, since they
    // belong to the pool.
    if (TakeMeshHeights(count, &h) != 0) shape->Flags |= SHF_OWNS_HEIGHTS;
    shape->Heights = h;
    if (h && TakeMeshInfo(count, &info) != 0) shape->Flags |= SHF_OWNS_INFO;
    shape->Info = info;
    // Tested only after the pointers and flags are in the shape, so that FreeRomObject sees what
    // was taken.
    if (!h || !info) {
        FreeRomObject(shape);
        return nullptr;
    }
    for (u32 i = 0; i < count; ++i) {
        h[i] = heights ? heights[i] : 0;
        info[i] = 0;
    }
    Bound(shape);
    RamObject *o = Place(shape, FloatVector{position[0], position[1], position[2]});
    if (!o) FreeRomObject(shape);
    return o;
}
