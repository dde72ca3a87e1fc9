// The engine's sound and CD call-throughs: each reaches the platform while a
// sound device is open, and none does without one.
#include "engine/core/sound.h"
#include <functional>
#include <utility>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/sound_files.h"

namespace {

using Strings = std::vector<std::string>;
using Frame = std::pair<i16, i16>; // left, right

struct SoundCallTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        SystemFlags |= SF_CONSOLE;
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(WOpenSystem(), 1);
        ASSERT_TRUE(SystemFlags & SF_SOUND);
        ASSERT_TRUE(CopyGeneratedDataSet(dir)); // the CD's tracks
        // Eight frames at the output rate: +half, -half, +quarter, silence, ...
        WriteFile("tone.wav", MakeWav(1, HEADLESS_SOUND_RATE, 8,
                                      {0xC0, 0x40, 0xA0, 0x80, 0xC0, 0x40, 0xA0, 0x80}));
        HeadlessClearConsole();
        HeadlessClearCdCommands();
    }
    void TearDown() override {
        WCloseSystem();
        QenTest::TearDown();
    }
    // The first frame the mixer makes next: left and right.
    static Frame NextFrame() {
        std::vector<i16> out = HeadlessRenderSound(1);
        return {out[0], out[1]};
    }
    // The CD commands sent since the last call.
    static Strings CdSent() {
        Strings sent = HeadlessCdCommands();
        HeadlessClearCdCommands();
        return sent;
    }
};

TEST_F(SoundCallTest, EachSoundRoutineReachesItsSlot) {
    ASSERT_EQ(LoadSound("tone.wav"), 0);
    ASSERT_EQ(LoadSound("tone.wav"), 1);
    EXPECT_EQ(LoadSound("missing.wav"), -1);
    EXPECT_EQ(HeadlessConsoleText(), "WLoadSound failed to open missing.wav\n");

    EXPECT_EQ(StartSound(0, -1), 0);
    EXPECT_EQ(IsSoundPlaying(0), 1);
    EXPECT_EQ(IsSoundPlaying(1), 0);
    EXPECT_EQ(NextFrame(), (Frame{16384, 16384}));
    EXPECT_EQ(SetSoundPan(0, 10000), 0); // all to the right
    EXPECT_EQ(NextFrame(), (Frame{0, -16384}));
    EXPECT_EQ(SetSoundVolume(0, -10000), 0); // silent
    EXPECT_EQ(NextFrame(), (Frame{0, 0}));
    EXPECT_EQ(SetSoundVolume(0, 0), 0);
    // Half the rate: each sample lasts two frames.
    EXPECT_EQ(SetSoundFrequency(0, HEADLESS_SOUND_RATE / 2), 0);
    std::vector<i16> out = HeadlessRenderSound(2);
    EXPECT_EQ(out[1], 0);    // the fourth sample, silence
    EXPECT_EQ(out[3], 8192); // halfway to the fifth

    EXPECT_EQ(StopSound(0), 0);
    EXPECT_EQ(IsSoundPlaying(0), 0);
    EXPECT_EQ(NextFrame(), (Frame{0, 0}));
    EXPECT_EQ(ResumeSound(0), 0); // on from where it stopped, still looping
    EXPECT_EQ(IsSoundPlaying(0), 1);
    HeadlessRenderSound(100);
    EXPECT_EQ(IsSoundPlaying(0), 1);
    // Started without looping, from its start: it ends after its eight samples.
    EXPECT_EQ(SetSoundFrequency(0, HEADLESS_SOUND_RATE), 0);
    EXPECT_EQ(StartSound(0, 0), 0);
    EXPECT_EQ(NextFrame().second, 16384);
    HeadlessRenderSound(7);
    EXPECT_EQ(IsSoundPlaying(0), 0);
}

TEST_F(SoundCallTest, EachCdRoutineSendsItsCommands) {
    struct Case {
        std::function<i32()> call;
        i32 result;
        Strings sent;
    } cases[] = {
        {[] { return ResumeCDAudio(); }, -1, {}}, // nothing paused yet
        {[] { return OpenCDAudio(); }, 0, {"open cdaudio wait", "set cdaudio time format tmsf"}},
        {[] { return PlayCDTracks(2, 4); }, 0, {"play cdaudio from 2 to 4"}},
        {[] { return IsCDPlaying(); }, 1, {"status cdaudio mode"}},
        {[] { return PauseCDAudio(); }, 0, {"status cdaudio position", "pause cdaudio"}},
        {[] { return IsCDPlaying(); }, 0, {"status cdaudio mode"}},
        {[] { return ResumeCDAudio(); }, 0, {"play cdaudio from 02:00:00:00 to 4"}},
        {[] { return StopCDAudio(); }, 0, {"stop cdaudio"}},
        {[] { return CloseCDAudio(); }, 0, {"close cdaudio"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].call(), cases[i].result) << i;
        EXPECT_EQ(CdSent(), cases[i].sent) << i;
    }
}

// Without a sound device every routine answers -1 and the platform is not
// called: a playing sound keeps playing as it was, no slot is filled, no CD
// command is sent.
TEST_F(SoundCallTest, WithoutSoundEveryRoutineAnswersMinusOneAndCallsNothing) {
    ASSERT_EQ(WLoadSound("tone.wav"), 0);
    ASSERT_EQ(WPlaySound(0, -1), 0);
    ASSERT_EQ(WOpenCDAudio(), 0u);
    ASSERT_EQ(WPlayCDTracks(2, 3, 0), 0u);
    HeadlessClearCdCommands();
    SystemFlags &= ~SF_SOUND;
    const std::function<i32()> calls[] = {
        [] { return LoadSound("tone.wav"); },
        [] { return LoadSound("missing.wav"); },
        [] { return SetSoundFrequency(0, 1000); },
        [] { return SetSoundVolume(0, -10000); },
        [] { return SetSoundPan(0, 10000); },
        [] { return StartSound(0, 0); },
        [] { return StopSound(0); },
        [] { return ResumeSound(0); },
        [] { return IsSoundPlaying(0); },
        [] { return OpenCDAudio(); },
        [] { return PlayCDTracks(4, 5); },
        [] { return PauseCDAudio(); },
        [] { return ResumeCDAudio(); },
        [] { return StopCDAudio(); },
        [] { return IsCDPlaying(); },
        [] { return CloseCDAudio(); },
    };
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) EXPECT_EQ(calls[i](), -1) << i;
    EXPECT_EQ(HeadlessConsoleText(), "");
    EXPECT_TRUE(HeadlessCdCommands().empty());
    EXPECT_EQ(WIsSoundPlaying(0), 1);
    // Full volume, centred, at the output rate, still looping from where it was.
    EXPECT_EQ(NextFrame(), (Frame{16384, 16384}));
    EXPECT_EQ(WLoadSound("tone.wav"), 1);
    EXPECT_EQ(WIsCDPlaying(), 1);
}

} // namespace
