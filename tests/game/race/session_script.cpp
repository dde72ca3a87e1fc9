// The scripted session fixture.
#include "tests/game/race/session_script.h"
#include "game/presentation/messages.h"
#include "game/presentation/replay.h"
#include "game/track/start_lights.h"
#include <cstring>
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/championship.h"
#include "game/shell/game_settings.h"
#include "game/track/car_track.h"
#include "game/track/track_geometry.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tools/datagen/circuit.h"

// Plays a session by moving cars along the track by hand. SetUp resets the globals and loads the
// generated road, OpenSession makes the cars and puts them on the first section, and Frame does
// one pass of movement, laps, order and clocks. RunUntilOver repeats Frame until the clocks report
// an end. OpenSession must come before any Frame, and it allocates the replay buffers that
// TearDown frees.
void SessionTest::SetUp() {
    RaceTest::SetUp();
    ClearRaceStateBlocks();
    UseGeneratedCircuit();
    const CircuitModel circuit = MakeCircuit(CIRCUIT_DATA_SET_M);
    // Cleared first because the copy fills only as many rows as the circuit has; the rest must not
    // keep an earlier road.
    memset(RoadEdges, 0, sizeof RoadEdges);
    memcpy(RoadEdges, circuit.road.data(), circuit.road.size() * sizeof(RoadEdgeRow));
    memset(MessageSlots, 0, sizeof MessageSlots);
    memset(&RaceResults, 0, sizeof RaceResults);
    // A fill other than zero makes a field that was never written stand out from a real result of
    // 0.
    memset(&results, 0xEE, sizeof results);
    StartCountdown = 0;
    ReplayMode = DemoMode = 0;
    FrameTicks = 2;
    RaceClock = 0;
    GameConfig.Flags = 0;
    GameConfig.NoPenaltyForDangerousDriving = GameConfig.NoPenaltyForShortcuts = 0;
    GameConfig.NoPenaltyForPitLaneSpeeding = GameConfig.DisqualifyForShortcuts = 0;
    GameConfig.NoReplayAfterRace = 0;
    GameConfig.Laps = 5;
}

void SessionTest::TearDown() {
    FreePlayBack();
    RaceTest::TearDown();
}

void SessionTest::OpenSession(i16 count, u32 humanMask, i16 raceType) {
    GameConfig.RaceType = raceType;
    GameConfig.Vehicles = count;
    GridStartMode = raceType;
    MakeCars(count, humanMask);
    NumRaceLaps = GetRaceLapCount();
    ClearRaceStateBlocks();
    InitRaceVars();
    // As the race's car start clears them.
    memset(LapTimes, 0, sizeof LapTimes);
    memset(PendingPenaltyTimer, 0, sizeof PendingPenaltyTimer);
    RaceStarted = 1;
    // The lights are out already: a sequence of no length is over at any clock.
    const_cast<StartSequence &>(CurrentStartSequence()) = StartSequence{};
    for (i16 car = 0; car < count; ++car) {
        CarControl *c = CarTable[car];
        c->PlayerNum = (u16)car;
        c->BestLapClocks = (i32)NO_BEST_LAP;
        Place((u16)car, 0, 100);
        // Equal to the section just placed, so the first frame does not begin with a section
        // change.
        c->LastSection = 0;
        MarkSectionVisited(c, 1, 0);
    }
    AllocPlayBack();
}

void SessionTest::Place(u16 car, i16 section, i32 dist, i32 lateral) {
    CarControl *c = CarTable[car];
    c->TrackSection = section;
    c->SectionDist = dist;
    c->SectionX = lateral;
}

void SessionTest::Advance(u16 car, i32 distance) {
    CarControl *c = CarTable[car];
    i32 section = c->TrackSection, dist = c->SectionDist + distance;
    const i32 n = NumSections();
    // Exactly 1280 already belongs to the next section. From 1200 in the last section, a move of
    // 200 ends at 120 in section 0.
    while (dist >= 1280) {
        dist -= 1280;
        section = (section + 1) % n;
    }
    while (dist < 0) {
        dist += 1280;
        // Adding n keeps the remainder from going negative: from section 0 at 100, a move of -200
        // ends at 1180 in section n - 1.
        section = (section + n - 1) % n;
    }
    c->TrackSection = (i16)section;
    c->SectionDist = dist;
}

i16 SessionTest::Frame(const std::vector<i32> &moves, u16 ticks) {
    FrameTicks = ticks;
    // The clock moves before the laps and timers are worked out, so they see the time at the end
    // of the frame.
    RaceClock += ticks;
    for (u16 car = 0; car < moves.size() && (i16)car < NumCars; ++car) {
        // A finished car pulls off and stands.
        if (!moves[car] || (CarTable[car]->Flags & CF_FINISHED)) continue;
        Advance(car, moves[car]);
        // Called once, after the whole move, so a move of more than 1280 can pass over a section
        // without marking it.
        MarkSectionVisited(CarTable[car], 0, 0);
    }
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) UpdateCarLaps((u16)car);
    CalcRaceDistances();
    CalcRacePositions();
    // The frame's sections become the last ones, as the car step leaves them.
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) CarTable[car]->LastSection = CarTable[car]->TrackSection;
    // LastSection was brought up to date only after the lap step; done earlier, it would equal
    // TrackSection and the frame's crossing would be lost.
    return UpdateRaceTimers(&results);
}

i32 SessionTest::RunUntilOver(const std::vector<i32> &moves, i32 most, u16 ticks) {
    // Counts from 1, so the result is the number of frames run, the ending one included; -1 means
    // that the session outlasted the limit.
    for (i32 frame = 1; frame <= most; ++frame)
        if (Frame(moves, ticks)) return frame;
    return -1;
}
