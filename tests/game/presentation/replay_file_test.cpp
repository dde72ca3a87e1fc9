// The replay recorder's limits and the replay file: what is written, the names
// chosen, and every file the reader must refuse, cut or altered byte by byte
// from a real recording.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/replay.h"
#include "game/race/command_switches.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using Bytes = std::vector<u8>;

Bytes ReadAll(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string &name, const Bytes &bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}
bool Exists(const std::string &name) { return std::ifstream(name).good(); }

// Where a chunk's tag begins.
size_t TagAt(const Bytes &b, const char *tag) {
    for (size_t k = 0; k + 4 <= b.size(); ++k)
        if (!memcmp(&b[k], tag, 4)) return k;
    return std::string::npos;
}
template <typename T> void Put(Bytes &b, size_t at, T v) { memcpy(&b[at], &v, sizeof v); }
template <typename T> T Get(const Bytes &b, size_t at) {
    T v;
    memcpy(&v, &b[at], sizeof v);
    return v;
}

// Every engine handle can still be opened: none was left open.
bool NoHandleOpen() {
    u16 handles[MAXFILES];
    u16 opened = 0;
    for (; opened < MAXFILES; ++opened) {
        handles[opened] = FileOpen("probe.bin", "rb");
        if (handles[opened] == NO_HANDLE) break;
    }
    for (u16 k = 0; k < opened; ++k) FileClose(handles[k]);
    return opened == MAXFILES;
}

class ReplayFileTest : public RaceRunTest {
  protected:
    void SetUp() override {
        RaceRunTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) {
            HeadlessPressKey(SC_SPACE);
            HeadlessReleaseKey(SC_SPACE);
        });
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        ParseCommandSwitches("/c3", &GameConfig, 1);
        ParseCommandSwitches("/L1", &GameConfig, 1);
        GameConfig.RaceType = 2;
        WriteAll("probe.bin", {1});
    }
    void TearDown() override {
        SetFileFault(0, false);
        RaceRunTest::TearDown();
    }
    // A race of passes at 10 ticks; at its last pass, during its own frame,
    // the routine runs with the race loaded.
    void During(i32 passes, std::function<void()> at) {
        static std::function<void()> routine;
        static i32 last;
        routine = std::move(at);
        last = passes;
        Race(passes, {10}, [](i32 pass, bool) {
            if (pass == last && routine) routine();
        });
        routine = nullptr;
    }
    // A recording of the first 200 passes, saved: its name.
    std::string Saved() {
        std::string name;
        During(200, [&] { name = SavePlayBackFile(); });
        return name;
    }
};

TEST(ReplayRing, LengthFollowsTheLapsUpTo32) {
    const struct {
        i32 laps;
        u32 frames;
    } rows[] = {{1, 3600}, {40, 22200}, {99, 22200}, {32, 22200}, {0, 3000}};
    for (const auto &r : rows) EXPECT_EQ(PlayBackRingFrames(r.laps), r.frames) << r.laps;
}

TEST_F(ReplayFileTest, TheFileHoldsOneRefreshAtTheFirstFrameAndTheRaceState) {
    GameConfig.Weather = 0;
    const std::string name = Saved();
    ASSERT_FALSE(name.empty()) << ReplayCaption;
    const Bytes b = ReadAll(name);
    const size_t glob = TagAt(b, "GLOB");
    ASSERT_NE(glob, std::string::npos);
    const u32 frames = PlayBackRingFrames(1);
    ASSERT_EQ(Get<u32>(b, glob + 4), frames * 16);
    const u32 recorded = Get<u32>(b, TagAt(b, "IIND") + 4);
    EXPECT_GT(recorded, 50u);
    EXPECT_EQ(Get<u16>(b, TagAt(b, "FRME") + 4), recorded);
    for (u32 k = 0; k < frames; ++k) {
        const size_t e = glob + 8 + k * 16;
        EXPECT_EQ(Get<u16>(b, e + 2), k == 0 ? 1 : 0) << k;
        // Weather off: no rain level or spray stored.
        EXPECT_EQ(Get<u16>(b, e + 4), 0) << k;
        EXPECT_EQ(Get<u16>(b, e + 6), 0) << k;
        if (k < recorded) EXPECT_GE(Get<u16>(b, e), 2) << k;
        // Never written in so short a race (the grid's frames, dropped at the
        // start, lie below): zero, never stale memory.
        if (k >= 1000) EXPECT_EQ(Get<u32>(b, e + 8), 0u) << k;
    }
    // The race's own state between the computer cars' refreshes and the end.
    const size_t race = TagAt(b, "RACE");
    ASSERT_NE(race, std::string::npos);
    EXPECT_GT(race, TagAt(b, "AUTR"));
    EXPECT_EQ(race + 8 + Get<u32>(b, race + 4), TagAt(b, "ENDS"));
    EXPECT_EQ(TagAt(b, "ENDS") + 4, b.size());
}

TEST_F(ReplayFileTest, AnAutomaticDemoRunRecordsNothing) {
    GameConfig.Flags |= GCF_DEMO_RUN;
    u32 recorded = 99;
    During(200, [&] { recorded = PlayBackRecordIndex(); });
    EXPECT_EQ(recorded, 0u);
}

TEST_F(ReplayFileTest, AFullRingStopsTheRecording) {
    u32 recorded = 0, most = 0;
    bool full = false;
    // 4 ticks a frame: the ring of 3,600 frames fills before the time limit.
    Race(4200, {4}, [&](i32, bool) {
        recorded = PlayBackRecordIndex();
        if (recorded > most) most = recorded;
        full = full || PlayBackRingFull();
    });
    EXPECT_EQ(most, PlayBackRingFrames(1));
    EXPECT_TRUE(full);
    EXPECT_EQ(recorded, PlayBackRingFrames(1));
}

TEST_F(ReplayFileTest, NumbersTakenAreSkippedAndARaceWithoutComputerCarsEndsItsAutoChunkAtOnce) {
    ParseCommandSwitches("/c1", &GameConfig, 1);
    WriteAll("circuit0000.pbf", {0});
    WriteAll("circuit0001.pbf", {0});
    const std::string name = Saved();
    EXPECT_EQ(name, "circuit0002.pbf");
    const Bytes b = ReadAll(name);
    const size_t autr = TagAt(b, "AUTR");
    ASSERT_NE(autr, std::string::npos);
    EXPECT_EQ(memcmp(&b[autr + 4], "RACE", 4), 0);
}

TEST_F(ReplayFileTest, AFailedSaveLeavesNoFileAndSaysSo) {
    // A directory that is not there, then a write that fails.
    std::string name = "unset";
    During(200, [&] {
        char kept[sizeof BasePath];
        strcpy(kept, BasePath);
        strcpy(BasePath, "nowhere\\");
        name = SavePlayBackFile();
        strcpy(BasePath, kept);
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(std::string(ReplayCaption).rfind("CANNOT SAVE ", 0), 0u) << ReplayCaption;
    During(200, [&] {
        SetFileFault(3, false);
        name = SavePlayBackFile();
        SetFileFault(0, false);
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(std::string(ReplayCaption).rfind("CANNOT SAVE ", 0), 0u) << ReplayCaption;
    EXPECT_FALSE(Exists("circuit0000.pbf"));
    EXPECT_FALSE(Exists("circuit0000.pbf.tmp"));
    // No frame recorded since the recording restarted: nothing to save.
    During(5, [&] {
        ResetPlayBack();
        name = SavePlayBackFile();
    });
    EXPECT_EQ(name, "");
    EXPECT_FALSE(Exists("circuit0000.pbf"));
}

// The input record keeps the pit tyres and the tyre-change request the gear
// shift resolution reads, beside the byte flags.
TEST_F(ReplayFileTest, AnInputKeepsTheTyreRequestBesideThePitTyres) {
    u32 index = 0;
    std::string name;
    During(200, [&] {
        CarControl *c = CarTable[UserCarRecord];
        c->PitTyres = 2;
        c->ChangeTyreFlag = 1;
        c->UpGearFlag = 0;
        c->DnGearFlag = 1;
        c->HandBrakeFlag = 1;
        c->AutoGearFlag = 1;
        c->steer = -1234;
        index = PlayBackRecordIndex();
        RecordPlayBackFrame(0);
        name = SavePlayBackFile();
    });
    ASSERT_FALSE(name.empty());
    const Bytes b = ReadAll(name);
    const size_t in = TagAt(b, "USRI") + 4 + index * 8;
    EXPECT_EQ(Get<i16>(b, in), -1234);
    EXPECT_EQ(b[in + 6], 0x82);
    EXPECT_EQ(b[in + 7] & 0x8B, 0x8A);  // gear down, handbrake, automatic; no gear up
}

TEST_F(ReplayFileTest, TheReaderRefusesEveryDamagedFile) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    const Bytes good = ReadAll(name);
    const u32 n = PlayBackRingFrames(1);
    auto at = [&](const char *tag) { return TagAt(good, tag); };
    struct Row {
        std::string what;
        std::function<void(Bytes &)> damage;
    };
    std::vector<Row> rows = {
        {"Vehicles", [&](Bytes &b) { Put<i16>(b, 4 + offsetof(GameConfigRecord, Vehicles), 4); }},
        {"a type flipped", [&](Bytes &b) { Put<u16>(b, at("TYPE") + 4, (u16)(3 - Get<u16>(b, at("TYPE") + 4))); }},
        {"REFR 2", [&](Bytes &b) { Put<u16>(b, at("REFR") + 4, 2); }},
        {"FRME 0", [&](Bytes &b) { Put<u16>(b, at("FRME") + 4, 0); }},
        {"FRME N+1", [&](Bytes &b) { Put<u16>(b, at("FRME") + 4, (u16)(n + 1)); }},
        {"GLOB count", [&](Bytes &b) { Put<u32>(b, at("GLOB") + 4, n * 16 - 16); }},
        {"oldest slot", [&](Bytes &b) { Put<u32>(b, at("PBRF") + 4, 1); }},
        {"start frame", [&](Bytes &b) { Put<u32>(b, at("PBRF") + 8, n); }},
        {"record index 0", [&](Bytes &b) { Put<u32>(b, at("IIND") + 4, 0); }},
        {"record index N+1", [&](Bytes &b) { Put<u32>(b, at("IIND") + 4, n + 1); }},
        {"next slot", [&](Bytes &b) { Put<u32>(b, at("IIND") + 8, 2); }},
        {"a mark", [&](Bytes &b) { Put<u32>(b, at("MARK") + 4 + 16, n); }},
        {"refresh frame", [&](Bytes &b) { Put<u32>(b, at("AUTR") - 4, n); }},
        {"RACE count", [&](Bytes &b) { Put<u32>(b, at("RACE") + 4, Get<u32>(b, at("RACE") + 4) + 4); }},
        {"cut in USRR", [&](Bytes &b) { b.resize(at("USRR") + 100); }},
        {"cut in AUTR", [&](Bytes &b) { b.resize(at("AUTR") + 400); }},
        {"cut before ENDS", [&](Bytes &b) { b.resize(b.size() - 2); }},
    };
    for (const char *tag : {"DATA", "CARS", "FRME", "REFR", "PBRF", "IIND", "MARK", "TYPE", "GLOB", "USRI", "USRR",
                            "AUTR", "RACE", "ENDS"})
        rows.push_back({std::string("tag ") + tag, [&, tag](Bytes &b) { b[at(tag) + 1] ^= 0x20; }});
    During(3, [&] {
        for (const Row &row : rows) {
            Bytes bad = good;
            row.damage(bad);
            WriteAll("bad.pbf", bad);
            EXPECT_EQ(LoadPlayBackFile("bad.pbf"), -1) << row.what;
            EXPECT_TRUE(NoHandleOpen()) << row.what;
            EXPECT_EQ(PlayBackActive, 0) << row.what;
        }
        ReplayCaption[0] = 0;
        EXPECT_EQ(LoadPlayBackFile("missing.pbf"), -1);
        EXPECT_EQ(std::string(ReplayCaption), "CANNOT OPEN MISSING.PBF");
        EXPECT_TRUE(NoHandleOpen());
        // The untouched file loads and leaves the player ready to watch.
        WriteAll("good.pbf", good);
        EXPECT_EQ(LoadPlayBackFile("good.pbf"), 0);
        EXPECT_EQ(PlayBackActive, 1);
        EXPECT_EQ(PlayBackCommand, 6);
        EXPECT_TRUE(NoHandleOpen());
        PlayBackActive = 0;
    });
}

TEST_F(ReplayFileTest, TheHeaderRefusesSettingsNoRaceCanTake) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    const Bytes good = ReadAll(name);
    auto word = [](size_t offset, i16 value) {
        return std::function<void(Bytes &)>([=](Bytes &b) { Put<i16>(b, 4 + offset, value); });
    };
    const struct {
        const char *what;
        std::function<void(Bytes &)> damage;
    } rows[] = {
        {"Vehicles 0", word(offsetof(GameConfigRecord, Vehicles), 0)},
        {"Vehicles 25", word(offsetof(GameConfigRecord, Vehicles), 25)},
        {"Players 0", word(offsetof(GameConfigRecord, Players), 0)},
        {"Players 3", word(offsetof(GameConfigRecord, Players), 3)},
        {"RaceType 3", word(offsetof(GameConfigRecord, RaceType), 3)},
        {"RaceType -1", word(offsetof(GameConfigRecord, RaceType), -1)},
        {"an unused track", word(offsetof(GameConfigRecord, Track), 17)},
        {"Multiplayer 1", word(offsetof(GameConfigRecord, Multiplayer), 1)},
        {"no CARS", [](Bytes &b) { b[4 + sizeof(GameConfigRecord)] = 'X'; }},
        {"cut DATA", [](Bytes &b) { b.resize(100); }},
    };
    static GameConfigRecord config;
    for (const auto &row : rows) {
        Bytes bad = good;
        row.damage(bad);
        WriteAll("bad.pbf", bad);
        memset(&config, 0x5A, sizeof config);
        EXPECT_EQ(ReadPlayBackHeader("bad.pbf", &config), -1) << row.what;
        EXPECT_EQ(config.Vehicles, 0x5A5A) << row.what;
        EXPECT_TRUE(NoHandleOpen()) << row.what;
    }
    EXPECT_EQ(ReadPlayBackHeader(name.c_str(), &config), 0);
    EXPECT_EQ(config.Vehicles, 3);
}

} // namespace
