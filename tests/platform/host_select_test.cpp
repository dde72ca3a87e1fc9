// Choosing the host: QEN_HOST names it; without it a display decides; a host
// that cannot be had falls back to the headless one.
#include <cstdlib>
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

TEST_F(HostSelectTest, WithoutAReachableDisplayEveryChoiceEndsHeadless) {
    struct Case {
        const char *host, *display, *wayland;
    } cases[] = {
        {"headless", ":0", nullptr},
        {nullptr, nullptr, nullptr},
        {"", nullptr, nullptr},
        {"teletype", nullptr, nullptr},
        // A display that cannot be reached, asked for or not.
        {nullptr, ":424242", nullptr},
        {"sdl", ":424242", nullptr},
        {nullptr, nullptr, "no-such-wayland-424242"},
    };
    for (const Case &c : cases) {
        Set("QEN_HOST", c.host);
        Set("DISPLAY", c.display);
        Set("WAYLAND_DISPLAY", c.wayland);
        HostForgetSelection();
        EXPECT_STREQ(CurrentHost()->name, "headless")
            << (c.host ? c.host : "-") << " " << (c.display ? c.display : "-");
    }
}

} // namespace
