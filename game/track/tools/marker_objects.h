// Indicator objects the track tools place in the world: 16 slots, each an
// instance of a named shape made on first use.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MARKER_SLOTS = 16;
constexpr u16 MARKER_NAME_BYTES = 13;
constexpr u16 NO_MARKER_ANGLE = 0xFFFF;

// Who uses which slot, so tools running in one frame keep their own.
enum : u16 {
    MARKER_RAY_START = 0,
    MARKER_RAY_END = 1,
    MARKER_RAY_HIT = 2,
    MARKER_PROBE_END = 3,
    MARKER_PROBE_HIT = 4,
    MARKER_CAMERA_FIRST = 5,
    MARKER_CAMERA_LAST = 6,
    MARKER_ANIMATION = 7,  // 7..9, the animation route
    MARKER_RAY_FAR = 10,   // the test ray's last hit, or its end when clear
};

struct MarkerSlot {
    u16 Handle;  // 0xFFFF: empty
    char Shape[MARKER_NAME_BYTES];
    u8 Pad;
};

extern MarkerSlot MarkerSlots[MARKER_SLOTS];

// Every slot empty (the instances go with the world); -1.
i16 ClearMarkerObjects();
// The slot's instance of the shape at the point, grouped by the nearest
// section, turned about the vertical unless the angle is NO_MARKER_ANGLE. A
// shape the world lacks leaves the slot empty without a word; slots past 15
// are ignored.
void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z);
void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z, u16 yAngle);
// Set or add the slot's angles; 0xFFFF when the slot is empty.
i16 SetIndicatorAngles(u16 number, u16 pitch, u16 yaw, u16 roll);
i16 RotateIndicator(u16 number, u16 pitch, u16 yaw, u16 roll);
