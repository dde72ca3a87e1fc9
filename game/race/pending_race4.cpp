// Stand-ins until laps, pits, race variables and results arrive (Race 4):
// the race variables whose routines exist, the start lights until the
// signal, race distance and order, and a session that never ends by itself.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "game/presentation/pending_present.h"
#include "game/race/car_attitude.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/pending_race.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"
#include "game/track/track_records.h"

void (*InGameMenuHook)();

void ResetCarRaceState(u16) {}

void StartPitStop(u16, i32) {}

// The demo flag is left as the switches set it: the headless race and its
// tests start demo races through "/xd".
void SetRaceDefaults() {
    GridStartMode = 0;
    RacePaused = 0;
    ScreenshotRequest = 0;
    ScreenSequenceOn = 0;
    SplitScreen = 0;
    NetworkRace = 0;
    RacePlayers = 1;
    // Holds only until InitRaceVars replaces it with the configured weather.
    WeatherEnabled = 1;
    HeavyRain = 0;
}

// Must run before InitRaceCarVars, which reads RaceStarted. The generator is seeded ahead of the
// start sequence and the weather, so whatever they draw follows from RandomSeed.
void InitRaceVars() {
    InGameMenuActive = 0;
    InitRandom(GameConfig.RandomSeed);
    InitStartSequence();
    RaceEndRequested = 0;
    WeatherEnabled = (u16)GameConfig.Weather;
    Printf("InitWeather ");
    InitWeather();
    // Only a live race of type 2 that is no demo begins unstarted; replays, demos and other types
    // run at once.
    RaceStarted = (GameConfig.RaceType == 2 && !ReplayMode) ? (DemoMode ? 1 : 0) : 1;
    StartGo = 0;
    RaceClock = 0;
    // The draw distance: the track's, or the one kept for this player count
    // and track.
    DrawDistance = CurrentTrackInformation.ViewSections ? CurrentTrackInformation.ViewSections : 32;
    // A kept distance wins over the track's own, which wins over 32. A negative slot or a stored 0
    // means nothing was kept.
    const i16 slot = DrawDistanceSlot(GameConfig.Players, GameConfig.Track);
    if (slot >= 0 && GameConfig.ViewSections[slot]) DrawDistance = GameConfig.ViewSections[slot];
}

void InitRaceCarVars() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        // The car is placed first, because its track position, attitude and wheel frames are then
        // worked out from where it stands.
        PlaceCarOnGrid((u16)car, (u16)car);
        FindCarTrackPosition((u16)car);
        CalcCarAttitude((u16)car, true);
        SetCarWheelFrames((u16)car);
        // ProcessCarControls turns this flag into full braking, which holds the car on the grid.
        if (!RaceStarted) CarTable[car]->HandBrakeFlag = 1;
    }
    memset(MessageSlots, 0, sizeof MessageSlots);
    // Done after the loop, when all the cars have their track positions.
    FillSectionOccupancy();
}

i16 UpdateRaceTimers(EventResultRecord *) {
    // The lights are stepped only until StartGo is set.
    if (!StartGo) UpdateStartLights();
    if (GameConfig.Flags & GCF_CHASE_MODE) ChaseCatchCheck();
    return 0;
}

i16 GetRaceLapCount() { return GameConfig.Laps; }
void UpdateCarLaps(u16) {}
void UpdatePitLaneState(u16) {}
void PitLanePenaltyStep(u16) {}

// Counts 10000 per section, with the lap raised by one so that a car on lap -1 does not go
// negative. On a track of 100 sections, lap 0, section 5 and distance 2500 give 1000000 + 50000 +
// 2500 = 1052500.
void CalcRaceDistances() {
    const i32 sections = NumSections();
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        c->RaceDistance = (c->Lap + 1) * sections * 10000 + c->TrackSection * 10000 + c->SectionDist;
    }
}

// A car's position is one plus the number of cars ahead of it. Equal distances go to the lower car
// number, so no two cars share a place: cars 0 and 1 level at the front become 1 and 2.
// CalcRaceDistances must have run first.
void CalcRacePositions() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        i16 position = 1;
        for (i16 other = 0; other < NumCars; ++other)
            if (other != car && CarIsValid(other) &&
                (CarTable[other]->RaceDistance > CarTable[car]->RaceDistance ||
                 (CarTable[other]->RaceDistance == CarTable[car]->RaceDistance && other < car)))
                ++position;
        CarTable[car]->RacePos = position;
    }
}

// Finds the place as CalcRacePositions last stored it; 0xFFFF means no valid car holds it.
u16 CarAtRacePosition(i16 position) {
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarTable[car]->RacePos == position) return (u16)car;
    return 0xFFFF;
}

// The finish time is the clock at the moment of the call, so calling it again would overwrite it.
// The car must exist.
void CarFinishRace(u16 car, u16) {
    CarTable[car]->Flags |= CF_FINISHED;
    CarTable[car]->FinishTime = RaceClock;
}

void GetRaceResults(EventResultRecord *) {}
i16 FinishRaceQuickly() { return 0; }
// Only sets a bit, so a second penalty before the first is cleared adds nothing.
void ImposeStopGoPenalty(u16 car) { CarTable[car]->PenaltyBits |= 0x01; }
void PollCarControls(u16) {}
void ResolveGearShift(u16) {}
void ReadJoysticks() {}
i16 CheckJoysticks() { return 0; }
i16 HandleRaceKeys() { return 0; }

// StartCountdown serves here as the demo's remaining time. It stands still during playback, and
// the result turns 1 once it reaches 0 or the key is down.
i16 DemoRaceKeys() {
    if (!PlayBackActive) StartCountdown = (i16)(StartCountdown - FrameTicks);
    return StartCountdown <= 0 || KeyDown(0x01);
}

i16 InGameMenuLoop(u16) {
    // The hook may be null; the menu then closes at once with result 0.
    if (InGameMenuHook) InGameMenuHook();
    return 0;
}
