// The race layer's resets that tests start from put back exactly what the
// program starts with.
#include <gtest/gtest.h>
#include <cstring>
#include "game/race/race_random.h"
#include "game/race/race_state.h"

namespace {

// The race's frame words, taken while the program's statics are set up.
struct RaceWords {
    // Each field here needs a matching line in Words(). One left out there would stay zero in both
    // snapshots, so the comparison would pass whatever the reset did to it.
    u16 frameTicks, halfFrameTicks, framesPerSecond;
    float frameSeconds;
    u32 raceClock;
    u16 racePaused, windowInactive, raceEndRequested, screenshotRequest, screenshotCounter;
    u8 inGameMenuActive, screenSequenceOn;
    i32 screenSequenceAccum;
    i16 debugAllCars;
    u16 debugDisplay, raceWindow, racePort, trackLightList, placeholderObjectList, startGo, raceStarted;
    u16 demoMode, replayMode, racePlayers, layoutFactor, isHost, raceDrawFrames, steppedRandomIndex;
    i16 startCountdown, userCarRecord, replayCaptionTimer;
    i32 numRaceLaps;
    i16 pending[MAX_CARS];
    bool hook, startHook;
    u32 randomCrc, randomEntry;
    u16 randomIndex;
};

// Copies the globals by value, so a snapshot keeps its numbers while the race layer goes on
// changing. The same function takes both snapshots, which makes them comparable byte for byte.
RaceWords Words() {
    RaceWords w{};
    w.frameTicks = FrameTicks;
    w.halfFrameTicks = HalfFrameTicks;
    w.framesPerSecond = FramesPerSecond;
    w.frameSeconds = FrameSeconds;
    w.raceClock = RaceClock;
    w.racePaused = RacePaused;
    w.windowInactive = WindowInactive;
    w.raceEndRequested = RaceEndRequested;
    w.screenshotRequest = ScreenshotRequest;
    w.screenshotCounter = ScreenshotCounter;
    w.inGameMenuActive = InGameMenuActive;
    w.screenSequenceOn = ScreenSequenceOn;
    w.screenSequenceAccum = ScreenSequenceAccum;
    w.debugAllCars = DebugAllCars;
    w.debugDisplay = DebugDisplay;
    w.raceWindow = RaceWindow;
    w.racePort = RacePort;
    w.trackLightList = TrackLightList;
    w.placeholderObjectList = PlaceholderObjectList;
    w.startGo = StartGo;
    w.raceStarted = RaceStarted;
    w.demoMode = DemoMode;
    w.replayMode = ReplayMode;
    w.racePlayers = RacePlayers;
    w.layoutFactor = LayoutFactor;
    w.isHost = IsHost;
    w.raceDrawFrames = RaceDrawFrames;
    w.steppedRandomIndex = SteppedRandomIndex;
    w.startCountdown = StartCountdown;
    w.userCarRecord = UserCarRecord;
    w.replayCaptionTimer = ReplayCaptionTimer;
    w.numRaceLaps = NumRaceLaps;
    memcpy(w.pending, PendingPenaltyTimer, sizeof w.pending);
    // The two hooks are reduced to set or not set. The test cares whether a reset takes them out,
    // not which function was installed.
    w.hook = RaceLoopHook != nullptr;
    w.startHook = RaceLoopStartHook != nullptr;
    // The random state is recorded three ways: a checksum of the table, one sample entry and the
    // current index. A table put back with the index left where a race had moved it would still
    // show as a difference.
    w.randomCrc = RandomTableCrc();
    w.randomEntry = RandomEntry(5);
    w.randomIndex = RandomIndex();
    return w;
}

// Has to stay at namespace scope, where it is filled before a test body runs. Taken inside a test,
// it would record whatever earlier tests in the same program had left.
const RaceWords AtStart = Words();

TEST(RaceStartStateTest, TheRaceResetsAreTheProgramsStart) {
    // A race leaves its words and its random table behind.
    InitRandom(12345);
    Random(10);
    FrameTicks = HalfFrameTicks = 4;
    RaceClock = 999;
    WindowInactive = 0;
    RacePort = 3;
    RacePlayers = 2;
    StartCountdown = 30000;
    // An entry in the middle of the array, so a reset that put back just the first car's timer
    // would be caught.
    PendingPenaltyTimer[4] = 7;
    RaceDrawFrames = 0;
    RaceLoopHook = [](bool) -> i32 { return 0; };
    // Two resets are needed because the random table is put back separately from the race's words.
    // Fields the test never changed, such as the start hook, are compared as well, so a reset that
    // gives them a new value fails too.
    ResetRaceState();
    ResetRandom();
    const RaceWords now = Words();
    EXPECT_EQ(memcmp(&now, &AtStart, sizeof now), 0);
}

} // namespace
