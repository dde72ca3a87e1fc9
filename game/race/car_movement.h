// The per-frame step of every car: drivers and handling, the ground and the
// section table, laps, collisions and the posing of the car's objects.
#pragma once
#include "engine/core/qtypes.h"

void UpdateCars();
void MoveAllCars();
// A human car's frame after its handling step: place, attitude, warnings.
void HumanControlFrame(u16 car);
// Poses the car's objects from its heading, attitude, steering and speed.
void SetCarWheelFrames(u16 car);
void SetDriverSteerFrames(u16 car);
// The highest lap among racing human cars.
extern i16 HumanLeadLap;
// The movement's own state back to a new race's.
void ResetCarMovement();
