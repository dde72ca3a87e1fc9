// Message texts: the file's lines as numbered texts, the limits that end the
// program, the lookups that never give a null, and formatting of data texts.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include "engine/core/qmalloc.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/message_texts.h"

namespace {

// Formats with arguments of the signature's kinds: 7 for a number, "1:02" for a text.
i32 FormatSample(char *out, u32 capacity, const char *text, const char *signature) {
    const std::string s = signature;
    const char *t = "1:02";
    if (s == "") return FormatCheckedText(out, capacity, text, signature);
    if (s == "d") return FormatCheckedText(out, capacity, text, signature, 7);
    if (s == "s") return FormatCheckedText(out, capacity, text, signature, t);
    if (s == "ds") return FormatCheckedText(out, capacity, text, signature, 7, t);
    if (s == "sd") return FormatCheckedText(out, capacity, text, signature, t, 7);
    if (s == "dd") return FormatCheckedText(out, capacity, text, signature, 7, 7);
    if (s == "dss") return FormatCheckedText(out, capacity, text, signature, 7, t, t);
    if (s == "sdd") return FormatCheckedText(out, capacity, text, signature, t, 7, 7);
    if (s == "ddds") return FormatCheckedText(out, capacity, text, signature, 7, 7, 7, t);
    if (s == "xXiuc") return FormatCheckedText(out, capacity, text, signature, 7, 7, 7, 7, 7);
    ADD_FAILURE() << "no sample arguments for " << s;
    return -1;
}

class MessageTextTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ChooseLanguage("ENGLISH");
        std::filesystem::create_directories(dir + "/info");
    }
    void TearDown() override {
        FreeGameText();
        FreeClassText();
        ShellTest::TearDown();
    }
    void WriteTexts(const std::string &text) { WriteFile("info/ENGLISH0.mss", text); }
    // n lines "L0", "L1", ...
    static std::string Lines(u32 n) {
        std::string text;
        for (u32 k = 0; k < n; ++k) text += "L" + std::to_string(k) + "\n";
        return text;
    }
};

TEST_F(MessageTextTest, UnescapeTurnsBlanksAndLineBreaksAndCountsTheNul) {
    struct Case {
        const char *line;
        std::string stored;
    } cases[] = {
        {"ONE_TWO\\nTHREE_FOUR", std::string("ONE TWO\rTHREE FOUR", 18) + '\0'},
        {"", ""},
        {"A", std::string("A\0", 2)},
        {"\\", std::string("\\\0", 2)},     // a lone backslash at the end stays
        {"\\x_", std::string("\\x \0", 4)}, // only "\n" is an escape
        {"\\n\\n", std::string("\r\r\0", 3)},
    };
    for (const Case &c : cases) {
        char out[64];
        memset(out, 0x7F, sizeof out);
        u32 bytes = UnescapeTextLine(out, c.line);
        EXPECT_EQ(bytes, c.stored.size()) << c.line;
        EXPECT_EQ(std::string(out, bytes), c.stored) << c.line;
    }
}

TEST_F(MessageTextTest, LinesBecomeNumberedTextsInOneBuffer) {
    WriteTexts("ONE_TWO\\nTHREE_FOUR\r\n"
               "\n"
               "KEPT;CUT OFF\n"
               "   \n"
               "STAR*GONE\n"
               "LAST   \n");
    EXPECT_EQ(ReadTextFile(0), 0);
    EXPECT_STREQ(GameTexts[0], "ONE TWO\rTHREE FOUR");
    EXPECT_STREQ(GameTexts[1], "KEPT");
    EXPECT_STREQ(GameTexts[2], "STAR");
    EXPECT_STREQ(GameTexts[3], "LAST");
    EXPECT_EQ(GameTexts[4], nullptr);
    // Each text starts right after the previous one's NUL.
    EXPECT_EQ(GameTexts[1], GameTexts[0] + 19);
    EXPECT_EQ(GameTexts[2], GameTexts[1] + 5);
    EXPECT_EQ(Shown(), "");
}

TEST_F(MessageTextTest, LookupsGiveAnEmptyTextWhereNoLineIs) {
    WriteTexts("ZERO\nONE\n");
    ReadGameText();
    EXPECT_STREQ(GameText(1), "ONE");
    for (u32 n : {2u, 499u, 500u, 70000u, UINT_MAX}) EXPECT_STREQ(GameText(n), "") << n;
    EXPECT_STREQ(ClassText(0), "");
    FreeGameText();
    EXPECT_STREQ(GameText(0), "");
    EXPECT_EQ(GameTexts[0], nullptr);
}

TEST_F(MessageTextTest, AnOverlongLineIsCutWithAReportAndKeepsOneNumber) {
    WriteTexts("FIRST\n" + std::string(300, 'X') + "\nNEXT\n");
    ReadGameText();
    EXPECT_EQ(strlen(GameText(1)), (size_t)TEXT_LINE_BYTES - 1);
    EXPECT_STREQ(GameText(2), "NEXT");
    EXPECT_TRUE(ConsoleHas("Line too long. Cut to fit"));
}

TEST_F(MessageTextTest, FiveHundredTextsReadAndTheNextEndsTheProgram) {
    WriteTexts(Lines(MAX_TEXT));
    ReadGameText();
    EXPECT_STREQ(GameText(MAX_TEXT - 1), "L499");
    WriteTexts(Lines(MAX_TEXT + 1));
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "ReadTextFile\\(\\) MAX_TEXT exceeded\n");
}

TEST_F(MessageTextTest, TextsFillingTheBufferExactlyReadAndOneByteMoreEndsTheProgram) {
    // 99 texts of 100 bytes with their NULs, then one that fills the rest.
    std::string text;
    for (int k = 0; k < 99; ++k) text += std::string(99, 'A' + k % 26) + "\n";
    std::string full = text + std::string(TEXT_MEMORY_LIMIT - 9900 - 1, 'Z') + "\n";
    WriteTexts(full);
    ReadGameText();
    EXPECT_EQ(strlen(GameText(99)), TEXT_MEMORY_LIMIT - 9900 - 1);
    // "\n" in the file is one stored byte: the limit counts what is stored.
    WriteTexts(text + std::string(TEXT_MEMORY_LIMIT - 9900 - 2, 'Z') + "\\n\n");
    ReadGameText();
    EXPECT_EQ(GameText(99)[TEXT_MEMORY_LIMIT - 9900 - 2], '\r');
    WriteTexts(text + std::string(TEXT_MEMORY_LIMIT - 9900, 'Z') + "\n");
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "ReadTextFile\\(\\) TEXTMEMORYLIMIT exceeded\n");
}

TEST_F(MessageTextTest, OnlyModulesZeroAndOneExist) {
    EXPECT_FATAL_REPORT(ReadTextFile(2), 7, "OpenTextFile\\(\\) Has invalid module argument\n");
}

TEST_F(MessageTextTest, AMissingFileEndsTheProgramNamingIt) {
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "OpenText\\(\\) Can't open text file: .*info.ENGLISH0.mss\n");
}

// The name cannot be built whole: the report shows it cut, and no cut name is opened.
TEST_F(MessageTextTest, ALanguageNameTooLongForAFileNameEndsTheProgram) {
    std::string name(255, 'E');
    ChooseLanguage(name.c_str());
    std::filesystem::create_directories(dir + "/info");
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "OpenText\\(\\) Can't open text file: .*info.EEEE+\n");
    char out[300];
    EXPECT_EQ(LanguageTextName(out, 300), 0);
    EXPECT_EQ(strlen(out), 255u);
    EXPECT_EQ(LanguageTextName(out, 255), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(MessageTextTest, TheClassModuleIsReadBelowTheCurrentDirectory) {
    std::filesystem::create_directories(dir + "/d/OW/text");
    std::filesystem::create_directories(dir + "/elsewhere/info");
    WriteFile("d/OW/text/ENGLISH1.mss", "CLASS\n");
    WriteFile("elsewhere/d/OW/text/ENGLISH1.mss", "WRONG\n");
    strcpy(BasePath, "elsewhere\\");
    ReadClassText();
    EXPECT_STREQ(ClassText(0), "CLASS");
    EXPECT_STREQ(GameText(0), "");
}

TEST_F(MessageTextTest, ALanguageOutsideTheListIsTheFirstWithAReport) {
    WriteTexts("FIRST LANGUAGE\n");
    ChooseLanguage("ENGLISH");
    for (u8 index : {16, 200}) {
        UserData.Language = index;
        Shown();
        ReadGameText();
        EXPECT_STREQ(GameText(0), "FIRST LANGUAGE");
        EXPECT_TRUE(ConsoleHas("Language " + std::to_string(index) + " is not in the language list\n"));
    }
}

TEST_F(MessageTextTest, ASecondReadReplacesTheFirstAndLeaksNothing) {
    WriteTexts("OLD\nTEXTS\n");
    u64 start = QMallocUsage();
    ReadGameText();
    u64 once = QMallocUsage();
    WriteTexts("NEW\n");
    ReadGameText();
    EXPECT_EQ(QMallocUsage(), once);
    EXPECT_STREQ(GameText(0), "NEW");
    EXPECT_STREQ(GameText(1), "");
    FreeGameText();
    EXPECT_EQ(QMallocUsage(), start);
}

TEST_F(MessageTextTest, TheDebugSwitchTracesTheRead) {
    WriteTexts("A\n");
    GameConfig.Debug = 1;
    ReadGameText();
    EXPECT_EQ(Shown(), "ReadTextFile(0)\n");
}

TEST_F(MessageTextTest, OnlyTextsWhoseConversionsMatchTheSignatureAreFormatted) {
    struct Case {
        const char *text, *signature;
        i32 formatted;
        const char *out;
    } cases[] = {
        {"LAPS %d TIME %s", "ds", 1, "LAPS 7 TIME 1:02"},
        {"LAPS %d TIME %s", "dd", 0, "LAPS %d TIME %s"},
        {"LAPS %d TIME %s", "d", 0, "LAPS %d TIME %s"},
        {"LAPS %d TIME %s", "dss", 0, "LAPS %d TIME %s"},
        {"%n", "s", 0, "%n"},
        {"%999d", "d", 0, "%999d"},
        {"%99d", "d", 1, nullptr},
        {"%-05.2d|", "d", 1, "07   |"},
        {"%s%s", "s", 0, "%s%s"},
        {"100%%", "", 1, "100%"},
        {"PLAIN", "", 1, "PLAIN"},
        {"PLAIN", "d", 0, "PLAIN"},
        {"%ld", "d", 0, "%ld"},
        {"%*d", "d", 0, "%*d"},
        {"%.3s", "s", 1, "1:0"},
        {"%x%X%i%u%c", "xXiuc", 1, "7777\a"},
        {"END %", "", 0, "END %"},
        {"%s", "d", 0, "%s"},
    };
    for (const Case &c : cases) {
        char out[256];
        i32 result = FormatSample(out, sizeof out, c.text, c.signature);
        EXPECT_EQ(result, c.formatted) << c.text << " / " << c.signature;
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.text << " / " << c.signature;
        }
    }
}

TEST_F(MessageTextTest, OutputIsCutAtTheCapacity) {
    char out[8];
    memset(out, 0x7F, sizeof out);
    EXPECT_EQ(FormatCheckedText(out, 6, "LAP %d OF %d", "dd", 12, 30), 1);
    EXPECT_STREQ(out, "LAP 1");
    EXPECT_EQ(out[6], 0x7F);
    EXPECT_EQ(FormatCheckedText(out, 6, "LITERAL %n TEXT", "d", 1), 0);
    EXPECT_STREQ(out, "LITER");
    EXPECT_EQ(out[6], 0x7F);
    EXPECT_EQ(FormatCheckedText(out, 1, "X", ""), 1);
    EXPECT_STREQ(out, "");
    out[0] = 'Q';
    EXPECT_EQ(FormatCheckedText(out, 0, "X", ""), 0);
    EXPECT_EQ(out[0], 'Q');
}

TEST_F(MessageTextTest, AGameTextThatDoesNotTakeTheSignatureIsReportedOnce) {
    WriteTexts("TIME %s\nLAP %d\n");
    ReadGameText();
    char out[32];
    EXPECT_EQ(FormatGameText(out, sizeof out, 0, "d", 3), 0);
    EXPECT_EQ(FormatGameText(out, sizeof out, 0, "d", 3), 0);
    EXPECT_STREQ(out, "TIME %s");
    EXPECT_EQ(Shown(), "Message text 0 does not take d\n");
    EXPECT_EQ(FormatGameText(out, sizeof out, 1, "d", 3), 1);
    EXPECT_STREQ(out, "LAP 3");
    EXPECT_EQ(FormatGameText(out, sizeof out, 600, "d", 3), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Shown(), "Message text 600 does not take d\n");
}

TEST_F(MessageTextTest, TheGeneratedFileReadsWholeAndItsFormatsFitTheirSignatures) {
    std::string text = GeneratedMessageTexts();
    ASSERT_TRUE(WriteMessageTexts(dir));
    ReadGameText();
    EXPECT_EQ(Shown(), "");
    u32 stored = 0;
    for (u32 n = 0; n < MAX_TEXT; ++n) {
        ASSERT_NE(GameTexts[n], nullptr) << n;
        stored += (u32)strlen(GameTexts[n]) + 1;
    }
    EXPECT_LT(stored, TEXT_MEMORY_LIMIT);
    EXPECT_EQ(text.find_first_of(";*"), std::string::npos);
    struct Format {
        u32 number;
        const char *signature;
    } formats[] = {{248, "s"}, {251, "ddds"}, {252, "ds"},  {253, "sd"},
                   {279, "d"}, {281, "d"},    {300, "s"},   {301, "s"},
                   {302, "s"}, {TEXT_EVENT_TITLE, "sdd"}, {TEXT_CHASE_CLOSE, "s"},
                   {TEXT_CHASE_LOST, "s"}};
    char out[128];
    for (const Format &f : formats)
        EXPECT_EQ(FormatSample(out, sizeof out, GameText(f.number), f.signature), 1) << f.number;
    const std::pair<u32, const char *> fixed[] = {
        {TEXT_RIDER, "RIDER"}, {TEXT_PLAYER, "PLAYER"}, {TEXT_ORDINAL_ST, "ST"},
        {TEXT_ORDINAL_ND, "ND"}, {TEXT_ORDINAL_RD, "RD"}, {TEXT_ORDINAL_TH, "TH"},
        {TEXT_OF, "OF"}, {TEXT_MPH, "MPH"}, {TEXT_KMH, "KM/H"}, {TEXT_RACE_NUMBERS, "RN123456"},
        {TEXT_CAUGHT_CHASE_CAR, "CAUGHT THE CHASE CAR"}, {TEXT_BONUS, "BONUS"},
        {TEXT_ENGINE_OVERHEATING, "ENGINE OVERHEATING"}, {0, "T0"}, {499, "T499"}};
    for (const auto &f : fixed) EXPECT_STREQ(GameText(f.first), f.second) << f.first;
}

} // namespace
