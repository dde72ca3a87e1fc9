// A car on the ground: where it is on the track, the ground under its four
// wheels along their move, and the attitude (height, pitch, roll) they give.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAX_GROUND_STEPS = 8;

// FindGroundUnder near the previous section, then over the whole track; the
// section's frame gives SectionDist and SectionX. Then the pit-lane state and
// the on-road flag.
void FindCarTrackPosition(u16 car);
// Sub-steps of a wheel move: min(8, length / 64 + 1).
u16 GroundProbeSteps(i32 dx, i32 dz);
// Wheels as x, y, z, w; before and after the frame's move.
void CarWheelsToGround(u16 car, const i32 before[4][4], const i32 after[4][4], bool keepHeights);
void CalcCarAttitude(u16 car, bool reset);
// Starts the car rolling to one side (0 left, else right) from a roll angle
// of amount toward that side: 0, or -1 refused while it rolls already
// (reported) or for no car.
i16 CarStartRoll(u16 car, u16 side, i16 amount);
// Wheelbase and track width of the car's model from its wheel offsets.
void CarWheelBase(u16 car, i32 *wheelbase, i32 *width, i32 *frontZ, i32 *rearZ);
// Probes of the last CarWheelsToGround (tests and the benchmark count them).
extern u32 GroundProbeCount;

// The ground a car's wheels met in its last CarWheelsToGround: per wheel the
// ground before the move and the height of each sub-step (a miss keeps the
// one before). One step per wheel for a car probed at its new place only.
struct GroundSteps {
    u16 Steps;
    i32 Before[4];
    i32 Height[4][MAX_GROUND_STEPS];
};
// The car's record (Steps 0 before its first probe); null past the cars.
GroundSteps *CarGroundSteps(u16 car);
