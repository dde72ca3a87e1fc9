// Small routines relating cars to the track and to each other: gaps along the
// track, facing the wrong way, the straight move, damage counts, and the
// values that approach a target frame by frame.
#pragma once
#include "engine/core/qtypes.h"

// B is less than half a lap ahead of A (same section: A's distance smaller).
bool CarIsBehind(i16 a, i16 b);
// From A to B along the track: positive when B is ahead (CarIsBehind).
i32 CarGapAlongTrack(i16 a, i16 b);
// The same with the sections' difference through WrapDifference.
i32 CarGapWrapped(i16 a, i16 b);
// The car's heading differs from its section's by 1025..3071.
bool CarFacesWrongWay(u16 car);
// The size (0..2048) of the turn from b to a.
u16 HeadingDifference(i32 a, i32 b);
// current moved toward target by rate x FrameTicks / 100, reaching it when closer.
i32 ApproachValue(i32 target, i32 current, i32 rate);
i32 ClampValue(i32 value, i32 limit);
i32 Percent(i32 a, i32 b);
// Moves the car along its heading by speed x FrameTicks / 100, kept in dist, dx, dz.
void StraightMove(u16 car);
// Damage of a part: front wing 2, rear wing 3, wheels 6..9 (100: lost).
i16 PartDamageOf(u16 car, u16 part);
// Wings lost, wings damaged 20 or more, wheels damaged 20 or more.
i16 CarDamageCount(u16 car);
// A worn wheel (damage 70..99) scrubbed at speed in either direction.
void TyreScrub(u16 car, u16 wheel);
extern i16 WheelSmokeTimer[24][4];
// Racing cars not in the pit lane.
i16 CountCarsRacingOnTrack();
i16 CountCarsWithPitFlag(u32 flag);
// How far past the road edge (interpolated between the section's edges and
// the next one's) a lateral offset lies: 0..16, and 0 within ±500.
i32 BeyondRoadEdge(i16 section, i32 dist, i32 lateral);
// The ground's surface kind just past the left (side 0) or right road edge
// at a place; no contact (4) reads as 1.
u16 SurfaceBeyondEdge(i16 section, i32 dist, u16 side);
// Adds fatal damage to a part (2, 3, 6..9); true only the time it reaches 100.
bool PartLost(u16 car, u16 part, i32 amount);
// Of the sections s - 1 .. s + 2, the one whose centre point is nearest.
i16 NearestOfFourSections(i16 section, const i32 point[3]);
// A wheel word's quadrant as an animation frame 0..3; 0 below 65 in size.
u16 WheelFrameByAngle(i16 word);
// 4096 less the steering's share, which fades out by 2500 of speed.
i32 SteeringLockFactor(u16 car);
// Corners of the car's box: front left, front right, rear left, rear right.
enum : u16 { CORNER_FRONT_LEFT, CORNER_FRONT_RIGHT, CORNER_REAR_LEFT, CORNER_REAR_RIGHT };
// The world position of a corner of the car's box, turned with the car's
// heading, at the car's height; and the same as floats.
void CarCornerPoint(u16 car, u16 corner, i32 out[3]);
void CarCornerPointF(u16 car, u16 corner, float out[3]);
// Where a world point lies by the car's box: 0 ahead of its front, 2 behind
// its rear, else 1 on its right or 3 on its left. True for 1 and 3: the point
// is beside the car.
bool PointBesideCar(u16 car, const i32 point[3], u16 *side);
