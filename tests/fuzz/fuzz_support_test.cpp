// The fuzz targets' shared support, driven as the fuzzer drives a target: one
// engine open, then input after input.
#include <cstdint>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

class FuzzSupportTest : public QenTest {};

// A settings file that turns reports on and asks after every minor one.
const std::string ASKS = "Warnings=2\nMinorCount=0\nFogStart\n";

int RunInput(const std::string &bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

TEST_F(FuzzSupportTest, KeyWaitsOfInputAfterInputAreAnsweredByTheEndOfInput) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    WriteFile("asks.dat", ASKS);
    ReadSystemConfig("asks.dat");
    ASSERT_NE(HeadlessConsoleText().find("Ignore further minor errors?\n"), std::string::npos);
    // One empty read per input: the host's guard against stuck waits counts
    // thousands of them across inputs, and the run must go on past them.
    for (int input = 0; input < 15000; ++input) ASSERT_EQ(RunInput(ASKS), 0);
}

TEST_F(FuzzSupportTest, AWaitThatReadsOnWithinOneInputStillStopsTheRun) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    EXPECT_DEATH(
        {
            for (;;) WaitForKey(0);
        },
        "a wait on the console never ends");
}

} // namespace
