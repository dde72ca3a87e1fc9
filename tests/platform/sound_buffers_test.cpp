// Sound slots: .wav checks, slot limits and masks, and the samples the mixer
// makes of a played sound at a set frequency, volume and pan.
#include <cmath>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/sound_files.h"

namespace {

// Builds .wav files byte by byte, loads them into sound slots and compares the frames taken from
// the headless mixer with exact values. SetUp opens the system with sound before each test and
// TearDown closes it, so slot numbers start again at 0 and tests can name slots outright. Riff,
// Chunk and Fmt make damaged or unusual files, while MakeWav supplies plain ones. A slot is set
// up, played and then rendered, in that order, because rendering is what moves playback on.
// Rendered frames interleave left and right, and Left and Right separate them.
struct SoundTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        // Set before the open, which makes a console only when this flag asks for one; the tests
        // read reports from it.
        SystemFlags |= SF_CONSOLE;
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(WOpenSystem(), 1);
        // The open also returns 1 without a sound device, so the flag has to be checked
        // separately.
        ASSERT_TRUE(SystemFlags & SF_SOUND);
        // Drops the lines printed while opening, so a test compares only its own reports.
        HeadlessClearConsole();
    }
    void TearDown() override {
        WCloseSystem();
        QenTest::TearDown();
    }
    // Left and right of each frame.
    static std::vector<i16> Left(const std::vector<i16> &frames) {
        std::vector<i16> side;
        for (size_t i = 0; i < frames.size(); i += 2) side.push_back(frames[i]);
        return side;
    }
    static std::vector<i16> Right(const std::vector<i16> &frames) {
        std::vector<i16> side;
        for (size_t i = 1; i < frames.size(); i += 2) side.push_back(frames[i]);
        return side;
    }
    i32 Load(const std::string &name, const std::string &bytes) {
        WriteFile(name, bytes);
        return WLoadSound(name.c_str());
    }
};

// Low byte first: 11025 is 0x2B11 and becomes 11 2B 00 00. The braced list keeps the zero bytes,
// which a C string would end at.
std::string Le32(u32 v) {
    return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF),
                       (char)(v >> 24)};
}

// A file made of chunks after the RIFF/WAVE header.
std::string Riff(const std::string &chunks, const char *form = "WAVE") {
    // The size counts the four form bytes and the chunks, but not the tag and size field before
    // them: a 24-byte format chunk and a 12-byte data chunk give 40.
    return "RIFF" + Le32(4 + (u32)chunks.size()) + form + chunks;
}

// The default 0xFFFFFFFF means the body's real size; another value is written as it is, which lets
// a case declare a length the body does not have.
std::string Chunk(const char *id, const std::string &body, u32 declared = 0xFFFFFFFF) {
    std::string c =
        std::string(id, 4) + Le32(declared == 0xFFFFFFFF ? (u32)body.size() : declared) + body;
    // Chunks start on even offsets, and the pad byte is not counted in the size: "abc" declares 3
    // but takes 4 bytes. A loader that ignored the pad would look for the next chunk one byte
    // early.
    if (body.size() % 2) c += '\0';
    return c;
}

// The byte rate and frame size are derived from the other values: 2 channels, 22050 Hz and 16 bits
// give 88200 and 4. Channels, bits and frame size get only their low byte, so each must stay below
// 256.
std::string Fmt(u16 tag, u16 channels, u32 rate, u16 bits) {
    std::string f;
    f += (char)(tag & 0xFF);
    f += (char)(tag >> 8);
    f += (char)channels;
    f += '\0';
    f += Le32(rate) + Le32(rate * channels * bits / 8);
    f += (char)(channels * bits / 8);
    f += '\0';
    f += (char)bits;
    f += '\0';
    return Chunk("fmt ", f);
}

TEST_F(SoundTest, OnlyPcmWaveFilesWithTheirDataLoad) {
    const std::string samples = "\x80\x90\xA0\xB0";
    struct Case {
        const char *what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"canonical", MakeWav(1, 11025, 8, {0x80, 0x90}), true},
        {"a chunk of odd size before the data",
         Riff(Fmt(1, 1, 11025, 8) + Chunk("LIST", "abc") + Chunk("data", samples)), true},
        {"data longer than the file", Riff(Fmt(1, 2, 22050, 16) + Chunk("data", samples, 4000)),
         true},
        {"not RIFF", "RIFX" + MakeWav(1, 11025, 8, {1}).substr(4), false},
        {"not WAVE", Riff(Fmt(1, 1, 11025, 8) + Chunk("data", samples), "AVI "), false},
        {"floating point", Riff(Fmt(3, 1, 11025, 8) + Chunk("data", samples)), false},
        {"three channels", Riff(Fmt(1, 3, 11025, 8) + Chunk("data", samples)), false},
        {"12 bits", Riff(Fmt(1, 1, 11025, 12) + Chunk("data", samples)), false},
        {"no data", Riff(Fmt(1, 1, 11025, 8) + Chunk("LIST", "ab")), false},
        {"data before its format", Riff(Chunk("data", samples) + Fmt(1, 1, 11025, 8)), false},
        {"cut in the format", MakeWav(1, 11025, 8, {1, 2}).substr(0, 30), false},
        {"a chunk claiming 4 GB", Riff(Chunk("junk", "", 0xFFFFFFF0) + Fmt(1, 1, 11025, 8)), false},
        {"empty", "", false},
    };
    // Moves on only when a file loads, so a refused file that used up a slot would make the next
    // good one fail here.
    i32 next = 0;
    for (const Case &c : cases) {
        HeadlessClearConsole();
        i32 slot = Load("s.wav", c.bytes);
        if (c.loads) {
            EXPECT_EQ(slot, next++) << c.what;
            EXPECT_EQ(HeadlessConsoleText(), "") << c.what;
        } else {
            EXPECT_EQ(slot, -1) << c.what;
            EXPECT_EQ(HeadlessConsoleText(), "Not a valid .wav file : s.wav\n") << c.what;
        }
    }
    HeadlessClearConsole();
    EXPECT_EQ(WLoadSound("missing.wav"), -1);
    EXPECT_EQ(HeadlessConsoleText(), "WLoadSound failed to open missing.wav\n");

    // The over-long data plays only the one 16-bit stereo frame present.
    ASSERT_EQ(WSetSoundFrequency(2, HEADLESS_SOUND_RATE), 0);
    // Slot 2 belongs to the third row that loads, the one declaring 4000 bytes; reordering the
    // rows would change which sound this plays.
    ASSERT_EQ(WPlaySound(2, 0), 0);
    std::vector<i16> out = HeadlessRenderSound(2);
    EXPECT_EQ(out, (std::vector<i16>{(i16)0x9080, (i16)0xB0A0, 0, 0}));
    EXPECT_EQ(WIsSoundPlaying(2), 0);
}

TEST_F(SoundTest, SlotsRunOutAndMasksKeepSlotsFree) {
    WriteFile("a.wav", MakeWav(1, 11025, 8, {0x80}));
    for (i32 i = 0; i < 64; ++i) ASSERT_EQ(WLoadSound("a.wav"), i);
    EXPECT_EQ(WLoadSound("a.wav"), -1);
    WCloseSystem();
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_EQ(WLoadSound("a.wav"), 0); // closing released every slot

    SoundMaskEnable = 1;
    ASoundMask = 0;
    EXPECT_EQ(WLoadSound("a.wav"), -1); // slot 1 may not be filled
    ASoundMask = -1;
    // Clears bit 0 alone, so slots 1 to 31 still fill under the first mask.
    BSoundMask = ~1;
    for (i32 i = 1; i < 32; ++i) ASSERT_EQ(WLoadSound("a.wav"), i);
    // The later bits of this mask are set, yet the load fails: a barred slot is not skipped in
    // favour of the next free one.
    EXPECT_EQ(WLoadSound("a.wav"), -1); // slot 32: bit 0 of the second mask
    BSoundMask = -1;
    EXPECT_EQ(WLoadSound("a.wav"), 32);
}

TEST_F(SoundTest, SlotRoutinesRefuseSlotsWithoutASound) {
    WriteFile("a.wav", MakeWav(1, 11025, 8, {0x80}));
    ASSERT_EQ(WLoadSound("a.wav"), 0);
    // Below the range, two empty slots inside it, the first number past the 64 slots, and one far
    // beyond.
    for (i32 slot : {-1, 1, 63, 64, 1000}) {
        EXPECT_EQ(WSetSoundFrequency(slot, 22050), -1) << slot;
        EXPECT_EQ(WSetSoundVolume(slot, 0), -1) << slot;
        EXPECT_EQ(WSetSoundPan(slot, 0), -1) << slot;
        EXPECT_EQ(WPlaySound(slot, 0), -1) << slot;
        EXPECT_EQ(WStopSound(slot), -1) << slot;
        EXPECT_EQ(WResumeSound(slot), -1) << slot;
        // This one answers 0 rather than -1, so callers can use it as a plain condition.
        EXPECT_EQ(WIsSoundPlaying(slot), 0) << slot;
    }
    EXPECT_EQ(WSetSoundVolume(0, -500), 0);
}

TEST_F(SoundTest, FrequencyVolumeAndPanShapeTheMixedSamples) {
    // 8-bit samples are unsigned around 128.
    i32 slot = Load("tone.wav", MakeWav(1, 11025, 8, {0x80 + 64, 0x80 - 64, 0x80 + 32, 0x80}));
    ASSERT_EQ(slot, 0);

    // At the output rate each sample gives one frame, on both sides.
    WSetSoundFrequency(slot, HEADLESS_SOUND_RATE);
    WPlaySound(slot, 0);
    std::vector<i16> out = HeadlessRenderSound(5);
    // A byte of 192 gives (192 - 128) * 256 = 16384. The fifth frame lies past the four samples
    // and is silent.
    EXPECT_EQ(Left(out), (std::vector<i16>{16384, -16384, 8192, 0, 0}));
    EXPECT_EQ(Right(out), Left(out));
    EXPECT_EQ(WIsSoundPlaying(slot), 0);

    // At half the output rate each sample lasts two frames, the second halfway
    // to the next sample.
    WSetSoundFrequency(slot, HEADLESS_SOUND_RATE / 2);
    WPlaySound(slot, 0);
    out = HeadlessRenderSound(8);
    // The in-between frames are averages: 16384 and -16384 give 0, -16384 and 8192 give -4096,
    // 8192 and the final 0 give 4096.
    EXPECT_EQ(Left(out), (std::vector<i16>{16384, 0, -16384, -4096, 8192, 4096, 0, 0}));

    // Panned fully right: the left side is silent; -600 hundredths of a dB is
    // about half the amplitude; -10000 is silence.
    WSetSoundFrequency(slot, HEADLESS_SOUND_RATE);
    WSetSoundPan(slot, 10000);
    WSetSoundVolume(slot, -600);
    WPlaySound(slot, 0);
    out = HeadlessRenderSound(3);
    EXPECT_EQ(Left(out), (std::vector<i16>{0, 0, 0}));
    // Hundredths of a dB become a factor of 10^(v / 2000): -600 gives about 0.501, so 16384 comes
    // out near 8211.
    double half = std::pow(10.0, -0.3);
    EXPECT_NEAR(Right(out)[0], 16384 * half, 1.0);
    EXPECT_NEAR(Right(out)[1], -16384 * half, 1.0);
    // Panned 6 dB to the left: the right side is halved as well.
    WSetSoundPan(slot, -600);
    WSetSoundVolume(slot, 0);
    // Only three of the four frames were rendered, so the sound is still playing; playing it again
    // goes back to the first sample.
    WPlaySound(slot, 0);
    out = HeadlessRenderSound(1);
    EXPECT_EQ(out[0], 16384);
    EXPECT_NEAR(out[1], 16384 * half, 1.0);
    WSetSoundVolume(slot, -10000);
    WPlaySound(slot, 0);
    EXPECT_EQ(HeadlessRenderSound(2), std::vector<i16>(4, 0));
}

TEST_F(SoundTest, StereoVoicesAddUpAndSaturate) {
    std::vector<u8> loud = {0xFF, 0x7F, 0x00, 0x80}; // left 32767, right -32768
    ASSERT_EQ(Load("l.wav", MakeWav(2, 22050, 16, loud)), 0);
    ASSERT_EQ(Load("m.wav", MakeWav(2, 22050, 16, {0x00, 0x40, 0x00, 0x40})), 1); // 16384 both
    WPlaySound(0, 0);
    WPlaySound(1, 0);
    std::vector<i16> out = HeadlessRenderSound(1);
    // Left adds up to 32767 + 16384 = 49151 and is held at 32767, where plain 16-bit wrapping
    // would give -16385. Right is -32768 + 16384 and needs no limit.
    EXPECT_EQ(out, (std::vector<i16>{32767, -16384}));
}

TEST_F(SoundTest, LoopingStoppingAndResumingKeepThePosition) {
    ASSERT_EQ(Load("four.wav", MakeWav(1, HEADLESS_SOUND_RATE, 8, {0x90, 0xA0, 0xB0, 0xC0})), 0);
    // The same widening the mixer applies to 8-bit samples: 0x90 is 16 above the middle and
    // becomes 4096.
    auto value = [](u8 s) { return (i16)((s - 128) << 8); };
    const i16 a = value(0x90), b = value(0xA0), c = value(0xB0), d = value(0xC0);

    WPlaySound(0, -1);
    // Six frames of a four-sample loop leave the position at the third sample, which the resume
    // below depends on.
    EXPECT_EQ(Left(HeadlessRenderSound(6)), (std::vector<i16>{a, b, c, d, a, b}));
    EXPECT_EQ(WIsSoundPlaying(0), 1);
    WStopSound(0);
    EXPECT_EQ(WIsSoundPlaying(0), 0);
    // Silent frames rendered while stopped do not advance the position.
    EXPECT_EQ(Left(HeadlessRenderSound(2)), (std::vector<i16>{0, 0}));
    // Resuming goes on from the stop point, still looping.
    WResumeSound(0);
    EXPECT_EQ(Left(HeadlessRenderSound(5)), (std::vector<i16>{c, d, a, b, c}));
    // Starting again without the loop begins at the start and ends with the sample.
    WPlaySound(0, 0);
    EXPECT_EQ(Left(HeadlessRenderSound(6)), (std::vector<i16>{a, b, c, d, 0, 0}));
    EXPECT_EQ(WIsSoundPlaying(0), 0);
}

TEST_F(SoundTest, TheGeneratedSamplePlaysForItsWholeLength) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    i32 slot = WLoadSound("SFX\\KLAXON.WAV");
    ASSERT_EQ(slot, 0);
    // One second at 11,025 Hz lasts 22,050 frames of the 22,050 Hz output.
    WPlaySound(slot, 0);
    // One frame short of the full second, so the sound must still be playing; the single frame
    // rendered later ends it.
    std::vector<i16> out = HeadlessRenderSound(HEADLESS_SOUND_RATE - 1);
    EXPECT_EQ(WIsSoundPlaying(slot), 1);
    i32 peak = 0;
    for (i16 s : out) peak = std::max(peak, (i32)std::abs(s));
    EXPECT_GT(peak, 16384);
    HeadlessRenderSound(1);
    EXPECT_EQ(WIsSoundPlaying(slot), 0);
}

TEST_F(SoundTest, WithoutASoundDeviceNothingLoads) {
    // SetUp opened the system with sound, and the new availability is tested through a fresh open.
    WCloseSystem();
    HeadlessSetSoundAvailable(false);
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_FALSE(SystemFlags & SF_SOUND);
    HeadlessClearConsole();
    Warnings = 2; // minor reports shown
    EXPECT_EQ(Load("a.wav", MakeWav(1, 11025, 8, {0x80, 0x81})), -1);
    EXPECT_NE(HeadlessConsoleText().find("No Sound buffer! : 0 : 2 bytes..\n"), std::string::npos);
    EXPECT_EQ(WOpenSound(), -1);
    HeadlessSetSoundAvailable(true);
    HeadlessClearConsole();
    // Sound can be opened later by itself, without closing and reopening the system.
    EXPECT_EQ(WOpenSound(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "WOpenSound ok...\n");
}

} // namespace
