// A race event loaded, run and unloaded in the process: its trace, its
// memory, its failures, the ticks of its frames and its state hash.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include <cstdio>
#include <cctype>
#include <cstring>
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/lap_time_text.h"
#include "game/presentation/replay.h"
#include "game/presentation/track_files.h"
#include "game/race/car_objects.h"
#include "game/race/cars.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_rules.h"
#include "game/race/race_load.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "platform/host/headless/headless.h"
#include "game/track/race_world.h"
#include "tests/game/race/race_fixture.h"
#include "game/track/tools/debug_text.h"
#include "tests/game/race/race_run_fixture.h"
#include "tests/support/page_end.h"

namespace {

// Where each text first appears in the console, in order; npos when missing.
std::vector<size_t> Positions(const std::string &text, const std::vector<std::string> &lines) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string &line : lines) {
        const size_t p = text.find(line, from);
        at.push_back(p);
        if (p != std::string::npos) from = p + line.size();
    }
    return at;
}

std::vector<u32> Hashes(const std::vector<SteppedFrame> &frames) {
    std::vector<u32> out;
    for (const SteppedFrame &f : frames) out.push_back(f.hash);
    return out;
}

TEST_F(RaceRunTest, LoadsInItsTracedOrderAndGivesEveryByteBack) {
    ASSERT_EQ(Race(5), 0);
    const std::string shown = Shown();
    const std::vector<std::string> trace = {"LoadGame( Track 0 )\n", "UCS ", "ILR ", "SSC\"",
                                            "loading.bif\" ",      "OpenCars\n", "InitRaceCarVars\n",
                                            "InitCamera() ",        "RaceLoop()\n", "UnloadGame() ",
                                            "SetTimerFrequency() "};
    for (size_t p : Positions(shown, trace)) EXPECT_NE(p, std::string::npos) << shown;
    EXPECT_EQ(frames.size(), 5u);
    EXPECT_EQ(loopFrames, 5);
    EXPECT_EQ(QMallocUsage(), baseline);
    EXPECT_EQ(CarsSetUpFlag, 0u);
    // The cars' parts went with the race: no later session may reach them.
    for (const auto &parts : CarModelFrames)
        for (u16 handle : parts) EXPECT_EQ(handle, NO_HANDLE);
}

std::string Upper(std::string text) {
    for (char &c : text) c = (char)toupper((unsigned char)c);
    return text;
}

TEST_F(RaceRunTest, TheLoadingCaptionsNameTheTracksBestLapWhenItHasOne) {
    // The race reads the track's best lap from its file.
    BestLapRecord best{};
    const auto keep = [&](BestLapRecord r) {
        r.Crc = Crc32(&r, 72);
        WriteFile("circuit/.lap", std::string((const char *)&r, sizeof r));
    };
    ASSERT_EQ(Race(1), 0);
    EXPECT_STREQ(LoadingCaption(1), "");
    for (const char *p = LoadingCaption(0); *p; ++p) EXPECT_FALSE(islower((unsigned char)*p)) << LoadingCaption(0);

    best.Used = 1;
    best.LapClocks = 8345;
    strcpy(best.Name, "Ann Lee");
    keep(best);
    char time[32] = "";
    FormatLapTime(8345, time);
    ASSERT_EQ(Race(1), 0);
    EXPECT_EQ(LoadingCaption(1), Upper(std::string(GameText(TEXT_BEST_LAP_LABEL)) + ": Ann Lee " + time));

    // A name that fills its field ends where the field does.
    memset(best.Name, 'z', sizeof best.Name);
    keep(best);
    ASSERT_EQ(Race(1), 0);
    EXPECT_NE(std::string(LoadingCaption(1)).find(": " + std::string(48, 'Z') + " " + Upper(time)), std::string::npos)
        << LoadingCaption(1);
    // Another track's lap, or a record not in use, is no best lap here.
    keep(BestLapRecord{1, 0, 0, 1, 100, {100}, "Bo", 0});
    ASSERT_EQ(Race(1), 0);
    EXPECT_STREQ(LoadingCaption(1), "");
    best.Used = 0;
    keep(best);
    ASSERT_EQ(Race(1), 0);
    EXPECT_STREQ(LoadingCaption(1), "");
}

TEST_F(RaceRunTest, ASecondRaceInTheProcessHashesAsTheFirst) {
    ASSERT_EQ(Race(40, {3, 5, 4}), 0);
    const std::vector<u32> first = Hashes(frames);
    ASSERT_EQ(Race(40, {3, 5, 4}), 0);
    EXPECT_EQ(Hashes(frames), first);
    EXPECT_EQ(QMallocUsage(), baseline);
}

// The fuzz target keeps one circuit for many races: cars opened again over it
// must race as they do after a full load, whatever the race before left.
TEST_F(RaceRunTest, CarsOpenedAgainOverAnOpenTrackRaceAsAfterAFullLoad) {
    ASSERT_EQ(Race(700, {10}), 0);
    const std::vector<u32> full = Hashes(frames);
    ASSERT_GE(full.size(), 300u);
    const GameConfigRecord kept = GameConfig;
    SetRaceDefaults();
    ASSERT_EQ(OpenRaceTrack(&GameConfig, 0), 0);
    onOpenTrack = true;
    // Another seed, start, damage rule and schedule first. (The same field:
    // the track's animation objects, made by the first race over it, come
    // after that race's cars, and object handles are hashed.)
    GameConfig.RandomSeed = 9;
    GameConfig.RFlagDamageFatal = 1;
    GameConfig.Flags |= GCF_QUICK_START;
    ASSERT_EQ(Race(900, {7, 2, 25}), 0);
    ASSERT_GE(frames.size(), 100u);
    EXPECT_NE(frames[99].hash, full[99]);
    for (i32 round = 0; round < 2; ++round) {
        GameConfig = kept;
        ASSERT_EQ(Race(700, {10}), 0);
        EXPECT_EQ(Hashes(frames), full) << "round " << round;
    }
    onOpenTrack = false;
    CloseRaceTrack();
    EXPECT_EQ(QMallocUsage(), baseline);
}

// The game views file is read as the race loads; without it the starting
// table stays, the developers are told, and the race runs. The debug text
// the race starts with says the buffer is unused until a tool writes it.
TEST_F(RaceRunTest, AMissingGameViewsFileIsReportedAndTheRaceStillRuns) {
    const char *report = "No Game Views file, see Tov for one now\n";
    for (bool present : {true, false}) {
        if (!present) {
            ASSERT_EQ(rename("z/misc/OWcam.bin", "z/misc/gone.bin"), 0);
        }
        std::string atStartText;
        atStart = [&] { atStartText = DebugTextA; };
        EXPECT_EQ(Race(2), 0) << present;
        EXPECT_EQ(frames.size(), 2u) << present;
        EXPECT_EQ(Shown().find(report) != std::string::npos, !present);
        EXPECT_EQ(atStartText, "DebugString not used");
    }
}

TEST_F(RaceRunTest, AMissingInformationFileSkipsTheRaceAndLeaksNothing) {
    ASSERT_EQ(rename("info/circuit/info.jfg", "info/circuit/gone.jfg"), 0);
    EXPECT_EQ(Race(5), 1);
    EXPECT_TRUE(GameConfig.Flags & GCF_NO_VALID_RESULTS);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Shown().find("RaceLoop()"), std::string::npos);
    EXPECT_EQ(QMallocUsage(), baseline);
}

// A section file that reads but makes no lap (cut short, its last rows left
// zero) ends the load naming it, with code 2; where the report returns (one
// filled with noise), the race is not run and nothing is left behind.
TEST_F(RaceRunTest, SectionsThatMakeNoLapEndTheLoad) {
    const std::string whole = ReadFile("circuit/circuit.sct");
    WriteFile("circuit/circuit.sct", whole.substr(0, whole.size() - 3 * sizeof(TrackSection)));
    EXPECT_FATAL(Race(5), 2, "Sections of .*circuit\\.sct do not make a lap");
    std::string noise = whole;
    for (size_t k = 0; k < noise.size(); ++k) noise[k] = (char)(k * 2654435761u >> 13);
    WriteFile("circuit/circuit.sct", noise);
    const i32 warnings = Warnings;
    Warnings = -1;
    EXPECT_EQ(Race(5), 1);
    Warnings = warnings;
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Shown().find("RaceLoop()"), std::string::npos);
    EXPECT_EQ(QMallocUsage(), baseline);
}

// A car of a model without shapes could not be made: it is reported and
// takes the first model that has them, and the race runs.
TEST_F(RaceRunTest, ACarOfAModelWithoutShapesTakesOneWithThem) {
    GameConfig.ModelTypes[2] = 9;
    GameConfig.ModelTypes[5] = -4;
    ASSERT_EQ(Race(3), 0);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("Car 2 model 9 has no shapes: model 0 drives\n"), std::string::npos) << shown;
    // An illegal type is reported where the car is made and drives model 0.
    EXPECT_NE(shown.find("Car 5 has illegal model type -4\n"), std::string::npos) << shown;
    EXPECT_EQ(frames.size(), 3u);
}

// A race has room for 24 cars and needs one.
TEST_F(RaceRunTest, TheCarCountIsHeldToOneToTwentyFour) {
    struct Case {
        i16 vehicles, cars;
    };
    for (Case c : {Case{30, 24}, Case{0, 1}, Case{-3, 1}, Case{24, 24}}) {
        GameConfig.Vehicles = c.vehicles;
        ASSERT_EQ(Race(2), 0) << c.vehicles;
        EXPECT_EQ(GameConfig.Vehicles, c.cars);
        EXPECT_EQ(NumCars, c.cars);
    }
}

TEST_F(RaceRunTest, APlayerBeyondTheCarsIsReportedAndTakesTheLastCar) {
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    GameConfig.PlayerCars[8] = 9;
    i16 watched = -1;
    ASSERT_EQ(Race(2, {4}, [&](i32, bool) { watched = (i16)CameraControls[0]->OwnCar; }), 0);
    EXPECT_NE(Shown().find("Player 1 is using invalid array index 9 of 8\n"), std::string::npos);
    EXPECT_EQ(GameConfig.PlayerCars[8], 7);
    EXPECT_EQ(watched, 7);
}

TEST_F(RaceRunTest, AnEmptyReplayListLoadsNothing) {
    ReplayList empty{};
    EXPECT_EQ(RunGame(&GameConfig, &empty, nullptr), 0);
    EXPECT_EQ(Shown().find("LoadGame("), std::string::npos);
}

TEST_F(RaceRunTest, ReplayNamesWithoutANulAreCutTo63Characters) {
    char name[REPLAY_NAME_BYTES];
    memset(name, 'r', sizeof name);
    char path[300];
    ASSERT_TRUE(ReplayPath(name, path, sizeof path));
    EXPECT_EQ(strlen(path), strlen(BasePath) + 1 + 63);
    EXPECT_FALSE(ReplayPath(name, path, 20));
}

// A name shorter than the field, as a command line gives it, is read to its
// end and no further: the page after it cannot be read.
TEST_F(RaceRunTest, AShortReplayNameIsReadNoFurtherThanItsEnd) {
    const PageEndText name("zz");
    ASSERT_NE(name.get(), nullptr);
    char path[300];
    ASSERT_TRUE(ReplayPath(name.get(), path, sizeof path));
    EXPECT_EQ(std::string(path), std::string(BasePath) + "\\zz");
}

// The first pass is as long as the time since the loop started; it has no
// previous pass to rate itself against.
TEST_F(RaceRunTest, FramesAreEvenTicksFromTwoToTen) {
    struct Case {
        u32 gap;
        u16 ticks, fps;
    };
    for (Case c : {Case{1, 2, 100}, Case{25, 10, 4}, Case{0, 2, 100}, Case{6, 6, 16}, Case{10, 10, 10}}) {
        ASSERT_EQ(Race(4, {c.gap}), 0);
        ASSERT_EQ(frames.size(), 4u);
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].ticks, c.ticks) << c.gap << " frame " << k;
            if (k > 0) {
                EXPECT_EQ(frames[k].framesPerSecond, c.fps) << c.gap;
            }
        }
    }
}

TEST_F(RaceRunTest, OddTicksArePairedThroughTheCarryAndTheClockSetsTheRandomIndex) {
    ASSERT_EQ(Race(7, {3}), 0);
    ASSERT_EQ(frames.size(), 7u);
    const u16 ticks[] = {2, 4, 2, 4, 2, 4, 2};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(frames[k].ticks, ticks[k]) << k;
        EXPECT_EQ(frames[k].clock, 3 * (k + 1)) << k;
        EXPECT_EQ(frames[k].randomIndex, frames[k].clock & 1023) << k;
    }
    // A schedule that is not all odd: the carry waits for the next odd frame.
    ASSERT_EQ(Race(5, {3, 4, 5}), 0);
    const u16 mixed[] = {2, 4, 6, 2, 4};
    const u32 clock[] = {3, 7, 12, 15, 19};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(frames[k].ticks, mixed[k]) << k;
        EXPECT_EQ(frames[k].clock, clock[k]) << k;
    }
}

TEST_F(RaceRunTest, TheRandomIndexAtEachStepIsTheClocksLowBits) {
    // Each step starts the index at the clock's low bits and the computer
    // cars and the world draw up to a few hundred from there; an index left
    // running would drift.
    ASSERT_EQ(Race(300, {7, 9, 10}), 0);
    for (const SteppedFrame &f : frames) EXPECT_LT((f.randomIndex - (f.clock & 1023)) & 1023, 400u) << f.clock;
    EXPECT_GT(frames.back().clock, 1024u);
}

TEST_F(RaceRunTest, TimeInThePauseMenuIsNotRaceTime) {
    static i32 menus;
    menus = 0;
    GameConfig.Flags &= ~GCF_DEMO_RUN;  // a demo run gives the menu no time
    InGameMenuHook = [] {
        ++menus;
        HeadlessAdvance(5000000);
        HeadlessSetActive(true);
        HeadlessPressKey(SC_SPACE);  // continue
    };
    ASSERT_EQ(Race(6, {4}, [](i32 pass, bool) {
                  if (pass == 3) HeadlessSetActive(false);
                  if (pass == 4) HeadlessSetActive(true);
              }),
              0);
    EXPECT_EQ(menus, 1);
    for (const SteppedFrame &f : frames) EXPECT_LE(f.ticks, 4) << f.clock;
    EXPECT_LT(frames.back().clock, 40u);
}

TEST_F(RaceRunTest, AReplayKeepsItsTicksAndItsFramesAreNotCounted) {
    ASSERT_EQ(Race(10, {6}, [](i32 pass, bool) {
                  if (pass == 3) {
                      PlayBackActive = 1;
                      FrameTicks = 8;  // as the replay's frame records it
                  }
                  if (pass == 6) PlayBackActive = 0;
              }),
              0);
    ASSERT_EQ(frames.size(), 10u);
    for (size_t k = 3; k < 6; ++k) EXPECT_EQ(frames[k].ticks, 8) << k;
    EXPECT_EQ(frames[7].ticks, 6);
    EXPECT_EQ(loopFrames, 7);
    // While the player holds a frame the world stands still.
    ASSERT_EQ(Race(6, {4}, [](i32 pass, bool) { PlayBackPlaying = pass >= 2 && pass < 4; }), 0);
    PlayBackPlaying = 0;
    EXPECT_EQ(frames.size(), 4u);
}

// Leaving a replay brings the live race back paused (the menu comes up on the
// next pass): that pass moves nothing and, like the replay's, is not counted.
TEST_F(RaceRunTest, APassLeftPausedByTheReplaysEndIsNotCounted) {
    static i32 played, menus;
    played = menus = 0;
    GameConfig.Flags &= ~GCF_DEMO_RUN;  // a demo run gives the menu no time
    // A practice session: the cars move from the first pass, with no start
    // lights to wait for.
    GameConfig.RaceType = 0;
    PlayBackFrameHook = [](u16) -> i16 {
        if (++played < 3) return 0;
        PlayBackActive = 0;
        InGameMenuActive = 1;
        RacePaused = 1;
        return 1;
    };
    // The menu's own loop waits for a choice: continue at once.
    InGameMenuHook = [] {
        ++menus;
        HeadlessPressKey(SC_SPACE);
    };
    struct Seen {
        u32 clock;
        i32 x, occupancy;
        u16 paused;
    } seen[10]{};
    ASSERT_EQ(Race(9, {4},
                   [&](i32 pass, bool) {
                       if (pass == 2) PlayBackActive = 1;
                       seen[pass] = Seen{RaceClock, CarTable[3]->xp, OccupancyTotal(), RacePaused};
                   }),
              0);
    PlayBackFrameHook = nullptr;
    EXPECT_EQ(played, 3);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(seen[5].paused, 1);
    EXPECT_EQ(seen[5].clock, seen[4].clock);
    EXPECT_EQ(seen[5].x, seen[4].x);
    EXPECT_EQ(seen[5].occupancy, seen[4].occupancy);
    EXPECT_GT(seen[5].occupancy, 0);
    EXPECT_EQ(seen[6].paused, 0);
    EXPECT_NE(seen[6].clock, seen[5].clock);
    // Passes 1, 2 and 6 to 9: not the two replayed nor the paused one.
    EXPECT_EQ(loopFrames, 6);
}

TEST_F(RaceRunTest, DrawingLeavesTheHashLinesAlone) {
    for (u16 demo : {0, 1}) {
        DemoMode = demo;
        RaceDrawFrames = 0;
        ASSERT_EQ(Race(60, {4, 6}), 0);
        const std::vector<u32> undrawn = Hashes(frames);
        ASSERT_EQ(undrawn.size(), 60u);
        RaceDrawFrames = 1;
        ASSERT_EQ(Race(60, {4, 6}), 0);
        EXPECT_EQ(Hashes(frames), undrawn) << demo;
    }
    DemoMode = 0;
}

TEST_F(RaceRunTest, AnotherScheduleOrSeedGivesOtherLines) {
    ASSERT_EQ(Race(30, {4}), 0);
    const std::vector<u32> base = Hashes(frames);
    ASSERT_EQ(Race(30, {6}), 0);
    EXPECT_NE(Hashes(frames), base);
    GameConfig.RandomSeed ^= 0x5A5A;
    ASSERT_EQ(Race(30, {4}), 0);
    EXPECT_NE(Hashes(frames), base);
}

TEST_F(RaceRunTest, BlocksAreListedInOrderAndTheReplayFormLeavesOutExemptOnes) {
    static u32 lapTable[4] = {1, 2, 3, 4};
    static u32 shared[2] = {7, 8};
    std::vector<RaceStateBlockCrc> blocks;
    u32 full = 0, replay = 0, fullWithout = 0;
    ASSERT_EQ(Race(3, {4},
                   [&](i32 pass, bool) {
                       if (pass == 1) {
                           AddRaceStateBlock("shared", shared, sizeof shared, 0);
                           AddRaceStateBlock("laps", lapTable, sizeof lapTable, RaceBlockReplayExempt);
                       }
                       if (pass != 3) return;
                       RaceStateBlockCrc list[MAX_RACE_STATE_BLOCKS];
                       const u32 n = RaceStateBlockCrcs(list, MAX_RACE_STATE_BLOCKS);
                       blocks.assign(list, list + n);
                       full = RaceStateHash();
                       replay = RaceStateHash(true);
                       lapTable[0]++;
                       EXPECT_EQ(RaceStateHash(true), replay);
                       EXPECT_NE(RaceStateHash(), full);
                       lapTable[0]--;
                       // The weather's schedule is exempt as well.
                       WeatherState &weather = const_cast<WeatherState &>(CurrentWeather());
                       weather.WeatherClock++;
                       EXPECT_EQ(RaceStateHash(true), replay);
                       fullWithout = RaceStateHash();
                       weather.WeatherClock--;
                   }),
              0);
    // The race's own four, the blocks its parts register at loading (the
    // world's, the rules', the drivers'), then the test's two.
    ASSERT_GE(blocks.size(), 6u);
    const char *first[] = {"header", "cars", "models", "occupancy"};
    for (size_t k = 0; k < 4; ++k) EXPECT_STREQ(blocks[k].name, first[k]);
    EXPECT_STREQ(blocks[blocks.size() - 2].name, "shared");
    EXPECT_STREQ(blocks.back().name, "laps");
    std::set<std::string> names;
    for (const RaceStateBlockCrc &b : blocks) names.insert(b.name);
    for (const char *name : {"weather", "animations", "RaceVars", "LapTimes", "AICarStates", "CarContacts"})
        EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(full, replay);
    EXPECT_NE(full, fullWithout);
}

TEST_F(RaceRunTest, DrawingWordsOfTheCarsAreNotHashed) {
    ASSERT_EQ(Race(2, {4}, [](i32 pass, bool) {
                  if (pass != 2) return;
                  CarControl *c = CarTable[3];
                  const u32 before = RaceStateHash();
                  c->Flags ^= 0x130000;
                  c->ReverseViewFlag ^= 1;
                  c->PreferredView ^= 5;
                  c->ViewOffset[2] ^= 9;
                  EXPECT_EQ(RaceStateHash(), before);
                  c->Flags ^= 0x8;
                  EXPECT_NE(RaceStateHash(), before);
              }),
              0);
}

} // namespace
