// The replay recorder's limits and the replay file: what is written, the names
// chosen, and every file the reader must refuse, cut or altered byte by byte
// from a real recording.
#include <gtest/gtest.h>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_limits.h"
#include "game/presentation/replay_state.h"
#include "game/race/ai_decide.h"
#include "game/race/car_model.h"
#include "game/track/car_effects.h"
#include "game/race/command_switches.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using Bytes = std::vector<u8>;

// The game names files with "\\"; the disc's folders are split by "/".
std::string OnDisc(std::string name) {
    // The parameter is a copy, so the caller's string keeps its backslashes: "circuit\0002.pbf"
    // goes to the host file system as "circuit/0002.pbf".
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}
// A file that can't be opened gives an empty vector, not an error, so a test that needs the
// contents checks the name or finds a tag first. Binary mode keeps offsets in the vector equal to
// offsets in the file.
Bytes ReadAll(const std::string &name) {
    std::ifstream in(OnDisc(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Truncation matters because the damage tables write "bad.pbf" again for each row: without it a
// short, cut file would keep the tail of the longer one before it. The stream flushes and closes
// on return, before the loader opens the name.
void WriteAll(const std::string &name, const Bytes &bytes) {
    std::ofstream out(OnDisc(name), std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}
bool Exists(const std::string &name) { return std::ifstream(OnDisc(name)).good(); }

// Where a chunk's tag begins.
size_t TagAt(const Bytes &b, const char *tag) {
    // Writing the bound as k + 4 <= size keeps a buffer of under four bytes out of the loop, where
    // size() - 4 would wrap to a huge unsigned number. The scan knows nothing of chunk bounds: the
    // first four matching bytes win.
    for (size_t k = 0; k + 4 <= b.size(); ++k)
        if (!memcmp(&b[k], tag, 4)) return k;
    return std::string::npos;
}
// The type of v decides how many bytes change, so callers name it or cast the value: Put<i16>
// alters two bytes, Put<u32> four. Copying with memcpy allows offsets that aren't aligned for T.
// Neither Put nor Get checks the range; the offset plus the size must lie within the buffer.
template <typename T> void Put(Bytes &b, size_t at, T v) { memcpy(&b[at], &v, sizeof v); }
template <typename T> T Get(const Bytes &b, size_t at) {
    T v;
    memcpy(&v, &b[at], sizeof v);
    return v;
}

// Every engine handle can still be opened: none was left open.
bool NoHandleOpen() {
    // Opens the same file until the engine refuses. All MAXFILES opens succeed only when no handle
    // was in use beforehand, so one leaked handle makes the count fall short by one. It needs
    // "probe.bin", which SetUp writes; if that were missing, the first open would fail and look
    // like a leak.
    u16 handles[MAXFILES];
    u16 opened = 0;
    for (; opened < MAXFILES; ++opened) {
        handles[opened] = FileOpen("probe.bin", "rb");
        if (handles[opened] == NO_HANDLE) break;
    }
    // The handles opened here are closed whatever the result, so the probe can be repeated after
    // each damaged file without causing the shortage it looks for.
    for (u16 k = 0; k < opened; ++k) FileClose(handles[k]);
    return opened == MAXFILES;
}

// Fixture for recording, saving and reloading replays on a race of three cars and one lap. Tests
// usually make one short race to save a file, damage its bytes outside the race, then run a second
// short race in which the loader is called, since loading compares the file with the race in
// memory.
class ReplayFileTest : public RaceRunTest {
  protected:
    void SetUp() override {
        RaceRunTest::SetUp();
        // Each call gives a whole key stroke, press then release, so Space isn't left held down
        // between calls.
        HeadlessSetStarvedHandler([](const char *) {
            HeadlessPressKey(SC_SPACE);
            HeadlessReleaseKey(SC_SPACE);
        });
        // The recorder stores nothing while this flag is set, so it has to be cleared for there to
        // be anything to save; the demo run test sets it again.
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        // Three cars and one lap are figures the tests rely on: refusals say "the race has 3
        // cars", and ring sizes are worked out with PlayBackRingFrames(1).
        ParseCommandSwitches("/c3", &GameConfig, 1);
        ParseCommandSwitches("/L1", &GameConfig, 1);
        GameConfig.RaceType = 2;
        WriteAll("probe.bin", {1});
    }
    void TearDown() override {
        // Disarms the file fault even when a test left early, so that the base teardown and later
        // tests don't run with it.
        SetFileFault(0, false);
        RaceRunTest::TearDown();
    }
    // A race of passes at 10 ticks; at its last pass, during its own frame,
    // the routine runs with the race loaded.
    void During(i32 passes, std::function<void()> at) {
        // The callback handed to Race captures nothing and reaches the routine and its pass
        // through these statics. Each call overwrites both, so During can't be called from inside
        // a routine it is running.
        static std::function<void()> routine;
        static i32 last;
        routine = std::move(at);
        last = passes;
        Race(passes, {10}, [](i32 pass, bool) {
            if (pass == last && routine) routine();
        });
        // The routine usually holds references to the calling test's locals; dropping it here
        // keeps them from outliving that test in static storage.
        routine = nullptr;
    }
    // A recording of the first 200 passes, saved: its name.
    std::string Saved() {
        // Stays empty if the save fails or the race ends before pass 200, which is why callers
        // assert on the name before they read the file.
        std::string name;
        During(200, [&] { name = SavePlayBackFile(); });
        return name;
    }
};

// The rows fit 3000 + 600 * laps with laps capped at 32: one lap gives 3600, 32 give 3000 + 19200
// = 22200, and 40 or 99 give the same 22200. No laps still leaves 3000 frames.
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
    // The whole ring is written, not just the frames recorded: one lap gives 3600 entries of 16
    // bytes, so the GLOB count is 57600 even after a race of 200 passes.
    const u32 frames = PlayBackRingFrames(1);
    ASSERT_EQ(Get<u32>(b, glob + 4), frames * 16);
    // The frame count is stored twice, as 32 bits in IIND and as 16 bits in FRME, and the two must
    // agree.
    const u32 recorded = Get<u32>(b, TagAt(b, "IIND") + 4);
    EXPECT_GT(recorded, 50u);
    EXPECT_EQ(Get<u16>(b, TagAt(b, "FRME") + 4), recorded);
    for (u32 k = 0; k < frames; ++k) {
        // Entries start 8 bytes past the tag, after the tag itself and the byte count. Within an
        // entry the ticks are at 0, the refresh mark at 2 and the clock at 8; entry 3, for
        // example, begins at glob + 56.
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
    // The RACE count covers exactly the bytes up to ENDS: 4 for the tag, 4 for the count, then the
    // data. ENDS has no data of its own, so its four letters are the last bytes of the file.
    EXPECT_EQ(race + 8 + Get<u32>(b, race + 4), TagAt(b, "ENDS"));
    EXPECT_EQ(TagAt(b, "ENDS") + 4, b.size());
}

TEST_F(ReplayFileTest, AnAutomaticDemoRunRecordsNothing) {
    GameConfig.Flags |= GCF_DEMO_RUN;
    // Starts at a value the test would reject, so a race that ended before the routine ran can't
    // pass as one that recorded nothing.
    u32 recorded = 99;
    During(200, [&] { recorded = PlayBackRecordIndex(); });
    EXPECT_EQ(recorded, 0u);
}

TEST_F(ReplayFileTest, AFullRingStopsTheRecording) {
    // The index is sampled on each pass and its peak kept apart from its last value. A recorder
    // that wrapped to slot 0 or started over could still peak at 3600, but would then end the race
    // on a lower number.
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
    // With just one car there are no computer cars to store. AUTR has no count field, so the next
    // tag follows straight after its own four letters, which the last check of this test looks
    // for.
    ParseCommandSwitches("/c1", &GameConfig, 1);
    // In the track's directory, named after it: "circuit\" and a number.
    WriteAll("circuit/0000.pbf", {0});
    WriteAll("circuit/0001.pbf", {0});
    const std::string name = Saved();
    // The lowest free number is taken, and the name comes back in the game's backslash form;
    // ReadAll converts it.
    EXPECT_EQ(name, "circuit\\0002.pbf");
    const Bytes b = ReadAll(name);
    const size_t autr = TagAt(b, "AUTR");
    ASSERT_NE(autr, std::string::npos);
    EXPECT_EQ(memcmp(&b[autr + 4], "RACE", 4), 0);
}

TEST_F(ReplayFileTest, AFailedSaveLeavesNoFileAndSaysSo) {
    // A directory that is not there, then a write that fails.
    std::string name = "unset";
    // BasePath is put back before the routine returns because the race goes on using the global
    // after this save. The name starts as "unset", so an empty result can only come from the save
    // itself.
    During(200, [&] {
        char kept[sizeof BasePath];
        strcpy(kept, BasePath);
        strcpy(BasePath, "nowhere\\");
        name = SavePlayBackFile();
        strcpy(BasePath, kept);
    });
    EXPECT_EQ(name, "");
    // rfind with position 0 can match only at the start of the string, so this tests for a prefix
    // and leaves the rest of the caption free.
    EXPECT_EQ(std::string(ReplayCaption).rfind("CANNOT SAVE ", 0), 0u) << ReplayCaption;
    // The fault is armed just around the save, so the file work of loading and ending the race
    // isn't hit by it.
    During(200, [&] {
        SetFileFault(3, false);
        name = SavePlayBackFile();
        SetFileFault(0, false);
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(std::string(ReplayCaption).rfind("CANNOT SAVE ", 0), 0u) << ReplayCaption;
    EXPECT_FALSE(Exists("circuit/0000.pbf"));
    // Neither the final name nor the temporary one may remain: a leftover final file would also
    // take number 0000 from the next save.
    EXPECT_FALSE(Exists("circuit/0000.pbf.tmp"));
    // No frame recorded since the recording restarted: nothing to save.
    During(5, [&] {
        ResetPlayBack();
        name = SavePlayBackFile();
    });
    EXPECT_EQ(name, "");
    EXPECT_FALSE(Exists("circuit/0000.pbf"));
}

// The input record keeps the pit tyres and the tyre-change request the gear
// shift resolution reads, beside the byte flags.
TEST_F(ReplayFileTest, AnInputKeepsTheTyreRequestBesideThePitTyres) {
    u32 index = 0;
    std::string name;
    // The fields are set by hand and recorded at once, inside one routine, so no race step can
    // change them in between. The index is read before RecordPlayBackFrame because that call fills
    // the slot at the current index and moves on.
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
    // USRI has no count, so its 8-byte entries begin right after the tag; index 150 would lie at
    // tag + 4 + 1200. Steering is the first two bytes, and the packed flags are bytes 6 and 7.
    const size_t in = TagAt(b, "USRI") + 4 + index * 8;
    EXPECT_EQ(Get<i16>(b, in), -1234);
    // 0x82 is tyre choice 2 in the low bits plus the tyre-change request in the top bit. The mask
    // 0x8B on the next byte picks the four bits this test has set up; the other bits depend on the
    // race and aren't judged.
    EXPECT_EQ(b[in + 6], 0x82);
    EXPECT_EQ(b[in + 7] & 0x8B, 0x8A);  // gear down, handbrake, automatic; no gear up
}

// Each refusal says what it refuses: the chunk and the value, or where the
// file ends.
TEST_F(ReplayFileTest, TheReaderRefusesEveryDamagedFile) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    const Bytes good = ReadAll(name);
    const u32 n = PlayBackRingFrames(1);
    const std::string N = std::to_string(n);
    // Offsets are measured in the undamaged file. Each row starts from a fresh copy of it, so they
    // stay right whatever the damage does to a tag.
    auto at = [&](const char *tag) { return TagAt(good, tag); };
    auto byte = [](size_t offset) { return std::to_string(offset); };
    // Taking the type from 3 gives a different one: 1 becomes 2 and 2 becomes 1.
    const u16 firstType = Get<u16>(good, at("TYPE") + 4);
    const u32 raceCount = Get<u32>(good, at("RACE") + 4);
    struct Row {
        std::string what;
        std::function<void(Bytes &)> damage;
        std::string refusal;  // the whole reason given
    };
    auto u16At = [](size_t offset, u16 value) {
        // Captures by value because offset and value are parameters of the outer lambda, gone by
        // the time the row is run.
        return std::function<void(Bytes &)>([=](Bytes &b) { Put<u16>(b, offset, value); });
    };
    auto u32At = [](size_t offset, u32 value) {
        return std::function<void(Bytes &)>([=](Bytes &b) { Put<u32>(b, offset, value); });
    };
    // Offsets count from a chunk's tag, so + 4 is its first field and + 8 its second; DATA opens
    // the file, so its settings start at byte 4. The word just before AUTR is the refresh frame
    // that closes USRR. Limits differ by one between counts and positions: a ring of 3600 allows a
    // record index of 1 to 3600, but a start or refresh frame of 0 to 3599. CARS is signed, so
    // 0xFFFF is reported as -1.
    std::vector<Row> rows = {
        {"Vehicles", [&](Bytes &b) { Put<i16>(b, 4 + offsetof(GameConfigRecord, Vehicles), 4); },
         "DATA Vehicles 4, the race has 3 cars"},
        {"CARS 0", u16At(at("CARS") + 4, 0), "CARS 0, the race has 3 cars"},
        {"CARS -1", u16At(at("CARS") + 4, 0xFFFF), "CARS -1, the race has 3 cars"},
        {"CARS 32767", u16At(at("CARS") + 4, 32767), "CARS 32767, the race has 3 cars"},
        {"a type flipped", u16At(at("TYPE") + 4, (u16)(3 - firstType)),
         "TYPE " + std::to_string(3 - firstType) + " for car 0, of type " + std::to_string(firstType) + " in the race"},
        {"REFR 0", u16At(at("REFR") + 4, 0), "REFR 0, not 1"},
        {"REFR 2", u16At(at("REFR") + 4, 2), "REFR 2, not 1"},
        {"FRME 0", u16At(at("FRME") + 4, 0), "FRME 0, not 1 to " + N},
        {"FRME N+1", u16At(at("FRME") + 4, (u16)(n + 1)), "FRME " + std::to_string(n + 1) + ", not 1 to " + N},
        {"FRME 65535", u16At(at("FRME") + 4, 65535), "FRME 65535, not 1 to " + N},
        {"GLOB count", u32At(at("GLOB") + 4, n * 16 - 16),
         "GLOB count " + std::to_string(n * 16 - 16) + ", not " + std::to_string(n * 16)},
        {"oldest slot", u32At(at("PBRF") + 4, 1), "PBRF oldest slot 1, not 0"},
        {"start frame", u32At(at("PBRF") + 8, n), "PBRF start frame " + N + ", not below " + N},
        {"record index 0", u32At(at("IIND") + 4, 0), "IIND record index 0, not 1 to " + N},
        {"record index N+1", u32At(at("IIND") + 4, n + 1),
         "IIND record index " + std::to_string(n + 1) + ", not 1 to " + N},
        {"next slot", u32At(at("IIND") + 8, 2), "IIND next slot 2, not 0 or 1"},
        {"refresh frame", u32At(at("AUTR") - 4, n), "USRR Frame " + N + ", not below " + N},
        {"RACE count", u32At(at("RACE") + 4, raceCount + 4),
         "RACE count " + std::to_string(raceCount + 4) + ", not " + std::to_string(raceCount)},
        {"cut in USRR", [&](Bytes &b) { b.resize(at("USRR") + 100); },
         "truncated at byte " + byte(at("USRR") + 100) + " in USRR"},
        {"cut in AUTR", [&](Bytes &b) { b.resize(at("AUTR") + 400); },
         "truncated at byte " + byte(at("AUTR") + 400) + " in AUTR"},
        {"cut before ENDS", [&](Bytes &b) { b.resize(b.size() - 2); },
         "truncated at byte " + byte(good.size() - 2) + " in ENDS"},
    };
    const char *markWords[] = {"start position", "end position", "start slot", "end slot", "end frame", "start frame"};
    // MARK is six 32-bit words, named here in file order: k = 3 is "end slot", at tag + 16. The
    // ring length N is the first value past the valid positions, so it tests the edge of the
    // range.
    for (u32 k = 0; k < 6; ++k)
        rows.push_back({std::string("MARK ") + markWords[k], u32At(at("MARK") + 4 + 4 * k, n),
                        std::string("MARK ") + markWords[k] + " " + N + ", neither below " + N + " nor unset"});
    for (const char *tag : {"DATA", "CARS", "FRME", "REFR", "PBRF", "IIND", "MARK", "TYPE", "GLOB", "USRI", "USRR",
                            "AUTR", "RACE", "ENDS"}) {
        std::string changed = tag;
        // Flipping bit 0x20 changes the case of the second letter, "DATA" to "DaTA", so the chunk
        // keeps its length and only the tag is wrong.
        changed[1] ^= 0x20;
        // RACE may be left out of a file, so where it belongs the reader accepts either tag and
        // names both when it finds neither.
        const std::string expected = std::string(tag) == "RACE" ? "RACE or ENDS" : tag;
        // The loop's tag is copied into the lambda because the rows run after the loop has ended;
        // the good file and its offsets live on in the test and can be referred to.
        rows.push_back({std::string("tag ") + tag, [&, tag](Bytes &b) { b[at(tag) + 1] ^= 0x20; },
                        "no " + expected + " at byte " + byte(at(tag)) + ": \"" + changed + "\""});
        // Cut inside the tag, and right after it.
        for (size_t cut : {at(tag) + 2, at(tag) + 5}) {
            // ENDS is the last four bytes, so its second cut, tag + 5, is one past the file's
            // size. Resizing to that would lengthen the file instead of cutting it.
            if (cut >= good.size()) continue;
            rows.push_back({std::string("cut at ") + byte(cut), [cut](Bytes &b) { b.resize(cut); },
                            "truncated at byte " + byte(cut) + " in " + tag});
        }
    }
    // The rows run inside a loaded race because several refusals compare the file with it, such as
    // the number of cars and each car's type.
    During(3, [&] {
        for (const Row &row : rows) {
            // A fresh copy per row keeps damage from adding up, so the refusal can be tied to the
            // one change the row made.
            Bytes bad = good;
            row.damage(bad);
            WriteAll("bad.pbf", bad);
            EXPECT_EQ(LoadPlayBackFile("bad.pbf"), -1) << row.what;
            EXPECT_EQ(std::string(ReplayRefusal()), row.refusal) << row.what;
            EXPECT_TRUE(NoHandleOpen()) << row.what;
            EXPECT_EQ(PlayBackActive, 0) << row.what;
        }
        // Emptied first so that the text checked below must come from this load. The caption shows
        // the file name in capitals.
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

// A directory or a pipe is refused without being read: a pipe's open would
// wait for a writer, its reads for data.
TEST_F(ReplayFileTest, OnlyARegularFileIsRead) {
    ASSERT_EQ(mkdir("dir.pbf", 0755), 0);
    ASSERT_EQ(mkfifo("pipe.pbf", 0644), 0);
    // A writer with bytes waiting: a reader that went ahead would not wait,
    // and would find no replay.
    const int writer = open("pipe.pbf", O_RDWR | O_NONBLOCK);
    // On Linux a pipe opened for both reading and writing needs no other end; opened just for
    // writing without waiting, it would fail until a reader came.
    ASSERT_GE(writer, 0);
    // 64 bytes fit in the pipe's own buffer, so the write completes with nobody reading.
    const std::string junk(64, 'X');
    ASSERT_EQ(write(writer, junk.data(), junk.size()), (ssize_t)junk.size());
    static GameConfigRecord config;
    During(3, [&] {
        for (const char *name : {"dir.pbf", "pipe.pbf"}) {
            EXPECT_EQ(ReadPlayBackHeader(name, &config), -1) << name;
            EXPECT_EQ(std::string(ReplayRefusal()), "not a regular file") << name;
            EXPECT_EQ(LoadPlayBackFile(name), -1) << name;
            EXPECT_EQ(std::string(ReplayRefusal()), "not a regular file") << name;
            EXPECT_TRUE(NoHandleOpen()) << name;
        }
    });
    // Held open until both names have been tried, so the pipe has a writer and waiting data
    // throughout.
    close(writer);
}

// Every byte a snapshot puts back is judged by exactly one rule, and every
// block of the race's own state a replay puts back has a check its live state
// passes.
TEST_F(ReplayFileTest, EveryValueAReplayPutsBackIsJudged) {
    EXPECT_TRUE(ReplayRulesCoverTheRecords());
    bool fits = false;
    std::string why;
    During(3, [&] {
        // The same false goes to the size and to the save, so the buffer is exactly as long as the
        // image written to it.
        std::vector<u8> image(RaceBlockBytes(false));
        // Inside a lambda a failed ASSERT leaves just the lambda. The fits flag starts false, so
        // the test still fails at its last line.
        ASSERT_EQ(SaveRaceBlock(image.data(), (u32)image.size(), false), 0);
        char name[RACE_BLOCK_NAME_BYTES] = {};
        fits = RaceBlockImageFits(image.data(), (u32)image.size(), name);
        // Copied out because the buffer ends with the lambda; it is shown as the reason if the
        // image doesn't fit.
        why = name;
    });
    EXPECT_TRUE(fits) << why;
}

// A recording changed in one value at a time, each a value no race holds (or
// random bytes over a whole snapshot): refused, saying which, before the race
// runs from it; the file as written loads.
TEST_F(ReplayFileTest, TheReaderRefusesValuesNoRaceCanHold) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    const Bytes good = ReadAll(name);
    // AUTR, USRR and USRI data begin right after the tag, hence + 4; GLOB and RACE carry a 32-bit
    // count first, hence + 8. A chunk that gains or loses a count needs its offset changed here.
    const size_t autr = TagAt(good, "AUTR") + 4, usrr = TagAt(good, "USRR") + 4, glob = TagAt(good, "GLOB") + 8,
                 usri = TagAt(good, "USRI") + 4, race = TagAt(good, "RACE") + 8;
    // USRR holds the user car's record followed directly by its model.
    const size_t model = usrr + sizeof(CarControl);
    // The first computer car's record, the user car's, its model.
    auto car = [&](size_t field, auto value) {
        // The value's type sets how many bytes are overwritten, which is why the rows cast each
        // one to its field's type. No record stride is added, so it is the first computer car that
        // changes.
        return std::function<void(Bytes &)>([=](Bytes &b) { Put(b, autr + field, value); });
    };
    auto user = [&](size_t field, auto value) {
        return std::function<void(Bytes &)>([=](Bytes &b) { Put(b, usrr + field, value); });
    };
    auto noise = [](size_t at, size_t count) {
        return std::function<void(Bytes &)>([=](Bytes &b) {
            // A fixed formula stands in for random bytes, so a failure repeats exactly: k = 0, 1,
            // 2 give 0, 239, 222.
            for (size_t k = 0; k < count; ++k) b[at + k] = (u8)((k * 2654435761u) >> 11);
        });
    };
    u32 aiStates = 0, effects = 0;
    During(3, [&] {
        aiStates = RaceBlockOffset("AICarStates", false);
        effects = RaceBlockOffset("effects", false);
    });
    // Checked outside the routine, where a failed ASSERT ends the test; a row built on this value
    // would write far outside the file.
    ASSERT_NE(aiStates, 0xFFFFFFFFu);
    ASSERT_NE(effects, 0xFFFFFFFFu);
    struct Row {
        const char *what;
        std::function<void(Bytes &)> damage;
        const char *refusal;  // the start of the reason given
    };
    // Each refusal is only the start of the text, so noise over a record may be caught at
    // whichever field is judged first, as long as it begins "car ". Entry offsets use the strides
    // of their chunks: glob + 5 * 16 is frame 5's ticks, usri + 7 * 8 + 2 is input 7's brake. The
    // last two rows set a frame equal to the number recorded: with 180 frames, 180 is within the
    // ring but one past the last frame, 179.
    const Row rows[] = {
        {"a section far past the track", car(offsetof(CarControl, TrackSection), (i16)30000), "car TrackSection 30000"},
        {"a section below 0", car(offsetof(CarControl, TrackSection), (i16)-30000), "car TrackSection -30000"},
        {"the last section", car(offsetof(CarControl, LastSection), (i16)110), "car LastSection 110"},
        {"a lap no race reaches", car(offsetof(CarControl, Lap), (i16)32767), "car Lap 32767"},
        {"a place past the cars", car(offsetof(CarControl, RacePos), (i16)4), "car RacePos 4"},
        {"another model", car(offsetof(CarControl, ModelNum), (u16)7), "car ModelNum 7"},
        {"another car number", car(offsetof(CarControl, CarIndex), (u16)30), "car CarIndex 30"},
        {"far off the track", car(offsetof(CarControl, xp), (i32)0x40000000), "car xp 1073741824"},
        {"a skid trail past the table", car(offsetof(CarControl, SkidTrail), (u16)16), "car SkidTrail 16"},
        {"a gear past the top", car(offsetof(CarControl, AIGear), (i16)9), "car AIGear 9"},
        {"a wheel more than lost", car(offsetof(CarControl, PartDamage) + 4 * sizeof(i16), (i16)101),
         "car PartDamage 101"},
        {"noise over a computer car", noise(autr + CAR_VIEW_BLOCK_BYTES, sizeof(CarControl) - CAR_VIEW_BLOCK_BYTES),
         "car "},
        {"noise over the user car", noise(usrr + CAR_VIEW_BLOCK_BYTES, sizeof(CarControl) - CAR_VIEW_BLOCK_BYTES),
         "car "},
        {"the user car's lap", user(offsetof(CarControl, Lap), (i16)-1), "car Lap -1"},
        {"a weightless model", [=](Bytes &b) { Put(b, model + offsetof(CarModel, mass), (i16)0); }, "model mass 0"},
        {"an engine at no temperature",
         [=](Bytes &b) { Put(b, model + offsetof(CarModel, EngineTemp), std::nanf("")); }, "model EngineTemp"},
        {"fuel below empty", [=](Bytes &b) { Put(b, model + offsetof(CarModel, RemFuel), (i32)-5); },
         "model RemFuel -5"},
        {"a frame of 65535 ticks", [=](Bytes &b) { Put(b, glob + 5 * 16, (u16)65535); }, "frame ticks 65535"},
        {"a clock that jumps", [=](Bytes &b) { Put(b, glob + 9 * 16 + 8, Get<u32>(b, glob + 9 * 16 + 8) + 1000); },
         "frame clock"},
        {"a steering lock no wheel has", [=](Bytes &b) { Put(b, usri + 7 * 8, (i16)30000); }, "input steer 30000"},
        {"a brake past full", [=](Bytes &b) { Put(b, usri + 7 * 8 + 2, (u16)4096); }, "input brake 4096"},
        {"a throttle past full", [=](Bytes &b) { Put(b, usri + 7 * 8 + 4, (u16)4096); }, "input throttle 4096"},
        {"an action no driver takes",
         [=](Bytes &b) { Put(b, race + aiStates + offsetof(AICarState, action), (i16)5); },
         "race state AICarStates"},
        {"an effect's object", [=](Bytes &b) { Put(b, race + effects + offsetof(EffectSlot, Handle), (u16)3); },
         "race state effects"},
        {"a start frame past the recording",
         [&](Bytes &b) { Put(b, TagAt(b, "PBRF") + 8, Get<u32>(b, TagAt(b, "IIND") + 4)); },
         "PBRF start frame "},
        {"a user car's refresh past the recording",
         [&](Bytes &b) { Put(b, TagAt(b, "AUTR") - 4, Get<u32>(b, TagAt(b, "IIND") + 4)); }, "USRR Frame "},
    };
    During(3, [&] {
        for (const Row &row : rows) {
            Bytes bad = good;
            row.damage(bad);
            WriteAll("bad.pbf", bad);
            EXPECT_EQ(LoadPlayBackFile("bad.pbf"), -1) << row.what;
            EXPECT_EQ(std::string(ReplayRefusal()).rfind(row.refusal, 0), 0u) << row.what << ": " << ReplayRefusal();
            EXPECT_EQ(PlayBackActive, 0) << row.what;
        }
        WriteAll("good.pbf", good);
        EXPECT_EQ(LoadPlayBackFile("good.pbf"), 0) << ReplayRefusal();
        PlayBackActive = 0;
        // Cut inside a long chunk: the reader's refusal, not the file layer's
        // report without a name.
        Shown();
        // GLOB's data is 57600 bytes for one lap, so 30000 bytes in is well inside that chunk.
        WriteAll("cut.pbf", Bytes(good.begin(), good.begin() + (long)glob + 30000));
        EXPECT_EQ(LoadPlayBackFile("cut.pbf"), -1);
        EXPECT_EQ(Shown().find("Reading from file"), std::string::npos);
    });
}

// A file laid out without the race's own state is read, and the replay starts
// from the state of the race as loaded.
TEST_F(ReplayFileTest, AFileWithoutTheRaceStateTakesTheRaceAsLoaded) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    Bytes b = ReadAll(name);
    const size_t race = TagAt(b, "RACE"), ends = TagAt(b, "ENDS");
    ASSERT_LT(race, ends);
    // Removes the RACE tag, count and data together, so ENDS follows the computer cars' chunk
    // directly and the rest still parses.
    b.erase(b.begin() + (long)race, b.begin() + (long)ends);
    WriteAll("plain.pbf", b);
    bool same = false;
    During(3, [&] {
        // The state is copied before the load, so the comparison is with the race as it stood and
        // not with anything the load changed.
        std::vector<u8> loaded(RaceBlockBytes(false));
        ASSERT_EQ(SaveRaceBlock(loaded.data(), (u32)loaded.size(), false), 0);
        ASSERT_EQ(LoadPlayBackFile("plain.pbf"), 0) << ReplayRefusal();
        // Sizes are compared first, so memcmp runs only when both sides have that many bytes.
        same = PB.refreshRaceBytes == loaded.size() && !memcmp(PB.refreshRace, loaded.data(), loaded.size());
        PlayBackActive = 0;
    });
    EXPECT_TRUE(same);
}

// A recording whose last frame is its refresh frame counts one frame, and the
// file reads back.
TEST_F(ReplayFileTest, ARecordingEndingAtItsRefreshFrameHoldsOneFrame) {
    std::string name;
    During(200, [&] {
        // Drops what the 200 passes recorded. The single frame recorded next is then both the
        // refresh frame, 0, and the last one, giving a count of 1.
        ResetPlayBack();
        RecordPlayBackFrame(0);
        name = SavePlayBackFile();
    });
    ASSERT_FALSE(name.empty());
    const Bytes b = ReadAll(name);
    EXPECT_EQ(Get<u16>(b, TagAt(b, "FRME") + 4), 1);
    EXPECT_EQ(Get<u32>(b, TagAt(b, "PBRF") + 8), 0u);
    EXPECT_EQ(Get<u32>(b, TagAt(b, "IIND") + 4), 1u);
    i16 loaded = -1;
    // The load happens in a race of its own, and its result starts at -1, so a routine that didn't
    // run can't pass for success.
    During(3, [&] {
        loaded = LoadPlayBackFile(name.c_str());
        PlayBackActive = 0;
    });
    EXPECT_EQ(loaded, 0) << ReplayRefusal();
}

TEST_F(ReplayFileTest, TheHeaderRefusesSettingsNoRaceCanTake) {
    const std::string name = Saved();
    ASSERT_FALSE(name.empty());
    const Bytes good = ReadAll(name);
    // The settings record follows the four letters of DATA, so a field's place in the file is its
    // offset in the record plus 4.
    auto word = [](size_t offset, i16 value) {
        return std::function<void(Bytes &)>([=](Bytes &b) { Put<i16>(b, 4 + offset, value); });
    };
    const std::string cars = std::to_string(4 + sizeof(GameConfigRecord));
    // These limits hold without a race to compare with, so the rows run outside During. Array
    // fields are hit past their first element, with 2 bytes each: PlayerCars + 2 * 8 is element 8,
    // Positions + 4 is element 2. That shows the check goes through the array and not just its
    // start.
    const struct {
        const char *what;
        std::function<void(Bytes &)> damage;
        std::string refusal;  // the start of the reason given
    } rows[] = {
        {"Vehicles 0", word(offsetof(GameConfigRecord, Vehicles), 0), "settings Vehicles 0"},
        {"Vehicles 25", word(offsetof(GameConfigRecord, Vehicles), 25), "settings Vehicles 25"},
        {"Players 0", word(offsetof(GameConfigRecord, Players), 0), "settings Players 0"},
        {"Players 3", word(offsetof(GameConfigRecord, Players), 3), "settings Players 3"},
        {"RaceType 3", word(offsetof(GameConfigRecord, RaceType), 3), "settings RaceType 3"},
        {"RaceType -1", word(offsetof(GameConfigRecord, RaceType), -1), "settings RaceType -1"},
        {"an unused track", word(offsetof(GameConfigRecord, Track), 17), "settings Track 17"},
        {"Multiplayer 1", word(offsetof(GameConfigRecord, Multiplayer), 1), "settings Multiplayer 1"},
        {"Laps 0", word(offsetof(GameConfigRecord, Laps), 0), "settings Laps 0"},
        {"Laps 100", word(offsetof(GameConfigRecord, Laps), 100), "settings Laps 100"},
        {"player 1's car -1", word(offsetof(GameConfigRecord, PlayerCars) + 2 * 8, -1), "settings PlayerCars -1"},
        {"a model past the class's", word(offsetof(GameConfigRecord, ModelTypes) + 2, 16), "settings ModelTypes 16"},
        {"a grid slot past the grid", word(offsetof(GameConfigRecord, Positions) + 4, 32), "settings Positions 32"},
        {"an odometer below 0", word(offsetof(GameConfigRecord, Metreometers) + 2, -1), "settings Metreometers -"},
        {"a stationary limit that wraps", word(offsetof(GameConfigRecord, RemoveStationaryPlayersCount) + 2, -32768),
         "settings RemoveStationaryPlayersCount -"},
        {"no CARS", [](Bytes &b) { b[4 + sizeof(GameConfigRecord)] = 'X'; }, "no CARS at byte " + cars + ": \"XARS\""},
        {"cut DATA", [](Bytes &b) { b.resize(100); }, "truncated at byte 100 in DATA"},
        {"cut in CARS", [](Bytes &b) { b.resize(4 + sizeof(GameConfigRecord) + 3); },
         "truncated at byte " + std::to_string(4 + sizeof(GameConfigRecord) + 3) + " in CARS"},
    };
    static GameConfigRecord config;
    for (const auto &row : rows) {
        Bytes bad = good;
        row.damage(bad);
        WriteAll("bad.pbf", bad);
        // A known fill makes a partial write visible: after a refusal the two bytes of Vehicles
        // must still read 0x5A5A, so the caller's settings weren't touched.
        memset(&config, 0x5A, sizeof config);
        EXPECT_EQ(ReadPlayBackHeader("bad.pbf", &config), -1) << row.what;
        EXPECT_EQ(std::string(ReplayRefusal()).rfind(row.refusal, 0), 0u) << row.what << ": " << ReplayRefusal();
        EXPECT_EQ(config.Vehicles, 0x5A5A) << row.what;
        EXPECT_TRUE(NoHandleOpen()) << row.what;
    }
    // The record still holds the fill from the last refusal, so the 3 cars read next can come only
    // from the file.
    EXPECT_EQ(ReadPlayBackHeader(name.c_str(), &config), 0);
    EXPECT_EQ(config.Vehicles, 3);
    // The race is the file's; the screen, its depth and the controls stay
    // this machine's.
    Bytes other = good;
    Put<i16>(other, 4 + offsetof(GameConfigRecord, ScreenWidth), 30000);
    Put<i16>(other, 4 + offsetof(GameConfigRecord, ColourDepth), 9);
    Put<i16>(other, 4 + offsetof(GameConfigRecord, Laps), 3);
    WriteAll("other.pbf", other);
    // The machine's values, 800 and 1, are chosen to differ from the file's 30000 and 9, so it
    // shows which side each field was taken from. The caller must pass a record already filled
    // with its own settings, since those fields are kept as they are.
    config = GameConfig;
    config.ScreenWidth = 800;
    config.ColourDepth = 1;
    EXPECT_EQ(ReadPlayBackHeader("other.pbf", &config), 0) << ReplayRefusal();
    EXPECT_EQ(config.ScreenWidth, 800);
    EXPECT_EQ(config.ColourDepth, 1);
    EXPECT_EQ(config.Laps, 3);
}

} // namespace
