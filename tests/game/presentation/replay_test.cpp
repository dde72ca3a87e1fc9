// The replay as a whole: a race played back frame for frame gives the live
// race's state hashes, after the race, from a saved file and from the
// in-race menu, and leaving it brings the live race back as it was.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <vector>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/replay.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/controls.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/weather.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

struct HashedFrame {
    u32 clock;
    u32 hash;
    bool operator==(const HashedFrame &) const = default;
};

// Player 1's keys: left, right, throttle, brake, gear up, gear down, look
// back, tyres.
constexpr u8 KEY_LEFT = 51, KEY_RIGHT = 52, KEY_THROTTLE = 30, KEY_BRAKE = 44, KEY_UP = 25,
             KEY_DOWN = 38, KEY_TYRES = 29;

// What the driver does at each pass: throttle on, then steering, braking,
// shifts and a tyre change.
void DriverKeys(i32 pass) {
    struct Span {
        u8 key;
        i32 from, to;
    };
    static const Span spans[] = {
        {KEY_THROTTLE, 5, 1 << 30}, {KEY_UP, 120, 124},   {KEY_LEFT, 200, 230},  {KEY_RIGHT, 260, 300},
        {KEY_BRAKE, 320, 360},   {KEY_DOWN, 380, 384}, {KEY_TYRES, 420, 424}, {KEY_UP, 500, 504},
        {KEY_LEFT, 600, 640},    {KEY_BRAKE, 700, 720},
    };
    for (const Span &s : spans) {
        if (pass == s.from) HeadlessPressKey(s.key);
        if (pass == s.to) HeadlessReleaseKey(s.key);
    }
}

class ReplayRunTest : public RaceRunTest {
  protected:
    void SetUp() override {
        RaceRunTest::SetUp();
        // A report's wait is answered with a typed Space: held, it would leave
        // the replay at its first frame.
        HeadlessSetStarvedHandler([](const char *) {
            HeadlessPressKey(SC_SPACE);
            HeadlessReleaseKey(SC_SPACE);
        });
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        ParseCommandSwitches("/c6", &GameConfig, 1);
        ParseCommandSwitches("/L1", &GameConfig, 1);
        GameConfig.RaceType = 2;
        GameConfig.Weather = 2;
        GameConfig.NoReplayAfterRace = 0;
        // The steering and brake assists keep the car on the road between
        // the driver's own inputs, so that it finishes its lap.
        for (u16 p = 0; p < 8; ++p) GameConfig.SteeringAssist[p] = GameConfig.AutoBrake[p] = 1;
        atStart = [] { memcpy(LiveControls[0], ControlSets[3], sizeof LiveControls[0]); };
    }
    void TearDown() override {
        PlayBackStartStateKept = true;
        RaceRunTest::TearDown();
    }

    // One event; every stepped frame's replay-form hash goes to the live or
    // the replay list.
    void Run(i32 passes, std::vector<u32> ticks, const ReplayList *list = nullptr,
             std::function<void(i32)> extra = {}) {
        live.clear();
        replayed.clear();
        // Each race starts with the driver's hands off: keys held at the end
        // of the race before would reach this one's first frame.
        for (u8 key : {KEY_LEFT, KEY_RIGHT, KEY_THROTTLE, KEY_BRAKE, KEY_UP, KEY_DOWN, KEY_TYRES})
            HeadlessReleaseKey(key);
        static ReplayRunTest *self;
        self = this;
        self->extra = std::move(extra);
        lastPlayed = 0;
        recorded = playedMost = limitClock = 0;
        if (list) {
            replayList = list;
        }
        auto each = [](i32 pass, bool stepped) {
            DriverKeys(pass);
            const bool played = PlayBackFramesPlayed() != self->lastPlayed;
            self->lastPlayed = PlayBackFramesPlayed();
            if (PlayBackActive && !self->recorded) self->recorded = PlayBackRecordIndex();
            if (StartCountdown == 0 && !self->limitClock) self->limitClock = RaceClock;
            if (PlayBackFramesPlayed() > self->playedMost) self->playedMost = PlayBackFramesPlayed();
            if (stepped) (played ? self->replayed : self->live).push_back({RaceClock, RaceStateHash(true)});
            if (self->extra) self->extra(pass);
        };
        if (list) {
            RunList(passes, std::move(ticks), each);
        } else {
            Race(passes, std::move(ticks), each);
        }
    }

    void RunList(i32 passes, std::vector<u32> ticks, std::function<void(i32, bool)> each);

    // The replayed frames are the live ones from the first recorded frame on.
    void ExpectReplayMatches(const std::vector<HashedFrame> &from, u32 limit) {
        ASSERT_FALSE(replayed.empty());
        size_t start = 0;
        while (start < from.size() && from[start].clock != replayed[0].clock) ++start;
        ASSERT_LT(start, from.size());
        ASSERT_LE(start + replayed.size(), from.size());
        for (size_t k = 0; k < replayed.size() && (!limit || replayed[k].clock < limit); ++k)
            ASSERT_EQ(replayed[k], from[start + k]) << "replay frame " << k << " clock " << replayed[k].clock;
    }

    std::vector<HashedFrame> live, replayed;
    std::function<void(i32)> extra;
    u32 lastPlayed = 0, recorded = 0, playedMost = 0;
    // The clock of the frame the session's time limit ran out in (0: it did
    // not): only the live race finishes its cars there.
    u32 limitClock = 0;
    const ReplayList *replayList = nullptr;
};

i32 ListPasses, ListLimit;
std::function<void(i32, bool)> ListEach;
std::vector<u32> ListTicks;
size_t ListNext;

void ReplayRunTest::RunList(i32 passes, std::vector<u32> ticks, std::function<void(i32, bool)> each) {
    ListPasses = 0;
    ListLimit = passes;
    ListEach = std::move(each);
    ListTicks = std::move(ticks);
    ListNext = 0;
    RaceLoopStartHook = [] { HeadlessAdvance((u64)ListTicks[ListNext++ % ListTicks.size()] * 10000); };
    RaceLoopHook = [](bool stepped) -> i32 {
        ListEach(++ListPasses, stepped);
        if (ListPasses >= ListLimit) return 1;
        HeadlessAdvance((u64)ListTicks[ListNext++ % ListTicks.size()] * 10000);
        return 0;
    };
    RunGame(&GameConfig, replayList, nullptr);
    RaceLoopHook = nullptr;
    RaceLoopStartHook = nullptr;
}

TEST_F(ReplayRunTest, TheAfterRaceReplayHashesAsTheLiveRaceFrameForFrame) {
    Run(9000, {10});
    ASSERT_GT(live.size(), 300u);
    ExpectReplayMatches(live, limitClock);
    // Every recorded frame is played; the last is held, then the replay ends.
    EXPECT_EQ(playedMost, recorded);
    EXPECT_EQ(replayed.size() + 1, (size_t)recorded);
}

TEST_F(ReplayRunTest, ASavedReplayLoadedIntoAFreshRaceHashesTheSame) {
    std::string saved, caption;
    Run(9000, {10}, nullptr, [&](i32) {
        if (PlayBackActive && saved.empty()) {
            saved = SavePlayBackFile();
            caption = ReplayCaption;
        }
    });
    ASSERT_FALSE(saved.empty()) << caption;
    std::string name = BasePath + saved;
    for (char &c : name) c = (char)toupper((unsigned char)c);
    EXPECT_EQ(caption, "REPLAY SAVED AS " + name);
    const std::vector<HashedFrame> original = live;
    const u32 limit = limitClock;
    static ReplayList list;
    list.count = 1;
    snprintf(list.names[0], sizeof list.names[0], "%s", saved.c_str());
    // The stored settings set the race up, whatever the set-up is now.
    ParseCommandSwitches("/c3", &GameConfig, 1);
    Run(9000, {4}, &list);
    // The one live frame is the pass that ends the race after the replay.
    EXPECT_LE(live.size(), 1u);
    ExpectReplayMatches(original, limit);
}

TEST_F(ReplayRunTest, WithoutTheRaceStateTheFileReplayDiverges) {
    std::string saved;
    Run(9000, {10}, nullptr, [&](i32) {
        if (PlayBackActive && saved.empty()) saved = SavePlayBackFile();
    });
    ASSERT_FALSE(saved.empty());
    const std::vector<HashedFrame> original = live;
    static ReplayList list;
    list.count = 1;
    snprintf(list.names[0], sizeof list.names[0], "%s", saved.c_str());
    PlayBackStartStateKept = false;
    Run(9000, {4}, &list);
    size_t start = 0;
    while (start < original.size() && original[start].clock != (replayed.empty() ? 0 : replayed[0].clock)) ++start;
    size_t same = 0;
    while (same < replayed.size() && start + same < original.size() && replayed[same] == original[start + same])
        ++same;
    EXPECT_LT(same, replayed.size());
}

// Watching from the menu at mid-race and leaving: the live race goes on as if
// nobody had watched.
TEST_F(ReplayRunTest, WatchingFromTheMenuLeavesTheLiveRaceAsItWas) {
    GameConfig.Weather = 0;
    // A race writes the player's odometer and choices back into the settings:
    // both races start from the same ones.
    static GameConfigRecord settings;
    settings = GameConfig;
    Run(1500, {4});
    const std::vector<HashedFrame> unwatched = live;
    GameConfig = settings;
    static i32 menus;
    static bool asked;
    static u32 clockBefore, clockAfter;
    static u16 pausedAfter;
    menus = 0;
    asked = false;
    InGameMenuHook = [] {
        // The menu at the start is answered as in the unwatched race.
        if (!asked) return;
        ++menus;
        // The menu asked for starts the replay, the one after it continues.
        HeadlessPressKey(menus == 1 ? 19 : SC_SPACE);
        HeadlessReleaseKey(menus == 1 ? 19 : SC_SPACE);
    };
    Run(1500, {4}, nullptr, [](i32 pass) {
        if (pass == 700) {
            asked = true;
            RacePaused = 1;
            clockBefore = RaceClock;
        }
        if (RacePaused && !PlayBackActive && menus == 1) {
            clockAfter = RaceClock;
            pausedAfter = RacePaused;
        }
    });
    InGameMenuHook = nullptr;
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(pausedAfter, 1);
    EXPECT_EQ(clockAfter, clockBefore);
    ASSERT_GT(replayed.size(), 100u);
    ExpectReplayMatches(unwatched, 0);
    // The live frames, before and after the watching, are the unwatched run's.
    ASSERT_GT(live.size(), 900u);
    for (size_t k = 0; k < live.size() && k < unwatched.size(); ++k)
        ASSERT_EQ(live[k], unwatched[k]) << "live frame " << k;
}

// The replay runs under command 6, holds its last frame under 4 and is left by
// 9; its view changes every 800 ticks until keypad 0 fixes it.
TEST_F(ReplayRunTest, TheReplaysCommandsAndItsChangingViews) {
    static std::vector<u16> commands;
    static i32 changes, changesAfterFixing, replayPasses;
    static u16 lastView;
    static bool fixed;
    commands.clear();
    changes = changesAfterFixing = replayPasses = 0;
    fixed = false;
    lastView = 0xFFFF;
    Run(9000, {10}, nullptr, [](i32) {
        if (!PlayBackActive && commands.empty()) return;
        if (commands.empty() || commands.back() != PlayBackCommand) commands.push_back(PlayBackCommand);
        if (!PlayBackActive || !CameraControls[0]) return;
        ++replayPasses;
        const u16 view = CameraControls[0]->View;
        if (lastView != 0xFFFF && view != lastView) (fixed ? changesAfterFixing : changes) += 1;
        lastView = view;
        if (replayPasses == 400) HeadlessPressKey(82);
        if (replayPasses == 401) {
            HeadlessReleaseKey(82);
            fixed = true;
            EXPECT_FALSE(ReplayCamerasOn());
        }
    });
    EXPECT_EQ(commands, (std::vector<u16>{6, 4, 9}));
    // 400 passes of 10 ticks: a change every 80 passes.
    EXPECT_GE(changes, 4);
    EXPECT_LE(changes, 6);
    EXPECT_EQ(changesAfterFixing, 0);
}

// A race of computer cars only has no user car to replay: it ends as a race
// without a replay does.
TEST_F(ReplayRunTest, AComputerOnlyRaceReportsAndEnds) {
    GameConfig.Flags |= GCF_DEMO_RUN;
    StartCountdown = 0;
    Run(20000, {10});
    EXPECT_NE(Shown().find("PlayBack() No user cars !\n"), std::string::npos);
    EXPECT_TRUE(replayed.empty());
    EXPECT_LT(live.size(), 20000u);
}

} // namespace
