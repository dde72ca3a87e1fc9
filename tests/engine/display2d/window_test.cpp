// Windows: the table of ten, the drawing state they set, presenting by flip with
// alternating buffers, closing and remaking, and the line on/off bytes.
#include <algorithm>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/screen_mode.h"
#include "platform/display.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

// Opens, presents, resizes and closes windows on a headless display and checks what each step does
// to the global drawing target. Every test calls Open() before its first window call and then
// works with handles that index Windows. The target lives in shared globals such as DrawBuffer,
// ClipRight and LineBytes, and State() copies them so that a test can compare the target before
// and after a call. Results are read back as presented frames, console text and surface counts;
// frames and console text are cleared just before a step when earlier output would spoil the
// check.
class WindowTest : public ScreenTest {
  protected:
    // The expected values are written by position, so the field order matters. right and bottom
    // are inclusive, hence 99 and 49 for a 100 by 50 window. The defaulted comparison covers every
    // field and compares buffer by address, not by content.
    struct DrawState {
        i32 left, top, right, bottom, width, height;
        u32 lineBytes, pixelBytes;
        u8 *buffer;
        bool operator==(const DrawState &) const = default;
    };
    // Copies the globals at the moment of the call, so a snapshot stays as it was while later
    // calls move the target.
    static DrawState State() {
        return DrawState{PortLeft,   PortTop,   ClipRight,  ClipBottom, PortWidth,
                         PortHeight, LineBytes, PixelBytes, DrawBuffer};
    }
};

TEST_F(WindowTest, FirstWindowBecomesCurrentWithTheWholeWindowAsTarget) {
    Open();
    u16 w = OpenWindow(100, 50, 16, 3, 4);
    ASSERT_EQ(w, 0);
    Window *win = WindowPointer(w);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(CurrentWindow, win);
    EXPECT_EQ(CurrentWindowNumber, 0);
    // ByteSize counts visible pixels only; the padding that Pitch adds to each line is not in it.
    EXPECT_EQ(win->ByteSize, 100u * 50 * 2);
    // 100 pixels of 2 bytes take 200 bytes and the padding adds 16. Stepping down a line must
    // therefore use Pitch, never Width times the pixel size.
    EXPECT_EQ(win->Pitch, 216); // the platform's line length, padded
    EXPECT_EQ(win->ScreenX, 3);
    EXPECT_EQ(win->ScreenY, 4);
    EXPECT_EQ(State(), (DrawState{0, 0, 99, 49, 100, 50, 216, 2, WGetDrawBuffer(win)}));
    // The same 216-byte line counted in 2-byte and 4-byte units: 216 / 2 = 108 and 216 / 4 = 54.
    EXPECT_EQ(LineWords, 108u);
    EXPECT_EQ(LineDwords, 54u);
    for (u32 y = 0; y < 50; ++y) EXPECT_EQ(win->OnOffs[y], 1);
    EXPECT_EQ(WindowPixels(w), win->Pixels);
    EXPECT_EQ(WindowBytes(w), 10000u);
    // Handle 7 lies inside the table but has no window, while 11 lies beyond it; the queries
    // answer 0 and null instead of failing.
    EXPECT_EQ(WindowBytes(7), 0u);
    EXPECT_EQ(WindowPixels(11), nullptr);
}

TEST_F(WindowTest, OpeningAnotherKeepsTheCurrentWindowAndTarget) {
    Open();
    ASSERT_EQ(OpenWindow(100, 50, 16, 0, 0), 0);
    DrawState before = State();
    ASSERT_EQ(OpenWindow(40, 30, 8, 0, 0), 1);
    EXPECT_EQ(CurrentWindowNumber, 0);
    EXPECT_EQ(State(), before);
    ASSERT_EQ(SetCurrentWindow(1), 0);
    // Only SetCurrentWindow moves the target. At 8 bits a line is 40 bytes plus 16 of padding,
    // which gives 56.
    EXPECT_EQ(State(), (DrawState{0, 0, 39, 29, 40, 30, 56, 1, WGetDrawBuffer(Windows[1])}));
    EXPECT_EQ(SetCurrentWindow(2), -1);
    // 10 is the first number past the table of ten, so this checks the bound itself, where handle
    // 2 checks an empty slot.
    EXPECT_EQ(SetCurrentWindow(10), -1);
}

TEST_F(WindowTest, EleventhWindowIsReportedAndChangesNothing) {
    Open();
    // Handles come out in slot order from 0, which fills the table completely before the failing
    // call.
    for (u16 i = 0; i < MAXWINDOWS; ++i) ASSERT_EQ(OpenWindow(8, 8, 8, 0, 0), i);
    Window *before[MAXWINDOWS];
    memcpy(before, Windows, sizeof before);
    HeadlessClearConsole();
    EXPECT_EQ(OpenWindow(8, 8, 8, 0, 0), NO_HANDLE);
    EXPECT_EQ(Console(), "Error : No more free window handles. \n");
    EXPECT_EQ(memcmp(before, Windows, sizeof before), 0);
    // One surface is counted for each open window, so an eleventh left behind by the refused call
    // would show here.
    EXPECT_EQ(HeadlessSurfaceCount(), 10u);
}

// Closing the window drawn into leaves nothing to draw into, so the primitives
// draw nothing instead of writing into released surfaces.
TEST_F(WindowTest, ClosingTheCurrentWindowLeavesNothingDrawable) {
    Open();
    ASSERT_EQ(OpenWindow(64, 32, 8, 0, 0), 0);
    ASSERT_EQ(CloseWindow(0), 0);
    EXPECT_EQ(CurrentWindow, nullptr);
    EXPECT_EQ(DrawBuffer, nullptr);
    // With the right and bottom edges at -1, before the first pixel 0, no coordinate can pass the
    // clip test.
    EXPECT_EQ(ClipRight, -1);
    EXPECT_EQ(ClipBottom, -1);
    // These calls have no expectation of their own: DrawBuffer is null, so a primitive that
    // ignored the clip limits would crash the test.
    DrawPrimitives.PlotPixel(0, 0, 5);
    DrawPrimitives.PortLine(0, 0, 10, 10, 5);
    DrawPrimitives.BlitRect(BLIT_FILL, 0, 0, 8, 8, nullptr, 5, 8);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
}

TEST_F(WindowTest, ClosingAWindowDrawnThroughAPortLeavesNothingDrawable) {
    Open();
    ASSERT_EQ(OpenWindow(64, 32, 8, 0, 0), 0);
    ASSERT_EQ(OpenWindow(64, 32, 8, 0, 0), 1);
    u16 port = OpenPort(PORT_SPRITE, 0, 2, 2, 20, 20, 1);
    ASSERT_NE(port, NO_HANDLE);
    // The port draws into window 1 while window 0 stays the current one. Closing window 1 must
    // therefore clear the target by what is drawn into, not by which window is current.
    ASSERT_EQ(SelectPort(port), 0);
    ASSERT_EQ(CloseWindow(1), 0);
    EXPECT_EQ(DrawBuffer, nullptr);
    EXPECT_EQ(CurrentWindowNumber, 0); // another window stays current
    EXPECT_EQ(PortPointer(port)->Window, -1);
    DrawPrimitives.PlotPixel(1, 1, 5);
}

TEST_F(WindowTest, ClosingABadWindowIsReported) {
    Open();
    HeadlessClearConsole();
    EXPECT_EQ(CloseWindow(3), -1);
    // The closing line is printed before the handle is checked, so even a bad handle produces both
    // lines.
    EXPECT_EQ(Console(), "Closing window #3\nError : Trying to close a non-existent window. \n");
    EXPECT_EQ(CloseWindow(NO_HANDLE), -1);
}

TEST_F(WindowTest, FlipsAlternateTheBuffers) {
    // Runs the same sequence with BufferWait on and off; the buffers must alternate A, B, A either
    // way. CloseSystem() at the end lets the next round open afresh.
    for (i32 bufferWait : {1, 0}) {
        Open();
        BufferWait = bufferWait;
        ASSERT_EQ(OpenWindow(32, 16, 16, 0, 0), 0);
        u8 *first = DrawBuffer;
        HeadlessClearFrames();
        ASSERT_EQ(DumpWindow(0), 0);
        u8 *second = DrawBuffer;
        EXPECT_NE(second, first) << bufferWait;
        ASSERT_EQ(DumpWindow(0), 0);
        EXPECT_EQ(DrawBuffer, first) << bufferWait;
        ASSERT_EQ(DumpWindow(0), 0);
        EXPECT_EQ(DrawBuffer, second) << bufferWait;
        ASSERT_EQ(HeadlessFrames().size(), 3u);
        EXPECT_TRUE(HeadlessFrames()[0].flipped);
        EXPECT_NE(HeadlessFrames()[0].buffer, HeadlessFrames()[1].buffer);
        EXPECT_EQ(HeadlessFrames()[0].buffer, HeadlessFrames()[2].buffer);
        CloseSystem();
    }
}

// What is drawn before a flip is what the flip shows.
TEST_F(WindowTest, TheFlipShowsTheBufferDrawnInto) {
    Open();
    HeadlessCapturePixels(true);
    ASSERT_EQ(OpenWindow(8, 4, 16, 0, 0), 0);
    for (u16 frame = 1; frame <= 3; ++frame) {
        // The value differs per frame (0x1111, 0x2222, 0x3333), so showing the wrong one of the
        // two buffers would reveal an older value. (7, 3) is the last pixel, which also checks the
        // line step.
        Poke(7, 3, 0x1111u * frame);
        ASSERT_EQ(DumpWindow(0), 0);
        EXPECT_EQ(FramePixel(LastFrame(), 7, 3), 0x1111u * frame);
    }
}

TEST_F(WindowTest, WindowedPresentsByBlitFromOneBuffer) {
    // The setting has to be on disk before Open() and SetScreenMode() run.
    WriteFile("config.dat", "Windowed=1\n");
    Open();
    ASSERT_EQ(SetScreenMode(320, 240, 16), 0);
    ASSERT_EQ(OpenWindow(32, 16, 16, 0, 0), 0);
    u8 *buffer = DrawBuffer;
    HeadlessClearFrames();
    ASSERT_EQ(DumpWindow(0), 0);
    ASSERT_EQ(DumpWindow(0), 0);
    EXPECT_EQ(DrawBuffer, buffer);
    ASSERT_EQ(HeadlessFrames().size(), 2u);
    EXPECT_FALSE(HeadlessFrames()[0].flipped);
}

TEST_F(WindowTest, DumpOfAClosedWindowLeavesTheDrawingState) {
    Open();
    ASSERT_EQ(OpenWindow(32, 16, 16, 0, 0), 0);
    DrawState before = State();
    HeadlessClearConsole();
    HeadlessClearFrames();
    EXPECT_EQ(DumpWindow(4), -1);
    EXPECT_EQ(Console(), "Error : Cannot dump an unopened window. \n");
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(HeadlessFrames().empty());
}

// Presenting a window that is not the target leaves the target alone.
TEST_F(WindowTest, DumpOfAnotherWindowLeavesTheTarget) {
    Open();
    ASSERT_EQ(OpenWindow(32, 16, 16, 0, 0), 0);
    ASSERT_EQ(OpenWindow(200, 100, 16, 0, 0), 1);
    DrawState before = State();
    ASSERT_EQ(DumpWindow(1), 0);
    // Window 1 has swapped its own buffers here, but the target belongs to window 0 and must not
    // follow.
    EXPECT_EQ(State(), before);
    u8 block[64];
    // Corners are inclusive, so this is 8 by 4 pixels of 2 bytes: exactly the 64 bytes of block.
    // Window 0 is still current, yet presenting it must not pull the target back from the block.
    SelectSurface(block, 0, 0, 7, 3, 16);
    ASSERT_EQ(DumpWindow(0), 0);
    EXPECT_EQ(DrawBuffer, block);
}

TEST_F(WindowTest, ResizeStaysWithinTheSurfaces) {
    Open();
    ASSERT_EQ(OpenWindow(100, 50, 16, 0, 0), 0);
    Window *w = Windows[0];
    u16 pitch = w->Pitch;
    EXPECT_EQ(ResizeWindow(0, 100, 50), 0);
    // The size given at opening is the upper limit, and a refused resize leaves Width and Height
    // as they were.
    EXPECT_EQ(ResizeWindow(0, 101, 50), -1);
    EXPECT_EQ(ResizeWindow(0, 100, 51), -1);
    EXPECT_EQ(w->Width, 100);
    EXPECT_EQ(ResizeWindow(0, 60, 20), 0);
    EXPECT_EQ(w->Width, 60);
    EXPECT_EQ(w->Height, 20);
    // Shrinking keeps the surfaces, so the line step must stay that of the original width.
    EXPECT_EQ(w->Pitch, pitch);
    EXPECT_EQ(ResizeWindow(5, 10, 10), -1);
}

TEST_F(WindowTest, LinesOnAndOff) {
    Open();
    ASSERT_EQ(OpenWindow(8, 10, 8, 0, 0), 0);
    const u8 *on = Windows[0]->OnOffs;
    auto Lines = [&] {
        std::string s;
        for (u32 y = 0; y < 10; ++y) s += on[y] ? '1' : '0';
        return s;
    };
    struct Case {
        bool turnOn;
        i32 first, last;
        i16 result;
        const char *lines;
    };
    // The rows build on each other: each expected string is the state left by all rows before it,
    // so reordering or removing one changes those after it.
    const Case cases[] = {
        {false, 2, 4, 0, "1100011111"},
        {false, 8, 100, 0, "1100011100"}, // cut at the last line
        {true, -5, 2, 0, "1110011100"},   // a negative first line starts at 0
        {true, 5, 4, 0, "1110011100"},    // empty range
        {true, 5, 2, -1, "1110011100"},   // negative count
        {true, -20, -10, -1, "1110011100"},
        {true, 0, 9, 0, "1111111111"},
    };
    for (const Case &c : cases) {
        i16 r = c.turnOn ? WindowLinesOn(0, c.first, c.last) : WindowLinesOff(0, c.first, c.last);
        EXPECT_EQ(r, c.result) << c.first << ".." << c.last;
        EXPECT_EQ(Lines(), c.lines) << c.first << ".." << c.last;
    }
    EXPECT_EQ(WindowLinesOn(9, 0, 1), -1);
}

// A plain block as the target: (x0, y0) is its first pixel and (x1, y1) its last.
TEST_F(WindowTest, SelectSurfaceAddressesTheBlockFromItsCorner) {
    Open();
    SelectSurface(nullptr, 10, 0, 19, 0, 16);
    // 19 - 10 + 1 = 10 pixels of 2 bytes. The line size comes from the corners alone, so a null
    // block is enough to check it.
    EXPECT_EQ(LineBytes, 20u);
    EXPECT_EQ(PortLeft, 10);
    std::vector<u8> block(10 * 4);
    SelectSurface(block.data(), 10, 2, 19, 5, 8);
    EXPECT_EQ(LineBytes, 10u);
    EXPECT_EQ(PixelBytes, 1u);
    EXPECT_EQ(PortWidth, 10);
    EXPECT_EQ(PortHeight, 4);
    DrawPrimitives.PlotPixel(0, 0, 7);  // pixel (x0, y0)
    DrawPrimitives.PlotPixel(9, 3, 9);  // pixel (x1, y1)
    DrawPrimitives.PlotPixel(10, 3, 4); // outside: clipped
    EXPECT_EQ(block[0], 7);
    // Plotting is relative to the block's corner: (9, 3) is 3 * 10 + 9 = 39, the last of the 40
    // bytes.
    EXPECT_EQ(block[39], 9);
    // Two of the 40 bytes were written, leaving 38 zeros. Unclipped, (10, 3) would have landed on
    // offset 40, just past the block.
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), 38);
    EXPECT_EQ(GetDrawBuffer(), DrawBuffer);
    SelectSurface(block.data(), 5, 0, 4, 3, 8); // inverted: nothing to draw into
    EXPECT_EQ(DrawBuffer, nullptr);
    EXPECT_EQ(ClipRight, -1);
    DrawPrimitives.PlotPixel(0, 0, 1);
    u8 other;
    EXPECT_EQ(SetDrawBuffer(&other), &other);
    EXPECT_EQ(DrawBuffer, &other);
}

// A failed surface creation is fatal; when the report is dropped the slot is
// left empty and nothing is kept.
TEST_F(WindowTest, FailedSurfacesLeaveNoWindow) {
    Open();
    HeadlessFail(HF_SURFACE);
    // The exit happens in a child process, so this process carries on with its own state
    // unchanged. The failure must be switched on first for the child to see it.
    EXPECT_EXIT(OpenWindow(64, 32, 16, 0, 0), ::testing::ExitedWithCode(7), "");
    Warnings = -1;
    u64 usage = QMallocUsage();
    EXPECT_EQ(OpenWindow(64, 32, 16, 0, 0), NO_HANDLE);
    EXPECT_EQ(OpenWindow(64, 32, 8, 0, 0), NO_HANDLE);
    for (Window *w : Windows) EXPECT_EQ(w, nullptr);
    // Each failed open must give back whatever it had allocated, or the usage would grow with
    // every attempt.
    EXPECT_EQ(QMallocUsage(), usage);
    EXPECT_EQ(CurrentWindow, nullptr);
    // The failure switch belongs to the platform, not to the window, so it is reset before the
    // test ends.
    HeadlessFail(0);
}

TEST_F(WindowTest, ReopenRemakesTheSurfacesOrClosesTheWindow) {
    Open();
    ASSERT_EQ(OpenWindow(64, 32, 16, 0, 0), 0);
    HeadlessClearConsole();
    EXPECT_EQ(ReopenWindow(0, 40, 20, 8, 1, 2), 0);
    Window *w = Windows[0];
    EXPECT_EQ(w->Bits, 8);
    EXPECT_EQ(w->MaxWidth, 40);
    EXPECT_EQ(w->Pitch, 56);
    EXPECT_EQ(CurrentWindow, w);
    EXPECT_EQ(State(), (DrawState{0, 0, 39, 19, 40, 20, 56, 1, WGetDrawBuffer(w)}));
    EXPECT_NE(Console().find("0 39 0 19\n"), std::string::npos) << Console();
    // Still one surface: the old one was released when its replacement was made.
    EXPECT_EQ(HeadlessSurfaceCount(), 1u);
    EXPECT_EQ(ReopenWindow(4, 40, 20, 8, 1, 2), -1);

    HeadlessFail(HF_SURFACE);
    Warnings = -1;
    EXPECT_EQ(ReopenWindow(0, 80, 40, 16, 0, 0), -1);
    // A failed remake does not fall back to the old window; its surfaces are gone and the slot is
    // empty, so callers must drop the handle.
    EXPECT_EQ(Windows[0], nullptr);
    EXPECT_EQ(DrawBuffer, nullptr);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
    HeadlessFail(0);
}

TEST_F(WindowTest, ClearWindowFillsItWithColourZero) {
    Open();
    HeadlessCapturePixels(true);
    ASSERT_EQ(OpenWindow(8, 4, 16, 0, 0), 0);
    // Every pixel starts as 0xFFFF, so the zeros found later can only come from ClearWindow.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x) Poke(x, y, 0xFFFF);
    EXPECT_EQ(ClearWindow(0), 0);
    ASSERT_EQ(DumpWindow(0), 0);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x) EXPECT_EQ(FramePixel(LastFrame(), x, y), 0u);
    EXPECT_EQ(ClearWindow(8), -1);
}

TEST_F(WindowTest, CloseSystemClosesEveryWindow) {
    Open();
    ErrorLogOn();
    ASSERT_EQ(OpenWindow(64, 32, 16, 0, 0), 0);
    ASSERT_EQ(OpenWindow(64, 32, 8, 0, 0), 1);
    CloseSystem();
    std::string log = ReadFile("error.log");
    EXPECT_NE(log.find("Closing window #0\n"), std::string::npos);
    EXPECT_NE(log.find("Closing window #1\n"), std::string::npos);
    // The log is read after shutdown, when a report of unfreed memory would already have been
    // written.
    EXPECT_EQ(log.find("Memory left unfreed"), std::string::npos) << log;
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
    for (Window *w : Windows) EXPECT_EQ(w, nullptr);
}

} // namespace
