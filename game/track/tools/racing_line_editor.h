// The racing-line editor's three modes (the line, the scanner, the collision
// test ray), the normalising of the line, and the probe ahead of a car.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

constexpr i32 MAX_SPINE_EDITS = 9;
constexpr i32 SCANNER_SCALE_MIN = 1, SCANNER_SCALE_MAX = 1024;

struct CollisionTestRay {
    i32 Start[3];
    i32 Length, Height;
    u16 Angle;
    u8 Mask;
    u8 Taken;  // the start was taken from a section
};
extern CollisionTestRay TestRay;
// The sections handed to the spine rebuild so far.
extern i16 SpineSections[MAX_SPINE_EDITS];
extern i32 SpineSectionCount;

void RacingLineEditMode(CameraControl *camera);
// Every racing point moved straight across the track from its centre point,
// then the racing-line spline rebuilt.
void NormaliseRacingLine();
// Casts a ray 1000 ahead of the car and marks its end and hit: the hit
// distance, or -1.
i32 ProbeAtCar(u16 car);
// The test ray's end from its start, length, height and angle.
void TestRayEnd(i32 out[3]);
// The nearest hit along the segment among boxes near the section whose faces
// the mask lets count: the distance, or -1; the farthest hit's distance into
// *farthest when given (-1 without a hit).
i32 MaskedRayDistance(i16 section, const i32 from[3], const i32 to[3], u16 mask, i32 *farthest = nullptr);
