// Routines of later race work that opening the cars calls.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;
struct CarModel;
struct CarSetup;

// Race 4: the car's race state at opening, and a pit stop started.
void ResetCarRaceState(u16 car);
void StartPitStop(u16 car, i32 wait);
// The driver's steering frames (the car movement step).
void SetDriverSteerFrames(u16 car);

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

// Tools 1: the debug overlay.
void DrawDebugOverlay();
void ClearDebugText();

