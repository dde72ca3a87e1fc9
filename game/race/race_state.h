// The race's per-frame globals: the frame's length, the clock, the pause and
// menu state, the screen dumps, and the event's mode words that the loader
// sets and the loop reads.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

extern u16 FrameTicks;
extern u16 HalfFrameTicks;
extern float FrameSeconds;
extern u16 FramesPerSecond;
extern u32 RaceClock;

extern u16 RacePaused;
extern u8 InGameMenuActive;
extern u16 WindowInactive;
extern u16 RaceEndRequested;
extern u16 ScreenshotRequest;
extern u8 ScreenSequenceOn;
extern i32 ScreenSequenceAccum;
extern u16 ScreenshotCounter;
extern i16 DebugAllCars;
extern u16 DebugDisplay;

extern u16 RaceWindow;       // the window the race draws into
extern u16 RacePort;         // its sprite port
extern i16 RaceScreenWidth, RaceScreenHeight, RaceViewWidth, RaceViewHeight;
extern u16 TrackLightList;   // the track's lights
extern u16 PlaceholderObjectList;  // the empty list the viewports start with
extern u16 StartGo;          // the start signal was given this frame
extern u16 RaceStarted;
extern u16 DemoMode;
extern u16 ReplayMode;
extern u16 RacePlayers;      // local players of the event (2 in a network race)
extern u16 LayoutFactor;     // 2 above 240 lines, else 1
extern i16 StartCountdown;   // the session's time limit, ticks
extern i32 NumRaceLaps;
extern i16 UserCarRecord;    // the car whose inputs a replay records
extern u16 IsHost;
extern i16 ReplayCaptionTimer;
// Per car: the penalty announced and not yet imposed, ticks.
extern i16 PendingPenaltyTimer[MAX_CARS];

// Seams for tests and tools. The hook (null in the game) runs at the end of
// every pass with whether the world stepped; non-zero ends the loop with that
// code. RaceDrawFrames 0 skips the drawing.
typedef i32 (*RaceLoopHookRoutine)(bool stepped);
extern RaceLoopHookRoutine RaceLoopHook;
extern u16 RaceDrawFrames;
// Runs once (null in the game) when the loop has taken its starting time,
// before the first pass: a driver of a virtual clock moves it on here as it
// does between passes, so the first frame too is as long as it says.
typedef void (*RaceLoopStartRoutine)();
extern RaceLoopStartRoutine RaceLoopStartHook;
// The race random index as the last world step left it (the hash reads it;
// drawing draws numbers too).
extern u16 SteppedRandomIndex;

// Every word above back to its state before the first race of the run.
void ResetRaceState();
