// Default names: empty player and rider entries get their text's first word and
// a number, cut to fit the entry.
#include <filesystem>
#include <string>
#include "game/shell/game_main.h"
#include "game/shell/message_texts.h"
#include "tests/game/shell/text_fixture.h"

namespace {

class PlayerNameTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ChooseLanguage("ENGLISH");
        std::filesystem::create_directories(dir + "/info");
    }
    void TearDown() override {
        FreeGameText();
        ShellTest::TearDown();
    }
    // Texts 0..count-1 are "T<n>" but for the given ones.
    void ReadTexts(u32 count, const std::string &rider, const std::string &player) {
        std::string text;
        for (u32 n = 0; n < count; ++n)
            text += (n == 85 ? rider : n == 128 ? player : "T" + std::to_string(n)) + "\n";
        WriteFile("info/ENGLISH0.mss", text);
        ReadGameText();
    }
};

TEST_F(PlayerNameTest, EmptyEntriesAreNumberedAndFilledOnesKept) {
    ReadTexts(200, "RIDER_ONE", "DRIVER_X");
    strcpy(GameConfig.HumanPlayerName1, "ALICE");
    strcpy(GameConfig.RiderNamesB, "BOB");
    ParseStartupArgs();
    EXPECT_STREQ(GameConfig.HumanPlayerName1, "ALICE");
    EXPECT_STREQ(GameConfig.HumanPlayerName3, "DRIVER 3");
    EXPECT_STREQ(GameConfig.HumanPlayerName8, "DRIVER 8");
    const std::pair<const char *, const char *> riders[] = {
        {GameConfig.RiderNamesA, "RIDER 1"},  {GameConfig.RiderNamesB, "BOB"},
        {GameConfig.RiderNamesL, "RIDER 23"}, {GameConfig.RiderNamesM, "RIDER 2"},
        {GameConfig.RiderNamesX, "RIDER 24"},
    };
    for (auto r : riders) EXPECT_STREQ(r.first, r.second);
    std::string shown = Shown();
    EXPECT_EQ(shown.find("ALICE"), std::string::npos);
    EXPECT_NE(shown.find("DRIVER 2\nDRIVER 3\n"), std::string::npos);
}

TEST_F(PlayerNameTest, ALongWordIsCutToLeaveRoomForTheNumber) {
    std::string word(40, 'W');
    ReadTexts(200, word, word);
    ParseStartupArgs();
    std::string name = GameConfig.HumanPlayerName3;
    EXPECT_EQ(name.size(), 31u);
    EXPECT_EQ(name.substr(29), " 3");
    name = GameConfig.RiderNamesL; // number 23
    EXPECT_EQ(name.size(), 31u);
    EXPECT_EQ(name.substr(28), " 23");
}

// A file too short for text 128; a text beginning with a blank has no first word.
TEST_F(PlayerNameTest, NoWordGivesTheNumberAlone) {
    ReadTexts(100, "_RIDER", "");
    ParseStartupArgs();
    EXPECT_STREQ(GameConfig.HumanPlayerName3, "3");
    EXPECT_STREQ(GameConfig.RiderNamesM, "2");
}

} // namespace
