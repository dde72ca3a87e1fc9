// The tools' indicator objects.
#include "game/track/tools/marker_objects.h"
#include <cstring>
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/track/section_lookup.h"
#include "game/track/temp_objects.h"

// Up to 16 numbered slots tie a tool's marker to one object in the world. PlaceMarkerObject
// creates the object on first use, moves it on later calls and replaces it when the shape name
// changes; the angle functions work only on a slot already filled. A handle of 0xFFFF marks an
// empty slot throughout.
MarkerSlot MarkerSlots[MARKER_SLOTS] = {
    {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0},
    {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0},
    {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0}, {0xFFFF, {}, 0},
};

i16 ClearMarkerObjects() {
    for (MarkerSlot &m : MarkerSlots) {
        // Only the handles are forgotten; no object is destroyed. Called while the world lives on,
        // this would leave its markers with no slot to move or remove them.
        m.Handle = 0xFFFF;
        m.Shape[0] = 0;
    }
    return -1;
}

void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z) {
    PlaceMarkerObject(name, number, x, y, z, NO_MARKER_ANGLE);
}

void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z, u16 yAngle) {
    if (number >= MARKER_SLOTS || !name) return;
    MarkerSlot &m = MarkerSlots[number];
    // Only the first 12 characters are compared, as many as the slot stores, so a longer name
    // still matches its own cut copy and is not rebuilt on each call.
    if (m.Handle != 0xFFFF && strncmp(m.Shape, name, MARKER_NAME_BYTES - 1) != 0) {
        DestroyRamObject(nullptr, (i16)m.Handle);
        m.Handle = 0xFFFF;
        m.Shape[0] = 0;
    }
    const i32 section = NearestSectionXYZ(x, y, z);
    // Group 0 stands for no section, so section 4 becomes group 5.
    const u16 group = (u16)(section < 0 ? 0 : section + 1);
    if (m.Handle == 0xFFFF) {
        // Looked up first: creating a missing shape would stop on a key.
        if (!FindRomObject(name)) return;
        m.Handle = CreateTempRamObject(x, y, z, name, group, 0);
        // A failed creation leaves the slot empty, and the next call tries again.
        if (m.Handle == 0xFFFF) return;
        strncpy(m.Shape, name, MARKER_NAME_BYTES - 1);
        m.Shape[MARKER_NAME_BYTES - 1] = 0;
    }
    // Runs for new and existing objects alike, so the group follows a marker that crosses into
    // another section.
    MoveTempRamObject((i16)m.Handle, x, y, z, group);
    if (yAngle != NO_MARKER_ANGLE) SetRamObjectAngles(nullptr, 0, yAngle, 0, m.Handle);
}

i16 SetIndicatorAngles(u16 number, u16 pitch, u16 yaw, u16 roll) {
    if (number >= MARKER_SLOTS || MarkerSlots[number].Handle == 0xFFFF) return (i16)0xFFFF;
    return SetRamObjectAngles(nullptr, pitch, yaw, roll, MarkerSlots[number].Handle);
}

i16 RotateIndicator(u16 number, u16 pitch, u16 yaw, u16 roll) {
    if (number >= MARKER_SLOTS || MarkerSlots[number].Handle == 0xFFFF) return (i16)0xFFFF;
    return RotateRamObject(nullptr, pitch, yaw, roll, MarkerSlots[number].Handle);
}
