// Program entry and the main window: command-line splitting, the message pump,
// the typed exit sequence, and the platform's open and close.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/gl_device.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

using ProgramEntryTest = QenTest;

std::vector<std::string> &Received() {
    static std::vector<std::string> received;
    return received;
}

i32 RecordArguments(u32 argc, char **argv) {
    Received().clear();
    for (u32 i = 0; i < argc; ++i) Received().push_back(argv[i]);
    return 0;
}

std::vector<std::string> Words(const char *prefix, u32 count) {
    std::vector<std::string> words;
    for (u32 i = 0; i < count; ++i) words.push_back(std::string(prefix).append(std::to_string(i)));
    return words;
}

std::string Join(const std::vector<std::string> &words) {
    std::string line;
    for (const std::string &word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

TEST_F(ProgramEntryTest, CommandLineSplitsIntoAtMost16ArgumentsOf128Bytes) {
    std::vector<std::string> twenty = Words("w", 20);
    std::vector<std::string> first15(twenty.begin(), twenty.begin() + 15);
    // "test" and its zero take 5 bytes: a 122-character word fills the 128 exactly.
    std::string fills(122, 'f'), overflows(123, 'o');
    struct Case {
        std::string line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"-track  3", {"-track", "3"}},
        {" lead trail ", {"lead", "trail"}},
        {Join(twenty), first15},
        {fills, {fills}},
        {overflows + " next", {}},
        {"a " + overflows + " b", {"a"}},
    };
    for (const Case &c : cases) {
        PlatformResetState();
        GameMainRoutine = RecordArguments;
        EXPECT_EQ(WinMain(c.line.c_str()), 0);
        std::vector<std::string> expected = {"test"};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Received(), expected) << c.line;
        EXPECT_EQ(ArgumentCount, expected.size());
    }
    EXPECT_EQ(HeadlessWindowTitle(), "Qen Example 1");
}

TEST_F(ProgramEntryTest, QuitIsTakenOnceAndClosingReleasesNothing) {
    SystemFlags |= SF_CONSOLE;
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_EQ(WProcessMessages(), 1); // the activation from showing the window
    EXPECT_EQ(WIsAppActive(), 1u);
    HeadlessSetActive(false);
    HeadlessPostQuit();
    EXPECT_EQ(WProcessMessages(), 1);
    EXPECT_EQ(WIsAppActive(), 0u);
    EXPECT_EQ(WProcessMessages(), 0);
    EXPECT_EQ(WProcessMessages(), 1);
    EXPECT_EQ(WProcessMessages(), 1);
    // Still open: only WCloseSystem shuts down.
    HeadlessClearConsole();
    WConsolePrint("still here\n");
    EXPECT_EQ(HeadlessConsoleText(), "still here\n");
    WCloseSystem();
}

TEST_F(ProgramEntryTest, AQuitTakenOnceStaysReadable) {
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_EQ(WProcessMessages(), 1); // the activation from showing the window
    EXPECT_EQ(WQuitRequested(), 0u);
    HeadlessPostQuit();
    EXPECT_EQ(WProcessMessages(), 0);
    EXPECT_EQ(WProcessMessages(), 1);
    EXPECT_EQ(WQuitRequested(), 1u);
    WCloseSystem();
}

TEST_F(ProgramEntryTest, WindowStyleShowsTheWindowOnlyInFullScreen) {
    snprintf(WindowTitle, sizeof WindowTitle, "Race");
    SystemFlags |= SF_WINDOWED;
    EXPECT_NE(WSetWindowStyle(), 0);
    EXPECT_EQ(HeadlessWindowTitle(), "Race");
    WProcessMessages();
    EXPECT_EQ(WIsAppActive(), 0u); // not shown, so not activated
    SystemFlags &= ~SF_WINDOWED;
    EXPECT_NE(WSetWindowStyle(), 0);
    WProcessMessages();
    EXPECT_EQ(WIsAppActive(), 1u);
}

// Types the letters as key-down messages and pumps them; true when the pump
// was then asked to quit.
bool TypeAndPump(const std::string &letters) {
    for (char c : letters) HeadlessPostKeyDown((u8)c);
    for (size_t i = 0; i < letters.size() + 1; ++i)
        if (WProcessMessages() == 0) return true;
    return false;
}

TEST_F(ProgramEntryTest, ExitSequenceWritesTheBannerInTheStartDirectoryAndQuits) {
    ASSERT_EQ(mkdir("start", 0755), 0);
    snprintf(StartDirectory, sizeof StartDirectory, "C:%s\\start", dir.c_str());
    for (char &c : StartDirectory)
        if (c == '/') c = '\\';

    struct Case {
        const char *typed;
        bool quits;
    } cases[] = {
        {"QUICKSHUTDOWM", false},
        // A wrong key restarts the match without counting as a new first letter.
        {"QQUICKSHUTDOWN", false},
        {"quickshutdown", false},
        {"QUICKSHUTXQUICKSHUTDOWN", true},
        {"QUICKSHUTDOWN", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TypeAndPump(c.typed), c.quits) << c.typed;
        EXPECT_EQ(Exists("start/qen.txt"), c.quits) << c.typed;
        std::string banner = ReadFile("start/qen.txt");
        EXPECT_EQ(banner.rfind("This program was written using Qen!\n", 0) == 0, c.quits);
        std::remove((dir + "/start/qen.txt").c_str());
    }
    EXPECT_FALSE(Exists("qen.txt"));

    // Without a place to write, the sequence only starts over.
    rmdir((dir + "/start").c_str());
    EXPECT_FALSE(TypeAndPump("QUICKSHUTDOWN"));
    StartDirectory[0] = 0;
}

TEST_F(ProgramEntryTest, OpenAndCloseKeepTheConsoleOnlyWhenAsked) {
    // Minor reports counted by earlier tests would ask to be silenced here.
    ResetErrorState();
    for (i32 i = 0; i < 8; ++i) Filter[i] = 7 - i;
    snprintf(WindowTitle, sizeof WindowTitle, "Grand Prix");
    // The GL device offered whatever QEN_DEVICE says, so its report is known.
    HeadlessSetDevices({HeadlessDevice{GLDeviceRecord(), {}}});
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_EQ(HeadlessConsoleText(), ""); // no console without the Console key
    EXPECT_EQ(FilterTable[0], 7);
    EXPECT_EQ(FilterTable[7], 0);
    EXPECT_EQ(HeadlessWindowTitle(), "Grand Prix");
    EXPECT_FALSE(HeadlessCursorShown());
    WCloseSystem();
    EXPECT_TRUE(HeadlessCursorShown());

    SystemFlags |= SF_CONSOLE;
    ASSERT_EQ(WOpenSystem(), 1);
    EXPECT_EQ(HeadlessConsoleText(), "Direct 3D Device : OpenGL\n"
                                     "Direct 3D Device Description : OpenGL 3.3 core\n"
                                     "EnumDevices returned : 0\n"
                                     "0> Instance : Keyboard\n0> Product : Keyboard\n"
                                     "1> Instance : Mouse\n1> Product : Mouse\n"
                                     "WOpenSound not ok...\nSound failed to open.  In use?\n");
    EXPECT_EQ(SystemFlags & SF_SOUND, 0u);
    HeadlessClearConsole();
    EXPECT_EQ(WCloseSystem(), 0);
    EXPECT_EQ(WCloseSystem(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Shutting down...\nClosing console..\n");

    HeadlessFail(HF_PLATFORM_OPEN);
    HeadlessClearConsole();
    EXPECT_EQ(WOpenSystem(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Failed 5\n");
    WCloseSystem();
}

// The console is the program's log: echoed, it goes to the error stream, so a
// program's own lines on the standard output stay whole and apart from it.
TEST_F(ProgramEntryTest, TheConsoleEchoesToTheErrorStream) {
    SystemFlags |= SF_CONSOLE;
    ASSERT_EQ(WOpenSystem(), 1);
    HeadlessSetEcho(true);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    WConsolePrint("LoadGame( Track 0 )\n");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    HeadlessSetEcho(false);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "LoadGame( Track 0 )\n");
    WCloseSystem();
}

TEST_F(ProgramEntryTest, DisplayModeAndVerticalBlank) {
    u16 w = 0, h = 0, bits = 0;
    EXPECT_EQ(WGetDisplayMode(&w, &h, &bits), 0);
    EXPECT_EQ(w * 10000 + h * 10 + bits, 640 * 10000 + 480 * 10 + 16);
    HeadlessSetDesktopMode(1024, 768, 32);
    EXPECT_EQ(WGetDisplayMode(&w, &h, &bits), 0);
    EXPECT_EQ(w * 10000 + h * 10 + bits, 1024 * 10000 + 768 * 10 + 32);
    HeadlessFail(HF_DISPLAY_MODE);
    EXPECT_EQ(WGetDisplayMode(&w, &h, &bits), -1);
    EXPECT_EQ(WGetDisplayMode(nullptr, &h, &bits), -1);

    u64 before = HeadlessNow();
    EXPECT_EQ(WWaitVerticalBlank(), 0);
    EXPECT_EQ(HeadlessNow() - before, 16667u);
    EXPECT_EQ(HeadlessVerticalBlanks(), 1u);
}

} // namespace
