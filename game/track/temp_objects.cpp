// Temporary instances, lookups by name, and the clearing of animating flags.
#include "game/track/temp_objects.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/track/track_records.h"

// Creates, moves and finds instances in the track's object list. New instances are set up through
// a handle, which the caller keeps or which is released once the object stands. Both name searches
// share one walk of the list, and the flag removal uses the shape-name search to find what it
// destroys.
u16 AnimatingSignCount;

namespace {

// name begins with prefix, case ignored; exact: and is no longer.
bool NameMatches(const char *name, const char *prefix, u16 exact) {
    // A name shorter than the prefix fails at its terminator. Prefix "flag1" accepts "FLAG12", but
    // with exact set the leftover "2" rejects it.
    u32 k = 0;
    for (; prefix[k]; ++k)
        if (!name[k] || tolower((unsigned char)name[k]) != tolower((unsigned char)prefix[k])) return false;
    return !exact || name[k] == 0;
}

template <typename NameOf>
RamObject *FindFirst(const char *name, u16 exact, NameOf nameOf) {
    if (!name) return nullptr;
    for (ObjectListNode *node = NextObjectListNode(nullptr, 0); node; node = NextObjectListNode(node, 0)) {
        // An instance may have no name to offer, such as one without a shape; it is passed over.
        const char *own = nameOf(node->Object);
        if (own && NameMatches(own, name, exact)) return node->Object;
    }
    return nullptr;
}

} // namespace

u16 CreateTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags) {
    // A missing shape is the caller's to report in its own words: creating
    // would stop on a key first.
    if (!shapeName || !FindRomObject(shapeName)) return NO_HANDLE;
    RamObject *object = CreateRamObject("temp", shapeName);
    if (!object) return NO_HANDLE;
    const u16 handle = GetRamObjectHandle(object->Name);
    if (handle == NO_HANDLE) {
        // Nobody could reach the instance without a handle, so it is taken out of the list again.
        DestroyRamObjectInList(object, CurrentObjectList);
        return NO_HANDLE;
    }
    SetRamObjectPosition(nullptr, x, y, z, handle);
    // Going through u16 stops sign extension: flags of -32768 add just 0x8000, not 0xFFFF8000.
    OrRamObjectFlags(nullptr, (u32)(u16)flags | ROF_VISIBLE, handle);
    SetRamObjectAngles(nullptr, 0, 0, 0, handle);
    SetRamObjectGroup(nullptr, group, handle);
    return handle;
}

i16 PlaceTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags, u16 yaw) {
    const u16 handle = CreateTempRamObject(x, y, z, shapeName, group, flags);
    if (handle == NO_HANDLE) return (i16)NO_HANDLE;
    // The turn is set by handle, so it has to come before the release.
    SetRamObjectAngles(nullptr, 0, yaw, 0, handle);
    return FreeRamObjectHandle(nullptr, (i16)handle, nullptr);
}

void MoveTempRamObject(i16 handle, i32 x, i32 y, i32 z, u16 group) {
    if (handle == -1) return;
    SetRamObjectPosition(nullptr, x, y, z, (u16)handle);
    SetRamObjectGroup(nullptr, group, (u16)handle);
}

RamObject *FindRamObjectByName(const char *name, u16 exact) {
    return FindFirst(name, exact, [](const RamObject *o) -> const char * { return o->Name; });
}

RamObject *FindRamObjectByRomName(const char *name, u16 exact) {
    return FindFirst(name, exact,
                     [](const RamObject *o) -> const char * { return o->Shape ? o->Shape->Name : nullptr; });
}

void RemoveAnimatingFlags() {
    AnimatingSignCount = 0;
    const char *base = CurrentTrackInformation.AnimatingFlagBaseName;
    char own[sizeof CurrentTrackInformation.AnimatingFlagBaseName];
    // The field may be filled to its last byte, so a copy is terminated before it is used as a
    // string.
    memcpy(own, base, sizeof own);
    own[sizeof own - 1] = 0;
    if (!own[0]) base = DEFAULT_SIGN_BASE_NAME;
    else base = own;
    for (i32 n = 0; n < 8; ++n) {
        char name[sizeof own + 8];
        snprintf(name, sizeof name, "%s%d", base, n);
        // The search starts over after each removal because the found node is gone. It matches by
        // prefix, so "flag1" also takes "flag12". A failed removal must break, or the same
        // instance would be found forever.
        while (RamObject *o = FindRamObjectByRomName(name, 0))
            if (DestroyRamObjectInList(o, CurrentObjectList) != 0) break;
    }
}
