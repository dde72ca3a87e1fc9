// "game.cfg": defaults, keys, the base path and the front end's paths.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include "engine/core/config.h"
#include "game/shell/game_cfg.h"
#include "game/shell/info_records.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Feeds small "game.cfg" files to ReadConfigFile and ReadGamePaths and checks the globals they
// fill. ReadConfigFile sets GameCfg and BasePath and returns -1 without a file, or 0 once one is
// read, even when a line in it is reported as bad. ReadGamePaths fills FrontEndHdPath and
// FrontEndCdPath by rules of its own. Each test starts with GameCfg full of 0x5A bytes, so a
// default shows up only if the reader wrote it.
class GameCfgTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        memset(&GameCfg, 0x5A, sizeof GameCfg);
    }
};

TEST_F(GameCfgTest, WithoutAFileEveryKeyKeepsItsDefault) {
    EXPECT_EQ(ReadConfigFile(), -1);
    const GameCfgRecord &c = GameCfg;
    // Paired by position with the list below, so a key added here needs its value at the same
    // place there; the -1, for example, belongs to OnlyUse8Mb.
    const i32 numbers[] = {c.IpxResetECBS,    c.IpxPreSendCount,    c.IpxPostSendCount,
                           c.IpxHeardSendCount, c.IpxDelayScaleFactor, c.IpxLoud,
                           c.IpxDelay,        c.IpxTimeout,         c.IpxSyncCheck,
                           c.SerialCount,     c.SerialDelay,        c.SerialWaitFor,
                           c.CdAudio,         c.OnlyUse8Mb,         c.IpxSlaveSend,
                           c.IpxReceiptCount, c.playSmacks,         c.Smacksaudio,
                           c.IpxFailCount,    c.DeadZonePercentage, c.EndZonePercentage,
                           c.NetworkEffects};
    const i32 want[] = {0, 1, 1, 1, 500, 0, 10000, 300, 1, 2, 0, 48, 1, -1, 64, 4, 1, 1, 100,
                        5, 10, 0};
    EXPECT_EQ(std::vector<i32>(std::begin(numbers), std::end(numbers)),
              std::vector<i32>(std::begin(want), std::end(want)));
    // The whole buffer is compared, not just the text: a reader that wrote only a terminator would
    // leave 0x5A bytes behind it and fail here.
    for (const char *text : {c.HdPath, c.MSmackPath, c.SmackPath, c.OtherPath, c.CdPath,
                             c.TracksInstallPath, c.DInstallPath, c.ZInstallPath,
                             c.GibbonPosture})
        EXPECT_EQ(std::string(text, GAME_CFG_TEXT_BYTES), std::string(GAME_CFG_TEXT_BYTES, '\0'));
    EXPECT_STREQ(BasePath, ".\\");
    EXPECT_EQ(Shown(), "");
}

TEST_F(GameCfgTest, NumbersTakeHexadecimalAndTheBooleanWords) {
    // 0x1F is 31, "off" and "No" give 0, "TRUE" gives 1 whatever the case of its letters, and the
    // semicolon ends the value -12.
    WriteFile("game.cfg", "IpxLoud=0x1F\n"
                          "CdAudio=off\n"
                          "playSmacks=No\n"
                          "IpxSyncCheck=TRUE\n"
                          "SerialDelay=-12 ; a comment\n"
                          "/*\nIpxTimeout=1\n*/\n"
                          "GibbonPosture=upright and proud\n");
    EXPECT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(GameCfg.IpxLoud, 0x1F);
    EXPECT_EQ(GameCfg.CdAudio, 0);
    EXPECT_EQ(GameCfg.playSmacks, 0);
    EXPECT_EQ(GameCfg.IpxSyncCheck, 1);
    EXPECT_EQ(GameCfg.SerialDelay, -12);
    // The assignment stands inside a block comment spanning three lines, so the default 300 stays.
    EXPECT_EQ(GameCfg.IpxTimeout, 300);
    EXPECT_STREQ(GameCfg.GibbonPosture, "upright and proud");
    EXPECT_EQ(Shown(), "");
}

// A key matches only as a whole word: a longer key is not a value of a shorter one.
TEST_F(GameCfgTest, AKeyIsNotAPrefixOfALongerOne) {
    WriteFile("game.cfg", "IpxDelayScaleFactor=7\n");
    EXPECT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(GameCfg.IpxDelayScaleFactor, 7);
    EXPECT_EQ(GameCfg.IpxDelay, 10000);
}

TEST_F(GameCfgTest, ALongTextIsCutWithTheEnginesReport) {
    std::string path(300, 'p');
    WriteFile("game.cfg", "OtherPath=" + path + "\n");
    EXPECT_EQ(ReadConfigFile(), 0);
    // Of 300 characters 255 remain, followed by a terminator; the cut is reported, but the read
    // still returns 0.
    EXPECT_EQ(std::string(GameCfg.OtherPath), path.substr(0, 255));
    EXPECT_TRUE(ConsoleHas("Config value too long. Cut to fit :  OtherPath="));
}

TEST_F(GameCfgTest, AnEmptyValueIsReportedWithItsLine) {
    WriteFile("game.cfg", "SmackPath=\nIpxLoud=\n");
    EXPECT_EQ(ReadConfigFile(), 0);
    // Both lines are reported, in file order, so one bad line does not stop the reading.
    EXPECT_EQ(Shown(), "Error : Error parsing config file :  SmackPath=\n"
                         "Error : Error parsing config file :  IpxLoud=\n");
    EXPECT_EQ(GameCfg.IpxLoud, 0);
}

TEST_F(GameCfgTest, HdPathBecomesTheBasePathOfTheDataFiles) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkdir("sub/info", 0755), 0);
    WriteFile("sub/info/global.txt", "EngineTorque=77\n");
    WriteFile("game.cfg", "HdPath=sub\\\n");
    EXPECT_EQ(ReadConfigFile(), 0);
    EXPECT_STREQ(BasePath, "sub\\");
    GlobalInfoRecord global{};
    EXPECT_EQ(LoadGlobalInfo(BasePath, &global), 0);
    EXPECT_EQ(global.EngineTorque, 77);
}

TEST_F(GameCfgTest, AnInstallPathClearsTheAllDataLocalFlag) {
    struct Case {
        const char *text;
        i32 local;
    };
    // The three install paths each clear the flag, while HdPath and CdPath leave it set. The last
    // case expects 1 after three that gave 0, so a read has to set the flag afresh.
    const Case cases[] = {{"IpxLoud=1\n", 1},
                          {"TracksInstallPath=t\\\n", 0},
                          {"DInstallPath=d\\\n", 0},
                          {"ZInstallPath=z\\\n", 0},
                          {"HdPath=h\\\nCdPath=c\\\n", 1}};
    for (const Case &c : cases) {
        WriteFile("game.cfg", c.text);
        EXPECT_EQ(ReadConfigFile(), 0);
        EXPECT_EQ(GameCfg.AllDataLocal, c.local) << c.text;
        EXPECT_EQ(GameCfg.NetworkEffects, 0);
    }
}

TEST_F(GameCfgTest, FrontEndPathsAreTheFirstWordAfterTheirKey) {
    EXPECT_EQ(ReadGamePaths("game.cfg"), -1);
    EXPECT_STREQ(FrontEndHdPath, ".\\");
    // The lower-case key still matches, "x y" yields only "x", the empty CdPath falls back to the
    // default, and CdPathLonger is not taken for CdPath.
    WriteFile("game.cfg", "hdpath=x y\n"
                          "CdPath=\n"
                          "CdPathLonger=no\n"
                          "IpxLoud=1\n");
    EXPECT_EQ(ReadGamePaths("game.cfg"), 0);
    EXPECT_STREQ(FrontEndHdPath, "x");
    EXPECT_STREQ(FrontEndCdPath, ".\\");
    WriteFile("game.cfg", "CdPath=" + std::string(125, 'c') + "\n");
    EXPECT_EQ(ReadGamePaths("game.cfg"), 0);
    // 125 characters are cut to 123. This second file has no HdPath, so the earlier "x" gives way
    // to the default.
    EXPECT_EQ(std::string(FrontEndCdPath), std::string(123, 'c'));
    EXPECT_STREQ(FrontEndHdPath, ".\\");
}

} // namespace
