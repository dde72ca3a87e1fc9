// The race loop's helpers and the load's write-backs: the look-ahead and the
// driving help, the car to watch next, the screen dumps, the debug car list,
// the draw distance's word and the odometers of the players' models.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/window.h"
#include "game/race/cars.h"
#include "game/race/driver_assists.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_loop.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"
#include "tests/support/fixture.h"

namespace {

// Sections in memory whose headings turn by the given amounts in turn.
class LookAheadTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0);
    }
    // Section 0 has heading 0 and each later one the sum of the turns before it, kept to 12 bits.
    // A first turn of -70 gives section 1 the heading 4026, so the code under test has to take
    // differences across the wrap at 4096. The last turn has no section after it and no effect.
    void Turns(const std::vector<i16> &turns) {
        // Called repeatedly by one test, so the previous sections are released first.
        Free();
        CurrentTrackInfo.NumSections = (u32)turns.size();
        TrackSections = (TrackSection *)calloc(turns.size(), sizeof(TrackSection));
        i32 heading = 0;
        for (size_t k = 0; k < turns.size(); ++k) {
            TrackSections[k].Heading = (u16)(heading & 0xFFF);
            heading += turns[k];
        }
    }
    void Free() {
        free(TrackSections);
        // With the pointer null and the count 0, a second call does no harm and no freed sections
        // stay in reach.
        TrackSections = nullptr;
        CurrentTrackInfo.NumSections = 0;
    }
    void TearDown() override {
        // The sections come from calloc here, so they are given back before the base fixture
        // closes down.
        Free();
        QenTest::TearDown();
    }
};

TEST_F(LookAheadTest, TheNearTurnCountsFromFiftyElseTheFarOne) {
    struct Case {
        const char *what;
        std::vector<i16> turns;  // section k turns by turns[k] into k + 1
        i16 dangle;
    };
    // The first six turns are the near ones. Where their mean is below 50 the answer is the far
    // turn, here 10, not mixed with the near ones.
    std::vector<i16> straight(40, 0), curve(40, 60), left(40, -70), near49(40, 10), near50(40, 10);
    for (i32 k = 0; k < 6; ++k) {
        near49[k] = 49;
        near50[k] = 50;
    }
    // A single turn of 50 is not enough, since the mean is what counts.
    near49[0] = 48, near49[1] = 50;  // 294 / 6 = 49
    const Case cases[] = {
        {"straight", straight, 0}, {"curve", curve, 60}, {"left", left, -70},
        {"near 49", near49, 10},   {"near 50", near50, 50},
    };
    for (const Case &c : cases) {
        Turns(c.turns);
        EXPECT_EQ(TrackLookAhead(0), c.dangle) << c.what;
    }
}

TEST(BrakeAssist, TheLimitFallsWithTheOffsetUpToAThousand) {
    struct Case {
        i32 target, offset, limit;
    };
    // The limit is target - target * min(|offset|, 1000) / 3600 with the division rounded down:
    // 4096 with offset 1 loses 1 and gives 4095. In the last row the product is 2000000000000,
    // more than 32 bits hold; divided it is 555555555, leaving 1444444445.
    const Case cases[] = {
        {3600, 0, 3600},     {3600, 900, 2700},   {3600, -900, 2700}, {3600, 1000, 2600},
        {3600, -50000, 2600}, {0, 500, 0},         {4096, 1, 4095},    {2000000000, 1000, 1444444445},
    };
    for (const Case &c : cases) EXPECT_EQ(BrakeAssistLimit(c.target, c.offset), c.limit) << c.target << " " << c.offset;
}

TEST_F(LookAheadTest, WithNoTurnWithinFourTheBrakeHelpUsesNoOffset) {
    Turns(std::vector<i16>(20, 0));
    CarControl car{};
    CarControl *saved = CarTable[0];
    // A local car stands in for car 0, so the saved pointer must be put back before this function
    // returns.
    CarTable[0] = &car;
    // Far off the line on purpose: on the straight this still gives 0, and with a turn ahead it
    // comes back as 1000.
    car.xp = 5000;
    car.TrackSection = 3;
    EXPECT_EQ(BrakeAssistOffset(0), 0);
    std::vector<i16> turning(20, 0);
    turning[5] = 20;  // section 6 turns
    Turns(turning);
    EXPECT_EQ(BrakeAssistOffset(0), 1000);
    CarTable[0] = saved;
}

TEST(SteeringAssist, WorksFromAForwardSpeedOf2276) {
    // -2276 is refused too: the sign counts, so going backwards at that speed gives no help.
    for (i32 kv : {0, 100, 2275, -2276}) EXPECT_FALSE(SteeringAssistOn(kv)) << kv;
    for (i32 kv : {2276, 2300, 3000, 30000}) EXPECT_TRUE(SteeringAssistOn(kv)) << kv;
    // The second argument shows at 0, where it makes 1100 out of 0. The sign of the first does not
    // show: -1 and 1 both give 1666, and both 400 and -30 reach 10000.
    EXPECT_EQ(SteeringAssistFactor(0, false), 0);
    EXPECT_EQ(SteeringAssistFactor(0, true), 1100);
    EXPECT_EQ(SteeringAssistFactor(400, false), 10000);
    EXPECT_EQ(SteeringAssistFactor(-30, true), 10000);
    EXPECT_EQ(SteeringAssistFactor(5, false), 8750);
    EXPECT_EQ(SteeringAssistFactor(-1, false), 1666);
    EXPECT_EQ(SteeringAssistFactor(1, true), 1666);
}

class LoopTest : public RaceRunTest {
  protected:
    // Runs the checks inside the race, in its last pass, while its cars are loaded. The ran flag
    // catches a race that ends without reaching that pass, which would otherwise skip the checks
    // and still pass.
    void InWorld(const std::function<void()> &check, i32 passes = 1) {
        bool ran = false;
        ASSERT_EQ(Race(passes, {4}, [&](i32 pass, bool) {
                      if (pass == passes) {
                          check();
                          ran = true;
                      }
                  }),
                  0);
        EXPECT_TRUE(ran);
    }
};

TEST_F(LoopTest, TheTrainerBrakesCloseBehindAndHoldsBackFurther) {
    InWorld([] {
        ChaseTargetCar = 1;
        CarControl *me = CarTable[0], *target = CarTable[1];
        struct Case {
            i32 gap;
            i16 throttle, brakeLow, brakeHigh;
        };
        // The throttle is a lower bound, the brake a range. Where both brake bounds agree the
        // value is exact: 3500 at a gap of 900, none at 3000.
        for (Case c : {Case{900, 0, 3500, 3500}, Case{2000, 2000, 3000, 3500}, Case{2400, 2400, 2800, 2800},
                       Case{3000, 0, 0, 0}}) {
            target->xp = me->xp + c.gap;
            target->zp = me->zp;
            // Places the target ahead in the race as well as in space; with equal zp the distance
            // between the cars is the gap itself.
            target->RaceDistance = me->RaceDistance + 10;
            // Cleared for each gap, so that the help given at the previous one doesn't carry over.
            me->throttle = 0;
            me->brake = 0;
            TrainerBrakeAssist(0);
            EXPECT_GE(me->throttle, c.throttle) << c.gap;
            EXPECT_GE(me->brake, c.brakeLow) << c.gap;
            EXPECT_LE(me->brake, c.brakeHigh) << c.gap;
        }
    });
}

TEST_F(LoopTest, TheNextCarToWatchWrapsByNumberOrByPlace) {
    InWorld([] {
        GridStartMode = 0;
        EXPECT_EQ(NextCarToWatch(7, true), 0);
        EXPECT_EQ(NextCarToWatch(0, false), 7);
        CarControl *three = CarTable[3];
        // An empty entry in the middle must be stepped over in both directions. It is put back
        // before the loop below, which writes to all eight cars.
        CarTable[3] = nullptr;
        EXPECT_EQ(NextCarToWatch(2, true), 4);
        EXPECT_EQ(NextCarToWatch(4, false), 2);
        CarTable[3] = three;
        // Now the order is by race place: car 3 is 4th, so forward leads to car 2 in 3rd, and
        // forward from the leader wraps to car 7 in last place.
        GridStartMode = 2;
        for (i16 car = 0; car < 8; ++car) CarTable[car]->RacePos = (i16)(car + 1);
        EXPECT_EQ(NextCarToWatch(3, true), 2);
        EXPECT_EQ(NextCarToWatch(3, false), 4);
        EXPECT_EQ(NextCarToWatch(0, true), 7);
        EXPECT_EQ(NextCarToWatch(7, false), 0);
        CarTable[5]->RacePos = 9;  // nobody in 6th place
        // Car 6 is 7th and the place ahead of it is vacant, so the watched car stays the same.
        EXPECT_EQ(NextCarToWatch(6, true), 6);
        GridStartMode = 7;
        EXPECT_EQ(NextCarToWatch(6, true), 1);
        EXPECT_EQ(NextCarToWatch(6, false), 0);
    });
}

TEST_F(LoopTest, TheDebugCarListNamesEveryCarAndItsSection) {
    InWorld([this] {
        // Empties the console text gathered so far, so that the list below holds what
        // ListDebugCars wrote.
        Shown();
        ListDebugCars();
        const std::string list = Shown();
        for (i16 car = 0; car < 8; ++car) {
            const std::string line = "Car " + std::to_string(car) + ". AUTO, TSct " +
                                     std::to_string(CarTable[car]->TrackSection) + "\n";
            EXPECT_NE(list.find(line), std::string::npos) << list;
        }
    });
}

// A file that can't be opened gives an empty string, so a check for not empty also shows that the
// file exists.
std::string Slurp(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LoopTest, AScreenshotHoldsTheWindowAndASequenceDumpsEveryInterval) {
    GameConfig.SaveScreenSequenceInterval = 4;
    // The count runs on from race to race.
    const u16 counter = ScreenshotCounter;
    std::string window;
    ASSERT_EQ(Race(9, {2},
                   [&](i32 pass, bool) {
                       if (pass == 1) ScreenshotRequest = 1;
                       if (pass == 2) {
                           window.assign((const char *)WindowPixels(RaceWindow), WindowBytes(RaceWindow));
                           ScreenSequenceOn = 1;  // as the key does, counting afresh
                           ScreenSequenceAccum = 0;
                       }
                   }),
              0);
    ScreenSequenceOn = 0;
    const std::string snap = Slurp("snap.raw");
    EXPECT_FALSE(snap.empty());
    // Searched for anywhere in the file, so the test does not depend on what precedes the pixels.
    EXPECT_NE(snap.find(window.substr(0, 64)), std::string::npos);
    // Seven 2-tick frames after the sequence started: one dump each 4 ticks.
    for (i32 k = 1; k <= 4; ++k) {
        char name[32];
        snprintf(name, sizeof name, "anim%04d.raw", counter + k);
        // Passes 3 to 9 are seven frames of 2 ticks, 14 in all, which holds three intervals of 4:
        // dumps 1 to 3 exist and a fourth does not.
        EXPECT_EQ(Exists(name), k <= 3) << name;
    }
    // One count for the single screenshot and three for the sequence, which is why the sequence's
    // names start at counter + 1.
    EXPECT_EQ(ScreenshotCounter, counter + 4);
}

// The two flags the race's keys set are cleared when the loop starts, so a
// dump asked for as the last race ended (after the race state was reset)
// saves nothing in this one.
TEST_F(LoopTest, TheLoopStartsWithNoScreenDumpAskedFor) {
    // As short as one 2-tick frame, so a sequence left on would dump within the three passes.
    GameConfig.SaveScreenSequenceInterval = 2;
    SetRaceDefaults();
    ASSERT_EQ(OpenRaceTrack(&GameConfig, 0), 0);
    onOpenTrack = true;
    // Set after the defaults and the track opening, so neither of those can be what clears them;
    // it has to happen within Race.
    ScreenshotRequest = 1;
    ScreenSequenceOn = 1;
    const u16 counter = ScreenshotCounter;
    ASSERT_EQ(Race(3, {2}), 0);
    EXPECT_FALSE(Exists("snap.raw"));
    EXPECT_FALSE(Exists("anim0000.raw"));
    // Covers a dump under any number, not just the name checked above.
    EXPECT_EQ(ScreenshotCounter, counter);
    EXPECT_EQ(ScreenSequenceOn, 0);
    EXPECT_EQ(ScreenshotRequest, 0);
}

TEST_F(LoopTest, UnloadingClosesTheTracksFiveBitmapsAndNoOther) {
    // One more than the track's own, to show that a bitmap outside the table is left open.
    u16 handles[6];
    for (u16 &h : handles) {
        h = NewBitmap(8, 8, 8, 3);
        ASSERT_NE(h, NO_HANDLE);
    }
    for (u32 k = 0; k < TRACK_BITMAPS; ++k) TrackBitmaps[k] = handles[k];
    CloseTrackBitmaps();
    for (u32 k = 0; k < TRACK_BITMAPS; ++k) {
        EXPECT_EQ(BitmapPixels(handles[k]), nullptr) << k;
        EXPECT_EQ(TrackBitmaps[k], NO_HANDLE) << k;
    }
    EXPECT_NE(BitmapPixels(handles[5]), nullptr);
    CloseBitmap(handles[5]);
    // With every entry at NO_HANDLE a second call must change nothing.
    CloseTrackBitmaps();  // nothing left to close
    // Compared after the sixth bitmap is closed too, so the memory in use must be back where it
    // started.
    EXPECT_EQ(QMallocUsage(), baseline);
}

TEST(DrawDistance, IsKeptOnlyForOneOrTwoPlayersOnTracksUpTo16) {
    struct Case {
        i16 players, track, slot;
    };
    // The slot is 2 * track + players - 1: track 16 with two players gives 33, the highest. Other
    // counts of players or tracks give -1.
    for (Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{1, 16, 32}, Case{2, 16, 33}, Case{3, 0, -1},
                   Case{0, 0, -1}, Case{1, 17, -1}, Case{2, -1, -1}})
        EXPECT_EQ(DrawDistanceSlot(c.players, c.track), c.slot) << c.players << " " << c.track;
    GameConfigRecord config{};
    DrawDistance = 77;
    config.Players = 2;
    config.Track = 17;
    const GameConfigRecord before = config;
    // Track 17 has no slot, so the record must stay the same byte for byte.
    StoreDrawDistance(&config);
    EXPECT_EQ(memcmp(&config, &before, sizeof config), 0);
    config.Track = 16;
    StoreDrawDistance(&config);
    EXPECT_EQ(config.ViewSections[33], 77);
    DrawDistance = 0;
}

TEST_F(LoopTest, OnlyAPlayersCarWritesItsModelsOdometer) {
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    GameConfig.PlayerCars[8] = 2;
    // The other entries share type 0, so a computer car that wrote its odometer back would
    // overwrite the 12345 kept there.
    for (i16 &m : GameConfig.ModelTypes) m = 0;
    GameConfig.ModelTypes[2] = 1;
    GameConfig.Metreometers[0] = 12345;
    GameConfig.Metreometers[1] = 777;
    i32 odometer = -1;
    // The callback overwrites the value at each call, so what remains is the last reading, and the
    // figure stored after the race must equal it.
    ASSERT_EQ(Race(30, {4}, [&](i32, bool) { odometer = CarTable[2]->Odometer; }), 0);
    EXPECT_EQ(GameConfig.Metreometers[0], 12345);
    EXPECT_EQ(GameConfig.Metreometers[1], odometer);
}

} // namespace
