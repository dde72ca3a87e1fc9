// Choosing the host: QEN_HOST names it; without it a display decides; a host
// that cannot be had falls back to the headless one.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/host/host.h"
#include "tests/support/fixture.h"

namespace {

struct HostSelectTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        for (const char *name : {"QEN_HOST", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char *value = getenv(name);
            saved.push_back(value ? value : "");
            had.push_back(value != nullptr);
        }
    }
    void TearDown() override {
        const char *names[] = {"QEN_HOST", "DISPLAY", "WAYLAND_DISPLAY"};
        for (size_t i = 0; i < 3; ++i) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
        HostForgetSelection();
        QenTest::TearDown();
    }
    static void Set(const char *name, const char *value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::string> saved;
    std::vector<bool> had;
};

// Each fall-back to headless where a display was wanted says so on the error
// stream: a program that silently runs without its window looks hung.
TEST_F(HostSelectTest, WithoutAReachableDisplayEveryChoiceEndsHeadless) {
    struct Case {
        const char *host, *display, *wayland;
        const char *note; // what the error stream says, "" for nothing
    } cases[] = {
        {"headless", ":0", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
        {"", nullptr, nullptr, ""},
        {"teletype", nullptr, nullptr, "QEN_HOST=teletype: no such host; using headless.\n"},
        // A display that cannot be reached, asked for or not.
        {nullptr, ":424242", nullptr,
         "DISPLAY=:424242: no display can be opened; using headless.\n"},
        {"sdl", ":424242", nullptr, "QEN_HOST=sdl: no display can be opened; using headless.\n"},
        {nullptr, nullptr, "no-such-wayland-424242",
         "WAYLAND_DISPLAY=no-such-wayland-424242: no display can be opened; using headless.\n"},
    };
    for (const Case &c : cases) {
        Set("QEN_HOST", c.host);
        Set("DISPLAY", c.display);
        Set("WAYLAND_DISPLAY", c.wayland);
        HostForgetSelection();
        ::testing::internal::CaptureStderr();
        const char *name = CurrentHost()->name;
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(name, "headless")
            << (c.host ? c.host : "-") << " " << (c.display ? c.display : "-");
        // SDL may add its own complaints; ours is the last line.
        if (*c.note)
            EXPECT_EQ(said.substr(said.size() - std::min(said.size(), strlen(c.note))), c.note);
        else
            EXPECT_EQ(said, "");
    }
}

} // namespace
