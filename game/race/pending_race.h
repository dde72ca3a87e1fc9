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
// The driver's steering frames (the car movement step).
void SetDriverSteerFrames(u16 car);

// Race 3: the handling model's step (the stand-in writes the position back).
void StepCarModel(u16 car, CarModel *model);

// Race 4: race variables, clocks, laps, order, results and the keys.
struct EventResultRecord;
void SetRaceDefaults();
void InitRaceVars();
void InitRaceCarVars();
// 1 when the session is over.
i16 UpdateRaceTimers(EventResultRecord *results);
i16 GetRaceLapCount();
void UpdateCarLaps(u16 car);
void UpdatePitLaneState(u16 car);
void PitLanePenaltyStep(u16 car);
void CalcRaceDistances();
void CalcRacePositions();
u16 CarAtRacePosition(i16 position);
void CarFinishRace(u16 car, u16 first);
void GetRaceResults(EventResultRecord *results);
i16 FinishRaceQuickly();
void ImposeStopGoPenalty(u16 car);
void PollCarControls(u16 car);
void ResolveGearShift(u16 car);
void ReadJoysticks();
// The count of joysticks found not calibrated (each reported).
i16 CheckJoysticks();
// The pass's end code: 0 goes on.
i16 HandleRaceKeys();
i16 DemoRaceKeys();
// The pause menu's result; the hook (tests) runs inside it, as the menu's own
// loop would, and may move the clock on.
i16 InGameMenuLoop(u16 window);
extern void (*InGameMenuHook)();

// Race 5: the computer drivers, collisions and damage.
void RunAllAICars();
void AIDriveCar(u16 car, u16 number);
extern i32 StandInDriveSpeed;
// Each car's collision box, built at load time: its width and length, and the
// distance to its edge and the edge's side in 64 directions.
struct CarBox {
    i32 Width, Length;
    u16 EdgeDistance[64];
    u16 EdgeSide[64];
};
extern CarBox CarBoxes[24];
i32 CalcCarTargetSpeed(u16 car);
void DoCarCollisions();
void TrackCollisionResponse(u16 car);
void KerbTyreDamage(u16 car);
void CrashTimerStep(u16 car);
void StartCrashTimer(u16 car);
// The car ahead within range; 0xFFFF when none.
u16 FindCarInRange(u16 car, i16 sections, i32 lateral, i32 *distance);
void ReviewPitPlan(u16 car, u16 reason);
i16 AllocCarBoxes();
void FreeCarBoxes();
// The XZ distance from the car's position to the point; always measured.
bool DistanceToCarBox(u16 car, const i32 point[3], i32 *outDistance, u16 *outSide, u16 aheadOnly);
// Every call recorded for the tests.
void CarImpact(u16 car, u16 side, u16 kind, i32 speedDifference, u16 other);
struct CarImpactCall {
    u16 car, side, kind, other;
    i32 speedDifference;
};
extern CarImpactCall CarImpactCalls[64];
extern u32 CarImpactCallCount;
extern i32 AICornerFactor;

// Tools 1: the debug overlay.
void DrawDebugOverlay();
void ClearDebugText();

// Race 5 too: the crash controls and the spin of a crashing car.
void CrashControls(u16 car);
void CarSpinStep(u16 car);
