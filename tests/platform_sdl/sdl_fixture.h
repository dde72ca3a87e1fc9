// The SDL host's test fixture: the SDL backend chosen and the platform open in a
// window, with helpers that push events to it as the desktop would.
#pragma once
#include <SDL.h>
#include <cstdlib>
#include "engine/core/system.h"
#include "platform/host/host.h"
#include "platform/host/sdl/sdl.h"
#include "platform/joysticks.h"
#include "platform/platform.h"
#include "tests/platform_sdl/require_display.h"
#include "tests/support/fixture.h"

// Events pushed by the helpers wait in SDL's queue until a read or message call of the platform
// drains them.
struct SdlHostTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        setenv("QEN_HOST", "sdl", 1);
        // The final 0 keeps an audio driver the environment already names.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        HostForgetSelection();
        // Without a display this returns from SetUp, so the system is never opened.
        REQUIRE_DISPLAY();
        ASSERT_STREQ(CurrentHost()->name, "sdl");
        SystemFlags |= SF_WINDOWED;
        ASSERT_EQ(WOpenSystem(), 1);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp skipped or failed, so the closes are guarded
        // by the same display check.
        if (SdlAvailable()) {
            WCloseTimer();
            WCloseJoysticks();
            WCloseSystem();
        }
        setenv("QEN_HOST", "headless", 1);
        HostForgetSelection();
        QenTest::TearDown();
    }
    // SDL_PushEvent gives 1 only for a queued event, 0 for a filtered one; a failed assert leaves
    // this helper, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void Key(SDL_Scancode code, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(SdlWindow());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        Push(e);
    }
    static void WindowEvent(SDL_WindowEventID what) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(SdlWindow());
        e.window.event = what;
        Push(e);
    }
};
