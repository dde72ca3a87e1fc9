// Laps, the pit lane and penalties on the generated 110-section circuit,
// driven by the scripted session: line crossings, the lap clock, the lap
// count, wrong-way driving, shortcuts, the jumped start, the finish, pit-lane
// speeding, entering and leaving the lane, pit stops and stop-and-go.
#include <gtest/gtest.h>
#include "game/presentation/messages.h"
#include "game/track/start_lights.h"
#include <cstring>
#include "game/race/cars.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/car_track.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/session_script.h"

namespace {

constexpr i32 SECTION = 1280;
constexpr i32 N = 110;

class LapsTest : public SessionTest {
  protected:
    // The car just before the line with its half-lap passed.
    void BeforeLine(u16 car, i16 section = N - 1) {
        Place(car, section, 1200);
        CarTable[car]->LastSection = section;
        CarTable[car]->HalfLapFlag = 1;
    }
    // Drives the car one lap section by section (every section visited).
    void DriveLap(u16 car) {
        for (i32 i = 0; i < N; ++i) {
            std::vector<i32> moves(NumCars, 0);
            moves[car] = SECTION;
            Frame(moves);
        }
    }
};

TEST_F(LapsTest, LineCrossings) {
    OpenSession(2, 0x1, 2);
    GameConfig.Laps = 5;
    NumRaceLaps = 5;
    // No half lap: no lap.
    Place(0, N - 1, 1200);
    CarTable[0]->LastSection = N - 1;
    Frame({200});
    EXPECT_EQ(CarTable[0]->Lap, 0);
    // With it, the first crossing starts lap 1 untimed.
    BeforeLine(0);
    Frame({200});
    EXPECT_EQ(CarTable[0]->Lap, 1);
    EXPECT_EQ(CarTable[0]->HalfLapFlag, 0);
    EXPECT_EQ(LapTimes[0][0], 0u);
    // A timed lap.
    DriveLap(0);
    EXPECT_EQ(CarTable[0]->Lap, 2);
    EXPECT_EQ(LapTimes[0][0], 220u);
    EXPECT_EQ(CarTable[0]->BestLapClocks, 220);
    EXPECT_EQ(RaceVars.OverallBestLap, 220u);
    // Reversing over the line from 0 to the last section is no crossing.
    Place(0, 0, 10);
    CarTable[0]->LastSection = 0;
    CarTable[0]->HalfLapFlag = 1;
    Frame({-100});
    EXPECT_EQ(CarTable[0]->TrackSection, N - 1);
    EXPECT_EQ(CarTable[0]->Lap, 2);
}

TEST_F(LapsTest, TheLapClockStopsJustUnderFiveMinutes) {
    OpenSession(1, 0x1, 2);
    CarTable[0]->Lap = 1;
    CarTable[0]->LapClocks = 29990;
    for (i32 i = 0; i < 10; ++i) Frame({0});
    EXPECT_EQ(CarTable[0]->LapClocks, 29999);
}

TEST_F(LapsTest, LapCountOfTheSession) {
    struct Case {
        i16 raceType, laps;
        i32 length;
        i16 count;
        bool reported;
    } cases[] = {
        {0, 5, 5000, 99, false}, {1, 5, 5000, 6, false},  {2, 5, 5000, 5, false},
        {2, 666, 5000, 20, false}, {2, 666, 0, 88, true}, {2, 150, 0, 150, false},
    };
    for (const Case &k : cases) {
        GameConfig.RaceType = k.raceType;
        GameConfig.Laps = k.laps;
        GameConfig.Track = 3;
        CurrentTrackInformation.LapLengthInMetres = k.length;
        Shown();
        EXPECT_EQ(GetRaceLapCount(), k.count);
        EXPECT_EQ(Shown().find("Track 3 LapLengthInMetres is 0\n") != std::string::npos, k.reported);
    }
}

TEST_F(LapsTest, DrivingBackwards) {
    struct Case {
        i16 start;  // the section the car starts reversing from
        i32 sections;
        u8 penalty;
        bool retired;
    } cases[] = {
        {50, 5, 0, false}, {50, 6, PEN_DANGEROUS, false}, {50, 10, PEN_DANGEROUS, true},
        {4, 10, PEN_DANGEROUS, true},  // across the line: 0 to the last section counts
    };
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(2, 0x1, 2);
        Place(0, k.start, 640);
        CarTable[0]->LastSection = k.start;
        for (i32 i = 0; i < k.sections; ++i) Frame({-SECTION});
        EXPECT_EQ(CarTable[0]->PenaltyBits & PEN_DANGEROUS, k.penalty) << k.start << " " << k.sections;
        EXPECT_EQ((CarTable[0]->Flags & CF_RETIRED) != 0, k.retired) << k.start << " " << k.sections;
        EXPECT_EQ((CarTable[0]->Flags & CF_FINISHED) != 0, k.retired);
    }
    // A forward change starts the count again.
    CarTable[1]->Flags &= ~CF_FINISHED;
    Place(1, 30, 640);
    CarTable[1]->LastSection = 30;
    for (i32 i = 0; i < 5; ++i) Frame({0, -SECTION});
    Frame({0, SECTION});
    EXPECT_EQ(CarTable[1]->WrongWayCount, 0);
}

TEST_F(LapsTest, ShortcutsBySwitch) {
    struct Case {
        u8 disqualify, noPenalty;
        u8 penalty;
        bool retired;
    } cases[] = {{0, 0, PEN_SHORTCUT, false}, {1, 0, 0, true}, {0, 1, 0, false}};
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(1, 0x1, 2);
        GameConfig.DisqualifyForShortcuts = k.disqualify;
        GameConfig.NoPenaltyForShortcuts = k.noPenalty;
        BeforeLine(0);
        CarTable[0]->Lap = 1;
        // A lap of which only the start and the end were visited.
        Frame({2 * SECTION});
        EXPECT_EQ(CarTable[0]->Lap, 2) << (int)k.disqualify << (int)k.noPenalty;
        EXPECT_EQ(CarTable[0]->PenaltyBits & PEN_SHORTCUT, k.penalty);
        EXPECT_EQ((CarTable[0]->Flags & CF_RETIRED) != 0, k.retired);
        // The visits start again after the check.
        EXPECT_LT(MarkSectionVisited(CarTable[0], 0, 1), 5);
    }
}

// A human car's lap is a shortcut under 95% of the sections visited: 105 of
// the 110 (95%) pass, 104 (94%) do not.
TEST_F(LapsTest, ALapOfUnderNinetyFivePercentOfTheSectionsIsAShortcut) {
    struct Case {
        i32 skipped;  // sections jumped over in one move
        u8 penalty;
    } cases[] = {{0, 0}, {5, 0}, {6, PEN_SHORTCUT}};
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(1, 0x1, 2);
        GameConfig.DisqualifyForShortcuts = GameConfig.NoPenaltyForShortcuts = 0;
        BeforeLine(0);
        Frame({200});
        ASSERT_EQ(CarTable[0]->Lap, 1);
        MarkSectionVisited(CarTable[0], 1, 0);
        // Round the lap section by section but for the jump at its start.
        Frame({(k.skipped + 1) * SECTION});
        for (i32 i = k.skipped + 1; i < N; ++i) Frame({SECTION});
        EXPECT_EQ(CarTable[0]->Lap, 2) << k.skipped;
        EXPECT_EQ(CarTable[0]->PenaltyBits & PEN_SHORTCUT, k.penalty) << k.skipped;
        EXPECT_EQ(CarTable[0]->Flags & CF_RETIRED, 0u) << k.skipped;
    }
}

TEST_F(LapsTest, ACrossingBeforeTheStartRetires) {
    OpenSession(2, 0x1, 2);
    StartCountdown = 30000;
    BeforeLine(0);
    RaceStarted = 0;
    InitStartSequence();  // the lights still to go out
    Frame({200});
    EXPECT_NE(CarTable[0]->Flags & CF_FINISHED, 0u);
    EXPECT_NE(CarTable[0]->Flags & CF_RETIRED, 0u);
    EXPECT_NE(CarTable[0]->Flags & CF_CRASH_TIMER, 0u);
    EXPECT_EQ(StartCountdown, 1000 - 2);
}

TEST_F(LapsTest, QualifyingOutLap) {
    OpenSession(1, 0x1, 1);
    CarTable[0]->Flags |= CF_OUT_LAP;
    BeforeLine(0);
    CarTable[0]->LapClocks = 500;
    Frame({200});
    EXPECT_EQ(CarTable[0]->Flags & CF_OUT_LAP, 0u);
    EXPECT_EQ(CarTable[0]->Lap, 1);
    EXPECT_EQ(CarTable[0]->LapClocks, 0);
    EXPECT_EQ(MessageSlots[0].Priority, 10);
    Frame({200});
    EXPECT_EQ(CarTable[0]->LapClocks, 2);
}

TEST_F(LapsTest, TheFirstFinisherWinsAndEveryLaterCrossingFinishes) {
    OpenSession(3, 0x1, 2);
    NumRaceLaps = 3;
    for (u16 car = 0; car < 3; ++car) {
        BeforeLine(car);
        CarTable[car]->Lap = 3;
    }
    CarTable[2]->Lap = 1;
    Frame({0, 200, 0});
    EXPECT_EQ(RaceVars.FirstCarFinished, 1);
    EXPECT_EQ(RaceVars.WinnerPlayer, 1);
    EXPECT_NE(CarTable[1]->Flags & CF_FINISHED, 0u);
    for (u16 slot = 0; slot < 3; ++slot) EXPECT_EQ(MessageSlots[slot].Priority >= 9, true);
    Frame({0, 0, 200});  // a car laps behind finishes all the same
    EXPECT_NE(CarTable[2]->Flags & CF_FINISHED, 0u);
    EXPECT_EQ(CarTable[2]->Lap, 2);
    EXPECT_EQ(RaceVars.FinisherCount, 2);
}

TEST_F(LapsTest, APenalisedFirstFinisherIsNoWinner) {
    OpenSession(2, 0x1, 2);
    NumRaceLaps = 3;
    BeforeLine(1);
    CarTable[1]->Lap = 3;
    CarTable[1]->PenaltyBits = PEN_SHORTCUT;
    Frame({0, 200});
    EXPECT_EQ(RaceVars.FirstCarFinished, 1);
    EXPECT_EQ(RaceVars.WinnerPlayer, 0xFFFF);
}

TEST_F(LapsTest, LapsPastTheTableAreNotWritten) {
    OpenSession(2, 0x1, 2);
    GameConfig.Laps = 150;
    NumRaceLaps = GetRaceLapCount();
    for (u32 lap = 0; lap < MAX_LAPS_KEPT; ++lap) LapTimes[1][lap] = 7;
    for (i16 lap : {99, 100, 101, 149}) {
        BeforeLine(0);
        CarTable[0]->Lap = lap;
        CarTable[0]->LapClocks = 300;
        Frame({200});
        EXPECT_EQ(CarTable[0]->Lap, lap + 1);
    }
    EXPECT_EQ(LapTimes[0][98], 300u);
    EXPECT_EQ(LapTimes[0][99], 300u);
    for (u32 lap = 0; lap < MAX_LAPS_KEPT; ++lap) EXPECT_EQ(LapTimes[1][lap], 7u) << lap;
}

TEST_F(LapsTest, ASectionOutsideTheTableTimesNothing) {
    OpenSession(2, 0x3, 2);
    for (u32 s = 0; s < MAX_SECTION_TIMES; ++s) SectionTimes[0][s] = 5;
    CarTable[1]->LastSection = -1;
    CarTable[1]->Lap = 3;
    CarTable[1]->TrackSection = 10;
    Frame({0, 0});
    // Car 0's own step writes its section 0; the rest of its row is intact.
    for (u32 s = 1; s < MAX_SECTION_TIMES; ++s) ASSERT_EQ(SectionTimes[0][s], 5u) << s;
}

TEST_F(LapsTest, PitLaneSpeedingAtTheLimit) {
    struct Case {
        i16 speed;
        u8 noPenalty;
        u8 penalty;
    } cases[] = {{2681, 0, 0}, {2682, 0, PEN_PIT_SPEEDING}, {4000, 1, 0}};
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(1, 0x1, 2);
        GameConfig.NoPenaltyForPitLaneSpeeding = k.noPenalty;
        CarTable[0]->InPitLane = 1;
        CarTable[0]->speed = k.speed;
        Frame({0});
        EXPECT_EQ(CarTable[0]->PenaltyBits, 0);
        CarTable[0]->InPitLane = 0;
        Frame({0});
        EXPECT_EQ(CarTable[0]->PenaltyBits, k.penalty) << k.speed;
        EXPECT_EQ(CarTable[0]->Flags2 & CF2_PIT_SPEEDING, 0u);
    }
}

TEST_F(LapsTest, EnteringAndLeavingThePitLane) {
    // Each range: where the lane is entered and left, and whether that retires.
    struct Case {
        i16 pitStart, pitEnd;
        i16 enter, leave;
        bool retired;
    } cases[] = {
        {95, 109, 95, 0, false},    // the generated lane
        {95, 109, 105, 0, true},    // entered from its exit half
        {95, 109, 95, 98, true},    // left from its entry half
        {95, 109, 96, 103, false},
        {100, 5, 101, 6, false},    // across the line
        {100, 5, 2, 6, true},       // entered past the line
        {100, 5, 101, 104, true},   // left before the line
        {100, 5, 100, 0, false},    // across the line, still in the lane at 0
    };
    for (const Case &k : cases) {
        CloseCars();
        OpenSession(1, 0x0, 2);
        CurrentTrackInformation.PitStart = k.pitStart;
        CurrentTrackInformation.PitEnd = k.pitEnd;
        for (i32 s = 0; s < N; ++s) RoadEdges[s].RightBarrier = 1000;
        Place(0, k.enter, 640, 1500);
        UpdatePitLaneState(0);
        const bool enteredOut = (CarTable[0]->Flags & CF_FINISHED) != 0;
        EXPECT_EQ(CarTable[0]->InPitLane, 1);
        Place(0, k.leave, 640, 1500);
        if (CarInPitLaneArea(CarTable[0])) Place(0, k.leave, 640, 0);
        UpdatePitLaneState(0);
        EXPECT_EQ(CarTable[0]->InPitLane, 0);
        EXPECT_EQ(enteredOut || (CarTable[0]->Flags & CF_FINISHED), k.retired)
            << k.pitStart << ".." << k.pitEnd << " " << k.enter << "->" << k.leave;
    }
}

TEST_F(LapsTest, PitStopStartsInTheBoxAndRepairs) {
    OpenSession(1, 0x1, 2);
    const i16 box = 100;
    PitPoints[0].Box[0] = 5000;
    PitPoints[0].Box[2] = 7000;
    struct Case {
        i32 dx, dz;
        i16 turn;
        bool starts;
    } cases[] = {{0, 0, 0, true}, {60, 80, 0, true}, {61, 80, 0, false}, {0, 0, 341, true},
                 {0, 0, -341, true}, {0, 0, 342, false}};
    for (const Case &k : cases) {
        CarControl *c = CarTable[0];
        c->Flags2 &= ~CF2_PIT_STOP;
        c->InPitLane = 1;
        c->HandBrakeFlag = 1;
        Place(0, box, 640, 1500);
        c->xp = 5000 + k.dx;
        c->zp = 7000 + k.dz;
        c->angleY = (i16)(TrackSections[box].Heading + k.turn);
        UpdatePitLaneState(0);
        EXPECT_EQ((c->Flags2 & CF2_PIT_STOP) != 0, k.starts) << k.dx << "," << k.dz << " " << k.turn;
        if (k.starts) {
            EXPECT_GE(c->PitStopWait, 600);
            EXPECT_LT(c->PitStopWait, 1000);
        }
    }
    CarControl *c = CarTable[0];
    c->PartDamage[0][0] = 100;
    c->PartDamage[5][1] = 3;
    c->Flags |= CF_WING_LOST;
    c->Flags2 |= CF2_PIT_STOP;
    c->PitStopWait = 10;
    c->PitStopTime = 0;
    for (i32 i = 0; i < 5; ++i) Frame({0});
    EXPECT_EQ(c->PitStopWait, 0);
    EXPECT_EQ(c->PartDamage[0][0], 0);
    EXPECT_EQ(c->PartDamage[5][1], 0);
    EXPECT_EQ(c->Flags & CF_WING_LOST, 0u);
    // Releasing the handbrake in the lane ends the stop.
    c->HandBrakeFlag = 0;
    UpdatePitLaneState(0);
    EXPECT_EQ(c->Flags2 & CF2_PIT_STOP, 0u);
    EXPECT_NE(c->Flags2 & CF2_PIT_STOP_DONE, 0u);
}

TEST_F(LapsTest, StopAndGoServedReleasedAndItsLength) {
    OpenSession(1, 0x1, 2);
    CarControl *c = CarTable[0];
    struct Case {
        i32 length;
        i16 start;
    } lengths[] = {{500, 500}, {40000, 32767}, {-5, 0}};
    for (const Case &k : lengths) {
        GameConfig.StopStartPenaltyLength = k.length;
        c->PenaltyBits = PEN_STOP_GO;
        c->Flags2 = CF2_PIT_STOP;
        c->HandBrakeFlag = 1;
        PitLanePenaltyStep(0);
        EXPECT_EQ(c->StopGoServeTime, k.start) << k.length;
        EXPECT_NE(c->Flags2 & CF2_STOP_AND_GO, 0u);
    }
    // Released before the end: not served, the penalty stays.
    GameConfig.StopStartPenaltyLength = 500;
    c->PenaltyBits = PEN_STOP_GO | PEN_SHORTCUT | 0x04 | 0x08 | 0x20 | 0x80;
    c->Flags2 = CF2_PIT_STOP;
    c->HandBrakeFlag = 1;
    PitLanePenaltyStep(0);
    FrameTicks = 100;
    PitLanePenaltyStep(0);
    EXPECT_EQ(c->StopGoServeTime, 400);
    c->HandBrakeFlag = 0;
    PitLanePenaltyStep(0);
    EXPECT_EQ(c->Flags2 & CF2_STOP_AND_GO, 0u);
    EXPECT_NE(c->PenaltyBits & PEN_STOP_GO, 0);
    // Served: only the kept bits remain.
    c->HandBrakeFlag = 1;
    PitLanePenaltyStep(0);
    for (i32 i = 0; i < 5; ++i) PitLanePenaltyStep(0);
    EXPECT_EQ(c->PenaltyBits, 0x04 | 0x08 | 0x20 | 0x80);
    EXPECT_EQ(c->Flags2 & CF2_STOP_AND_GO, 0u);
    EXPECT_FALSE(CarHasStopStartPenalty(c));
}

} // namespace
