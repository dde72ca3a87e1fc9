// Sound effects on the headless device: the table's load failures, volume, pan
// and frequency as the mixer renders them, the looping-effect control, pausing,
// and the engine smoothing of the timer hook.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "game/presentation/overlay_menu.h"
#include "game/presentation/replay.h"
#include "game/presentation/sound_effects.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"

namespace {

// Exercises the sound effect routines on the headless host and judges them by what can be
// observed: rendered mixer samples, the playing state of an effect, console text and the fields of
// SfxEngine. The fixture opens the system with sound available but does not load the effects, so a
// test calls InitSfx or LoadSfx itself. Rendering advances the mixer, and the timer hook
// SfxInterrupt is called by hand, which makes results countable in samples and calls. The menu
// flag, the replay flags and the effect state are globals shared between tests, so set-up and
// tear-down put them back.
struct SfxTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_TRUE(SystemFlags & SF_SOUND);
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        strcpy(BasePath, ".\\");
        InGameMenuActive = 0;
        PlayBackPlaying = PlayBackCommand = 0;
        GameConfig.Players = 1;
        HeadlessClearConsole();
    }
    // The effects are closed and sound is switched off before the base tear-down. The timer
    // callback is cleared there too, so no hook outlives the test that installed it.
    void TearDown() override {
        CloseSfx();
        InitSfx(0);
        SetTimerCallbackFunction(nullptr);
        QenTest::TearDown();
    }
    // Root mean square of one side of the next second.
    static double Rms(u32 side) {
        // Samples come interleaved, left at even and right at odd indexes, so one side holds half
        // of the vector. Each call renders a further second, so two calls measure successive
        // stretches of sound.
        std::vector<i16> frames = HeadlessRenderSound(HEADLESS_SOUND_RATE);
        double sum = 0;
        for (size_t i = side; i < frames.size(); i += 2) sum += (double)frames[i] * frames[i];
        return std::sqrt(sum / (frames.size() / 2));
    }
    // Sets all the smoothing inputs at once, so that what SfxInterrupt does next depends on the
    // arguments and not on an earlier step.
    static void ResetEngine(u16 id, i32 f, i32 target, i32 kick, i16 v, i16 tv) {
        SfxEngine[id].Frequency = f;
        SfxEngine[id].TargetFrequency = target;
        SfxEngine[id].Kick = kick;
        SfxEngine[id].Volume = v;
        SfxEngine[id].TargetVolume = tv;
        SfxEngine[id].VolumeBase = 0;
    }
};
using SfxDeathTest = SfxTest;

TEST_F(SfxTest, TheGeneratedTableLoadsAndSoundIsOn) {
    EXPECT_EQ(InitSfx(1), 0);
    EXPECT_EQ(SfxSoundState(), 0);
    EXPECT_EQ(SfxRunning(), 0);
}

// The developers' sound test: keys pick the looping effect, Esc ends it and
// what played before plays again.
TEST_F(SfxTest, TheCalibrationTestLoopsTheChosenEffectAndResumesTheRest) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxRunning(1);
    PlaySfx(9, -1);
    // The keys are queued before the call because SfxCalibrationTest does not return until it has
    // read Esc.
    HeadlessTypeKeys({3, 1});  // key 2: the second engine layer; Esc
    SfxCalibrationTest(0);
    EXPECT_FALSE(SfxIsPlaying(3));
    EXPECT_FALSE(SfxIsPlaying(15));
    EXPECT_TRUE(SfxIsPlaying(9));
}

// With sound off InitSfx returns -1 and the state reads 0xFF instead of 0. No keys are queued
// here: the calibration test has to return at once with its console line.
TEST_F(SfxTest, SoundAskedOffStaysOffAndEveryRoutineIsSilent) {
    EXPECT_EQ(InitSfx(0), -1);
    EXPECT_EQ(SfxSoundState(), 0xFF);
    PlaySfx(3, -1);
    EXPECT_FALSE(SfxIsPlaying(3));
    UCSfx(3, 1, 50);
    SfxCalibrationTest(0);
    std::string text = HeadlessConsoleText();
    EXPECT_NE(text.find("UCSfx called\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Cannot calibrate sound when sound is off\n"), std::string::npos) << text;
}

TEST_F(SfxTest, LoadFailuresReportAndLeaveSoundOff) {
    // Room for 42 rows: the 40 allowed, one that breaks the limit, and the end marker.
    static SfxTableRow tooMany[SFX_MAX_ROWS + 2];
    for (u16 r = 0; r <= SFX_MAX_ROWS; ++r) tooMany[r] = {"bump.wav", (i16)(r % SFX_IDS)};
    tooMany[SFX_MAX_ROWS + 1] = {"end of list", SFX_END_ID};
    // Ids repeat only after 40 rows, so the 41st row is the first failure.
    for (u16 r = 0; r < SFX_MAX_ROWS; ++r) tooMany[r].Id = (i16)r;
    // The message counts rows from zero and does not show the id: the missing file has id 2 but is
    // reported as "Sfx 1".
    static const SfxTableRow missing[] = {{"bump.wav", 1}, {"nothere.wav", 2}, {"end of list", SFX_END_ID}};
    struct Row {
        const SfxTableRow *table;
        const char *text;
    } rows[] = {
        {tooMany, "Too many sfx found, 41\n"},
        {missing, "Sfx 1. \".\\sfx\\nothere.wav\", failed to allocate handle\n"},
    };
    for (const Row &row : rows) {
        HeadlessClearConsole();
        // Both tables must come back with -1. The overlong one is refused for its count, without
        // reaching the fatal exit that bad ids cause.
        EXPECT_EQ(LoadSfx(row.table), -1) << row.text;
        EXPECT_NE(HeadlessConsoleText().find(row.text), std::string::npos) << HeadlessConsoleText();
    }
}

TEST_F(SfxTest, AMissingSampleLeavesSoundOff) {
    // The file is deleted from the data set that set-up copied for this test. One missing sample
    // is enough to turn all sound off, so even effect 3 stays silent.
    ASSERT_EQ(remove((dir + "/sfx/gear.wav").c_str()), 0);
    EXPECT_EQ(InitSfx(1), -1);
    EXPECT_EQ(SfxSoundState(), 0xFF);
    PlaySfx(3, -1);
    EXPECT_FALSE(SfxIsPlaying(3));
}

// The alias gives this test a suite name ending in DeathTest, which googletest runs ahead of the
// other suites. EXPECT_EXIT runs each call in a child process, so the exit with code 7 does not
// end the test run.
TEST_F(SfxDeathTest, IllegalAndDoubledIdsAreFatal) {
    static const SfxTableRow illegal[] = {{"bump.wav", 40}, {"end of list", SFX_END_ID}};
    static const SfxTableRow doubled[] = {{"bump.wav", 7}, {"klaxon.wav", 7}, {"end of list", SFX_END_ID}};
    EXPECT_EXIT(LoadSfx(illegal), ::testing::ExitedWithCode(7),
                "");
    EXPECT_EXIT(LoadSfx(doubled), ::testing::ExitedWithCode(7),
                "");
}

TEST_F(SfxTest, VolumeFollowsTheDecibelScaleAndSilencesAtZeroOrBelow) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxFrequency(34, 22050);
    PlaySfx(34, -1);
    SetSfxVolume(34, 127);
    // The level at volume 127 is the reference; the rows below are ratios to it, so the loudness
    // of the sample itself does not matter. The lower bound guards against dividing by near
    // silence.
    double full = Rms(0);
    ASSERT_GT(full, 1000);
    struct Row {
        i16 volume, kept;
        // The rows fit 26 dB spread evenly over 127 steps: volume 64 is 63 steps down, 63 * 26 /
        // 127 = 12.89 dB, an amplitude ratio of about 0.227. Volume 200 is held to 127 and sounds
        // the same as 127.
        double db;
    } rows[] = {{127, 127, 0}, {64, 64, -12.89}, {1, 1, -25.79}, {200, 127, 0}};
    for (const Row &row : rows) {
        EXPECT_EQ(SetSfxVolume(34, row.volume), row.kept);
        EXPECT_NEAR(Rms(0) / full, std::pow(10.0, row.db / 20), 0.01 * std::pow(10.0, row.db / 20))
            << row.volume;
    }
    for (i16 silent : {0, -5}) {
        EXPECT_EQ(SetSfxVolume(34, silent), 0);
        // An argument of -1 only reads the volume back, while -5 counts as a volume and is held to
        // 0.
        EXPECT_EQ(SetSfxVolume(34, -1), 0);
        // Zero has to mean exact silence, not merely a step below volume 1, which is still heard
        // at -25.79 dB.
        for (i16 s : HeadlessRenderSound(2000)) ASSERT_EQ(s, 0) << silent;
    }
}

TEST_F(SfxTest, PanMovesTheEffectBetweenTheSides) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxFrequency(34, 22050);
    PlaySfx(34, -1);
    SetSfxVolume(34, 127);
    struct Row {
        i16 pan;
        // The ratio is right over left. 0.178 and 5.62 are 15 dB down and up, pan 64 is the
        // centre, and values outside 0 to 128 act like the nearer end.
        double ratio;
    } rows[] = {{0, 0.178}, {64, 1}, {128, 5.62}, {-20, 0.178}, {200, 5.62}};
    for (const Row &row : rows) {
        SetSfxPan(34, row.pan);
        std::vector<i16> frames = HeadlessRenderSound(HEADLESS_SOUND_RATE);
        double l = 0, r = 0;
        for (size_t i = 0; i < frames.size(); i += 2) {
            l += (double)frames[i] * frames[i];
            r += (double)frames[i + 1] * frames[i + 1];
        }
        // Both sums cover the same number of samples, so the count cancels and the root of their
        // quotient is the ratio of the two levels.
        EXPECT_NEAR(std::sqrt(r / l), row.ratio, row.ratio * 0.01) << row.pan;
    }
}

TEST_F(SfxTest, FrequencySetsThePitchOfTheLoopedEngine) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxFrequency(3, 8000);
    PlaySfx(3, -1);
    SetSfxVolume(3, 127);
    std::vector<i16> frames = HeadlessRenderSound(HEADLESS_SOUND_RATE);
    int crossings = 0;
    for (size_t i = 2; i < frames.size(); i += 2) crossings += (frames[i - 2] < 0) != (frames[i] < 0);
    // A cycle crosses zero twice, so 320 crossings in a second are 160 cycles; at 8000 samples a
    // second that is a cycle of 50 samples. The margin of 2 allows for where the second begins and
    // ends.
    EXPECT_NEAR(crossings, 320, 2);
}

TEST_F(SfxTest, UCSfxKeepsALoopInTheWantedState) {
    ASSERT_EQ(InitSfx(1), 0);
    struct Row {
        bool playing;
        u16 on;
        i16 volume;
        bool held;
        bool playsAfter;
        // The columns after the inputs show the rule: the loop runs only if it is wanted, its
        // volume is not 0 and no replay is held. A volume of -1 leaves the old one in place, and a
        // call that stops the effect, or does not start it, leaves the volume alone too.
        i16 keptAfter;
    } rows[] = {
        {false, 1, 50, false, true, 50},  {false, 1, -1, false, true, 0},
        {false, 0, 50, false, false, 0},  {false, 1, 0, false, false, 0},
        {true, 1, 0, false, false, 30},   {true, 0, 50, false, false, 30},
        {true, 1, 90, false, true, 90},   {true, 1, -1, false, true, 30},
        {true, 1, 90, true, false, 30},
    };
    for (const Row &row : rows) {
        // Stopping first and then setting 30 or 0 gives each row a known start, so a volume left
        // by the previous row cannot pass for a result.
        StopSfx(9);
        SetSfxVolume(9, row.playing ? 30 : 0);
        if (row.playing) PlaySfx(9, -1);
        PlayBackPlaying = PlayBackCommand = row.held;
        UCSfx(9, row.on, row.volume);
        EXPECT_EQ(SfxIsPlaying(9), row.playsAfter) << row.on << " " << row.volume;
        EXPECT_EQ(SetSfxVolume(9, -1), row.keptAfter) << row.on << " " << row.volume;
    }
}

TEST_F(SfxTest, PauseAndResumeRestartExactlyThePlayingSet) {
    ASSERT_EQ(InitSfx(1), 0);
    PlaySfx(3, -1);
    PlaySfx(9, -1);
    PlaySfx(38, -1);
    StopSfx(9);
    SetSfxRunning(1);
    PauseAllSfx();
    EXPECT_EQ(SfxRunning(), 0);
    for (u16 id : {3, 9, 38}) EXPECT_FALSE(SfxIsPlaying(id)) << id;
    InGameMenuActive = 1;
    // A resume with the menu open must do nothing and also keep the remembered set, because the
    // second call still has to restart 3 and 38. Effect 9 was stopped before the pause, so it is
    // not part of that set.
    ResumeAllSfx();
    EXPECT_FALSE(SfxIsPlaying(3));
    InGameMenuActive = 0;
    ResumeAllSfx();
    EXPECT_EQ(SfxRunning(), 1);
    EXPECT_TRUE(SfxIsPlaying(3));
    EXPECT_FALSE(SfxIsPlaying(9));
    EXPECT_TRUE(SfxIsPlaying(38));
}

TEST_F(SfxTest, TheHookMovesTheEngineTowardItsTargetWithALimit) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxRunning(1);
    ResetEngine(3, 8000, 20000, 0, 0, 0);
    SfxInterrupt();
    // The target is 12000 away, yet the first call moves 310 and the second 320: the change is
    // limited per call, and the limit is not a fixed number.
    EXPECT_EQ(SfxEngine[3].Frequency, 8310);
    SfxInterrupt();
    EXPECT_EQ(SfxEngine[3].Frequency, 8630);
}

TEST_F(SfxTest, TheKickDiesAwayInThreeQuarters) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxRunning(1);
    ResetEngine(3, 10000, 10000, 8192, 0, 0);
    std::vector<i32> kicks;
    for (int i = 0; i < 5; ++i) {
        i32 before = SfxEngine[3].Frequency;
        // Moving the target onto the current frequency removes the pull toward it, so the measured
        // difference comes from the kick alone.
        SfxEngine[3].TargetFrequency = before;
        SfxInterrupt();
        kicks.push_back(SfxEngine[3].Frequency - before);
    }
    // The values fit an eighth of the kick being added and minus three quarters of that step
    // becoming the new kick: 8192 adds 1024 and leaves -768, which adds -96 and leaves 72, which
    // adds 9, and so on to 0.
    EXPECT_EQ(kicks, (std::vector<i32>{1024, -96, 9, -1, 0}));
}

TEST_F(SfxTest, TheVolumeStepsOnAQuarterOfTheCallsWithinItsLimits) {
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxRunning(1);
    ResetEngine(3, 10000, 10000, 0, 0, 100);
    std::vector<int> stepped;
    for (int call = 1; call <= 17; ++call) {
        i16 before = SfxEngine[3].Volume;
        SfxInterrupt();
        if (SfxEngine[3].Volume != before) stepped.push_back(call);
    }
    // Two calls in eight step the volume, the eighth and the one after it. Five steps cover 0 to
    // 100, 20 a step on average. The list holds only if the hook's count starts at the same phase.
    EXPECT_EQ(stepped, (std::vector<int>{1, 8, 9, 16, 17}));
    EXPECT_EQ(SfxEngine[3].Volume, 100);
    SfxEngine[3].TargetVolume = 0;
    // Of calls 18 to 24 only the last falls on a stepping call, so the fall from 100 to 90 is a
    // single step of 10, smaller than the rise.
    for (int call = 18; call <= 24; ++call) SfxInterrupt();
    EXPECT_EQ(SfxEngine[3].Volume, 90);
}

TEST_F(SfxTest, TheHookIdlesWhileTheMenuIsOpenStoppedOrAReplayIsHeld) {
    ASSERT_EQ(InitSfx(1), 0);
    struct Row {
        u8 menu;
        u16 running, playing, command;
    } rows[] = {{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}};
    for (const Row &row : rows) {
        ResetEngine(3, 8000, 20000, 0, 0, 100);
        InGameMenuActive = row.menu;
        SetSfxRunning(row.running);
        PlayBackPlaying = row.playing;
        PlayBackCommand = row.command;
        // Eight calls span a whole volume cycle, and the targets are far from the current values,
        // so a hook that was not idle would change both fields.
        for (int i = 0; i < 8; ++i) SfxInterrupt();
        EXPECT_EQ(SfxEngine[3].Frequency, 8000) << (int)row.menu << row.running << row.playing;
        EXPECT_EQ(SfxEngine[3].Volume, 0);
    }
}

TEST_F(SfxTest, EachMoveOfTheOverlayMenuCursorPlaysEffect24Once) {
    ASSERT_EQ(InitSfx(1), 0);
    ClearOverlayMenu();
    AddOverlayMenuItem("ONE", 1, true);
    AddOverlayMenuItem("TWO", 2, true);
    HeadlessMoveMouse(0, 3, 0);
    ASSERT_TRUE(MoveOverlayMenuCursor());
    EXPECT_TRUE(SfxIsPlaying(24));
    EXPECT_FALSE(SfxIsPlaying(3));
    StopSfx(24);
    HeadlessMoveMouse(0, 3, 0);  // already on the last item
    EXPECT_FALSE(MoveOverlayMenuCursor());
    EXPECT_FALSE(SfxIsPlaying(24));
    // Played once, not looped: the sample runs out.
    HeadlessMoveMouse(0, -3, 0);
    ASSERT_TRUE(MoveOverlayMenuCursor());
    // Rendering is what moves the sample forward. The limit of ten seconds makes a looping effect
    // fail the check below instead of hanging the test.
    for (int second = 0; second < 10 && SfxIsPlaying(24); ++second) HeadlessRenderSound(HEADLESS_SOUND_RATE);
    EXPECT_FALSE(SfxIsPlaying(24));
    ClearOverlayMenu();
}

} // namespace
