// A mesh instance's height grid and the information word of each grid point.
#include "engine/world3d/ram_object.h"

namespace {

// The information word of grid point (x, z) of the instance in the handle
// slot; null outside the grid, or when the shape is no mesh (a polygon
// shape keeps texture coordinates where a mesh keeps its words).
u16 *InfoAt(u16 handle, u16 x, u16 z) {
    if (handle == NO_HANDLE) return nullptr;
    const RamObject *o = AddressRamObject(nullptr, handle);
    const RomObject *s = o ? o->Shape : nullptr;
    if (!s || !s->Info || s->Kind != SHAPE_MESH) return nullptr;
    if (x >= s->MeshAcross || x >= s->RowStride || z >= s->MeshDown || z >= s->GridHeight)
        return nullptr;
    return &s->Info[(u32)z * s->RowStride + x];
}

} // namespace

u16 *GetRamObjectHeights(const char *name, u16 *across, u16 *down, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    const RomObject *s = o ? o->Shape : nullptr;
    if (!s) return nullptr;
    if (across) *across = s->RowStride;
    if (down) *down = s->GridHeight;
    return s->Heights;
}

u16 GetMeshInfo(u16 handle, u16 x, u16 z) {
    const u16 *info = InfoAt(handle, x, z);
    return info ? *info : NO_HANDLE;
}

i16 SetMeshInfo(u16 handle, u16 x, u16 z, u16 value) {
    u16 *info = InfoAt(handle, x, z);
    if (!info) return -1;
    *info = value;
    return 0;
}
