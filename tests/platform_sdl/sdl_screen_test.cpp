// What the X server itself shows after a present: frames read back from the
// renderer cannot see a picture that never reached the screen.
#include <vector>
#include "platform/display.h"
#include "tests/platform_sdl/sdl_fixture.h"
#include "tests/platform_sdl/x_screen.h"

namespace {

// The server draws a present in its own time: look again a bounded number of
// times before deciding that the picture is not there.
double ShareOnceDrawn(u32 colour, i32 x, i32 y, u32 width, u32 height) {
    double share = -1;
    for (int tries = 0; tries < 50; ++tries) {
        share = ScreenShare(colour, x, y, width, height);
        if (share >= 0.95) break;
        SDL_Delay(20);
    }
    return share;
}

// A slide or the loading screen is presented once, right after the screen mode
// was set: that one present must be on the screen, whatever size the window had.
TEST_F(SdlHostTest, OnePresentAfterAModeSetReachesTheScreen) {
    struct Case {
        bool windowed;
        u16 width, height;
        u32 colour;
    } cases[] = {
        {false, 640, 480, 0x2050C0}, // full screen: the virtual screen is 4:3 too
        {true, 320, 240, 0xC05020},
        {false, 320, 200, 0x20C050}, // 16:10, letterboxed
        {true, 512, 384, 0x5020C0},
    };
    // As the game starts: keyboard and mouse open (their re-acquiring pumps the
    // window's events), then the mode.
    ASSERT_EQ(WOpenKeyboard(), 0);
    ASSERT_EQ(WOpenMouse(), 0);
    HostDriver *host = CurrentHost();
    for (const Case &c : cases) {
        if (c.windowed)
            SystemFlags |= SF_WINDOWED;
        else
            SystemFlags &= ~SF_WINDOWED;
        ASSERT_EQ(WOpenScreen(c.width, c.height, 32, 1), 0);
        HostSurfaceDesc desc = {c.width, c.height, 32, 0xFF0000, 0xFF00, 0xFF, 1};
        HostSurface *surface = nullptr;
        ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
        ASSERT_EQ(host->surfaceFill(surface, HOST_FRONT, 0, 0, c.width, c.height, c.colour),
                  HOST_OK);
        ASSERT_EQ(host->surfaceBlit(surface, c.width, c.height), HOST_OK);
        // Where the picture must be: the window's client area, or the middle of
        // the screen at the picture's shape.
        i32 x = 0, y = 0;
        u32 w = c.width, h = c.height;
        if (c.windowed) {
            SDL_GetWindowPosition(SdlWindow(), &x, &y);
        } else {
            u16 sw, sh, bits;
            ASSERT_EQ(host->desktopMode(&sw, &sh, &bits), HOST_OK);
            SDL_DisplayMode desktop;
            ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
            w = (u32)desktop.w;
            h = (u32)((u64)desktop.w * c.height / c.width);
            if (h > (u32)desktop.h) {
                h = (u32)desktop.h;
                w = (u32)((u64)desktop.h * c.width / c.height);
            }
            x = (desktop.w - (i32)w) / 2;
            y = (desktop.h - (i32)h) / 2;
            // Scaled edges may round either way: look inside them.
            x += 2, y += 2, w -= 4, h -= 4;
        }
        EXPECT_GE(ShareOnceDrawn(c.colour, x, y, w, h), 0.95)
            << (c.windowed ? "windowed " : "full screen ") << c.width << "x" << c.height;
        host->surfaceRelease(surface);
    }
}

// A report that waits for a key is drawn over the frame in the window, its
// last line (what the key does) in a colour of its own, and the frame comes
// back whole once it is taken away.
TEST_F(SdlHostTest, AReportWaitingForAKeyIsShownOverTheFrame) {
    HostDriver *host = CurrentHost();
    constexpr u16 W = 320, H = 240;
    constexpr u32 BACK = 0x204060;
    ASSERT_EQ(WOpenScreen(W, H, 32, 1), 0);
    HostSurfaceDesc desc = {W, H, 32, 0xFF0000, 0xFF00, 0xFF, 1};
    HostSurface *surface = nullptr;
    ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
    ASSERT_EQ(host->surfaceFill(surface, HOST_FRONT, 0, 0, W, H, BACK), HOST_OK);
    ASSERT_EQ(host->surfaceBlit(surface, W, H), HOST_OK);
    i32 x = 0, y = 0;
    SDL_GetWindowPosition(SdlWindow(), &x, &y);
    ASSERT_GE(ShareOnceDrawn(BACK, x, y, W, H), 0.95);

    WShowReport("Error : Object has no facets : bknone\nPress a key to go on, or Q to quit.");
    std::vector<u32> shown;
    u32 w = 0, h = 0;
    ASSERT_TRUE(SdlReadFrame(&shown, &w, &h));
    ASSERT_EQ(w * 1000 + h, W * 1000u + H);
    u32 back = 0, white = 0, yellow = 0;
    for (u32 p : shown) {
        back += (p & 0xFFFFFF) == BACK;
        white += (p & 0xFFFFFF) == 0xFFFFFF;
        yellow += (p & 0xFFFFFF) == 0xFFE040;
    }
    EXPECT_GT(white, 100u);
    EXPECT_GT(yellow, 100u);
    EXPECT_LT(back, W * H * 95 / 100);
    // The middle of the picture is inside the box, the corners outside it.
    EXPECT_NE(shown[(H / 2) * W + W / 2] & 0xFFFFFF, BACK);
    EXPECT_EQ(shown[0] & 0xFFFFFF, BACK);
    // The window itself shows it, not only a read-back.
    EXPECT_LT(ScreenShare(BACK, x, y, W, H), 0.95);

    WShowReport(nullptr);
    ASSERT_TRUE(SdlReadFrame(&shown, &w, &h));
    back = 0;
    for (u32 p : shown) back += (p & 0xFFFFFF) == BACK;
    EXPECT_EQ(back, W * H);
    EXPECT_GE(ShareOnceDrawn(BACK, x, y, W, H), 0.95);
    host->surfaceRelease(surface);
}

} // namespace
