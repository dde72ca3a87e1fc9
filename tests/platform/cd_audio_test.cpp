// CD audio: the command strings sent, play ranges over track files, pause and
// resume at the same position, the playing state and the interpreter's refusals.
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "platform/host/cd_commands.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/sound_files.h"

namespace {

using Strings = std::vector<std::string>;

// At the output rate one track frame is one mixed frame; a CD frame (1/75 s) is 294.
constexpr u32 RATE = HEADLESS_SOUND_RATE;
constexpr u32 CD_FRAME = RATE / 75;

struct CdAudioTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(WOpenSystem(), 1);
    }
    void TearDown() override {
        WCloseCDAudio();
        WCloseSystem();
        QenTest::TearDown();
    }
    // Track 2 counts frames (i % 1000 on both sides) for two seconds; track 3 is
    // one second of +5000 left, -5000 right. Track 1 has no file: a data track.
    void WriteTracks() {
        std::filesystem::create_directories(dir + "/cdaudio");
        std::vector<u8> counting, steady;
        for (u32 i = 0; i < 2 * RATE; ++i)
            for (int side = 0; side < 2; ++side) {
                counting.push_back((u8)(i % 1000));
                counting.push_back((u8)((i % 1000) >> 8));
            }
        for (u32 i = 0; i < RATE; ++i) {
            steady.insert(steady.end(), {0x88, 0x13}); // 5000
            steady.insert(steady.end(), {0x78, 0xEC}); // -5000
        }
        WriteFile("cdaudio/track02.wav", MakeWav(2, RATE, 16, counting));
        WriteFile("cdaudio/TRACK03.WAV", MakeWav(2, RATE, 16, steady));
    }
    static i16 LeftAfter(u32 frames) {
        if (frames) HeadlessRenderSound(frames);
        return HeadlessRenderSound(1)[0];
    }
    static std::string Position() {
        char answer[64] = "x";
        WGetCDPosition(answer);
        return answer;
    }
};

TEST_F(CdAudioTest, WithoutTrackFilesThereIsNoDisc) {
    EXPECT_NE(WOpenCDAudio(), 0u);
    EXPECT_NE(WPlayCDTracks(2, 3, 0), 0u);
    EXPECT_EQ(WIsCDPlaying(), 0);
    EXPECT_EQ(WResumeCDAudio(), -1);
    EXPECT_EQ(HeadlessCdCommands(), (Strings{"open cdaudio wait", "set cdaudio time format tmsf",
                                             "play cdaudio from 2 to 3", "status cdaudio mode"}));
}

TEST_F(CdAudioTest, PauseSavesThePositionAndResumePlaysOnFromIt) {
    WriteTracks();
    ASSERT_EQ(WOpenCDAudio(), 0u);
    EXPECT_EQ(WResumeCDAudio(), -1); // nothing saved yet, and nothing sent
    EXPECT_EQ(Position(), "01:00:00:00");
    ASSERT_EQ(WPlayCDTracks(2, 3, 0), 0u);
    EXPECT_EQ(WIsCDPlaying(), 1);
    HeadlessRenderSound(RATE + 10 * CD_FRAME);
    HeadlessClearCdCommands();

    ASSERT_EQ(WPauseCDAudio(), 0u);
    EXPECT_EQ(WIsCDPlaying(), 0);
    EXPECT_EQ(LeftAfter(5), 0);
    EXPECT_EQ(Position(), "02:00:01:10");
    ASSERT_EQ(WResumeCDAudio(), 0);
    EXPECT_EQ(HeadlessCdCommands(),
              (Strings{"status cdaudio position", "pause cdaudio", "status cdaudio mode",
                       "status cdaudio position", "play cdaudio from 02:00:01:10 to 3"}));
    EXPECT_EQ(LeftAfter(0), (RATE + 10 * CD_FRAME) % 1000);
    EXPECT_EQ(WIsCDPlaying(), 1);

    // Playing "to 3" ends where track 3 begins.
    u32 left = 2 * RATE - (RATE + 10 * CD_FRAME) - 1;
    EXPECT_EQ(LeftAfter(left - 1), (2 * RATE - 1) % 1000);
    EXPECT_EQ(WIsCDPlaying(), 0);
    EXPECT_EQ(LeftAfter(0), 0);

    // Stop and close forget nothing but the saved position.
    EXPECT_EQ(WStopCDAudio(), 0u);
    EXPECT_EQ(WCloseCDAudio(), 0u);
    EXPECT_EQ(WResumeCDAudio(), -1);
}

TEST_F(CdAudioTest, PlayRunsAcrossTracksAndToTheEndOfTheDisc) {
    WriteTracks();
    ASSERT_EQ(WOpenCDAudio(), 0u);
    // The data track plays nothing; an end past the last track is the disc's end.
    ASSERT_EQ(WPlayCDTracks(1, 9, 0), 0u);
    EXPECT_EQ(LeftAfter(2 * RATE - 1), (2 * RATE - 1) % 1000);
    std::vector<i16> next = HeadlessRenderSound(1);
    EXPECT_EQ(next, (std::vector<i16>{5000, -5000}));
    EXPECT_EQ(Position(), "03:00:00:00");
    HeadlessRenderSound(CD_FRAME - 1);
    EXPECT_EQ(Position(), "03:00:00:01");
    HeadlessRenderSound(RATE - CD_FRAME - 1);
    EXPECT_EQ(WIsCDPlaying(), 1);
    HeadlessRenderSound(1);
    EXPECT_EQ(WIsCDPlaying(), 0);

    // A position inside a track, and the volume of each side.
    EXPECT_EQ(WSetCDVolume(500, 0), 0u);
    ASSERT_EQ(CurrentHost()->cdCommand("play cdaudio from 2:00:01:00 to 2:00:01:02", nullptr, 0),
              0u);
    std::vector<i16> out = HeadlessRenderSound(1);
    EXPECT_EQ(out, (std::vector<i16>{(i16)(RATE % 1000 / 2), 0}));
    HeadlessRenderSound(2 * CD_FRAME - 1);
    EXPECT_EQ(WIsCDPlaying(), 0);
}

TEST_F(CdAudioTest, TheInterpreterRefusesWhatItCannotDo) {
    char answer[64];
    HostDriver *host = CurrentHost();
    EXPECT_EQ(host->cdCommand("status cdaudio mode", answer, sizeof answer), (u32)CDERR_NOT_OPEN);
    EXPECT_STREQ(answer, "");
    WriteTracks();
    ASSERT_EQ(host->cdCommand("open cdaudio", answer, sizeof answer), 0u);
    EXPECT_EQ(host->cdCommand("open cdaudio wait", answer, sizeof answer), (u32)CDERR_ALREADY_OPEN);
    // Cut anywhere short of its end, this would be a plain "play cdaudio".
    const std::string overlong = "play cdaudio" + std::string(300, ' ') + "from 3";
    struct Case {
        const char *command;
        u32 result;
    } cases[] = {
        {"jump cdaudio", CDERR_UNKNOWN_COMMAND},
        {"", CDERR_UNKNOWN_COMMAND},
        {"play waveaudio from 2", CDERR_UNKNOWN_DEVICE},
        {"play cdaudio from 0", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 4", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 2:00:60", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 2:00:00:75", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 2:", CDERR_BAD_ARGUMENT},
        {"play cdaudio from -2", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 3 to 2", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 2 to", CDERR_BAD_ARGUMENT},
        {"play cdaudio from 2 from 3", CDERR_BAD_ARGUMENT},
        {"status cdaudio volume", CDERR_BAD_ARGUMENT},
        {"set cdaudio time format milliseconds", CDERR_BAD_ARGUMENT},
        {"setaudio cdaudio audio left volume to 1001", CDERR_BAD_ARGUMENT},
        {"setaudio cdaudio audio centre volume to 10", CDERR_BAD_ARGUMENT},
        {overlong.c_str(), CDERR_BAD_ARGUMENT},
        {"PLAY CDAUDIO FROM 3 WAIT", 0},
        {"status cdaudio mode", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(host->cdCommand(c.command, answer, sizeof answer), c.result) << c.command;
    EXPECT_STREQ(answer, "playing");
    // A short answer buffer is cut, never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(host->cdCommand("status cdaudio position", small, sizeof small), 0u);
    EXPECT_STREQ(small, "03:");
}

TEST_F(CdAudioTest, TheGeneratedTracksPlayTheirWholeLength) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    ASSERT_EQ(WOpenCDAudio(), 0u);
    ASSERT_EQ(WPlayCDTracks(4, 5, 0), 0u);
    u32 frames = (u32)(MusicTrackSamples(4).size() / 4);
    EXPECT_EQ(frames, 4 * MUSIC_RATE);
    HeadlessRenderSound(frames - 1);
    EXPECT_EQ(WIsCDPlaying(), 1);
    HeadlessRenderSound(1);
    EXPECT_EQ(WIsCDPlaying(), 0);
}

} // namespace
