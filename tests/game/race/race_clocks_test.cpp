// The session's clocks and results: the pit plan at opening, the blink, the
// qualifying clock, the time limit, the end delay, the race order, the
// finishing places and lap groups, the grid after qualifying, and a whole
// scripted race of four cars.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "game/presentation/messages.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/championship.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/session_script.h"

namespace {

constexpr i32 N = 110;

class ClocksTest : public SessionTest {
  protected:
    void Finish(u16 car, i16 lap, u32 flags2 = 0) {
        CarTable[car]->Lap = lap;
        CarTable[car]->Flags2 |= flags2;
        CarFinishRace(car, 0);
    }
};

TEST_F(ClocksTest, PitPlanAtOpening) {
    struct Case {
        i16 raceType;
        u8 fuel;
        i16 wear;
        i32 laps;
        i16 most;  // stops planned lie in 1..most, 0 for none
    } cases[] = {
        {2, 0, 0, 29, 0}, {2, 0, 0, 30, 1}, {2, 0, 0, 60, 2}, {2, 0, 0, 200, 3},
        {2, 1, 0, 60, 0}, {2, 0, 1, 60, 0}, {1, 0, 0, 60, 0},
    };
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(1, 0x1, k.raceType);
        GameConfig.RFlagFuelConsumption = k.fuel;
        GameConfig.TyreWear = k.wear;
        NumRaceLaps = k.laps;
        const u16 before = RandomIndex();
        ResetCarRaceState(0);
        const i16 planned = CarTable[0]->PitStopsPlanned;
        if (k.most == 0) {
            EXPECT_EQ(planned, 0) << k.laps;
            EXPECT_EQ(RandomIndex(), before);  // no number drawn
        } else {
            EXPECT_GE(planned, 1) << k.laps;
            EXPECT_LE(planned, k.most) << k.laps;
            EXPECT_NE(RandomIndex(), before);
        }
        EXPECT_EQ(CarTable[0]->BestLapClocks, (i32)NO_BEST_LAP);
        EXPECT_EQ(CarTable[0]->DistanceWord, 99999);
    }
}

TEST_F(ClocksTest, BlinkEveryFiftyTicks) {
    OpenSession(1, 0x1, 2);
    u16 changes = 0, last = RaceVars.BlinkFlag;
    for (i32 frame = 0; frame < 100; ++frame) {
        Frame({0}, 2);
        if (RaceVars.BlinkFlag != last) ++changes, last = RaceVars.BlinkFlag;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(ClocksTest, QualifyingClockEndsTheSession) {
    OpenSession(2, 0x1, 1);
    GameConfig.NoReplayAfterRace = 1;
    EXPECT_EQ(RaceVars.QualifyingClock, 96000u);
    RaceVars.QualifyingClock = 4;
    EXPECT_EQ(Frame({0, 0}), 0);
    EXPECT_EQ(RaceVars.SessionOver, 0);
    Frame({0, 0});
    EXPECT_EQ(RaceVars.QualifyingClock, 0u);
    EXPECT_EQ(MessageSlots[0].Priority, 11);
    // The human car still drives until it crosses the line.
    EXPECT_EQ(RaceVars.SessionOver, 0);
    CarTable[0]->Flags |= CF_FINISHED;
    RaceVars.QualifyingClock = 2;
    EXPECT_EQ(Frame({0, 0}), 1);
    EXPECT_EQ(RaceVars.SessionOver, 1);
}

TEST_F(ClocksTest, TimeLimitFinishesEveryCarAndTheDelayGivesResultsOnce) {
    OpenSession(3, 0x1, 2);
    StartCountdown = 4;
    Frame({0, 0, 0});
    EXPECT_EQ(StartCountdown, 2);
    Frame({0, 0, 0});
    EXPECT_EQ(StartCountdown, 0);
    for (u16 car = 0; car < 3; ++car) {
        EXPECT_NE(CarTable[car]->Flags & CF_FINISHED, 0u);
        EXPECT_EQ(MessageSlots[car].Priority, 18);
    }
    EXPECT_EQ(RaceVars.FinisherCount, 3);
    EXPECT_EQ(RaceVars.SessionOver, 1);
    EXPECT_EQ(RaceVars.EndDelay, 398);  // the finishing frame ran its first 2 ticks
    i32 frames = 0;
    memset(&results, 0xEE, sizeof results);
    while (!ReplayMode && frames < 1000) {
        EXPECT_EQ(Frame({0, 0, 0}), 0);
        ++frames;
    }
    EXPECT_EQ(frames, 199);
    EXPECT_EQ(InGameMenuActive, 1);
    EXPECT_NE(results.position[0], 0xEEEE);
    EXPECT_EQ(PlayBackActive, 1);
    // Leaving the replay, no delay is left: the loop ends once no fade runs,
    // with no second results.
    PlayBackActive = 0;
    memset(&results, 0xEE, sizeof results);
    EXPECT_EQ(Frame({0, 0, 0}), 1);
    EXPECT_EQ(results.position[0], 0xEEEE);
    ReplayMode = 0;
}

TEST_F(ClocksTest, PracticeEndsIntoTheMenu) {
    OpenSession(1, 0x1, 0);
    CarFinishRace(0, 0);
    EXPECT_EQ(RaceVars.EndDelay, 400);
    EXPECT_EQ(RunUntilOver({0}, 300), 200);
    EXPECT_EQ(InGameMenuActive, 1);
    EXPECT_EQ(ReplayMode, 0);
}

// Once its delay has run the session's picture fades out over 30 frames.
TEST_F(ClocksTest, TheSessionsEndFadesTheScreenOut) {
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    OpenSession(1, 0x1, 0);
    ResetFades();
    FadeScreenIn(1);
    CarFinishRace(0, 0);
    const u32 blanks = HeadlessVerticalBlanks();
    EXPECT_EQ(RunUntilOver({0}, 300), 200);
    EXPECT_EQ(HeadlessVerticalBlanks() - blanks, 30u);
    for (u32 i = 0; i < 768; ++i) ASSERT_EQ(FadeBuffer[i], 0) << i;
}

TEST_F(ClocksTest, RaceOrderAndPlaceChanges) {
    OpenSession(3, 0x0, 2);
    Place(0, 10, 0);
    Place(1, 10, 0);
    Place(2, 5, 0);
    Frame({0, 0, 0});
    EXPECT_EQ(CarTable[1]->RacePos, 1);  // equal distance: higher number ahead
    EXPECT_EQ(CarTable[0]->RacePos, 2);
    EXPECT_EQ(CarTable[2]->RacePos, 3);
    const u16 overtakes = RaceVars.OvertakeCount;
    Frame({0, 0, 6 * 1280});
    EXPECT_EQ(CarTable[2]->RacePos, 1);
    EXPECT_NE(CarTable[2]->Flags & CF_GAINED_PLACE, 0u);
    EXPECT_NE(CarTable[0]->Flags & CF_LOST_PLACE, 0u);
    EXPECT_NE(CarTable[1]->Flags & CF_LOST_PLACE, 0u);
    EXPECT_EQ(RaceVars.OvertakeCount, overtakes + 1);
    Frame({0, 0, 0});
    EXPECT_EQ(CarTable[2]->Flags & (CF_GAINED_PLACE | CF_LOST_PLACE), 0u);
}

TEST_F(ClocksTest, BestLapOrderWithTiesByCarNumber) {
    OpenSession(4, 0x0, 1);
    CarTable[0]->BestLapClocks = 5000;
    CarTable[1]->BestLapClocks = 4000;
    CarTable[2]->BestLapClocks = 4000;
    Frame({0, 0, 0, 0});
    EXPECT_EQ(CarTable[1]->RacePos, 1);
    EXPECT_EQ(CarTable[2]->RacePos, 2);
    EXPECT_EQ(CarTable[0]->RacePos, 3);
    EXPECT_EQ(CarTable[3]->RacePos, 4);  // no best lap
}

TEST_F(ClocksTest, BestLapSplitAndFlags) {
    OpenSession(3, 0x0, 2);
    GameConfig.Vehicles = 3;
    CarTable[0]->BestLapClocks = 12345;
    CarTable[0]->Lap = 3;
    CarTable[1]->Lap = 1;
    CarTable[2]->Lap = 4;
    CarTable[2]->BestLapClocks = 6000;
    CarTable[2]->PenaltyBits = PEN_DANGEROUS;
    GetRaceResults(&results);
    EXPECT_EQ(results.bestMinutes[0], 2);
    EXPECT_EQ(results.bestSeconds[0], 3);
    EXPECT_EQ(results.bestHundredths[0], 45);
    EXPECT_EQ(results.flags[0], 0);
    EXPECT_EQ(results.flags[1], 0x1);
    EXPECT_EQ(results.flags[2], 0x2);
    EXPECT_EQ(results.bestMinutes[2], 1);
}

TEST_F(ClocksTest, LapGroupsPutOutCarsBehindTheirGroup) {
    OpenSession(5, 0x0, 2);
    GameConfig.Vehicles = 5;
    NumRaceLaps = 3;
    Finish(3, 4);
    Finish(1, 3, CF2_OUT_OF_RACE);  // put out: last of the three-lap group
    Finish(0, 3);
    Finish(4, 3);
    Finish(2, 2);
    GetRaceResults(&results);
    const u16 expect[5] = {1, 3, 4, 0, 2};
    for (u16 car = 0; car < 5; ++car) {
        EXPECT_EQ(results.position[car], expect[car]) << car;
        EXPECT_EQ(RaceResults.FinalPositions[car], expect[car]);
    }
    // The best car ran all laps: no time is added.
    EXPECT_EQ(RaceResults.TotalLaps[3], 3);
    EXPECT_EQ(RaceResults.TotalLaps[2], 1);
}

TEST_F(ClocksTest, LapsShortAddNinetySecondsEach) {
    OpenSession(2, 0x0, 2);
    GameConfig.Vehicles = 2;
    NumRaceLaps = 5;
    RaceClock = 1000;
    Finish(0, 3);
    RaceClock = 1500;
    Finish(1, 2);
    GetRaceResults(&results);
    // The best car is 5 - 3 + 1 = 3 laps short.
    EXPECT_EQ(RaceResults.RaceFinishTime[0], 1000u + 3 * 9000);
    EXPECT_EQ(RaceResults.RaceFinishTime[1], 1500u + 3 * 9000);
    // Asked again (qualifying asks twice) the record is the same.
    const RaceResultsRecord first = RaceResults;
    const EventResultRecord firstEvent = results;
    GetRaceResults(&results);
    EXPECT_EQ(memcmp(&first, &RaceResults, sizeof first), 0);
    EXPECT_EQ(memcmp(&firstEvent, &results, sizeof results), 0);
}

// Live and in a replay alike (the replay runs the race it recorded, lap for
// lap); only the live race lists the finisher.
TEST_F(ClocksTest, APenalisedFinisherHasNoLaps) {
    for (const u8 replay : {0, 1}) {
        CloseCars();
        OpenSession(1, 0x0, 2);
        GameConfig.Vehicles = 1;
        NumRaceLaps = 5;
        ReplayMode = replay;
        CarTable[0]->PenaltyBits = PEN_SHORTCUT;
        Finish(0, 4);
        EXPECT_EQ(CarTable[0]->Lap, 0) << (int)replay;
        EXPECT_EQ(RaceVars.FinisherCount, replay ? 0 : 1);
        ReplayMode = 0;
        if (replay) continue;
        GetRaceResults(&results);
        EXPECT_EQ(RaceResults.TotalLaps[0], 0);
    }
}

TEST_F(ClocksTest, EveryCarGetsADistinctPlace) {
    struct Case {
        i16 vehicles, cars;
        std::vector<u16> finished;
    } cases[] = {
        {6, 6, {}},          // left from the menu: no finisher
        {6, 6, {4}},         // a race ended by its winner
        {6, 4, {2, 0}},      // cars 4 and 5 not in the race
    };
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(k.cars, 0x0, 2);
        GameConfig.Vehicles = k.vehicles;
        NumRaceLaps = 3;
        for (u16 car = 0; car < (u16)k.cars; ++car) Place(car, (i16)(10 * car), 0);
        Frame(std::vector<i32>(k.cars, 0));
        for (u16 car : k.finished) Finish(car, 4);
        memset(&results, 0xEE, sizeof results);
        GetRaceResults(&results);
        std::vector<u16> places(results.position, results.position + k.vehicles);
        std::sort(places.begin(), places.end());
        for (u16 i = 0; i < (u16)k.vehicles; ++i) EXPECT_EQ(places[i], i) << k.cars;
        if (!k.finished.empty()) {
            EXPECT_EQ(results.position[k.finished[0]], 0);
        }
    }
    // Unlisted cars follow the race order: car 3 is furthest round.
    EXPECT_EQ(results.position[3], 2);
    EXPECT_EQ(results.position[1], 3);
}

TEST_F(ClocksTest, QualifyingSetsTheGrid) {
    OpenSession(4, 0x0, 1);
    GameConfig.Vehicles = 4;
    CarTable[0]->BestLapClocks = 5000;
    CarTable[1]->BestLapClocks = 4000;
    CarTable[2]->BestLapClocks = 4000;
    CarTable[3]->BestLapClocks = 3000;
    CarTable[3]->PenaltyBits = PEN_PIT_SPEEDING;
    GetRaceResults(&results);
    const u16 expect[4] = {2, 0, 1, 3};
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(RaceResults.FinalPositions[car], expect[car]);
    // Each car starts from the slot it qualified for: car 1 on pole.
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(GameConfig.Positions[car], (i16)expect[car]) << car;
}

TEST_F(ClocksTest, DrawDistanceFromTheTrackOrTheStoredWord) {
    struct Case {
        i16 trackView, players, track, stored;
        i16 expect;
    } cases[] = {
        {0, 1, 3, 0, 32}, {40, 1, 3, 0, 40}, {40, 1, 3, 50, 50}, {40, 2, 16, 55, 55},
        {40, 3, 3, 50, 40}, {40, 1, 17, 50, 40},
    };
    for (const Case &k : cases) {
        const GameConfigRecord saved = GameConfig;
        CurrentTrackInformation.ViewSections = k.trackView;
        GameConfig.Players = k.players;
        GameConfig.Track = k.track;
        for (i16 &word : GameConfig.ViewSections) word = k.stored;
        ClearRaceStateBlocks();
        InitRaceVars();
        EXPECT_EQ(DrawDistance, k.expect) << k.players << " " << k.track;
        GameConfig = saved;
    }
    // Track 17 touches nothing past the words.
    GameConfig.Track = 17;
    GameConfig.Players = 1;
    DrawDistance = 44;
    const GameConfigRecord before = GameConfig;
    StoreDrawDistance(&GameConfig);
    EXPECT_EQ(memcmp(&before, &GameConfig, sizeof before), 0);
}

TEST_F(ClocksTest, NoComputerCarForTheTrainerIsReported) {
    OpenSession(1, 0x1, 0);
    GameConfig.Flags = 0x10;
    Shown();
    InitRaceCarVars();
    EXPECT_NE(Shown().find("Cannot find AUTO car to be Trainer bike !\n"), std::string::npos);
}

// A practice session's section table holds exactly the cars valid in it (the
// human cars and the chased one), whatever chased car an earlier session left.
TEST_F(ClocksTest, ThePracticeTrainerIsTheFirstComputerCarAndTheOnlyOneInTheSectionTable) {
    OpenSession(4, 0x1, 0);
    ASSERT_TRUE(HumanCarsOnly);
    for (u32 flags : {0x10u, 0x40u, 0x50u}) {
        for (i16 left : {-1, 0, 1, 3}) {
            GameConfig.Flags = flags;
            ChaseTargetCar = left;
            InitRaceCarVars();
            EXPECT_EQ(ChaseTargetCar, 1) << flags << " " << left;
            i32 entered = 0;
            for (i16 car = 0; car < NumCars; ++car) {
                const CarControl *c = CarTable[car];
                if (CarIsValid(car) && !c->InPitLane && c->TrackSection >= 0 && c->TrackSection < NumSections())
                    ++entered;
            }
            EXPECT_EQ(entered, 2) << flags << " " << left;
            EXPECT_EQ(OccupancyTotal(), entered) << flags << " " << left;
        }
    }
}

TEST_F(ClocksTest, AScriptedRaceOfFourCars) {
    OpenSession(4, 0x1, 2);
    GameConfig.Laps = 3;
    NumRaceLaps = GetRaceLapCount();
    for (u16 car = 0; car < 4; ++car) {
        Place(car, 100, 0);
        CarTable[car]->LastSection = 100;
        CarTable[car]->HalfLapFlag = 1;
    }
    // The human car is the slowest: the session ends when it is in.
    const std::vector<i32> speeds = {800, 1280, 1100, 880};
    i32 frames = 0;
    while (!ReplayMode && frames < 2000) {
        Frame(speeds);
        ++frames;
    }
    ASSERT_TRUE(ReplayMode);
    // Once the winner is in, every car finishes at its next crossing: the
    // human car a lap down crosses before the two others complete theirs.
    EXPECT_EQ(RaceVars.FinisherCount, 4);
    const u16 order[4] = {1, 0, 2, 3}, laps[4] = {4, 3, 4, 4};
    for (u16 k = 0; k < 4; ++k) {
        EXPECT_EQ(Finishers[k].car, order[k]);
        EXPECT_EQ(Finishers[k].laps, laps[k]);
    }
    const u16 place[4] = {3, 0, 1, 2}, total[4] = {2, 3, 3, 3};
    const u32 lapTicks[4] = {352, 220, 256, 320};
    const u32 finish[4] = {736, 680, 792, 990};  // no car short of the full distance
    for (u16 car = 0; car < 4; ++car) {
        EXPECT_EQ(results.position[car], place[car]) << car;
        EXPECT_EQ(RaceResults.FinalPositions[car], place[car]) << car;
        EXPECT_EQ(RaceResults.TotalLaps[car], total[car]) << car;
        for (u16 lap = 0; lap < 4; ++lap) {
            const u32 expect = lap < total[car] ? lapTicks[car] : 0;
            EXPECT_EQ(LapTimes[car][lap], expect) << car << " lap " << lap;
            EXPECT_EQ((&RaceResults.Times[0][0])[car * 100 + lap], expect);
        }
        EXPECT_EQ(RaceResults.RaceFinishTime[car], finish[car]) << car;
        EXPECT_EQ(results.flags[car], 0);
    }
    EXPECT_EQ(RaceVars.WinnerPlayer, 1);
    ReplayMode = 0;
}

} // namespace

namespace {

TEST_F(ClocksTest, UserSetUpsSavedAndReadBack) {
    OpenSession(2, 0x1, 2);
    GameConfig.PlayerCars[MyCar] = 0;
    GameConfig.Players = 1;
    CarTable[0]->AutoGearFlag = 0;
    SaveUserCarSetups(true);
    EXPECT_EQ(GameConfig.ManualGearBox[0], 1);
    // Changed in memory only: reading back takes the saved settings.
    GameConfig.ManualGearBox[0] = 0;
    CarTable[0]->AutoGearFlag = 1;
    CarLinks[0].setup->AutoGear = 1;
    CarLinks[0].model->yag = 1234;
    SaveUserCarSetups(false);
    EXPECT_EQ(GameConfig.ManualGearBox[0], 1);
    EXPECT_EQ(CarTable[0]->AutoGearFlag, 0);
    EXPECT_EQ(CarLinks[0].setup->AutoGear, 0);
    EXPECT_EQ(CarLinks[0].model->AutoGear, 0);
    EXPECT_EQ(CarLinks[0].model->yag, 1234);  // the heading is kept
}

} // namespace
