// Message texts: the file's lines as numbered texts, the limits that end the
// program, the lookups that never give a null, and formatting of data texts.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/shell/d_menu/front_texts.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/front_end_files.h"
#include "tools/datagen/message_texts.h"

namespace {

// Formats with arguments of the signature's kinds: 7 for a number, "1:02" for a text.
i32 FormatSample(char *out, u32 capacity, const char *text, const char *signature) {
    // The number and types of the values are fixed where a call is written, so each signature
    // needs a call of its own. A new signature in the tables below needs a line here too, or the
    // test fails with -1, which is neither of the expected results 0 and 1.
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

// Gives each test a current language and an info directory to put its text file in. The texts read
// live in globals, so both modules are freed after each test; otherwise a lookup that expects an
// empty text could find one left by an earlier test.
class MessageTextTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ChooseLanguage("ENGLISH");
        std::filesystem::create_directories(dir + "/info");
    }
    void TearDown() override {
        // Some tests have freed the texts already or have read none, so freeing must also work
        // when nothing is loaded.
        FreeGameText();
        FreeClassText();
        ShellTest::TearDown();
    }
    // The file name is the language's name followed by the module number, here 0 for the game's
    // texts; the class texts are module 1.
    void WriteTexts(const std::string &text) { WriteFile("info/ENGLISH0.mss", text); }
    // n lines "L0", "L1", ...
    static std::string Lines(u32 n) {
        std::string text;
        // The texts are a few bytes long, so with n just above MAX_TEXT the count limit is met
        // well before the memory limit.
        for (u32 k = 0; k < n; ++k) text += "L" + std::to_string(k) + "\n";
        return text;
    }
};

TEST_F(MessageTextTest, UnescapeTurnsBlanksAndLineBreaksAndCountsTheNul) {
    // The stored size counts the closing NUL: 18 characters make 19 bytes. An empty line is the
    // exception and gives 0, not 1.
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
        // Filled with a byte that no case expects, so a NUL that was counted but not written shows
        // up in the comparison.
        memset(out, 0x7F, sizeof out);
        u32 bytes = UnescapeTextLine(out, c.line);
        EXPECT_EQ(bytes, c.stored.size()) << c.line;
        EXPECT_EQ(std::string(out, bytes), c.stored) << c.line;
    }
}

TEST_F(MessageTextTest, LinesBecomeNumberedTextsInOneBuffer) {
    // Six lines give four numbers, because empty and blank lines take none. A ';' or '*' cuts the
    // rest of its line, and trailing blanks and the carriage return go too. Adding a blank line to
    // a text file therefore shifts no number.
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
    // 2 and 499 are entries of the table that no line filled, and 500 is the first number past its
    // end. The larger ones must be caught by the range check before the table is read.
    for (u32 n : {2u, 499u, 500u, 70000u, UINT_MAX}) EXPECT_STREQ(GameText(n), "") << n;
    EXPECT_STREQ(ClassText(0), "");
    FreeGameText();
    EXPECT_STREQ(GameText(0), "");
    // The table itself holds null after the free; the empty text comes from the lookup, so code
    // that reads GameTexts directly has to check for null.
    EXPECT_EQ(GameTexts[0], nullptr);
}

TEST_F(MessageTextTest, AnOverlongLineIsCutWithAReportAndKeepsOneNumber) {
    // The tail of the cut line must be skipped as well. If it were read as a line of its own, it
    // would become text 2 and push "NEXT" to 3.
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
    // The last number that fits is MAX_TEXT - 1, so line "L500" is the one that ends the program.
    WriteTexts(Lines(MAX_TEXT + 1));
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "ReadTextFile\\(\\) MAX_TEXT exceeded\n");
}

TEST_F(MessageTextTest, TextsFillingTheBufferExactlyReadAndOneByteMoreEndsTheProgram) {
    // 99 texts of 100 bytes with their NULs, then one that fills the rest.
    std::string text;
    for (int k = 0; k < 99; ++k) text += std::string(99, 'A' + k % 26) + "\n";
    // The first 99 texts take 99 * 100 = 9900 bytes, and this one with its NUL takes the rest. It
    // must stay shorter than TEXT_LINE_BYTES or it would be cut and leave the buffer unfilled, so
    // a change to either limit may call for another number of leading texts.
    std::string full = text + std::string(TEXT_MEMORY_LIMIT - 9900 - 1, 'Z') + "\n";
    WriteTexts(full);
    ReadGameText();
    EXPECT_EQ(strlen(GameText(99)), TEXT_MEMORY_LIMIT - 9900 - 1);
    // "\n" in the file is one stored byte: the limit counts what is stored.
    WriteTexts(text + std::string(TEXT_MEMORY_LIMIT - 9900 - 2, 'Z') + "\\n\n");
    ReadGameText();
    EXPECT_EQ(GameText(99)[TEXT_MEMORY_LIMIT - 9900 - 2], '\r');
    // One more 'Z' than in the text that just fitted: with its NUL the total is TEXT_MEMORY_LIMIT
    // + 1.
    WriteTexts(text + std::string(TEXT_MEMORY_LIMIT - 9900, 'Z') + "\n");
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "ReadTextFile\\(\\) TEXTMEMORYLIMIT exceeded\n");
}

TEST_F(MessageTextTest, OnlyModulesZeroAndOneExist) {
    EXPECT_FATAL_REPORT(ReadTextFile(2), 7, "OpenTextFile\\(\\) Has invalid module argument\n");
}

TEST_F(MessageTextTest, AMissingFileEndsTheProgramNamingIt) {
    // No text file is written in this test. The dot after "info" in the pattern matches whichever
    // path separator the report shows.
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "OpenText\\(\\) Can't open text file: .*info.ENGLISH0.mss\n");
}

// The name cannot be built whole: the report shows it cut, and no cut name is opened.
TEST_F(MessageTextTest, ALanguageNameTooLongForAFileNameEndsTheProgram) {
    std::string name(255, 'E');
    ChooseLanguage(name.c_str());
    std::filesystem::create_directories(dir + "/info");
    // The pattern wants the line to end right after the E's, so the module number and the
    // extension must be missing from the reported name.
    EXPECT_FATAL_REPORT(ReadGameText(), 2, "OpenText\\(\\) Can't open text file: .*info.EEEE+\n");
    char out[300];
    EXPECT_EQ(LanguageTextName(out, 300), 0);
    EXPECT_EQ(strlen(out), 255u);
    // 255 characters need 256 bytes with the NUL. A buffer one byte short gets an empty text and
    // -1, not a shortened name that could pass for another language.
    EXPECT_EQ(LanguageTextName(out, 255), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(MessageTextTest, TheClassModuleIsReadBelowTheCurrentDirectory) {
    std::filesystem::create_directories(dir + "/d/OW/text");
    std::filesystem::create_directories(dir + "/elsewhere/info");
    WriteFile("d/OW/text/ENGLISH1.mss", "CLASS\n");
    WriteFile("elsewhere/d/OW/text/ENGLISH1.mss", "WRONG\n");
    // The base path is the program's: the next test opens the game with it.
    char kept[sizeof BasePath];
    strcpy(kept, BasePath);
    // While BasePath points elsewhere, a file name built from it could not lead to "CLASS".
    strcpy(BasePath, "elsewhere\\");
    ReadClassText();
    strcpy(BasePath, kept);
    EXPECT_STREQ(ClassText(0), "CLASS");
    // The two modules keep separate tables, so reading the class texts fills no game text.
    EXPECT_STREQ(GameText(0), "");
}

TEST_F(MessageTextTest, ALanguageOutsideTheListIsTheFirstWithAReport) {
    WriteTexts("FIRST LANGUAGE\n");
    ChooseLanguage("ENGLISH");
    for (u8 index : {16, 200}) {
        UserData.Language = index;
        // Shown hands over what was printed so far and starts afresh; calling it here drops the
        // output of the previous round.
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
    // Usage is the same although the second file is shorter: the old buffer was released and its
    // size does not depend on the texts. The stale second entry must be cleared too, or
    // GameText(1) would point into freed memory.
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
    // Without the switch a good read prints nothing, as the tests that expect an empty Shown()
    // rely on.
    EXPECT_EQ(Shown(), "ReadTextFile(0)\n");
}

TEST_F(MessageTextTest, OnlyTextsWhoseConversionsMatchTheSignatureAreFormatted) {
    // Conversions must match the signature in number, order and kind, and a refused text comes out
    // as it stands. "%*d" is refused because the star would take a value of its own, and "PLAIN"
    // with "d" because the value would be lost. Widths go up to two digits, so "%99d" passes and
    // "%999d" does not. In "%-05.2d|" the precision makes 07, and the minus pads on the right to
    // five columns and overrides the 0.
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
        // A null output means that just the verdict counts, as for "%99d", which would print 98
        // blanks and a 7.
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.text << " / " << c.signature;
        }
    }
}

TEST_F(MessageTextTest, OutputIsCutAtTheCapacity) {
    char out[8];
    memset(out, 0x7F, sizeof out);
    // "LAP 12 OF 30" is cut to five characters and a NUL. The result is still 1, because it tells
    // whether the text took the signature, not whether it fitted.
    EXPECT_EQ(FormatCheckedText(out, 6, "LAP %d OF %d", "dd", 12, 30), 1);
    EXPECT_STREQ(out, "LAP 1");
    EXPECT_EQ(out[6], 0x7F);
    // The refused text is copied under the same capacity, so the untouched byte at index 6 is
    // checked again.
    EXPECT_EQ(FormatCheckedText(out, 6, "LITERAL %n TEXT", "d", 1), 0);
    EXPECT_STREQ(out, "LITER");
    EXPECT_EQ(out[6], 0x7F);
    EXPECT_EQ(FormatCheckedText(out, 1, "X", ""), 1);
    EXPECT_STREQ(out, "");
    out[0] = 'Q';
    // With no room even for a NUL nothing may be written, and the result is 0 although the text
    // matches its signature.
    EXPECT_EQ(FormatCheckedText(out, 0, "X", ""), 0);
    EXPECT_EQ(out[0], 'Q');
}

TEST_F(MessageTextTest, AGameTextThatDoesNotTakeTheSignatureIsReportedOnce) {
    WriteTexts("TIME %s\nLAP %d\n");
    ReadGameText();
    char out[32];
    EXPECT_EQ(FormatGameText(out, sizeof out, 0, "d", 3), 0);
    // The repeat gives the same result and text but no second report, so a text formatted on every
    // frame would not flood the console.
    EXPECT_EQ(FormatGameText(out, sizeof out, 0, "d", 3), 0);
    EXPECT_STREQ(out, "TIME %s");
    EXPECT_EQ(Shown(), "Message text 0 does not take d\n");
    EXPECT_EQ(FormatGameText(out, sizeof out, 1, "d", 3), 1);
    EXPECT_STREQ(out, "LAP 3");
    // A number outside the table counts as an empty text, which has no place for the value, so it
    // is refused and reported like a wrong wording.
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
        // Adds the NUL, as the reader's limit counts it too.
        stored += (u32)strlen(GameTexts[n]) + 1;
    }
    EXPECT_LT(stored, TEXT_MEMORY_LIMIT);
    // Either character would cut its line when the file is read back.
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
    // "T0" and "T499" are the generator's fillers for numbers without a wording; ShowsItsValues
    // rejects texts of that form.
    for (const auto &f : fixed) EXPECT_STREQ(GameText(f.first), f.second) << f.first;
}

// A text a caller reads, and the values its caller formats it with.
struct TextUse {
    u32 number;
    const char *signature;
};

// Formats the text with values that cannot occur in a wording (41, 52, 63 for
// numbers, "QV0", "QV1" for texts, by place); true when it took exactly the
// signature and every value shows in the result.
::testing::AssertionResult ShowsItsValues(const char *text, const char *signature) {
    if (!text || !text[0]) return ::testing::AssertionFailure() << "no text";
    const std::string t = text;
    // A filler is a T or an F followed by digits alone, like "T499". "TH" passes as a wording
    // because its second character is no digit.
    bool placeholder = t.size() > 1 && (t[0] == 'T' || t[0] == 'F') &&
                       t.find_first_not_of("0123456789", 1) == std::string::npos;
    if (placeholder || t.find_first_not_of(' ') == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << t << "\" is no wording";
    const std::string s = signature;
    char out[256];
    // Stays -1 for a signature that has no call below, such as "dss", so an unhandled signature
    // fails instead of passing unseen.
    i32 done = -1;
    if (s == "") done = FormatCheckedText(out, sizeof out, text, signature);
    if (s == "d") done = FormatCheckedText(out, sizeof out, text, signature, 41);
    if (s == "s") done = FormatCheckedText(out, sizeof out, text, signature, "QV0");
    if (s == "ds") done = FormatCheckedText(out, sizeof out, text, signature, 41, "QV1");
    if (s == "sd") done = FormatCheckedText(out, sizeof out, text, signature, "QV0", 52);
    if (s == "dd") done = FormatCheckedText(out, sizeof out, text, signature, 41, 52);
    if (s == "sdd") done = FormatCheckedText(out, sizeof out, text, signature, "QV0", 52, 63);
    if (s == "ddds") done = FormatCheckedText(out, sizeof out, text, signature, 41, 52, 63, "QV3");
    if (done != 1) return ::testing::AssertionFailure() << "\"" << t << "\" does not take \"" << s << "\"";
    const char *numbers[] = {"41", "52", "63"};
    for (size_t k = 0; k < s.size(); ++k) {
        // The expected value follows from the place: "ds" looks for 41 and QV1, "ddds" for 41, 52,
        // 63 and QV3. The numbers table ends at the third place, so a signature with a number in
        // the fourth needs another entry.
        const std::string value = s[k] == 's' ? "QV" + std::to_string(k) : numbers[k];
        // Taking the signature is not enough: a text with "%.2s" would be formatted but show QV
        // without its digit.
        if (std::string(out).find(value) == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << out << "\" lost value " << k;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MessageTextTest, EveryGameTextACallerReadsIsWordedAndShowsItsValues) {
    ASSERT_TRUE(WriteMessageTexts(dir));
    ReadGameText();
    // Read as they stand: names, captions, units, suffixes and messages.
    std::vector<TextUse> uses;
    for (u32 n : {(u32)TEXT_RIDER, (u32)TEXT_PLAYER, 183u, 230u, 249u, 250u, 262u, 269u, 270u, 271u, 272u,
                  274u, 275u, 278u, 280u, 316u, 321u, 322u, (u32)TEXT_MPH, 336u, 337u, 339u, 340u, 348u,
                  (u32)TEXT_ORDINAL_ST, (u32)TEXT_ORDINAL_ND, (u32)TEXT_ORDINAL_RD, (u32)TEXT_ORDINAL_TH, 395u,
                  (u32)TEXT_OF, 408u, 409u, (u32)TEXT_KMH, (u32)TEXT_RACE_NUMBERS, (u32)TEXT_STATIONARY_WARNING,
                  (u32)TEXT_BEST_LAP_LABEL, (u32)TEXT_CAUGHT_CHASE_CAR, (u32)TEXT_BONUS,
                  (u32)TEXT_ENGINE_OVERHEATING, (u32)TEXT_DCONFIRM_SECOND_LINE})
        uses.push_back({n, ""});
    // The hints, the messages after a name, the pit tyres, the picture
    // screens' captions and the race's menus and rules.
    for (u32 n = 242; n <= 247; ++n) uses.push_back({n, ""});
    // Some numbers, such as 262, are in the list above as well; they are merely checked twice.
    for (u32 n = 255; n <= 268; ++n) uses.push_back({n, ""});
    for (u32 n = TEXT_HELP_PATH; n <= TEXT_OFF; ++n) uses.push_back({n, ""});
    // These ranges follow the order of the constants, so a text added between the two ends is
    // checked too and must take no values. The steering text takes a number and would be refused
    // with an empty signature, so it is left for the formats below.
    for (u32 n = TEXT_PIT_SPEEDING; n <= TEXT_QUIT_QUESTION; ++n)
        if (n != TEXT_STEER_LINEARITY) uses.push_back({n, ""});
    // Formats and their values.
    for (TextUse u : {TextUse{248, "s"}, TextUse{251, "ddds"}, TextUse{252, "ds"}, TextUse{253, "sd"},
                      TextUse{279, "d"}, TextUse{281, "d"}, TextUse{300, "s"}, TextUse{301, "s"},
                      TextUse{302, "s"}, TextUse{TEXT_STEER_LINEARITY, "d"}, TextUse{TEXT_EVENT_TITLE, "sdd"},
                      TextUse{TEXT_CHASE_CLOSE, "s"}, TextUse{TEXT_CHASE_LOST, "s"}})
        uses.push_back(u);
    for (const TextUse &u : uses) EXPECT_TRUE(ShowsItsValues(GameText(u.number), u.signature)) << u.number;
    // The gear letters: reverse, neutral and six gears.
    EXPECT_GE(strlen(GameText(TEXT_RACE_NUMBERS)), 8u);
}

TEST_F(MessageTextTest, EveryFrontEndTextACallerReadsIsWordedAndShowsItsValues) {
    std::filesystem::create_directories(dir + "/d/OW/text");
    WriteFile("d/OW/text/ENGLISH1.mss", GeneratedFrontTexts());
    ReadClassText();
    std::vector<TextUse> uses;
    for (u32 n : {(u32)FT_YES, (u32)FT_NO, (u32)FT_UNNAMED_KEY, (u32)FT_QUIT_QUESTION, (u32)FT_PRESS_CONTROL,
                  (u32)FT_RACE_DISTANCE, (u32)FT_ONE_PLAYER, (u32)FT_TWO_PLAYERS, (u32)FT_LOBBY_HOST,
                  (u32)FT_LOBBY_START, (u32)FT_LOBBY_LEAVE, (u32)FT_LOBBY_JOIN, (u32)FT_ROUND,
                  (u32)FT_EVENT_TITLE, (u32)FT_LOBBY_NO_GAME, (u32)FT_ALL_CARS, (u32)FT_NO_FINISH,
                  (u32)FT_NEW_CHAMPIONSHIP, (u32)FT_RESULTS_TITLE, (u32)FT_GRID_TITLE, (u32)FT_LEAGUE_TITLE,
                  (u32)FT_HEAD_POSITION, (u32)FT_HEAD_DRIVER, (u32)FT_HEAD_TIME, (u32)FT_HEAD_BEST_LAP,
                  (u32)FT_HEAD_POINTS, (u32)FT_NO_LAP_TIME})
        uses.push_back({n, ""});
    // The names of every choice, from the first of each list.
    const std::pair<u32, u32> lists[] = {{FT_DIFFICULTY_0, FT_DIFFICULTIES}, {FT_GAME_TYPE_0, FT_GAME_TYPES},
                                         {FT_CONTROLLER_0, FT_CONTROLLERS},  {FT_DETAIL_0, 3},
                                         {FT_COLOUR_DEPTH_0, 3},             {FT_FOG_0, 3},
                                         {FT_OPTIMISATION_0, 6},             {FT_TYRE_0, 4},
                                         {FT_DEVICE_0, 5},                   {FT_LOBBY_TITLE_0, 9},
                                         {FT_CREDITS_FIRST, 4}};
    // Each pair is a first number and a count, and the names of a list must have consecutive
    // numbers: a count of 3 checks first, first + 1 and first + 2.
    for (const auto &list : lists)
        for (u32 k = 0; k < list.second; ++k) uses.push_back({list.first + k, ""});
    for (TextUse u : {TextUse{FT_RIDER_NAME_FORMAT, "d"}, TextUse{FT_TEAM_NAME_FORMAT, "d"},
                      TextUse{FT_LOBBY_GAME, "sd"}, TextUse{FT_LOBBY_PLAYERS, "d"}, TextUse{FT_ROUND_OF, "dd"}})
        uses.push_back(u);
    for (const TextUse &u : uses) EXPECT_TRUE(ShowsItsValues(ClassText(u.number), u.signature)) << u.number;
}

} // namespace
