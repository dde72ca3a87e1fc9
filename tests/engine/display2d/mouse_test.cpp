// The engine's mouse: a position kept from the platform's motion and cut to the
// 640 x 200 range, and reads without a mouse.
#include "engine/display2d/mouse.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

// Feeds scripted motion and button states to the headless platform and checks what the engine's
// mouse calls return and leave in MouseX and MouseY. Each test calls Open itself, so a platform
// failure can be set before the mouse is opened. The position carries over from one read to the
// next.
class MouseTest : public ScreenTest {};

TEST_F(MouseTest, PositionIsCutToTheRange) {
    Open();
    ASSERT_EQ(MouseAvailable(), 0);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);
    struct Case {
        i32 dx, dy;
        u32 buttons;
        u16 x, y;
    };
    // Each row starts where the row before it ended. Overshoot is dropped, not stored: after (639,
    // 199) a motion of (-1, -1) gives (638, 198) at once.
    const Case cases[] = {
        {100, 50, 1, 100, 50}, {-5000, 0, 0, 0, 50},    {5000, 5000, 2, 639, 199},
        {-1, -1, 3, 638, 198}, {0, -100000, 0, 638, 0}, {-638, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        HeadlessMoveMouse(c.dx, c.dy, c.buttons);
        u16 x = 999, y = 999;
        EXPECT_EQ(ReadMousePosition(&x, &y), c.buttons) << c.dx << "," << c.dy;
        EXPECT_EQ(x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(MouseTest, MotionReadGivesTheMotionAndMovesThePosition) {
    Open();
    HeadlessMoveMouse(-7, 12, 1);
    u16 dx = 0, dy = 0;
    EXPECT_EQ(ReadMouseMotion(&dx, &dy), 1);
    // The motion travels in a u16, so -7 is only seen again after the cast. It is not cut to the
    // range, while the position stops at 0.
    EXPECT_EQ((i16)dx, -7);
    EXPECT_EQ(dy, 12);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 12);
}

TEST_F(MouseTest, NoMouseReadsNothing) {
    HeadlessFail(HF_MOUSE);
    Open();
    HeadlessFail(0);
    EXPECT_EQ(MouseAvailable(), -1);
    EXPECT_EQ(SetMouseRange(640, 480, 3), -1);
    HeadlessMoveMouse(10, 10, 1);
    u16 x = 5, y = 5;
    EXPECT_EQ(ReadMousePosition(&x, &y), 0);
    // A read without a mouse leaves the caller's variables as they were.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(ReadMouseMotion(&x, &y), 0);
    // Opening it later starts from the corner.
    MouseX = MouseY = 40;
    ASSERT_EQ(OpenMouse(), 0);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);
    EXPECT_EQ(MouseAvailable(), 0);
}

TEST_F(MouseTest, FailedOpenClearsTheFlag) {
    Open();
    HeadlessFail(HF_MOUSE);
    EXPECT_EQ(OpenMouse(), -1);
    EXPECT_EQ(SystemFlags & SF_MOUSE, 0u);
    HeadlessFail(0);
}

} // namespace
