// The race's timed CD music on a fake engine clock: the first track for its
// span, then the next one again and again, across the timer's wrap too.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/window.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/picture_screens.h"
#include "game/shell/game_cfg.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"

namespace {

// Time moves only when a test writes FakeNow, which the engine reads through FakeRead. SetUp does
// not reset it, so each test sets it before starting music.
u32 FakeNow;
u32 FakeRate() { return 1000; }
void FakeSetRate(u32) {}
u32 FakeRead() { return FakeNow; }

struct CdMusicTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        // Without the engine timer the reading comes from the hooks.
        SystemFlags &= ~SF_TIMER;
        ASSERT_EQ(SetTimerHooks(FakeRate, FakeSetRate, FakeRead), 0);
        // CD commands logged during the setup are dropped, so a test counts from an empty log.
        HeadlessClearCdCommands();
    }
    void TearDown() override {
        // The music stops while the fake clock is still hooked in, and both go before the base
        // fixture is torn down.
        StopCdMusic();
        ClearTimerHooks();
        QenTest::TearDown();
    }
    static std::vector<std::string> Plays() {
        std::vector<std::string> plays;
        // rfind from position 0 matches only at the start of the command, so others in the log,
        // such as a stop, do not count.
        for (const std::string &c : HeadlessCdCommands())
            if (c.rfind("play", 0) == 0) plays.push_back(c);
        return plays;
    }
};

TEST_F(CdMusicTest, TheFirstTrackThenTheNextOneForEachOfItsSpans) {
    // The second start wraps during the second track: at t = 40000 the clock reads 0xFFFFFFFF, at
    // t = 40100 it reads 99.
    for (u32 start : {1000u, 0xFFFFFFFFu - 40000u}) {
        HeadlessClearCdCommands();
        FakeNow = start;
        PlayCdTrackTimed(4, 31200, 5, 26000);
        std::vector<u32> startedAt;
        size_t seen = Plays().size();
        EXPECT_EQ(seen, 1u);
        // The loop ends just before t = 83200, when another play would be due, so exactly three
        // are expected: at once, at 31200 and at 57200.
        for (u32 t = 0; t < 31200 + 2 * 26000; t += 100) {
            FakeNow = start + t;
            UpdateCdMusic();
            if (Plays().size() != seen) {
                seen = Plays().size();
                startedAt.push_back(t);
            }
        }
        std::vector<std::string> plays = Plays();
        ASSERT_EQ(plays.size(), 3u) << start;
        EXPECT_NE(plays[0].find("play cdaudio from 4 to 5"), std::string::npos) << plays[0];
        EXPECT_NE(plays[1].find("play cdaudio from 5 to 6"), std::string::npos) << plays[1];
        EXPECT_EQ(startedAt, (std::vector<u32>{31200, 31200 + 26000})) << start;
        StopCdMusic();
    }
}

TEST_F(CdMusicTest, StoppedMusicDoesNotComeBack) {
    FakeNow = 0;
    PlayCdTrackTimed(4, 31200, 5, 26000);
    StopCdMusic();
    // 40000 is past the 31200 span, so music still running would have started track 5 here.
    FakeNow = 40000;
    UpdateCdMusic();
    EXPECT_EQ(Plays().size(), 1u);
    EXPECT_EQ(CdMusicTrack(), 0);
}

} // namespace

namespace {

TEST_F(CdMusicTest, TheRaceWinScreenPlaysTrack2AgainAndAgainForItsSpan) {
    ASSERT_EQ(Open2d(nullptr), 0);
    strcpy(BasePath, ".\\");
    const u16 window = OpenWindow(640, 480, 8, 0, 0);
    ASSERT_NE(window, 0xFFFF);
    FakeNow = 500;
    ShowRaceWinScreen(window, 0, 0);
    // One update at 34800 must find the span over and start track 2 again.
    FakeNow += 34300;
    UpdateCdMusic();
    const std::vector<std::string> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    for (const std::string &p : plays) EXPECT_NE(p.find("play cdaudio from 2 to 3"), std::string::npos) << p;
    CloseWindow(window);
}

}  // namespace
