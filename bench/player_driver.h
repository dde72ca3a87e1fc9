// The race benchmark's player: a driver who knows his own car, through the
// joystick. Before the race he measures what the car holds on a level pad
// (the steady turn at each speed, the lean that holds it, the braking) and
// plans each section's speed from the line he drives; in the race he steers
// along that line and keeps to the plan.
#pragma once
#include "engine/core/qtypes.h"

// What the car holds, in speed units (centimetres) a second squared and stick
// thousandths.
struct PlayerCarLimits {
    i32 grip;       // the least lateral acceleration of a steady turn over the speeds
    i32 leanSpeed;  // the stick's lean at that turn times the speed
    i32 braking;    // the deceleration at the stick's braking pull
};

// Player 1 drives with the joystick preset (set before the race loads, over
// the default controls).
void GivePlayerTheJoystick();
// In the race: one joystick attached, read with full lean at +-1000 each way
// and a narrow centre band.
void AttachPlayerJoystick();
// The car's limits, measured on its own records (put back as they were);
// all 0 for a car that is not there.
PlayerCarLimits MeasurePlayerCar(i16 car);
// The speed the driver carries into each section, from the limits and the
// track's lines.
void PlanPlayerDrive(const PlayerCarLimits &limits);
// One frame of the stick and button 0 (gear up) for the car; sinceStart is
// the passes since the lights went out (negative before).
void DrivePlayerCar(i16 car, i64 sinceStart);
