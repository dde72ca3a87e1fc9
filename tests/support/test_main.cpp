// Test entry: death tests fork a fresh process for each fatal report.
#include <cstdlib>
#include <gtest/gtest.h>

// The display and sound libraries keep a few allocations for the life of the
// process (a test that looks for a display starts them); the leak checker of
// sanitized builds is told about them.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libSDL2\n"
           "leak:libdbus-1.so\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libasound.so\n"
           "leak:libpulse\n";
}

int main(int argc, char **argv) {
    // The suites drive the headless host unless told otherwise: run by hand on a
    // desktop they must not open windows.
    setenv("QEN_HOST", "headless", 0);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
