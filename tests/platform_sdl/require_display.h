// The SDL host's tests without a display: they skip, unless QEN_REQUIRE_DISPLAY
// is set (the test command sets it), when they fail instead, so that a run
// whose display was lost cannot pass with them unrun.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/host/sdl/sdl.h"

inline bool DisplayRequired() {
    const char *v = getenv("QEN_REQUIRE_DISPLAY");
    return v && *v;
}

// Ends the test as skipped, or failed where a display is required.
#define SKIP_WITHOUT_DISPLAY(why)                                                                \
    do {                                                                                         \
        if (DisplayRequired()) FAIL() << why << " (QEN_REQUIRE_DISPLAY is set)";                 \
        GTEST_SKIP() << why;                                                                     \
    } while (0)

#define REQUIRE_DISPLAY()                                                                        \
    do {                                                                                         \
        if (!SdlAvailable()) SKIP_WITHOUT_DISPLAY("no display can be opened");                   \
    } while (0)
