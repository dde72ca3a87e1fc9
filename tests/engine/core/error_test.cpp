// Reports: levels against Warnings, the formatter's pieces, the error log.
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Sends reports through Error, ErrorMessage and Printf and checks what reaches the console, the
// window and error.log. A report is first held against Warnings; one that passes is written, and
// its level then decides whether the program ends, waits for a key or just counts a minor error.
// Keys are queued before the report that will wait for them. Warnings, Console and MinorCount are
// shared globals that tests set to steer this path, and the death tests check exit codes in a
// child process.
class ErrorTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        ErrorLogOn();
        // Opening the system leaves a minor report of its own, which would spoil comparisons of
        // the whole console text.
        HeadlessClearConsole();
    }
    std::string Log() { return ReadFile("error.log"); }
};

TEST_F(ErrorTest, ErrorMessageKeepsTrailingBlankWhenExtraIsEmpty) {
    ErrorMessage("Screen mode not recognised.", "", 2, 7);
    // The blank that joins the text and the extra part is written even when the extra part is
    // empty.
    EXPECT_EQ(HeadlessConsoleText(), "Error : Screen mode not recognised. \n");
    std::string log = Log();
    // Searching backwards from position 0 can match only there, so this checks how the log begins.
    ASSERT_EQ(log.rfind("\n; Error log file generated on ", 0), 0u) << log;
    EXPECT_NE(log.find("\n\nError : Screen mode not recognised. \n"), std::string::npos) << log;
}

TEST_F(ErrorTest, HeaderIsWrittenOncePerRun) {
    Printf("one\n");
    Printf("two\n");
    std::string log = Log();
    // The first and the last match lie at the same place when there is no second header.
    EXPECT_EQ(log.find("; Error log file generated on"), log.rfind("; Error log file generated on"));
    EXPECT_NE(log.find("one\ntwo\n"), std::string::npos);
}

TEST_F(ErrorTest, EachCharacterAndConversionIsOnePiece) {
    Printf("%d ab", 1234);
    // The converted number arrives as one piece of four digits, while each literal character is a
    // piece of its own.
    std::vector<std::string> want = {"1234", " ", "a", "b"};
    EXPECT_EQ(HeadlessConsoleOutput(), want);
}

TEST_F(ErrorTest, FormatterConversions) {
    struct Case {
        std::string got, want;
    };
    std::string longText(600, 'x');
    // Clears the console before each format, so the returned text belongs to that call alone. The
    // case table below runs these calls in order while it is being built.
    auto run = [&](auto... args) {
        HeadlessClearConsole();
        Printf(args...);
        return HeadlessConsoleText();
    };
    // Made from a fixed integer so that the printed digits are known; it is never dereferenced.
    void *pointer = reinterpret_cast<void *>(uintptr_t{0x123456789abcULL});
    // A percent sign at the end of the format prints as itself, and 4000000000 is beyond the
    // signed 32-bit range, so %u has to print it unsigned.
    Case cases[] = {
        {run("%x", 255u), "ff"},
        {run("%f", 1.5), "1.500000"},
        {run("%s!", longText.c_str()), longText + "!"},
        {run("100%"), "100%"},
        {run("%p", pointer), "123456789abc"},
        {run("%c%u", 'Q', 4000000000u), "Q4000000000"},
        {run("%%"), "%"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(ErrorTest, ReportsAboveWarningsAreDroppedWhole) {
    struct Case {
        i32 warnings;
        i16 level;
        bool shown;
    };
    // A report passes when its level is not above Warnings: level 2 passes at 2, level 3 does not,
    // and at -1 even level 0 is dropped.
    const Case cases[] = {{2, 3, false}, {2, 2, true}, {1, 2, false}, {0, 1, false}, {-1, 2, false}};
    for (const Case &c : cases) {
        Warnings = c.warnings;
        HeadlessClearConsole();
        size_t before = Log().size();
        HeadlessPressKey(SC_SPACE);  // answers a level-1 wait
        EXPECT_EQ(Error(c.level, 7, "text\n"), 0);
        EXPECT_EQ(!HeadlessConsoleText().empty(), c.shown) << c.warnings << " " << c.level;
        EXPECT_EQ(Log().size() > before, c.shown);
        // A dropped report takes no key, so the unused one must not stay queued for the next case.
        DiscardKeys();
    }
}

TEST_F(ErrorTest, FatalReportDroppedByWarningsReturnsToCaller) {
    Warnings = -1;
    // The exit belongs to the report: when the report is dropped, the call returns 0 and the
    // program goes on. Other tests set Warnings to -1 to see the result of a failed call.
    EXPECT_EQ(ErrorMessage("Can't open file.", "x", 0, 2), 0);
}

TEST_F(ErrorTest, SeriousReportWaitsForAKeyAndGoesOn) {
    HeadlessPressKey(SC_SPACE);
    EXPECT_EQ(ErrorMessage("serious", "", 1, 3), 0);
    EXPECT_EQ(KeyRingTail, KeyRingHead);  // the key was taken
}

// Every report that waits for a key is shown in the window while it waits, with
// what the key does; it goes once the key came. Reports that do not wait show
// nothing there.
TEST_F(ErrorTest, AReportThatWaitsIsShownInTheWindowUntilTheKey) {
    struct Case {
        const char *what;
        std::function<void()> report;
        u8 key;
        std::string shown;
    };
    // With 0 the next minor report already asks its question, which the third case relies on.
    MinorCount = 0;
    const Case cases[] = {
        {"serious", [] { ErrorMessage("Object has no facets :", "bknone", 1, 5); }, SC_SPACE,
         "Error : Object has no facets : bknone\nPress a key to go on, or Q to quit."},
        {"wait in Printf", [] { Printf("Saved %s.\n%w", "track"); }, SC_SPACE,
         "Saved track.\nPress a key to continue."},
        {"minor question", [] { ErrorMessage("minor", "", 2, 7); }, SC_N,
         "Error : minor \nIgnore further minor errors? Y for yes."},
    };
    for (const Case &c : cases) {
        const size_t before = HeadlessReportsShown().size();
        HeadlessPressKey(c.key);
        c.report();
        ASSERT_EQ(HeadlessReportsShown().size(), before + 1) << c.what;
        EXPECT_EQ(HeadlessReportsShown().back(), c.shown) << c.what;
        EXPECT_EQ(HeadlessReportShowing(), "") << c.what;
        EXPECT_EQ(KeyRingTail, KeyRingHead) << c.what;
    }
    // With -1 the question is never due, so this minor report neither waits nor appears in the
    // window.
    MinorCount = -1;
    ErrorMessage("minor", "", 2, 7);
    Printf("trace\n");
    EXPECT_EQ(HeadlessReportsShown().size(), std::size(cases));
}

TEST_F(ErrorTest, MinorQuestionOnTheReportAfterMinorCount) {
    MinorCount = 3;
    // The count holds the system open's own minor report ("EnumDevices returned").
    for (int n = MinorErrors(); n < 3; ++n) ErrorMessage("minor", "", 2, 7);
    EXPECT_EQ(HeadlessConsoleText().find("Ignore further minor errors?"), std::string::npos);
    HeadlessPressKey(SC_N);
    ErrorMessage("minor", "", 2, 7);
    EXPECT_NE(HeadlessConsoleText().find("Ignore further minor errors?\n"), std::string::npos);
    EXPECT_EQ(MinorErrors(), 0);  // N starts the count again
    // The count began again at 0, so three more reports pass before the question returns and Y can
    // answer it.
    for (int n = 0; n < 3; ++n) ErrorMessage("minor", "", 2, 7);
    HeadlessPressKey(SC_Y);
    ErrorMessage("minor", "", 2, 7);
    EXPECT_TRUE(ConsoleIsSilenced());
    HeadlessClearConsole();
    ErrorMessage("after", "", 2, 7);
    EXPECT_EQ(HeadlessConsoleText(), "");
    EXPECT_NE(Log().find("Error : after \n"), std::string::npos);  // the log still gets it
}

TEST_F(ErrorTest, LogThatCannotBeOpenedIsSwitchedOff) {
    // The directory does not exist, so opening the log fails at the next write.
    strcpy(ErrorLogName, "no-such-dir/error.log");
    Printf("still shown\n");
    EXPECT_FALSE(SystemFlags & SF_ERROR_LOG);
    EXPECT_NE(HeadlessConsoleText().find("still shown\n"), std::string::npos);
}

TEST_F(ErrorTest, LogIsWrittenInTheStartDirectory) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    // The directory changes after the system was opened, yet the log must not follow it into sub.
    ASSERT_EQ(chdir("sub"), 0);
    Printf("where\n");
    EXPECT_NE(Log().find("where\n"), std::string::npos);
    EXPECT_FALSE(Exists("sub/error.log"));
}

using ErrorDeathTest = ErrorTest;

TEST_F(ErrorDeathTest, FatalReportsExitWithTheirCode) {
    // With the console off, a fatal report exits without waiting for a key.
    Console = 0;
    EXPECT_EXIT(ErrorMessage("fatal", "", 0, 7), ::testing::ExitedWithCode(7), "");
    // Status 0 would read as success to whoever started the program.
    EXPECT_EXIT(ErrorMessage("fatal", "", 0, 0), ::testing::ExitedWithCode(1), "");
}

TEST_F(ErrorDeathTest, SeriousReportAnsweredWithQQuits) {
    // Queued before the child process runs the report, so the key is there when the report waits.
    HeadlessPressKey(SC_Q);
    EXPECT_EXIT(ErrorMessage("serious", "", 1, 5), ::testing::ExitedWithCode(5), "");
}

TEST_F(ErrorDeathTest, FatalReportWaitsForAKeyWhenConsoleIsOn) {
    Console = 1;
    HeadlessPressKey(SC_SPACE);
    EXPECT_EXIT(ErrorMessage("fatal", "", 0, 9), ::testing::ExitedWithCode(9), "");
}

// Derives from QenTest directly because the test must open the system itself with a different flag
// value, which ErrorTest's SetUp has already done with 0x18.
class ConsoleKeyTest : public QenTest {};

TEST_F(ConsoleKeyTest, WithoutThePlatformKeyboardTypedQQuits) {
    ASSERT_EQ(OpenSystem(0x18 | 2), 0);
    // Without the platform keyboard the answer is typed text from the console input, not a scan
    // code; x is not q, so the report returns.
    HeadlessConsoleInput("x");
    EXPECT_EQ(ErrorMessage("serious", "", 1, 5), 0);
    // End of input counts as any key.
    EXPECT_EQ(ErrorMessage("serious", "", 1, 5), 0);
    HeadlessConsoleInput("q");
    EXPECT_EXIT(ErrorMessage("serious", "", 1, 5), ::testing::ExitedWithCode(5), "");
}

} // namespace
