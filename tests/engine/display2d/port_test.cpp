// Ports: priority lists, geometry, flags, updates by type, selection as the
// drawing target, clearing, mirroring and ports reaching outside their window.
#include <cmath>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "engine/core/error.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "platform/display.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

// Opens windows and ports, changes them through the port routines, and checks the records, the
// lists, the globals that drawing uses and the pixels themselves. The fixture fills each 8-bit
// window with a known value and turns its rows into text, so an expected picture can be read
// straight from the test. Ports live in a table indexed by handle, while each window keeps a list
// of nodes pointing at its ports; many tests check that the two stay in step. This log lasts from
// one test to the next, so SetUp empties it.
std::vector<std::pair<int, int>> Calls; // (type, owner) of each update routine call
// The recorded 0 marks which routine ran; the type itself is not passed in. The owner is what
// tells ports of one type apart.
void UpdateViewports(u16 owner) {
    Calls.push_back({0, owner});
}
void UpdateSprites(u16 owner) {
    Calls.push_back({1, owner});
}

// Adds pixel and list inspection to the screen fixture. Its helpers read the live draw buffer and
// port lists, so they show the state at the moment of the call.
class PortTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Open();
        Calls.clear();
    }

    // An 8-bit window, every pixel holding its own fill value.
    u16 Window8(u16 width, u16 height, u8 fill = 0x40) {
        u16 w = OpenWindow(width, height, 8, 0, 0);
        EXPECT_NE(w, NO_HANDLE);
        Window *win = WindowPointer(w);
        u8 *b = WGetDrawBuffer(win);
        // Rows are stepped by Pitch, since a row in memory may be longer than the window is wide.
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x) b[y * win->Pitch + x] = fill;
        // Drops whatever opening the window printed, so that a test compares only its own
        // messages.
        HeadlessClearConsole();
        return w;
    }

    // Returns a reference into the draw buffer, so tests can write through it too. There is no
    // bounds check: x and y must lie inside the window.
    static u8 &At(u16 window, i32 x, i32 y) {
        Window *w = WindowPointer(window);
        return WGetDrawBuffer(w)[y * w->Pitch + x];
    }

    // The window's rows as text: '.' the fill value, else the value as a digit.
    static std::vector<std::string> Rows(u16 window) {
        Window *w = WindowPointer(window);
        std::vector<std::string> rows;
        for (i32 y = 0; y < w->Height; ++y) {
            std::string r;
            for (i32 x = 0; x < w->Width; ++x) {
                u8 v = At(window, x, y);
                // Only 0x40, the default fill of Window8, becomes a dot. 0 to 9 print as digits
                // and 10 onwards as letters from 'a'.
                r += v == 0x40 ? '.' : v < 10 ? (char)('0' + v) : (char)('a' + v - 10);
            }
            rows.push_back(r);
        }
        return rows;
    }

    // Handles of a window's ports in list order.
    static std::vector<u16> Order(u16 window) {
        std::vector<u16> out;
        // Nodes hold pointers, so each is looked up in the table to get its handle. A port that is
        // on the list twice appears twice.
        for (PortNode *n = WindowPointer(window)->PortList; n; n = n->next)
            for (u16 p = 0; p < MAXPORTS; ++p)
                if (Ports[p] == n->port) out.push_back(p);
        return out;
    }
};

TEST_F(PortTest, EqualPrioritiesKeepTheOrderTheyWereAttachedIn) {
    u16 w = Window8(64, 32);
    // Handles 0 to 3 get these in turn. Lists run from the lowest priority up: 1 (1), 3 (3), then
    // 0 and 2, which share 5.
    const i16 priorities[] = {5, 1, 5, 3};
    for (i16 pr : priorities) {
        u16 p = OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, w);
        ASSERT_NE(p, NO_HANDLE);
        ASSERT_EQ(SetPortPriority(p, pr), 0);
    }
    EXPECT_EQ(Order(w), (std::vector<u16>{1, 3, 0, 2}));
    // A change of priority re-sorts at once.
    ASSERT_EQ(SetPortPriority(1, 9), 0);
    EXPECT_EQ(Order(w), (std::vector<u16>{3, 0, 2, 1}));
    // Priorities are signed, so -1 sorts ahead of the ports at 3 and 5.
    ASSERT_EQ(SetPortPriority(2, -1), 0);
    EXPECT_EQ(Order(w), (std::vector<u16>{2, 3, 0, 1}));
}

TEST_F(PortTest, OpenGivesAnOffClearedPortWithNoBackground) {
    u16 w = Window8(64, 32);
    // Set before the port is opened, because opening is when the flag is copied.
    WindowPointer(w)->Flags |= 8;
    u16 p = OpenPort(PORT_VIEWPORT, 7, 2, 3, 11, 8, w);
    ASSERT_EQ(p, 0);
    const Port *r = PortPointer(p);
    ASSERT_NE(r, nullptr);
    // Both corners belong to the port: 11 - 2 + 1 = 10 wide and 8 - 3 + 1 = 6 high.
    EXPECT_EQ(r->Width, 10);
    EXPECT_EQ(r->Height, 6);
    EXPECT_EQ(r->Owner, 7);
    EXPECT_EQ(r->Window, (i16)w);
    EXPECT_EQ(r->Flags, PF_ZBUFFER); // window flag 8 copied; off and cleared
    EXPECT_EQ(r->Priority, 0);
    EXPECT_EQ(r->ClearColour, 0);
    EXPECT_EQ(r->Background, NO_BACKGROUND); // bitmap 0 is a real bitmap
    WindowPointer(w)->Flags &= (u16)~8;
    EXPECT_EQ(GetPortFlags(OpenPort(PORT_VIEWPORT, 0, 0, 0, 1, 1, w)), 0);
}

TEST_F(PortTest, GeometryFollowsEveryMove) {
    u16 w = Window8(64, 32);
    u16 p = OpenPort(PORT_SPRITE, 0, 10, 4, 16, 9, w); // 7 x 6
    const Port *r = PortPointer(p);
    // The 7 x 6 port has half sizes 3 and 3, halves rounded down, so its centre is at 10 + 3 and 4
    // + 3. The squared half diagonal is 9 + 9 = 18.
    EXPECT_EQ(r->CentreX, 13); // half width 3
    EXPECT_EQ(r->CentreY, 7);
    EXPECT_FLOAT_EQ(r->HalfDiagonalSquared, 18.0f);
    EXPECT_FLOAT_EQ(r->HalfDiagonal, std::sqrt(18.0f));
    // The offset is added to the centre: 13 - 2 = 11 and 7 + 5 = 12.
    ASSERT_EQ(SetPortCentreOffset(p, -2, 5), 0);
    EXPECT_EQ(r->CentreX, 11);
    EXPECT_EQ(r->CentreY, 12);
    ASSERT_EQ(SetPortDrawingOffset(p, 3, 4), 0);
    // Set replaces the offset, Move adds to it: 3 - 1 = 2 and 4 + 1 = 5.
    ASSERT_EQ(MovePortDrawingOffset(p, -1, 1), 0);
    EXPECT_EQ(r->OffsetX, 2);
    EXPECT_EQ(r->OffsetY, 5);
    EXPECT_EQ(r->CentreX, 11); // the drawing offset does not move the centre

    u16 big = OpenPort(PORT_SPRITE, 0, 0, 0, 99, 49, w);
    // The corner goes to the given place and the size stays: 20 + 99 = 119 and 30 + 49 = 79. The
    // record is not cut to the 64 x 32 window; only drawing is.
    ASSERT_EQ(MovePort(big, 20, 30), 0);
    const Port *b = PortPointer(big);
    EXPECT_EQ((std::vector<i16>{b->X0, b->Y0, b->X1, b->Y1}), (std::vector<i16>{20, 30, 119, 79}));
    // The centre follows: 20 + 50 and 30 + 25.
    EXPECT_EQ(b->CentreX, 70);
    EXPECT_EQ(b->CentreY, 55);
    u16 x = 0, y = 0;
    ASSERT_EQ(GetPortPosition(big, &x, &y), 0);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
}

TEST_F(PortTest, FlagRoutines) {
    u16 w = Window8(64, 32);
    u16 p = OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, w);
    ASSERT_EQ(PortOn(p), 0);
    EXPECT_EQ(GetPortFlags(p), PF_ON);
    ASSERT_EQ(SetPortNoClear(p), 0);
    EXPECT_EQ(GetPortFlags(p), PF_ON | PF_NO_CLEAR);
    // Stores the colour and also takes PF_NO_CLEAR away, so the port need not be changed by a
    // second call.
    ASSERT_EQ(SetPortClear(p, 9), 0); // cleared every frame again
    EXPECT_EQ(GetPortFlags(p), PF_ON);
    EXPECT_EQ(PortPointer(p)->ClearColour, 9);
    // The given bits are added, so PF_ON stays. MaskPortFlags works the other way and keeps only
    // the bits in its mask.
    ASSERT_EQ(SetPortFlags(p, PF_MIRROR | PF_NO_CLEAR), 0);
    ASSERT_EQ(MaskPortFlags(p, (u16)~PF_NO_CLEAR), 0);
    EXPECT_EQ(GetPortFlags(p), PF_ON | PF_MIRROR);
    ASSERT_EQ(PortOff(p), 0);
    EXPECT_EQ(GetPortFlags(p), PF_MIRROR);
}

TEST_F(PortTest, BadPortsAreRefusedEverywhere) {
    u16 w = Window8(64, 32);
    u16 open = OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, w);
    // A free slot inside the table, the first index past its end, and the largest u16.
    for (u16 p : {(u16)5, MAXPORTS, (u16)0xFFFF}) {
        EXPECT_EQ(PortOn(p), -1) << p;
        EXPECT_EQ(PortOff(p), -1);
        EXPECT_EQ(SetPortNoClear(p), -1);
        EXPECT_EQ(SetPortClear(p, 1), -1);
        // Flags and visibility answer 0 for a bad port, and PortPointer answers null, where the
        // other routines return -1.
        EXPECT_EQ(GetPortFlags(p), 0);
        EXPECT_EQ(SetPortFlags(p, 1), -1);
        EXPECT_EQ(MaskPortFlags(p, 0), -1);
        EXPECT_EQ(PortPointer(p), nullptr);
        EXPECT_EQ(MovePort(p, 1, 1), -1);
        EXPECT_EQ(SetPortPriority(p, 1), -1);
        // The window is a valid one here, so the port handle alone causes the refusal.
        EXPECT_EQ(AttachPort(p, w), -1);
        EXPECT_EQ(DetachPort(p, w), -1);
        EXPECT_EQ(UpdatePortGeometry(p), -1);
        EXPECT_EQ(SetPortCentreOffset(p, 1, 1), -1);
        EXPECT_EQ(SelectPort(p), -1);
        EXPECT_EQ(ClearPort(p), -1);
        EXPECT_EQ(PortIsVisible(p), 0);
        EXPECT_EQ(MirrorPort(p), -1);
        EXPECT_EQ(DumpPort(p), -1);
        EXPECT_EQ(ClosePort(p), -1);
    }
    EXPECT_EQ(AttachPort(open, 4), -1); // no such window
    EXPECT_EQ(SetPortPointer(MAXPORTS, nullptr), -1);
    EXPECT_EQ(UpdateWindowPorts(4), -1);
    EXPECT_EQ(ListWindowPorts(10), -1);
    // All of these refusals are silent; callers have only the return value to go by.
    EXPECT_EQ(Console(), "");
}

TEST_F(PortTest, OpenOnABadWindowIsOnlyPrinted) {
    Window8(16, 16);
    EXPECT_EQ(OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, 3), NO_HANDLE);
    EXPECT_EQ(Console(), "Error opening port. Window handle not valid : 3\n");
    // The refused open must not leave a record in the table.
    for (Port *p : Ports) EXPECT_EQ(p, nullptr);
}

using PortDeathTest = PortTest;

// The failing open runs in a child process, since it ends the program with code 7. The test
// framework matches the message on stderr, hence the echo and the redirection of stdout there. The
// leading :: reaches the global variable that the fixture's Console() hides.
TEST_F(PortDeathTest, TheSeventeenthPortIsFatal) {
    u16 w = Window8(16, 16);
    for (u16 n = 0; n < MAXPORTS; ++n) ASSERT_EQ(OpenPort(PORT_SPRITE, n, 0, 0, 1, 1, w), n);
    ::Console = 0;
    // The report goes to the console; the echo shows it on the dying side's stderr.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            OpenPort(PORT_SPRITE, 0, 0, 0, 1, 1, w);
        },
        ::testing::ExitedWithCode(7), "Error : No more free ports. Increase MAXPORTS.");
}

TEST_F(PortTest, AFullTableAnswersNoHandleWhenTheReportIsDropped) {
    u16 w = Window8(16, 16);
    for (u16 n = 0; n < MAXPORTS; ++n) ASSERT_EQ(OpenPort(PORT_SPRITE, n, 0, 0, 1, 1, w), n);
    // With this setting the report is dropped and the open returns to its caller instead of ending
    // the program, so the caller must check the handle.
    Warnings = -1;
    EXPECT_EQ(OpenPort(PORT_SPRITE, 0, 0, 0, 1, 1, w), NO_HANDLE);
    // The failed open added no node to the window's list.
    EXPECT_EQ(Order(w).size(), MAXPORTS);
}

TEST_F(PortTest, UpdatesRunInPriorityOrderAndSkipUnknownTypes) {
    u16 w = Window8(64, 32);
    ASSERT_EQ(SetPortTypeRoutine(UpdateViewports, PORT_VIEWPORT), 0);
    ASSERT_EQ(SetPortTypeRoutine(UpdateSprites, PORT_SPRITE), 0);
    struct Open {
        i16 type;
        u16 owner;
        i16 priority;
    };
    // By priority the owners come in the order 40, 30, 20, 50, 10, 60. Isometric has no routine
    // set, and 7 and -1 are no known types, so only 20, 10 and 60 are called.
    const Open ports[] = {
        {PORT_SPRITE, 10, 4}, {PORT_VIEWPORT, 20, 2}, {PORT_ISOMETRIC, 30, 1}, {7, 40, 0},
        {-1, 50, 3},          {PORT_VIEWPORT, 60, 6},
    };
    for (const Open &o : ports)
        SetPortPriority(OpenPort(o.type, o.owner, 0, 0, 9, 9, w), o.priority);
    // Emptied so that the check below shows that the update itself sets the current window.
    CurrentWindow = nullptr;
    EXPECT_EQ(UpdateWindowPorts(w), 0);
    EXPECT_EQ(Calls, (std::vector<std::pair<int, int>>{{0, 20}, {1, 10}, {0, 60}}));
    EXPECT_EQ(CurrentWindow, WindowPointer(w));

    Calls.clear();
    // With this flag the call still succeeds but runs no routine.
    WindowPointer(w)->Flags |= WF_NO_PORT_UPDATE;
    EXPECT_EQ(UpdateWindowPorts(w), 0);
    EXPECT_TRUE(Calls.empty());

    // Listing counts all six ports, also those with an unknown type that updates pass over, and
    // prints them in priority order.
    EXPECT_EQ(ListWindowPorts(w), 6);
    std::string text = Console();
    EXPECT_NE(text.find("SpritePort #10 Covers [0,0 to 9,9]\n  Currently : OFF\n"
                        "  Cleared every frame\n  Priority : 4\n"),
              std::string::npos);
    EXPECT_LT(text.find("IsometricPort #30"), text.find("ViewPort #20"));
    EXPECT_LT(text.find("ViewPort #20"), text.find("#50"));
}

TEST_F(PortTest, AnUndefinedTypeLeavesTheRoutinesAlone) {
    ASSERT_EQ(SetPortTypeRoutine(UpdateSprites, PORT_SPRITE), 0);
    // 3 and -1 lie just outside the defined types. Used as an index, either would write beside the
    // table of routines.
    EXPECT_EQ(SetPortTypeRoutine(UpdateViewports, 3), -1);
    EXPECT_EQ(SetPortTypeRoutine(UpdateViewports, -1), -1);
    EXPECT_EQ(Console(), "Error : Undefined port type. \nError : Undefined port type. \n");
    EXPECT_EQ(PortTypeRoutines[PORT_SPRITE], UpdateSprites);
    EXPECT_EQ(PortTypeRoutines[PORT_VIEWPORT], nullptr);
}

TEST_F(PortTest, SelectPortMakesThePortTheDrawingTarget) {
    u16 w = Window8(32, 16);
    u16 p = OpenPort(PORT_SPRITE, 0, 4, 2, 9, 6, w);
    SetPortDrawingOffset(p, 1, 1);
    ASSERT_EQ(SelectPort(p), 0);
    Window *win = WindowPointer(w);
    // The edges are window coordinates and inclusive, so the width is 9 - 4 + 1 = 6 and the height
    // 6 - 2 + 1 = 5.
    EXPECT_EQ((std::vector<i32>{PortLeft, PortTop, ClipRight, ClipBottom, PortWidth, PortHeight,
                                PortOffsetX, PortOffsetY}),
              (std::vector<i32>{4, 2, 9, 6, 6, 5, 1, 1}));
    EXPECT_EQ(LineBytes, win->Pitch);
    EXPECT_EQ(PixelBytes, 1u);
    EXPECT_EQ(DrawBuffer, WGetDrawBuffer(win));
    EXPECT_EQ(DrawPrimitives.BlitRect, BlitRect8);
    // Port coordinates get the port's corner and the drawing offset added: 0, 0 lands on column 4
    // + 0 + 1 = 5, row 2 + 0 + 1 = 3.
    DrawPrimitives.BlitRect(BLIT_FILL, 0, 0, 2, 2, nullptr, 3, 8);
    DrawPrimitives.PlotPixel(4, 3, 4); // the port's last pixel with the offset
    // Column 4 + 5 + 1 = 10 is past ClipRight, 9, though still inside the window, so nothing is
    // drawn.
    DrawPrimitives.PlotPixel(5, 3, 4); // right of the port
    std::vector<std::string> rows = Rows(w);
    EXPECT_EQ(rows[3], ".....33.........................");
    EXPECT_EQ(rows[4], ".....33.........................");
    EXPECT_EQ(rows[6], ".........4......................");

    // A port on a 16-bit window selects the 16-bit members, never the 8-bit ones.
    u16 w16 = OpenWindow(16, 8, 16, 0, 0);
    u16 p16 = OpenPort(PORT_SPRITE, 0, 0, 0, 3, 3, w16);
    // The routines are chosen again on every selection. Left over from the 8-bit port, they would
    // write one byte a pixel into a 16-bit buffer.
    ASSERT_EQ(SelectPort(p16), 0);
    EXPECT_EQ(PixelBytes, 2u);
    EXPECT_EQ(DrawPrimitives.PlotPixel, PlotPixel16);
    EXPECT_NE(DrawPrimitives.BlitRect, BlitRect8);
}

TEST_F(PortTest, PortsReachingOutsideTheirWindowDrawOnlyInside) {
    u16 w = Window8(16, 6);
    // Ten columns by eight rows, of which window columns 0 to 5 and rows 0 to 4 are visible.
    u16 p = OpenPort(PORT_SPRITE, 0, -4, -3, 5, 4, w);
    u16 right = OpenPort(PORT_SPRITE, 0, 12, 2, 20, 9, w);
    ASSERT_EQ(SelectPort(p), 0);
    EXPECT_EQ(PortLeft, -4);
    PlotPixel8(0, 0, 1); // window (-4, -3): before the window's memory
    PlotPixel8(3, 3, 1); // (-1, 0): before its first row
    // 0xFFFF cannot be an 8-bit pixel, so it marks a read outside the clip area.
    EXPECT_EQ(GetPixel8(0, 0), 0xFFFF);
    EXPECT_EQ(GetPixel8(3, 3), 0xFFFF);
    DrawPrimitives.BlitRect(BLIT_FILL, 0, 0, 10, 8, nullptr, 2, 8);
    ASSERT_EQ(SelectPort(right), 0);
    EXPECT_EQ(ClipRight, 15); // cut to the window
    EXPECT_EQ(ClipBottom, 5);
    DrawPrimitives.BlitRect(BLIT_FILL, 0, 0, 9, 8, nullptr, 3, 8);
    // Nine pixels long in the port, but the line starts at column 12, so only four of them fit.
    DrawPrimitives.PortLine(0, 0, 8, 0, 4);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"222222..........", "222222..........",
                                                 "222222......4444", "222222......3333",
                                                 "222222......3333", "............3333"}));
    EXPECT_EQ(PortIsVisible(p), 1);
    EXPECT_EQ(PortIsVisible(right), 1);
    ASSERT_EQ(MovePort(right, 16, 0), 0); // wholly right of the window
    EXPECT_EQ(PortIsVisible(right), 0);
    // The port is 9 x 8, so its last column is -9 + 8 = -1 and its last row -8 + 7 = -1. One step
    // further right and down, below, brings that corner to 0, 0.
    ASSERT_EQ(MovePort(right, -9, -8), 0); // wholly above and left
    EXPECT_EQ(PortIsVisible(right), 0);
    ASSERT_EQ(MovePort(right, -8, -7), 0); // its corner on the window's first pixel
    EXPECT_EQ(PortIsVisible(right), 1);
}

TEST_F(PortTest, ClearingIsCutToTheWindowAndReachesTheFrame) {
    u16 w = Window8(16, 6);
    u16 p = OpenPort(PORT_SPRITE, 0, 2, 1, 5, 3, w);
    u16 wide = OpenPort(PORT_SPRITE, 0, 10, 4, 30, 12, w);
    SetPortClear(p, 7);
    SetPortClear(wide, 8);
    u32 fills = HeadlessFillCount();
    ASSERT_EQ(ClearPort(p), 0);
    ASSERT_EQ(ClearPort(wide), 0);
    // The area is given in window coordinates and is cut to the window, not to the port; the port
    // lends only its clear colour, 8.
    ASSERT_EQ(ClearPortArea(wide, -5, 0, 99, 0), 0); // column 0 to the last column
    ASSERT_EQ(ClearPortArea(wide, 16, 0, 20, 3), 0); // nothing of it inside
    // Four clears but three fills: an area wholly outside reaches no fill at all.
    EXPECT_EQ(HeadlessFillCount(), fills + 3);
    const std::vector<std::string> want = {"8888888888888888", "..7777..........",
                                           "..7777..........", "..7777..........",
                                           "..........888888", "..........888888"};
    EXPECT_EQ(Rows(w), want);
    // The presented frame shows the same.
    HeadlessCapturePixels(true);
    // The pixel capture must be on before the window is presented, or the frame would have nothing
    // to compare.
    ASSERT_EQ(DumpWindow(w), 0);
    const HeadlessFrame &f = LastFrame();
    EXPECT_EQ(FramePixel(f, 3, 2), 7u);
    EXPECT_EQ(FramePixel(f, 15, 5), 8u);
    EXPECT_EQ(FramePixel(f, 9, 5), 0x40u);
}

TEST_F(PortTest, MirrorReversesTheVisiblePartInTheWindowsOwnPixels) {
    u16 w = Window8(8, 3);
    u16 p = OpenPort(PORT_SPRITE, 0, -2, 1, 4, 5, w); // columns 0..4 and rows 1..2 inside
    // Each pixel holds its column number, so the text below shows directly where it came from.
    for (i32 x = 0; x < 8; ++x) At(w, x, 1) = At(w, x, 2) = (u8)x;
    // Another target is selected: mirroring must not use it.
    u8 other[4] = {1, 2, 3, 4};
    SelectSurface(other, 0, 0, 1, 0, 16);
    ASSERT_EQ(MirrorPort(p), 0);
    // The visible columns 0 to 4 are reversed among themselves. Reversing about the middle of the
    // whole port, -2 to 4, would put other values there.
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"........", "43210567", "43210567"}));
    EXPECT_EQ((std::vector<u8>{other, other + 4}), (std::vector<u8>{1, 2, 3, 4}));

    u16 w16 = OpenWindow(8, 2, 16, 0, 0);
    Window *win = WindowPointer(w16);
    u8 *b = WGetDrawBuffer(win);
    // The two bytes of a pixel differ, so a reversal that worked by bytes would swap them and
    // show.
    for (u32 x = 0; x < 8; ++x) b[2 * x] = (u8)x, b[2 * x + 1] = (u8)(0x10 + x);
    u16 q = OpenPort(PORT_SPRITE, 0, 1, 0, 4, 0, w16);
    ASSERT_EQ(MirrorPort(q), 0);
    std::vector<u8> row(b, b + 16);
    EXPECT_EQ(row, (std::vector<u8>{0, 0x10, 4, 0x14, 3, 0x13, 2, 0x12, 1, 0x11, 5, 0x15, 6, 0x16,
                                    7, 0x17}));
}

TEST_F(PortTest, ClosingAPortOrItsWindowReturnsTheNodes) {
    u16 a = Window8(16, 16);
    u16 b = Window8(16, 16);
    u16 p = OpenPort(PORT_SPRITE, 0, 0, 0, 3, 3, a);
    u16 q = OpenPort(PORT_SPRITE, 1, 0, 0, 3, 3, a);
    // A second node is taken for the same port; closing it has to give back both.
    ASSERT_EQ(AttachPort(p, b), 0);  // on two lists at once
    EXPECT_EQ(DetachPort(q, b), -1); // not on that list
    ASSERT_EQ(ClosePort(p), 0);
    EXPECT_EQ(Order(a), (std::vector<u16>{q}));
    EXPECT_EQ(WindowPointer(b)->PortList, nullptr); // no node left pointing at it

    // Closing the window detaches the port but does not close it: its record and handle stay
    // valid, with -1 for the window.
    ASSERT_EQ(CloseWindow(a), 0);
    const Port *r = PortPointer(q);
    EXPECT_EQ(r->Window, -1);
    EXPECT_EQ(SelectPort(q), -1);
    EXPECT_EQ(ClearPort(q), -1);
    EXPECT_EQ(PortIsVisible(q), 0);
    EXPECT_EQ(MirrorPort(q), -1);
    // Moving, priorities and flags need only the record, so they work without a window; drawing
    // and visibility do not.
    EXPECT_EQ(MovePort(q, 1, 1), 0);
    EXPECT_EQ(SetPortPriority(q, 2), 0);
    EXPECT_EQ(PortOn(q), 0);
    HeadlessClearConsole();
    EXPECT_EQ(DumpPort(q), -1);
    EXPECT_EQ(Console(), "Error : Cannot dump an unopened window. \n");
    ASSERT_EQ(ClosePort(q), 0);

    // Every node is back: sixteen ports can be opened and attached again.
    for (u16 n = 0; n < MAXPORTS; ++n) ASSERT_EQ(OpenPort(PORT_SPRITE, n, 0, 0, 1, 1, b), n);
    EXPECT_EQ(Order(b).size(), MAXPORTS);
    // One port more on a list needs one node more, and the sixteen are in use. So a port on two
    // lists leaves one node fewer for the others.
    EXPECT_EQ(AttachPort(0, b), -1); // the pool is empty now
    EXPECT_EQ(TakePortNode(), nullptr);
}

TEST_F(PortTest, APortAttachedTwiceToOneWindowLeavesItWhollyWhenClosed) {
    u16 w = Window8(16, 16);
    ASSERT_EQ(SetPortTypeRoutine(UpdateViewports, PORT_VIEWPORT), 0);
    u16 p = OpenPort(PORT_VIEWPORT, 7, 0, 0, 3, 3, w);
    // Attaching does not look for an existing entry, so the list now holds two nodes for one
    // record.
    ASSERT_EQ(AttachPort(p, w), 0);
    ASSERT_EQ(Order(w), (std::vector<u16>{p, p}));
    ASSERT_EQ(ClosePort(p), 0);
    EXPECT_EQ(WindowPointer(w)->PortList, nullptr);
    // Closing must remove every node of the port, not stop at the first: this walk would otherwise
    // read the closed port and call its routine.
    EXPECT_EQ(UpdateWindowPorts(w), 0); // no node left on the freed record
    EXPECT_TRUE(Calls.empty());
}

TEST_F(PortTest, DumpPortCopiesOnlyWhatIsInsideTheWindow) {
    u16 w = Window8(16, 8);
    // Columns 2 to 20 in a window 16 wide: the part inside is dumped and counts as success.
    u16 p = OpenPort(PORT_SPRITE, 0, 2, 2, 20, 5, w);
    EXPECT_EQ(DumpPort(p), 0);
    // From column 16 on nothing of the port is inside, which is reported as a failure.
    ASSERT_EQ(MovePort(p, 16, 0), 0);
    EXPECT_EQ(DumpPort(p), -1);
}

TEST_F(PortTest, SystemCloseClosesEveryPortWithoutLeaks) {
    u16 w = Window8(16, 8);
    // The ports are left open on purpose, so that closing the system has to release them.
    for (u16 n = 0; n < 4; ++n) OpenPort(PORT_SPRITE, n, 0, 0, 3, 3, w);
    ASSERT_EQ(CloseSystem(), 0);
    EXPECT_EQ(Console().find("Memory left unfreed"), std::string::npos) << Console();
    for (Port *p : Ports) EXPECT_EQ(p, nullptr);
    // A second open starts with an empty table and a full pool.
    ASSERT_EQ(OpenSystem(0x18), 0);
    u16 again = Window8(16, 8);
    // Both the table and the node pool must be complete again: four nodes still held from before
    // would make the later opens fail.
    for (u16 n = 0; n < MAXPORTS; ++n) ASSERT_EQ(OpenPort(PORT_SPRITE, n, 0, 0, 1, 1, again), n);
}

} // namespace
