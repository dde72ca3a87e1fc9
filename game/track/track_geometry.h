// Where things are on the circuit: wrapping of sections, track positions and
// 12-bit angles, and the small vector routines every car uses each frame.
//
// Lateral convention: a point s to the right of and t ahead of a section with
// heading h lies at RotateXZ(h, s, t) from its centre point; RotateXZ(-h) takes
// the offset back. Heading h points along (-sin h, cos h) in (x, z), and the
// right-hand side along (cos h, sin h).
#pragma once
#include "engine/core/qtypes.h"

// A TrackPos is section x 256 + fraction; valid over 0 .. NumSections x 256.
i32 WrapTrackPos(i32 pos);
i32 TrackPosLength();
i32 TrackPosFromSection(i16 section, i32 distance);
void NormaliseSectionDist(i16 *section, i32 *distance);
// Into 0 .. NumSections-1; with no sections the argument itself.
i16 WrapSection(i16 section);
i16 WrapDifference(i16 a, i16 b, i16 range);
bool InRangeWrapped(i32 value, i32 low, i32 high);

u16 AngleAbs(i32 angle);
i16 AngleSigned(i32 angle);
i16 WrapAngleSigned(i32 angle);
i16 AngleInLeftHalf(i32 angle);
i16 AngleInRightHalf(i32 angle);
i32 AngleToDegrees(i32 angle);
// Turns (x, z) by the angle; products in 64 bits, so any offset is defined.
void RotateXZ(i32 angle, i32 *x, i32 *z);
void FloatToIntVector(const float in[3], i32 out[3]);
void IntToFloatVector(const i32 in[3], float out[3]);
// n in 1..32768.
u16 NextPowerOfTwo(u16 n);

// Points are x, y, z.
bool InViewCone(const i32 p[3], i32 heading, const i32 q[3]);
// q to the left of a viewer at p facing the heading (the (cos h, sin h) side).
bool PointOnLeftOf(const i32 p[3], i32 heading, const i32 q[3]);
// 2 ahead, 3 behind, 1 left, 0 right.
i16 PointQuadrant(const i32 p[3], i32 heading, const i32 q[3]);

// The heading of a placed instance of the current object list: (0, 0, -100)
// turned by the transpose of its rotation; 0xFFFF when there is no such instance.
u16 RamObjectHeading(const char *name);
