// Routines of later race work that opening the cars calls.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;
struct CarModel;
struct CarSetup;

// Race 3: the handling model's start values from the set-up.
void InitCarModel(CarModel *model, CarSetup *setup);
void ApplyGearMode(u16 car);
void FinishCarModel(CarControl *car, CarModel *model);
// Race 4: the car's race state at opening, and a pit stop started.
void ResetCarRaceState(u16 car);
void StartPitStop(u16 car, i32 wait);
// Race 5: the computer driver's data.
void PrepareDriverData(u16 car);
// Race 2: the driver's steering frames.
void SetDriverSteerFrames(u16 car);
