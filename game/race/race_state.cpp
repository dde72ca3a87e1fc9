// The race's per-frame globals.
#include "game/race/race_state.h"
#include <cstring>

// Defines the words that the race loop, the loader and the drawing share, as plain globals. Their
// starting values stand twice, here for the first race of a run and in ResetRaceState for a later
// start, so a changed initial value must be changed in both places.
u16 FrameTicks;
u16 HalfFrameTicks;
float FrameSeconds;
u16 FramesPerSecond;
u32 RaceClock;
u16 RacePaused;
u8 InGameMenuActive;
u16 WindowInactive = 1;
u16 RaceEndRequested;
u16 ScreenshotRequest;
u8 ScreenSequenceOn;
i32 ScreenSequenceAccum;
u16 ScreenshotCounter;
i16 DebugAllCars;
u16 DebugDisplay;
u16 RaceWindow;
u16 RacePort = 0xFFFF;
i16 RaceScreenWidth, RaceScreenHeight, RaceViewWidth, RaceViewHeight;
u16 TrackLightList = 0xFFFF;
u16 PlaceholderObjectList = 0xFFFF;
u16 StartGo;
u16 RaceStarted;
u16 DemoMode;
u16 ReplayMode;
u16 RacePlayers = 1;
u16 LayoutFactor;
i16 StartCountdown;
i32 NumRaceLaps;
i16 UserCarRecord;
u16 IsHost;
i16 ReplayCaptionTimer;
i16 PendingPenaltyTimer[MAX_CARS];
RaceLoopHookRoutine RaceLoopHook;
RaceLoopStartRoutine RaceLoopStartHook;
// 1 means draw, so leaving this to zero initialisation would turn the picture off.
u16 RaceDrawFrames = 1;
u16 SteppedRandomIndex;

void ResetRaceState() {
    FrameTicks = HalfFrameTicks = FramesPerSecond = 0;
    FrameSeconds = 0;
    RaceClock = 0;
    RacePaused = 0;
    InGameMenuActive = 0;
    WindowInactive = 1;
    RaceEndRequested = ScreenshotRequest = 0;
    ScreenSequenceOn = 0;
    ScreenSequenceAccum = 0;
    ScreenshotCounter = 0;
    DebugAllCars = 0;
    DebugDisplay = 0;
    RaceWindow = 0;
    RacePort = 0xFFFF;
    TrackLightList = PlaceholderObjectList = 0xFFFF;
    StartGo = RaceStarted = 0;
    DemoMode = ReplayMode = 0;
    RacePlayers = 1;
    LayoutFactor = 0;
    StartCountdown = 0;
    NumRaceLaps = 0;
    UserCarRecord = 0;
    IsHost = 0;
    ReplayCaptionTimer = 0;
    memset(PendingPenaltyTimer, 0, sizeof PendingPenaltyTimer);
    // Clears both hooks, so a test or tool has to install its own after this call, not before it.
    RaceLoopHook = nullptr;
    RaceLoopStartHook = nullptr;
    RaceDrawFrames = 1;
    SteppedRandomIndex = 0;
}
