// The sprite mirror: the cars behind a car, placed as small sprites by where
// they are. The mirror is not shown in this configuration; its placement and
// its walk over the sections behind stand ready.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

constexpr u16 MIRROR_SPRITES = 6;
constexpr i32 MIRROR_RANGE = 6400;

struct MirrorPlacement {
    u16 car;    // 0xFFFF: parked
    u16 frame;  // 0..31, the other car's heading against the car's
    i32 x, y;
};

// Where the other car shows in the car's mirror; false when it is not behind
// within MIRROR_RANGE. headingOffset and xOffset are the mirror's own.
bool PlaceInMirror(const CarControl *car, const CarControl *other, u16 headingOffset, i32 xOffset,
                   bool large, MirrorPlacement *out);
// 0 sprite mirrors, 1 mirror viewports.
extern u16 MirrorMode;
// The mirror viewport of each camera (0xFFFF: none open).
extern u16 MirrorViewPorts[2];
// Places up to six cars from the five sections behind (ahead when the car
// drives the wrong way); reports a shown sprite mirror without its port.
void UpdateMirror(u16 car, bool shown);
const MirrorPlacement *MirrorPlacements();
