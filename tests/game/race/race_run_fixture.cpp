// Fixture of the whole-race tests.
#include "tests/game/race/race_run_fixture.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/race/command_switches.h"
#include "game/race/controls.h"
#include "game/race/race_hash.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/race_keys.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {
// Runs whole race events inside the test process on a virtual clock. SetUp opens the game over a
// generated data set, and Race then installs Hook and Advance as the loop's hooks and runs one
// event. Advance moves the clock before a pass and Hook records the pass after it. Both are
// static, so they reach the test object through Running, which Race must set before the loop
// starts.
RaceRunTest *Running;
}

void RaceRunTest::SetUp() {
    QenTest::SetUp();
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    OpenGame();
    ReadTrackList();
    GameConfig.Flags |= GCF_DEMO_RUN;
    GameConfig.Flags &= ~GCF_NO_VALID_RESULTS;
    ParseCommandSwitches("/c8", &GameConfig, 1);
    // The players' bindings live, as the game's race event makes them.
    SetDefaultControls();
    ApplyControlSettings();
    HeadlessClearConsole();
    // Taken last, so the memory the open game and its track list hold counts as the zero point for
    // leak checks.
    baseline = QMallocUsage();
}

void RaceRunTest::TearDown() {
    RaceLoopHook = nullptr;
    RaceLoopStartHook = nullptr;
    atStart = nullptr;
    // Covers a test that stopped early on a failed ASSERT; one that closes the track itself clears
    // onOpenTrack first.
    if (onOpenTrack) CloseRaceTrack();
    onOpenTrack = false;
    InGameMenuHook = nullptr;
    PlayBackFrameHook = nullptr;
    RaceDrawFrames = 1;
    Running = nullptr;
    CloseGame();
    // A race ends fading the screen out: the next test's frames start unfaded.
    ResetFades();
    HeadlessSetStarvedHandler(nullptr);
    QenTest::TearDown();
}

std::string RaceRunTest::Shown() {
    std::string text = HeadlessConsoleText();
    HeadlessClearConsole();
    return text;
}

i32 RaceRunTest::Hook(bool stepped) {
    RaceRunTest &t = *Running;
    ++t.passes;
    if (stepped)
        t.frames.push_back(SteppedFrame{FrameTicks, RaceClock, RandomIndex(), FramesPerSecond,
                                        RaceStateHash()});
    if (t.each) t.each(t.passes, stepped);
    // Ends the loop before Advance, so the clock stands still after the last pass.
    if (t.passes >= t.limit) return 1;
    Advance();
    return 0;
}

void RaceRunTest::Advance() {
    RaceRunTest &t = *Running;
    if (t.next == 0 && t.atStart) t.atStart();
    // The schedule must not be empty, as its size is the divisor. With {3, 5, 4} the fourth pass
    // takes 3 again and advances 30000.
    HeadlessAdvance((u64)t.schedule[t.next++ % t.schedule.size()] * 10000);
}

void RaceRunTest::InWorld(const std::function<void()> &check) {
    bool ran = false;
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  check();
                  ran = true;
              }),
              0);
    EXPECT_TRUE(ran);
}

i16 RaceRunTest::Race(i32 count, std::vector<u32> ticks, std::function<void(i32, bool)> after) {
    Running = this;
    frames.clear();
    passes = 0;
    next = 0;
    limit = count;
    schedule = std::move(ticks);
    each = std::move(after);
    RaceLoopHook = Hook;
    RaceLoopStartHook = Advance;
    const i16 result = onOpenTrack ? RaceOnTrack(&GameConfig, nullptr, nullptr, false)
                                   : RunGame(&GameConfig, nullptr, nullptr);
    loopFrames = RaceFramesRun;
    RaceLoopHook = nullptr;
    RaceLoopStartHook = nullptr;
    atStart = nullptr;
    // The flag outranks the event's own result: a 0 returned with it set still becomes 1.
    return (GameConfig.Flags & GCF_NO_VALID_RESULTS) ? 1 : result;
}
