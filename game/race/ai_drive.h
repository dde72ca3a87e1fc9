// Computer drivers' driving: the per-frame pass over the computer cars, the
// per-car drive that steers toward a target point and moves the car along
// its heading, keeping it inside the barriers, and the pit-stop plan.
#pragma once
#include "engine/core/qtypes.h"

void RunAllAICars();
void AIDriveCar(u16 car, u16 number);
// The pit calls of a computer car's drive: a due stop calls the car in, and
// eight sections before the pit entry it goes in when its team's box is free
// (its team mate is told) or is called again (the call shown to both).
void AIPitCalls(u16 car);
i32 SteerToTarget(u16 car);
i16 RacingLineTarget(u16 car);
// A point at the lateral offset one section ahead, turned half-way along
// the heading change.
void LateralPathTarget(u16 car, i32 lateral);
// The track's head-for point after the start.
void HeadForTarget(u16 car);
void MoveAICar(u16 car);
bool KeepInsideBarriers(u16 car);
void PitStrategy(u16 car, u16 mode, u16 planned);
// The plan looked at again: 1 after a stop, 2 after a lap.
void ReviewPitPlan(u16 car, u16 reason);
// Each computer driver's decision state at the start of a race.
void InitDriverStates();
i16 ResetBestLaps();
void PrepareDriverData(u16 car);
// Racing-line sections ahead within 56 of the car's own (at most 255).
i16 CountStraightsAhead(u16 car);
// The count for every section worked out once, for the open track's section
// table (the race loader's track part), and forgotten when the track closes.
void IndexStraights();
void ForgetStraights();
// The pit drive, kept for a pit lane driven by states (no caller in a race).
void UpdateCarPitStop(u16 car);
void PitLaneTarget(u16 car);
// The computer drivers' state back to a new race's.
void ResetAIDrivers();

// The names of a computer car's eight driving states, for the developers'
// readouts: "CLEAR", "TOO BUSY", ... "ON THE GRID".
constexpr u16 AI_STATE_NAMES = 8;
extern const char *const AIStateNames[AI_STATE_NAMES];
