// The generated data set's settings files read back as the generator made them.
#include <cstdio>
#include <cstring>
#include <string>
#include "engine/core/config.h"
#include "platform/host/headless/headless.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tests/game/shell/shell_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

using DataSetTest = ShellTest;

// The files are written by the generator, read by the game's own loaders, and each record is
// compared byte for byte with the one the generator holds.
TEST_F(DataSetTest, EverySettingsFileReadsBackWithoutAReport) {
    ASSERT_TRUE(GenerateDataSet(dir));
    // Drops what the generator printed, so the last check hears only the loaders.
    HeadlessClearConsole();
    for (const char *file : {"game.cfg", "magdemo.jfg", "original.jfg", "UserData.txt",
                             "info/global.txt", "info/language.txt"})
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_EQ(ReadFile("magdemo.jfg").size(), 2246u);
    EXPECT_EQ(ReadFile("original.jfg"), ReadFile("magdemo.jfg"));

    // A field the reader skips keeps 0x5A and shows up in the comparison; zeroes could pass for a
    // read value.
    memset(&GameCfg, 0x5A, sizeof GameCfg);
    EXPECT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(BytesOf(GameCfg), BytesOf(GeneratedGameCfg()));

    // Zeroed because the comparison takes in whole records, bytes no loader sets included.
    GlobalInfoRecord global{};
    UserDataRecord user{};
    LanguageInfoRecord languages{};
    EXPECT_EQ(LoadGlobalInfo(BasePath, &global), 0);
    EXPECT_EQ(LoadLanguageInfo(BasePath, &languages), 0);
    EXPECT_EQ(LoadUserData(BasePath, &user), 0);
    EXPECT_EQ(BytesOf(global), BytesOf(GeneratedGlobalInfo()));
    EXPECT_EQ(BytesOf(languages), BytesOf(GeneratedLanguageInfo()));
    EXPECT_EQ(BytesOf(user), BytesOf(GeneratedUserData()));
    // Two empty records would also compare equal, so one value must be above zero.
    EXPECT_GT(global.EngineTorque, 0);

    // The name is given with .cfg although the file on disk is magdemo.jfg.
    SetGameConfigName("magdemo.cfg");
    EXPECT_EQ(LoadGameConfig(BasePath, &GameConfig), 0);
    EXPECT_EQ(BytesOf(GameConfig), BytesOf(GeneratedGameConfig()));
    EXPECT_EQ(Shown(), "");
}

// Start-up reads original.jfg only when there is no magdemo file at all.
TEST_F(DataSetTest, OriginalSettingsStandInForMissingOnes) {
    ASSERT_TRUE(WriteGameSettingsFiles(dir));
    // A result of 0 also proves the file was there to remove.
    ASSERT_EQ(remove("magdemo.jfg"), 0);
    SetGameConfigName("magdemo.cfg");
    EXPECT_EQ(LoadGameConfig(BasePath, &GameConfig), 0);
    EXPECT_EQ(BytesOf(GameConfig), BytesOf(GeneratedGameConfig()));
}

} // namespace
