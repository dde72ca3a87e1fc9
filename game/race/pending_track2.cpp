// Stand-ins until the track's temporary objects arrive (Track 2): an instance
// named "temp" placed, flagged and grouped, nothing kept about it.
#include "game/race/pending_track2.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"

u16 CreateTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags) {
    RamObject *o = CreateRamObject("temp", shapeName);
    if (!o) return NO_HANDLE;
    const u16 handle = GetRamObjectHandle(o->Name);
    if (handle == NO_HANDLE) {
        DestroyRamObjectInList(o, CurrentObjectList);
        return NO_HANDLE;
    }
    SetRamObjectPosition(nullptr, x, y, z, handle);
    OrRamObjectFlags(nullptr, (u32)(u16)flags | 1, handle);
    SetRamObjectAngles(nullptr, 0, 0, 0, handle);
    SetRamObjectGroup(nullptr, group, handle);
    return handle;
}

u16 PlaceTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags, u16 yAngle) {
    const u16 handle = CreateTempRamObject(x, y, z, shapeName, group, flags);
    if (handle != NO_HANDLE) SetRamObjectAngles(nullptr, 0, yAngle, 0, handle);
    return handle;
}
