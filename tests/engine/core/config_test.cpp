// "config.dat" lines and their effects, and the shared key parsers.
#include <cstring>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"

namespace {

// Writes configuration texts to a file, has ReadSystemConfig parse them, and checks the globals,
// flag bits and console reports that result. The settings are shared globals, so Read restores the
// defaults before each text and clears the console just before the parse. A case therefore starts
// from known values, and an expected value equal to the default means that the line had no effect.
// The parser test near the end calls the ParseConfig functions directly on strings, without a
// file.
class ConfigTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a system
        // that did not open.
        ASSERT_EQ(OpenSystem(0x18), 0);
    }
    void Read(const std::string &text) {
        SetDefaults();
        WriteFile("test.cfg", text);
        HeadlessClearConsole();
        // An ASSERT inside a helper returns from the helper alone; the calling test goes on after
        // a failed read.
        ASSERT_EQ(ReadSystemConfig("test.cfg"), 0);
    }
};

TEST_F(ConfigTest, LinesAndTheirEffects) {
    struct Case {
        const char *line;
        i32 *value;
        i32 want;
        i32 *other;  // a second key the line must leave alone (or null)
        i32 otherWant;
    };
    // Numbers stop at the first character that does not fit: 12abc gives 12, and Banana or a bare
    // 0x gives 0. 4294967295 sets all 32 bits, which an i32 reads as -1. The pairs with a second
    // key, such as JoystickTimeout and JoystickTimeout1, guard against matching a key by its
    // prefix.
    const Case cases[] = {
        {"Warnings=1", &Warnings, 1, nullptr, 0},
        {"Warnings = 1", &Warnings, 0, nullptr, 0},  // the blank is the separator
        {"warnings=0", &Warnings, 0, nullptr, 0},
        {"WarningsLevel=3", &Warnings, 2, nullptr, 0},  // keys match whole
        {"Console=Yes", &Console, 1, nullptr, 0},
        {"Console=ON", &Console, 1, nullptr, 0},
        {"Console=off", &Console, 0, nullptr, 0},
        {"MaxBbms=0x400", &MaxBbms, 1024, nullptr, 0},
        {"MaxBbms=0x", &MaxBbms, 0, nullptr, 0},
        {"MaxBbms=12abc", &MaxBbms, 12, nullptr, 0},
        {"MaxBbms=-7", &MaxBbms, -7, nullptr, 0},
        {"MaxBbms=4294967295", &MaxBbms, -1, nullptr, 0},
        {"MaxBbms=Banana", &MaxBbms, 0, nullptr, 0},
        {"JoystickTimeout1=5000", &JoystickTimeout1, 5000, &JoystickTimeout, 4000},
        {"JoystickTimeout=5000", &JoystickTimeout, 5000, &JoystickTimeout1, 4000},
        {"LoudPipesOpen=1", &LoudPipesOpen, 1, &LoudPipes, 0},
        {"JoystickTolerance2=7", &JoystickTolerance2, 7, &JoystickTolerance, 100},
        {"Filter3=9", &Filter[3], 9, &Filter[2], 2},
        {"FogValue=0x10", &FogValue, 16, nullptr, 0},
        {"DefaultDisplayDevice=2 ; the second card", &DefaultDisplayDevice, 2, nullptr, 0},
    };
    for (const Case &c : cases) {
        Read(std::string(c.line) + "\n");
        EXPECT_EQ(*c.value, c.want) << c.line;
        if (c.other) {
            EXPECT_EQ(*c.other, c.otherWant) << c.line;
        }
        // Even unusable values such as Banana pass without a report.
        EXPECT_EQ(HeadlessConsoleText(), "") << c.line;
    }
}

TEST_F(ConfigTest, EmptyValuesAreMinorReportsAndKeepTheSetting) {
    for (const char *line : {"Console=", "Console"}) {
        Read(std::string(line) + "\n");
        EXPECT_EQ(Console, 1);
        // The whole console text is compared, so a second report for the same line would fail too.
        EXPECT_EQ(HeadlessConsoleText(),
                  std::string("Error : Error parsing config file :  ") + line + "\n");
    }
}

TEST_F(ConfigTest, SpecialForms) {
    // 1e3 shows that float settings take an exponent, and MallocLog=3 that a log key is switched
    // on by a number other than 1.
    Read("FogStart=123.5\nFogEnd=1e3\nWindowTitle=My  Racing Game \nErrorLog=yes\n"
         "MallocLog=3\nFileLog=0x1\n");
    EXPECT_EQ(FogStart, 123.5f);
    EXPECT_EQ(FogEnd, 1000.0f);
    EXPECT_STREQ(WindowTitle, "My  Racing Game");  // trailing blanks go with the line
    EXPECT_TRUE(SystemFlags & SF_ERROR_LOG);
    EXPECT_TRUE(SystemFlags & SF_MALLOC_LOG);
    EXPECT_FALSE(SystemFlags & SF_FILE_LOG);  // no hexadecimal form for the log keys
    // The later line wins, and it has to clear a bit that the earlier one set.
    Read("ErrorLog=yes\nErrorLog=0\n");
    EXPECT_FALSE(SystemFlags & SF_ERROR_LOG);
}

TEST_F(ConfigTest, LongTextsAreCutWithAReport) {
    std::string title(100, 'T');
    Read("WindowTitle=" + title + "\n");
    // The cut keeps the front of the title, 63 of the 100 characters, and stores it in spite of
    // the report.
    EXPECT_EQ(std::string(WindowTitle), title.substr(0, 63));
    EXPECT_NE(HeadlessConsoleText().find("Config value too long"), std::string::npos);
}

TEST_F(ConfigTest, TheRestOfAnOverlongLineIsNoSetting) {
    // Both fillers are 255 characters long. A reader that took 255 characters at a time and went
    // on with the rest would find Console=0 and Warnings=0 at the start of a piece and obey them.
    Read(";" + std::string(254, '-') + "Console=0\n" + std::string(255, ' ') + "Warnings=0\n");
    EXPECT_EQ(Console, 1);
    EXPECT_EQ(Warnings, 2);
}

TEST_F(ConfigTest, NamesGoToTheNetworkLayer) {
    Read("SessionName=Sunday race\nPlayerName=Driver One\n");
    EXPECT_STREQ(NetSessionName(), "Sunday race");
    EXPECT_STREQ(NetPlayerName(), "Driver One");
    Read("PlayerName=A name of eighteen b\n");  // refused by the network layer
    // Read has restored the defaults in between, so the old name also shows that SetDefaults
    // leaves the network layer's name alone.
    EXPECT_STREQ(NetPlayerName(), "Driver One");
}

TEST_F(ConfigTest, MissingFileIsSilent) {
    HeadlessClearConsole();
    // Called directly, because Read would create the file and insist on a result of 0.
    EXPECT_EQ(ReadSystemConfig("nothing.dat"), -1);
    EXPECT_EQ(HeadlessConsoleText(), "");
}

TEST_F(ConfigTest, Parsers) {
    u32 v = 7;
    EXPECT_EQ(ParseConfigBool("TRUE", &v), 0);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(ParseConfigBool("nope", &v), -1);
    // A rejected word leaves the output as it was, here the 1 from TRUE.
    EXPECT_EQ(v, 1u);
    u16 w = 0;
    EXPECT_EQ(ParseConfigWord("Count=0x10", "Count", &w), 0);
    EXPECT_EQ(w, 0);  // words take no hexadecimal form
    // A colon separates as well as an equals sign, and the key's case is ignored. 70000 does not
    // fit in 16 bits and wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(ParseConfigWord("Count:70000", "count", &w), 0);
    EXPECT_EQ(w, (u16)70000);
    EXPECT_EQ(ParseConfigInt("Other=1", "Count", &v), -1);
    // The result is the length of the matched key, which is also the index of the separator behind
    // it.
    EXPECT_EQ(FindConfigKey("Count", "COUNT=3"), 5);
    EXPECT_EQ(FindConfigKey("Count", "Counter=3"), -1);
    char text[8];
    EXPECT_EQ(ParseConfigString("Name=abc", "Name", text, sizeof text), 0);
    EXPECT_STREQ(text, "abc");
}

TEST_F(ConfigTest, GeneratedConfigHoldsEveryDefault) {
    // Every key written by the generator reads back as the built-in default.
    SetDefaults();
    // Copied before the read, which overwrites these globals.
    i32 warnings = Warnings, maxBbms = MaxBbms, filter7 = Filter[7], device = DefaultDisplayDevice;
    float fogEnd = FogEnd;
    ASSERT_TRUE(GenerateDataSet("data"));
    ASSERT_EQ(ReadSystemConfig("data/config.dat"), 0);
    EXPECT_EQ(Warnings, warnings);
    EXPECT_EQ(MaxBbms, maxBbms);
    EXPECT_EQ(Filter[7], filter7);
    EXPECT_EQ(DefaultDisplayDevice, device);
    EXPECT_EQ(FogEnd, fogEnd);
    // The std::string operand makes this a comparison of contents, not of addresses.
    EXPECT_EQ(WindowTitle, std::string("QEN"));
    EXPECT_TRUE(SystemFlags & SF_ERROR_LOG);
}

} // namespace
