// Test entry: death tests fork a fresh process for each fatal report.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // The suites drive the headless host unless told otherwise: run by hand on a
    // desktop they must not open windows.
    setenv("QEN_HOST", "headless", 0);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
