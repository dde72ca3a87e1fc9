// Per-instance frame bytes, baked brights and matrix upkeep: the small
// instance services the renderer and the game share.
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"

namespace {

// Incremental turns between re-orthonormalisations of an instance's matrix.
constexpr u8 TURNS_KEPT = 32;

} // namespace

// The frame bytes sit in ParentName, one per slot, and are read back signed: a stored 255 returns
// -1 and a stored 200 returns -56. A missing instance or slot returns 0, which a caller cannot
// tell from frame 0.
i16 GetRamObjectAnimFrame(const char *name, u16 slot, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    if (!o || slot >= ANIM_FRAME_SLOTS) return 0;
    return (i8)o->ParentName[slot];
}

i16 SetRamObjectAnimFrame(const char *name, u16 slot, u8 frame, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o || slot >= ANIM_FRAME_SLOTS) return -1;
    o->ParentName[slot] = (char)frame;
    return 0;
}

i16 GetRamObjectFrame(const char *name, u16 handle) {
    const RamObject *o = AddressRamObject(name, handle);
    return o ? o->TextureFrame : 0;
}

i16 SetRamObjectFrame(const char *name, u8 frame, u16 handle) {
    RamObject *o = AddressRamObject(name, handle);
    if (!o) return -1;
    o->TextureFrame = frame;
    return 0;
}

// Copies the instance's NBrights into the shape's own points, so other instances using that shape
// see the change too.
i16 RestoreRomBrights(const char *name) {
    const RamObject *o = FindRamObject(name, CurrentObjectList);
    if (!o || !o->Shape || !(o->Shape->Flags & SHF_LIT) || !o->NBrights || !o->Shape->Coords)
        return -1;
    for (u16 i = 0; i < o->Shape->PointCount; ++i) o->Shape->Coords[i].Brightness = o->NBrights[i];
    return 0;
}

u32 OrthonormaliseMatrix(RamObject *object) {
    if (!object) return 0;
    // At a count of 31 the matrix is left alone; at 32 it is squared up and the count restarts.
    if (object->RotationCount >= TURNS_KEPT) {
        OrthonormaliseRotation(&object->Matrix);
        object->RotationCount = 0;
    }
    // Done whether or not the matrix was rebuilt: SetRamObjectMatrix relies on this call to mark
    // its cache stale.
    if ((object->Flags & ROF_CACHED) && object->Cache) object->Flags |= ROF_CACHE_STALE;
    return object->Flags;
}
