// The platform's display over the headless host: modes, the surfaces behind a
// window, flips and blits, clearing, the 8-bit palette and lost surfaces.
#include "platform/display.h"
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

class DisplayTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    }
    void TearDown() override {
        if (win.Platform.Surface) WReleaseWindowSurfaces(&win);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }
    void Open(const std::string &config = "") {
        if (!config.empty()) WriteFile("config.dat", config);
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
        HeadlessClearFrames();
    }
    // A window record as the engine fills it before the surfaces are made.
    Window *Record(u16 width, u16 height, u16 bits) {
        win = Window{};
        win.MaxWidth = win.Width = width;
        win.MaxHeight = win.Height = height;
        win.Bits = bits;
        win.PixelBytes = bits / 8;
        return &win;
    }
    Window win{};
};

TEST_F(DisplayTest, DevicesAreReportedAsTheyAreListed) {
    HeadlessSetDisplayDevices(2);
    ASSERT_EQ(OpenSystem(0x18), 0);
    std::string text = HeadlessConsoleText();
    EXPECT_NE(text.find("Device : Headless display 0 (display0) : 0 : 0\n"
                        "Device : Headless display 1 (display1) : 1 : 0\n"),
              std::string::npos)
        << text;
}

TEST_F(DisplayTest, ModesAreListedAndPrinted) {
    HeadlessSetDevices({});
    Open();
    WMarkAcceleratedModes(); // no 3D device: nothing is accelerated
    EXPECT_EQ(WListScreenModes(), 8u);
    std::string text = HeadlessConsoleText();
    EXPECT_EQ(text.rfind("320x200x8\tUnaccelerated.\n640x480x8\tUnaccelerated.\n", 0), 0u) << text;
    EXPECT_NE(text.find("1024x768x32\tUnaccelerated.\n"), std::string::npos);
}

// Restoring a saved mode (set 0) sets it like a new one.
TEST_F(DisplayTest, FullScreenModesAreSetEitherWay) {
    Open();
    u16 w, h, b;
    for (u16 set : {1, 0}) {
        EXPECT_EQ(WOpenScreen(800, 600, 32, set), 0) << set;
        ASSERT_EQ(WGetDisplayMode(&w, &h, &b), 0);
        EXPECT_EQ(w, 800) << set;
        EXPECT_EQ(h, 600) << set;
        EXPECT_EQ(b, 32) << set;
        EXPECT_EQ(WOpenScreen(320, 200, 8, set), 0) << set;
    }
    EXPECT_EQ(WOpenScreen(333, 200, 8, 1), -1);
    EXPECT_EQ(WRestoreScreen(), 0);
    ASSERT_EQ(WGetDisplayMode(&w, &h, &b), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(b, 16);
}

TEST_F(DisplayTest, FlipChainOfTwoBuffersInFullScreen) {
    Open();
    BufferWait = 0;
    u32 pitch = 0;
    u8 *pixels = WCreateWindowSurfaces(320, 200, 8, Record(320, 200, 8), 2, &pitch);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch, 336u);
    EXPECT_NE(HeadlessConsoleText().find("Bpl of window : 336\n"), std::string::npos);
    EXPECT_EQ(pixels, win.Platform.BackMemory);
    EXPECT_NE(win.Platform.FrontMemory, win.Platform.BackMemory);
    EXPECT_TRUE(win.Flags & WF_BACKSCREEN);
    EXPECT_EQ(WGetDrawBuffer(&win), win.Platform.BackMemory);
    EXPECT_EQ(WFlipScreen(&win), 0);
    EXPECT_FALSE(win.Flags & WF_BACKSCREEN);
    EXPECT_EQ(WGetDrawBuffer(&win), win.Platform.FrontMemory);
    EXPECT_EQ(WFlipScreen(&win), 0);
    EXPECT_EQ(WGetDrawBuffer(&win), win.Platform.BackMemory);
    ASSERT_EQ(HeadlessFrames().size(), 2u);
    EXPECT_EQ(HeadlessFrames()[0].bits, 8);
    EXPECT_TRUE(HeadlessFrames()[1].flipped);
}

// With a pace, frames (flips and blits) are shown at most one per pace of the
// virtual clock, which a frame coming sooner moves on; time that has passed
// anyway counts toward it, and without a pace (as a reset leaves it) frames
// take no time.
TEST_F(DisplayTest, PacedFramesTakeTheirPaceOfTheClock) {
    Open();
    BufferWait = 0;
    u32 pitch = 0;
    ASSERT_NE(WCreateWindowSurfaces(64, 16, 8, Record(64, 16, 8), 2, &pitch), nullptr);
    // As the fixture's reset left the host: no pace.
    const u64 before = HeadlessNow();
    ASSERT_EQ(WFlipScreen(&win), 0);
    ASSERT_EQ(WFlipScreen(&win), 0);
    EXPECT_EQ(HeadlessNow(), before);
    struct Case {
        u32 pace;
        u64 between;  // microseconds that pass before each frame
        u64 taken;    // the clock's move over four frames after the first
    } cases[] = {{0, 0, 0}, {20000, 0, 80000}, {20000, 5000, 80000}, {20000, 25000, 100000}, {10000, 0, 40000}};
    for (const Case &c : cases) {
        HeadlessPaceFrames(c.pace);
        ASSERT_EQ(WFlipScreen(&win), 0);
        const u64 start = HeadlessNow();
        for (int k = 0; k < 4; ++k) {
            HeadlessAdvance(c.between);
            if (k % 2)
                WBlitWindow(&win);
            else
                ASSERT_EQ(WFlipScreen(&win), 0);
        }
        EXPECT_EQ(HeadlessNow() - start, c.taken) << c.pace << " " << c.between;
    }
    HeadlessPaceFrames(0);
}

// One buffer, in full screen or windowed: an off-screen surface presented by blit.
TEST_F(DisplayTest, OneBufferIsAnOffScreenSurface) {
    for (const char *config : {"", "Windowed=1\n"}) {
        Open(config);
        u32 pitch = 0;
        u16 buffers = *config ? 2 : 1; // windowed takes one whatever is asked
        u8 *pixels = WCreateWindowSurfaces(64, 16, 8, Record(64, 16, 8), buffers, &pitch);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels, win.Platform.FrontMemory);
        EXPECT_EQ(win.Platform.BackMemory, nullptr);
        EXPECT_FALSE(win.Flags & WF_BACKSCREEN);
        // A flip of it fails, yet the side still changes; the buffer stays.
        EXPECT_EQ(WFlipScreen(&win), 0);
        EXPECT_TRUE(win.Flags & WF_BACKSCREEN);
        EXPECT_TRUE(HeadlessFrames().empty());
        EXPECT_EQ(WGetDrawBuffer(&win), pixels);
        WBlitWindow(&win);
        ASSERT_EQ(HeadlessFrames().size(), 1u);
        EXPECT_FALSE(HeadlessFrames()[0].flipped);
        WReleaseWindowSurfaces(&win);
        CloseSystem();
    }
}

// Without a device a deeper window gets surfaces only.
TEST_F(DisplayTest, DeeperWindowsGetTheirFormatAndNoDepthBuffer) {
    HeadlessSetDevices({});
    Open();
    u32 pitch = 0;
    ASSERT_NE(WOpen3DDevice(100, 10, 32, Record(100, 10, 32), 2, &pitch, 1), nullptr);
    EXPECT_EQ(pitch, 416u);
    EXPECT_NE(HeadlessConsoleText().find("Z buffer not supported..\n"), std::string::npos);
    EXPECT_EQ(win.Platform.Device, nullptr);
    WReleaseWindowSurfaces(&win);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
    EXPECT_EQ(win.Platform.Surface, nullptr);

    HeadlessCapturePixels(true);
    for (u32 rgb555 : {0u, (u32)SF_SHOW_555}) {
        SystemFlags = (SystemFlags & ~SF_SHOW_555) | rgb555;
        ASSERT_NE(WOpen3DDevice(4, 2, 16, Record(4, 2, 16), 2, &pitch, 0), nullptr);
        ASSERT_EQ(WFlipScreen(&win), 0);
        EXPECT_EQ(HeadlessFrames().back().redMask, rgb555 ? 0x7C00u : 0xF800u);
        WReleaseWindowSurfaces(&win);
    }
}

// Lines are padded: what is drawn line by line at the pitch shows as drawn; what
// ignores the pitch shows skewed.
TEST_F(DisplayTest, PaddedLinesShowCodeThatIgnoresThePitch) {
    Open();
    HeadlessCapturePixels(true);
    u32 pitch = 0;
    u8 *pixels = WCreateWindowSurfaces(10, 4, 8, Record(10, 4, 8), 1, &pitch);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pitch, 26u);
    std::vector<u8> picture(40);
    for (u32 i = 0; i < 40; ++i) picture[i] = (u8)(i + 1);
    for (u32 y = 0; y < 4; ++y) memcpy(pixels + y * pitch, &picture[y * 10], 10);
    WBlitWindow(&win);
    EXPECT_EQ(HeadlessFrames().back().pixels, picture);
    EXPECT_EQ(HeadlessFrames().back().crc, Crc32(picture.data(), 40));
    memcpy(pixels, picture.data(), 40); // as if the lines were 10 bytes apart
    WBlitWindow(&win);
    EXPECT_NE(HeadlessFrames().back().pixels, picture);
}

// The fill is cut to the surface; an empty or inverted rectangle does nothing.
TEST_F(DisplayTest, ClearWindowRectanglesAreCut) {
    Open();
    HeadlessCapturePixels(true);
    u32 pitch = 0;
    u8 *pixels = WCreateWindowSurfaces(6, 4, 8, Record(6, 4, 8), 1, &pitch);
    ASSERT_NE(pixels, nullptr);
    struct Case {
        i32 x0, y0, x1, y1;
        const char *rows; // the four rows after the fill, '#' filled
        bool filled;
    };
    const Case cases[] = {
        {1, 1, 2, 2, "....../.##.../.##.../......", true},
        {-5, -5, 0, 0, "#...../....../....../......", true},
        {4, 2, 99, 99, "....../....../....##/....##", true},
        {0, 0, 5, 3, "######/######/######/######", true},
        {3, 1, 2, 2, "....../....../....../......", false}, // inverted
        {6, 0, 9, 3, "....../....../....../......", false}, // wholly outside
        {-9, -9, -1, -1, "....../....../....../......", false},
    };
    for (const Case &c : cases) {
        for (u32 y = 0; y < 4; ++y) memset(pixels + y * pitch, '.', 6);
        u32 fills = HeadlessFillCount();
        WClearWindow(&win, c.x0, c.y0, c.x1, c.y1, '#');
        EXPECT_EQ(HeadlessFillCount() - fills, c.filled ? 1u : 0u) << c.rows;
        WBlitWindow(&win);
        const std::vector<u8> &f = HeadlessFrames().back().pixels;
        std::string rows;
        for (u32 y = 0; y < 4; ++y)
            rows += std::string(f.begin() + y * 6, f.begin() + y * 6 + 6) + (y < 3 ? "/" : "");
        EXPECT_EQ(rows, c.rows) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_F(DisplayTest, ClearWindowFillsTheBufferBeingDrawn) {
    Open();
    HeadlessCapturePixels(true);
    u32 pitch = 0;
    ASSERT_NE(WOpen3DDevice(2, 1, 16, Record(2, 1, 16), 2, &pitch, 0), nullptr);
    WClearWindow(&win, 0, 0, 1, 0, 0xABCD);
    WFlipScreen(&win);
    EXPECT_EQ(HeadlessFrames().back().pixels, (std::vector<u8>{0xCD, 0xAB, 0xCD, 0xAB}));
}

TEST_F(DisplayTest, PaletteGoesToEightBitSurfacesOnly) {
    Open();
    u8 rgb[768];
    for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i % 32);
    u32 pitch;
    ASSERT_NE(WOpen3DDevice(4, 4, 16, Record(4, 4, 16), 1, &pitch, 0), nullptr);
    WSetPalette(&win, rgb);
    EXPECT_TRUE(HeadlessPalettes().empty());
    WReleaseWindowSurfaces(&win);
    ASSERT_NE(WCreateWindowSurfaces(4, 4, 8, Record(4, 4, 8), 1, &pitch), nullptr);
    WSetPalette(&win, rgb); // held in 5-6-5 (open flag 8): expanded
    ASSERT_EQ(HeadlessPalettes().size(), 1u);
    EXPECT_EQ(HeadlessPalettes()[0].rgb[3 * 10], (u8)((30 % 32) << 3));
    EXPECT_EQ(HeadlessPalettes()[0].rgb[3 * 10 + 1], (u8)((31 % 32) << 2));
    SystemFlags &= ~SF_RGB565;
    WSetPalette(&win, rgb);
    EXPECT_EQ(HeadlessPalettes()[1].rgb[3 * 10 + 1], 31);
    WSetPalette(nullptr, rgb);
    EXPECT_EQ(HeadlessPalettes().size(), 2u);
}

TEST_F(DisplayTest, LostSurfacesAreRestoredOntoTheRightBuffer) {
    Open();
    BufferWait = 0;
    u32 pitch;
    ASSERT_NE(WCreateWindowSurfaces(8, 8, 8, Record(8, 8, 8), 2, &pitch), nullptr);
    EXPECT_EQ(WRestoreWindowSurfaces(&win), -1); // not lost: nothing done
    EXPECT_EQ(HeadlessConsoleText().find("Setting"), std::string::npos);

    HeadlessLoseSurfaces();
    HeadlessClearConsole();
    EXPECT_EQ(WRestoreWindowSurfaces(&win), -1);
    EXPECT_NE(HeadlessConsoleText().find("Setting FW_BACKSCREEN\n"), std::string::npos);
    EXPECT_EQ(WGetDrawBuffer(&win), win.Platform.BackMemory);

    WFlipScreen(&win);
    HeadlessLoseSurfaces();
    HeadlessClearConsole();
    EXPECT_EQ(WRestoreWindowSurfaces(&win), -1);
    EXPECT_NE(HeadlessConsoleText().find("Setting to frontscreen\n"), std::string::npos);
    // The memory behind the front surface now is the stored back memory.
    EXPECT_EQ(WGetDrawBuffer(&win), win.Platform.FrontMemory);
    EXPECT_EQ(WFlipScreen(&win), 0);
    EXPECT_EQ(HeadlessFrames().back().buffer, 0u);
}

// A restore that fails says why, as the place of its reason in the display's
// list of restore failures: 0 any failure, 5 the display taken by another
// program, 6 out of memory, 7 not possible here, 8 the display in another mode.
TEST_F(DisplayTest, AFailedRestoreSaysWhy) {
    Open();
    u32 pitch;
    ASSERT_NE(WCreateWindowSurfaces(8, 8, 8, Record(8, 8, 8), 1, &pitch), nullptr);
    const struct {
        HostStatus status;
        const char *said;
    } cases[] = {
        {HOST_FAILED, "F was 0\n"},           {HOST_NOT_ACQUIRED, "F was 5\n"},
        {HOST_BUFFER_TOO_SMALL, "F was 6\n"}, {HOST_UNAVAILABLE, "F was 7\n"},
        {HOST_SURFACE_LOST, "F was 8\n"},
    };
    for (const auto &c : cases) {
        HeadlessLoseSurfaces();
        HeadlessFailRestore(c.status);
        HeadlessClearConsole();
        EXPECT_EQ(WRestoreWindowSurfaces(&win), -1);
        EXPECT_EQ(HeadlessConsoleText(), c.said);
    }
    HeadlessFailRestore(HOST_OK);
    HeadlessClearConsole();
    EXPECT_EQ(WRestoreWindowSurfaces(&win), -1);
    EXPECT_EQ(HeadlessConsoleText().find("F was"), std::string::npos);
}

TEST_F(DisplayTest, LockingByHandle) {
    Open();
    ASSERT_EQ(OpenWindow(8, 8, 16, 0, 0), 0);
    EXPECT_EQ(LockWindow(0), 0);
    EXPECT_EQ(UnlockWindow(0), 0);
    EXPECT_EQ(LockWindow(1), -1);
    EXPECT_EQ(UnlockWindow(10), -1);
    EXPECT_EQ(WRefreshWindowAddresses(Windows[0]), 0);
    EXPECT_EQ(WClearZBuffer(Windows[0], 0, 0, 7, 7), 0);
}

TEST_F(DisplayTest, FailedSurfacesAnswerNull) {
    Open();
    HeadlessFail(HF_SURFACE);
    u32 pitch = 7;
    EXPECT_EQ(WCreateWindowSurfaces(8, 8, 8, Record(8, 8, 8), 2, &pitch), nullptr);
    EXPECT_EQ(WOpen3DDevice(8, 8, 16, Record(8, 8, 16), 2, &pitch, 0), nullptr);
    EXPECT_EQ(win.Platform.Surface, nullptr);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
    HeadlessFail(0);
}

TEST_F(DisplayTest, ShutdownGivesTheDisplayBack) {
    Open();
    ASSERT_EQ(WOpenScreen(800, 600, 32, 1), 0);
    CloseSystem();
    u16 w, h, b;
    ASSERT_EQ(WGetDisplayMode(&w, &h, &b), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(b, 16);
}

} // namespace

// A long run keeps only the latest frames and lines, each frame with the CRC
// of what it showed (its rows without their padding) and, unless a test asks,
// neither its pixels nor its palette.
TEST_F(DisplayTest, ALongRunKeepsTheLatestFramesAndLinesWithoutTheirPixels) {
    Open();
    u32 pitch = 0;
    ASSERT_NE(WCreateWindowSurfaces(64, 16, 8, Record(64, 16, 8), 2, &pitch), nullptr);
    std::vector<u32> crcs;
    std::vector<u8> picture(64 * 16);
    for (u32 k = 0; k < 2600; ++k) {
        for (u32 p = 0; p < picture.size(); ++p) picture[p] = (u8)(p * 7 + k * 13 + (k >> 8));
        u8 *draw = WGetDrawBuffer(&win);
        for (u32 y = 0; y < 16; ++y) memcpy(draw + y * pitch, &picture[y * 64], 64);
        ASSERT_EQ(WFlipScreen(&win), 0);
        crcs.push_back(Crc32(picture.data(), (u32)picture.size()));
        ASSERT_LE(HeadlessFrames().size(), 1024u) << k;
    }
    const std::vector<HeadlessFrame> &frames = HeadlessFrames();
    ASSERT_GE(frames.size(), 512u);
    for (size_t n = 0; n < frames.size(); ++n) {
        const HeadlessFrame &f = frames[frames.size() - 1 - n];
        EXPECT_EQ(f.crc, crcs[crcs.size() - 1 - n]) << n;
        EXPECT_TRUE(f.pixels.empty());
        EXPECT_TRUE(f.palette.empty());
    }

    HeadlessClearConsole();
    HostDriver *host = CurrentHost();
    for (u32 k = 0; k < 70000; ++k) host->consoleWrite(std::to_string(k).c_str());
    const std::vector<std::string> &lines = HeadlessConsoleOutput();
    ASSERT_LE(lines.size(), 65536u);
    ASSERT_GE(lines.size(), 32768u);
    EXPECT_EQ(lines.back(), "69999");
    EXPECT_EQ(lines.front(), std::to_string(70000 - lines.size()));
}
