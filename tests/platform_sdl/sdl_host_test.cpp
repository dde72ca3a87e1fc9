// The SDL host under a (virtual) display: the window, frames presented and read
// back, key and mouse events drained by the input reads, the window's close,
// a virtual joystick, the timer thread and the sound device. Every test skips
// when no display can be opened.
#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/sound.h"
#include "engine/core/system.h"
#include "game/presentation/replay.h"
#include "game/presentation/sound_effects.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/host.h"
#include "platform/host/sdl/sdl.h"
#include "platform/joysticks.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "tests/platform_sdl/sdl_fixture.h"
#include "tests/platform_sdl/x_screen.h"
#include "tools/datagen/datagen.h"

namespace {

// Each format's frame: stripes of black, red, green, blue and white, whose
// components are all 0 or full so no format rounds them.
u32 Stripe(u32 x, u32 y) {
    static const u32 COLOURS[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return COLOURS[(x / 3 + y / 2) % 5];
}

// The renderer may widen a 5- or 6-bit component a little short of 255.
bool Near(u32 shown, u32 wanted) {
    for (u32 shift = 0; shift < 24; shift += 8) {
        i32 a = (i32)(shown >> shift & 0xFF), b = (i32)(wanted >> shift & 0xFF);
        if (a - b > 4 || b - a > 4) return false;
    }
    return true;
}

TEST_F(SdlHostTest, TheWindowShowsEachFrameAsPresented) {
    EXPECT_STREQ(SDL_GetWindowTitle(SdlWindow()), WindowTitle);
    HostDriver *host = CurrentHost();
    const u16 W = 40, H = 30;
    ASSERT_EQ(host->primaryCreate(W, H), HOST_OK);
    struct Format {
        u16 bits;
        u32 red, green, blue;
    } formats[] = {
        {8, 0, 0, 0},
        {16, 0xF800, 0x07E0, 0x001F},
        {16, 0x7C00, 0x03E0, 0x001F},
        {32, 0xFF0000, 0xFF00, 0xFF},
    };
    // The 8-bit palette: entry i is the stripe colour i.
    u8 palette[768] = {};
    for (u32 i = 0; i < 5; ++i) {
        u32 c = Stripe(i * 3, 0);
        palette[i * 3] = (u8)(c >> 16);
        palette[i * 3 + 1] = (u8)(c >> 8);
        palette[i * 3 + 2] = (u8)c;
    }
    for (const Format &f : formats) {
        HostSurfaceDesc desc = {W, H, f.bits, f.red, f.green, f.blue, 1};
        HostSurface *surface = nullptr;
        ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
        if (f.bits == 8) host->surfaceSetPalette(surface, palette);
        u8 *pixels;
        u32 pitch;
        ASSERT_EQ(host->surfaceLock(surface, HOST_FRONT, &pixels, &pitch), HOST_OK);
        for (u32 y = 0; y < H; ++y)
            for (u32 x = 0; x < W; ++x) {
                u32 c = Stripe(x, y);
                u32 r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                u8 *p = pixels + y * pitch + x * (f.bits / 8);
                u32 value = f.bits == 8 ? (x / 3 + y / 2) % 5
                                        : (r ? f.red : 0) | (g ? f.green : 0) | (b ? f.blue : 0);
                memcpy(p, &value, f.bits / 8);
            }
        host->surfaceUnlock(surface, HOST_FRONT);
        ASSERT_EQ(host->surfaceBlit(surface, W, H), HOST_OK);

        std::vector<u32> shown;
        u32 w = 0, h = 0;
        ASSERT_TRUE(SdlReadFrame(&shown, &w, &h));
        ASSERT_EQ(w * 1000 + h, W * 1000u + H);
        u32 wrong = 0;
        for (u32 y = 0; y < H; ++y)
            for (u32 x = 0; x < W; ++x) wrong += !Near(shown[y * W + x], Stripe(x, y));
        EXPECT_EQ(wrong, 0u) << f.bits << " bits, red mask " << f.red;

        // A new palette on the 8-bit frame shown is seen without presenting again.
        if (f.bits == 8) {
            u8 grey[768];
            memset(grey, 0x80, sizeof grey);
            host->surfaceSetPalette(surface, grey);
            ASSERT_TRUE(SdlReadFrame(&shown, &w, &h));
            EXPECT_EQ(shown[0] | 0xFF000000, 0xFF808080u);
        }
        host->surfaceRelease(surface);
    }
}

TEST_F(SdlHostTest, ModesAreTheGamesResolutionsAtThreeDepthsAndTheDesktop) {
    HostDriver *host = CurrentHost();
    u32 count = host->displayModeCount();
    ASSERT_GE(count, 39u);
    ASSERT_LE(count, 40u);
    u32 found = 0;
    for (u32 i = 0; i < count; ++i) {
        HostDisplayMode m;
        ASSERT_EQ(host->displayModeGet(i, &m), HOST_OK);
        found += m.width == 1600 && m.height == 1200;
        found += m.width == 320 && m.height == 200 && m.bits == 8 && m.redMask == 0;
        found += m.width == 640 && m.height == 480 && m.bits == 16 && m.redMask == 0xF800;
    }
    EXPECT_EQ(found, 5u);
    // Full screen keeps the desktop and shows the mode inside it.
    ASSERT_EQ(host->displaySetMode(320, 200, 8), HOST_OK);
    u16 w, h, bits;
    ASSERT_EQ(WGetDisplayMode(&w, &h, &bits), 0);
    EXPECT_EQ(w * 100000 + h * 100 + bits, 320 * 100000 + 200 * 100 + 8);
    EXPECT_NE(host->displaySetMode(321, 200, 8), HOST_OK);
    EXPECT_EQ(host->displayRestoreMode(), HOST_OK);
}

TEST_F(SdlHostTest, KeysReachTheRingAsScanCodesWithoutPumpingMessages) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    const SDL_Scancode pressed[] = {SDL_SCANCODE_A,      SDL_SCANCODE_UP,    SDL_SCANCODE_DOWN,
                                    SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_ENTER,
                                    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RCTRL, SDL_SCANCODE_F12,
                                    SDL_SCANCODE_SPACE};
    for (SDL_Scancode code : pressed) {
        Key(code, true);
        Key(code, false);
    }
    Key(SDL_SCANCODE_LSHIFT, true);
    u8 ring[24] = {};
    u16 tail = 0, head = 0;
    // A key wait reads the ring alone; the read itself takes the window's events.
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 11);
    EXPECT_EQ(std::vector<u8>(ring, ring + 11),
              (std::vector<u8>{0x1E, 0xC8, 0xD0, 0xCB, 0xCD, 0x9C, 0x01, 0x9D, 0x58, 0x39, 0x2A}));
    u8 state[256];
    ASSERT_EQ(WGetKeyState(state), 0);
    EXPECT_EQ(state[0x2A], 0x80);
    EXPECT_EQ(state[0x1E], 0);

    // Losing the focus lets go of every key; nothing is read until re-acquired.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(WGetKeyState(state), -1);
    EXPECT_EQ(std::string((char *)state, 256), std::string(256, '\0'));
    EXPECT_EQ(WReacquireKeyboard(), -1);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(WReacquireKeyboard(), 0);
    Key(SDL_SCANCODE_B, true);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 12);
    EXPECT_EQ(ring[11], 0x30);
}

// The player switches to another window and back while the game waits for a
// key: the keyboard is taken again with the focus, and keys typed from then on
// reach the wait (those typed elsewhere do not).
TEST_F(SdlHostTest, KeysTypedAfterTheFocusCameBackReachAKeyWait) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    u8 ring[24] = {};
    u16 tail = 0, head = 0;
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), -1);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Key(SDL_SCANCODE_B, true);
    Key(SDL_SCANCODE_B, false);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 1);
    EXPECT_EQ(ring[0], 0x30);
}

TEST_F(SdlHostTest, LettersMakeTheExitSequenceAndClosingOnlyAsksToQuit) {
    const SDL_Scancode word[] = {SDL_SCANCODE_Q, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_C,
                                 SDL_SCANCODE_K, SDL_SCANCODE_S, SDL_SCANCODE_H, SDL_SCANCODE_U,
                                 SDL_SCANCODE_T, SDL_SCANCODE_D, SDL_SCANCODE_O, SDL_SCANCODE_W,
                                 SDL_SCANCODE_N};
    for (SDL_Scancode code : word) {
        Key(code, true);
        Key(code, false);
    }
    u32 zeros = 0;
    for (int i = 0; i < 40; ++i) zeros += WProcessMessages() == 0;
    EXPECT_EQ(zeros, 1u);
    EXPECT_TRUE(Exists("qen.txt"));
    EXPECT_EQ(WQuitRequested(), 1u);

    PlatformResetState();
    ASSERT_EQ(WOpenSystem(), 1);
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    zeros = 0;
    for (int i = 0; i < 10; ++i) zeros += WProcessMessages() == 0;
    EXPECT_EQ(zeros, 1u);
    // Nothing was released: the window still takes frames.
    HostDriver *host = CurrentHost();
    ASSERT_EQ(host->primaryCreate(8, 8), HOST_OK);
    HostSurfaceDesc desc = {8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 1};
    HostSurface *surface = nullptr;
    ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
    EXPECT_EQ(host->surfaceBlit(surface, 8, 8), HOST_OK);
    host->surfaceRelease(surface);
}

// Any key that is not the next letter of the exit sequence starts it again,
// whatever kind of key it is; a key that is not a letter does not end it either.
TEST_F(SdlHostTest, EveryOtherKeyBreaksTheExitSequence) {
    const SDL_Scancode breakers[] = {SDL_SCANCODE_1,      SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN,
                                     SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F5,    SDL_SCANCODE_KP_4,
                                     SDL_SCANCODE_MINUS,  SDL_SCANCODE_UP,    SDL_SCANCODE_ESCAPE};
    const char *word = "QUICKSHUTDOWN";
    for (SDL_Scancode breaker : breakers) {
        for (const char *p = word; *p; ++p) {
            if (p - word == 5) { // "QUICK" + the other key + "SHUTDOWN"
                Key(breaker, true);
                Key(breaker, false);
            }
            SDL_Scancode letter = SDL_GetScancodeFromKey((SDL_Keycode)(*p - 'A' + 'a'));
            Key(letter, true);
            Key(letter, false);
        }
        u32 zeros = 0;
        for (int i = 0; i < 40; ++i) zeros += WProcessMessages() == 0;
        EXPECT_EQ(zeros, 0u) << SDL_GetScancodeName(breaker);
        EXPECT_FALSE(Exists("qen.txt")) << SDL_GetScancodeName(breaker);
    }
}

TEST_F(SdlHostTest, MouseMotionAndTwoButtons) {
    ASSERT_EQ(WOpenMouse(), 0);
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(SdlWindow());
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    Push(e);
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(SdlWindow());
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    Push(e);
    i32 x = 0, y = 0;
    EXPECT_EQ(WReadMouse(&x, &y), 2u);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -6);
    EXPECT_EQ(WReadMouse(&x, &y), 2u);
    EXPECT_EQ(x, 0);
}

// The game draws its own pointer from the mouse's movement: while the mouse is
// acquired the desktop's pointer is hidden and held by the window (relative
// mode), so there is no second pointer in the window for the game's to drift
// from. Without the focus, and once the mouse is closed, it is free. A click
// that went down and up between two reads is read once.
TEST_F(SdlHostTest, TheAcquiredMouseHoldsTheDesktopsPointerAndLosesNoClick) {
    ASSERT_EQ(CurrentHost()->primaryCreate(320, 240), HOST_OK);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    ASSERT_EQ(WOpenMouse(), 0);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    i32 x = 0, y = 0;
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WReadMouse(&x, &y);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WReadMouse(&x, &y);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());

    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(SdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    Push(e);
    EXPECT_EQ(WReadMouse(&x, &y), 1u);
    EXPECT_EQ(WReadMouse(&x, &y), 0u);

    CurrentHost()->mouseClose();
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

TEST_F(SdlHostTest, AVirtualJoysticksAxesHatAndButtonsArriveThroughTheDeviceRead) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick *stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    ASSERT_EQ(WOpenJoysticks(), 0);
    ASSERT_GE(WGetJoystickCount(), (u32)index + 1);

    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick, 11, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT);
    i32 x = -1, y = -1;
    u32 hat = 0;
    EXPECT_EQ(WReadJoystickDevice(index, &x, &y, &hat), (1u << 3) | (1u << 11));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 65535);
    EXPECT_EQ(hat, 9000u);
    // The same stick as a multimedia joystick: four buttons.
    if (index == 0) {
        EXPECT_EQ(WReadJoystick(&x, &y), 8u);
        EXPECT_EQ(x, 0);
    }
    SDL_JoystickSetVirtualAxis(stick, 0, 0);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
    WReadJoystickDevice(index, &x, &y, &hat);
    EXPECT_EQ(x, 32768);
    EXPECT_EQ(hat, 0xFFFFFFFFu);

    WCloseJoysticks();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
}

std::atomic<u32> HookRuns{0};
std::atomic<bool> HookOffMain{false};
std::thread::id MainThread;

void Hook() {
    HookOffMain = std::this_thread::get_id() != MainThread;
    ++HookRuns;
}

TEST_F(SdlHostTest, TheTimerRunsTheHookOnItsOwnThreadUntilClosed) {
    MainThread = std::this_thread::get_id();
    HookRuns = 0;
    SetTimerCallbackFunction(Hook);
    ASSERT_EQ(WOpenTimer(), 0);
    // Bounded by the host clock, in case the thread never runs.
    u64 begin = CurrentHost()->clockMicroseconds();
    while (WTimerTickCount() < 3 && CurrentHost()->clockMicroseconds() - begin < 5000000)
        CurrentHost()->idle();
    EXPECT_GE(WTimerTickCount(), 3u);
    EXPECT_TRUE(HookOffMain);
    WCloseTimer();
    u32 after = HookRuns;
    WWaitVerticalBlank();
    WWaitVerticalBlank();
    EXPECT_EQ(HookRuns.load(), after);
    SetTimerCallbackFunction(nullptr);
}

// A fatal report raised by the hook closes the timer, then the platform, and
// exits, all on the timer's own thread: its status must be the report's.
void HookThatQuits() {
    WCloseTimer();
    WCloseSystem();
    exit(7);
}

// The timer alone, with no window: a window made by the dying process would
// take the focus from the windows of the tests that follow.
struct SdlTimerDeathTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        setenv("QEN_HOST", "sdl", 1);
        HostForgetSelection();
        REQUIRE_DISPLAY();
    }
    void TearDown() override {
        setenv("QEN_HOST", "headless", 1);
        HostForgetSelection();
        QenTest::TearDown();
    }
};

TEST_F(SdlTimerDeathTest, TheHookClosingItsOwnTimerAndExitingEndsWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetTimerCallbackFunction(HookThatQuits);
            WOpenTimer();
            for (;;) CurrentHost()->idle();
        },
        ::testing::ExitedWithCode(7), "");
}

// The game's sound interrupt: on the timer's thread, it shapes a sound the main
// thread keeps starting and stopping, and the mixer's thread keeps playing.
std::atomic<i32> ShapedSlot{-1};
std::atomic<u32> Shapes{0};

void ShapeSound() {
    i32 slot = ShapedSlot.load();
    if (slot < 0) return;
    u32 n = ++Shapes;
    SetSoundFrequency(slot, 11025 + (n % 8) * 1000);
    SetSoundVolume(slot, -(i32)(n % 10) * 100);
    SetSoundPan(slot, (i32)(n % 3) * 1000 - 1000);
}

TEST_F(SdlHostTest, TheTimerHookShapesSoundsWhileTheMainThreadStartsAndStopsThem) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    i32 slot = LoadSound("sfx\\bump.wav");
    ASSERT_GE(slot, 0);
    Shapes = 0;
    ShapedSlot = slot;
    SetTimerCallbackFunction(ShapeSound);
    ASSERT_EQ(WOpenTimer(), 0);
    // Bounded by the host clock, in case the thread never runs.
    u64 begin = CurrentHost()->clockMicroseconds();
    while (Shapes < 10 && CurrentHost()->clockMicroseconds() - begin < 5000000) {
        EXPECT_EQ(StartSound(slot, -1), 0);
        EXPECT_EQ(IsSoundPlaying(slot), 1);
        EXPECT_EQ(StopSound(slot), 0);
        EXPECT_EQ(ResumeSound(slot), 0);
        CurrentHost()->idle();
    }
    EXPECT_GE(Shapes.load(), 10u);
    WCloseTimer();
    ShapedSlot = -1;
    SetTimerCallbackFunction(nullptr);
    EXPECT_EQ(StopSound(slot), 0);
    EXPECT_EQ(IsSoundPlaying(slot), 0);
}

// The game's own sound hook on the live timer: for 2 s the main thread moves
// the engine targets and the replay words the hook reads while it smooths them
// (run under ThreadSanitizer by tools/tsan.sh).
TEST_F(SdlHostTest, TheSoundHookSmoothsTargetsTheMainThreadKeepsWriting) {
    ASSERT_TRUE(SystemFlags & SF_SOUND);
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    strcpy(BasePath, ".\\");
    GameConfig.Players = 2;
    ASSERT_EQ(InitSfx(1), 0);
    SetSfxRunning(1);
    for (u16 id : {3, 15, 6, 16}) PlaySfx(id, -1);
    SfxEngine[3].Frequency = 8000;
    ASSERT_EQ(WOpenTimer(), 0);
    const u64 begin = CurrentHost()->clockMicroseconds();
    u32 k = 0;
    while (CurrentHost()->clockMicroseconds() - begin < 2000000) {
        ++k;
        SfxEngine[3].TargetFrequency.store(k & 1 ? 20000 : 19000, std::memory_order_relaxed);
        SfxEngine[3].TargetVolume.store((i16)(k % 100), std::memory_order_relaxed);
        SfxEngine[6].Kick.store(8192, std::memory_order_relaxed);
        SfxEchoValue.store((i32)(200 + k % 90), std::memory_order_relaxed);
        std::atomic_ref<u16>(PlayBackCommand).store((u16)(k % 7 == 0 ? 6 : 0), std::memory_order_relaxed);
        std::atomic_ref<u16>(PlayBackPlaying).store((u16)(k % 5 == 0), std::memory_order_relaxed);
        CurrentHost()->idle();
    }
    WCloseTimer();
    std::atomic_ref<u16>(PlayBackCommand).store(0, std::memory_order_relaxed);
    std::atomic_ref<u16>(PlayBackPlaying).store(0, std::memory_order_relaxed);
    EXPECT_GT(SfxEngine[3].Frequency.load(), 8000);
    InitSfx(0);
    SetTimerCallbackFunction(nullptr);
}

TEST_F(SdlHostTest, TheSoundDevicePlaysSamplesAndCdTracks) {
    ASSERT_TRUE(SystemFlags & SF_SOUND);
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    i32 slot = WLoadSound("sfx\\bump.wav");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(WPlaySound(slot, -1), 0);
    EXPECT_EQ(WIsSoundPlaying(slot), 1);
    EXPECT_EQ(WSetSoundVolume(slot, -1000), 0);
    EXPECT_EQ(WStopSound(slot), 0);
    EXPECT_EQ(WIsSoundPlaying(slot), 0);
    ASSERT_EQ(WOpenCDAudio(), 0u);
    ASSERT_EQ(WPlayCDTracks(2, 3, 0), 0u);
    EXPECT_EQ(WIsCDPlaying(), 1);
    EXPECT_EQ(WPauseCDAudio(), 0u);
    EXPECT_EQ(WIsCDPlaying(), 0);
    EXPECT_EQ(WResumeCDAudio(), 0);
    EXPECT_EQ(WIsCDPlaying(), 1);
    WStopCDAudio();
    WCloseCDAudio();
}

} // namespace
