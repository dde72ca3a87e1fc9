// The console's end of input on both hosts: no character waits at the end, so
// the engine's console loops (discarding keys, questions) stop. The SDL host
// reads the process's standard input, which each case replaces for its length.
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "platform/host/host.h"
#include "platform/host/sdl/sdl.h"
#include "tests/platform_sdl/require_display.h"
#include "tests/support/fixture.h"

namespace {

// Standard input replaced: by /dev/null, by a pipe holding some text whose
// writing end is closed, or closed altogether.
enum class Input { DEV_NULL, FINISHED_PIPE, CLOSED };

class StandardInput {
  public:
    StandardInput(Input kind, const std::string &text) : saved(dup(STDIN_FILENO)) {
        if (kind == Input::DEV_NULL) {
            int fd = open("/dev/null", O_RDONLY);
            dup2(fd, STDIN_FILENO);
            close(fd);
        } else if (kind == Input::FINISHED_PIPE) {
            int ends[2];
            if (pipe(ends) == 0) {
                if (write(ends[1], text.data(), text.size()) != (ssize_t)text.size()) {
                }
                close(ends[1]);
                dup2(ends[0], STDIN_FILENO);
                close(ends[0]);
            }
        } else {
            close(STDIN_FILENO);
        }
    }
    ~StandardInput() {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }

  private:
    int saved;
};

TEST(SdlConsole, EndOfInputIsNoCharacterWaiting) {
    struct Case {
        const char *what;
        Input kind;
        std::string text;
    };
    const Case cases[] = {
        {"/dev/null", Input::DEV_NULL, ""},
        {"a finished pipe", Input::FINISHED_PIPE, "y\n"},
        {"closed", Input::CLOSED, ""},
    };
    HostDriver *sdl = SdlDriver();
    for (const Case &c : cases) {
        StandardInput input(c.kind, c.text);
        for (char ch : c.text) {
            EXPECT_EQ(sdl->consoleCharWaiting(), 1) << c.what;
            EXPECT_EQ(sdl->consoleReadChar(), (u8)ch) << c.what;
        }
        EXPECT_EQ(sdl->consoleCharWaiting(), 0) << c.what;
        EXPECT_EQ(sdl->consoleCharWaiting(), 0) << c.what;
        EXPECT_EQ(sdl->consoleReadChar(), -1) << c.what;
        EXPECT_EQ(sdl->consoleCharWaiting(), 0) << c.what;
    }
}

// The engine's key routines without the platform keyboard, on each host, with
// nothing left to read: nothing waits, discarding returns, a read is -1 and a
// question is answered with its safe answer.
class ConsoleEndTest : public QenTest {
  protected:
    void TearDown() override {
        setenv("QEN_HOST", "headless", 1);
        HostForgetSelection();
        QenTest::TearDown();
    }
};

TEST_F(ConsoleEndTest, KeyRoutinesStopOnEitherHost) {
    bool sdlSkipped = false;
    for (const char *host : {"headless", "sdl"}) {
        setenv("QEN_HOST", host, 1);
        HostForgetSelection();
        if (std::string(CurrentHost()->name) != host) {
            sdlSkipped = true; // no display can be opened
            continue;
        }
        StandardInput input(Input::DEV_NULL, "");
        SystemFlags &= ~SF_KEYBOARD;
        // First: were a character said to wait for ever, discarding would spin.
        ASSERT_EQ(KeyHit(), 0) << host;
        DiscardKeys();
        EXPECT_EQ(GetKey(), 0xFFFF) << host;
        EXPECT_EQ(ReadScanCode(SC_N), SC_N) << host;
    }
    if (sdlSkipped) SKIP_WITHOUT_DISPLAY("the SDL host: no display can be opened");
}

} // namespace
