// The mirror: a viewport of its own per camera, or the sprite mirror, in
// which the cars behind a car show as small sprites placed by where they are.
// The mirror is not shown in this configuration; the viewports open and close
// with the cameras, switched off, and the updates stand ready.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;
struct CameraControl;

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
// 1: the mirrors' horizon curves (top factor MIRROR_HORIZON_CURVE); else flat.
extern u16 MirrorHorizonMode;
constexpr i32 MIRROR_HORIZON_CURVE = 24576;

// Opens the camera's mirror viewport (index 0 camera 1, 1 camera 2) switched
// off and mirrored left-right, a strip at the top middle of the camera's
// view, or places the one already open there again.
void OpenMirrorViewPort(const CameraControl *camera, u16 index);
void CloseMirrorViewPorts();
// The mirror viewport of the car's camera switched on, or off.
void SwitchMirror(u16 car, bool off);
void ToggleMirrorMode();
// Flips the horizon mode and bends every open mirror's horizon to it.
void ToggleMirrorHorizon();
// Once per frame per car: the mirror viewport on in mode 1 when the car's
// view has MIRROR, else off; in mode 0 with MIRROR the sprite mirror placed.
void UpdateMirror(u16 car);
// Places up to six cars from the five sections behind (ahead when the car
// drives the wrong way); reports a shown sprite mirror without its port.
void PlaceMirrorSprites(u16 car, bool shown);
const MirrorPlacement *MirrorPlacements();
