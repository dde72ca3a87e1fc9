// Fixture of the game's start-up tests.
#include "tests/game/shell/game_fixture.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/race/race_state.h"
#include "game/shell/screen_modes.h"
#include "game/track/text_lines.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

// Puts a generated data set and freshly reset shell globals under each start-up test, and answers
// key waits with Enter so that none blocks. SetUp opens the system only to copy the data and
// leaves it closed for the test to open. SavedConfig and WriteSavedConfig reach the settings file
// through WithSystem, so they work both before and after the game has opened.
void GameTest::SetUp() {
    QenTest::SetUp();
    ASSERT_EQ(OpenQuietSystem(), 0);
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    CloseSystem();
    SystemFlags = 0;
    HeadlessReset();
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_ENTER); });
    memset(&GameConfig, 0, sizeof GameConfig);
    memset(&UserData, 0, sizeof UserData);
    memset(&LanguageInfo, 0, sizeof LanguageInfo);
    SetGameConfigName(nullptr);
    ResetScreenModes();
    ResetNearestAvailableRes();
    ForgetDemoBackup();
    FrontEndWindow = 0xFFFF;
    Font4x7 = 0xFFFF;
    // A race event ends after two frames in which the world stepped.
    static u32 stepped;
    // The static outlives a test, so it is reset here. It is not reset between events of one test:
    // once it has reached 2, a single stepped frame ends the next event.
    stepped = 0;
    RaceLoopHook = [](bool step) -> i32 { return step && ++stepped >= 2 ? 1 : 0; };
}

void GameTest::TearDown() {
    if (SystemFlags & SF_SYSTEM_OPEN) {
        FreeGameText();
        FreeClassText();
    }
    SetGameConfigName(nullptr);
    FrontEndWindow = 0xFFFF;
    RaceLoopHook = nullptr;
    QenTest::TearDown();
    HeadlessSetStarvedHandler(nullptr);
}

std::string GameTest::Shown() {
    std::string text = HeadlessConsoleText();
    HeadlessClearConsole();
    return text;
}

namespace {

// The file layer needs an open system: one is opened for the call when the game
// has none open.
template <typename F> void WithSystem(F call) {
    bool opened = !(SystemFlags & SF_SYSTEM_OPEN);
    // ASSERT_EQ returns from this function on failure, so the call is skipped and SavedConfig then
    // hands back its zeroed record.
    if (opened) ASSERT_EQ(OpenQuietSystem(), 0);
    SetGameConfigName("magdemo.cfg");
    call();
    // Only a system opened here is closed; one the game opened stays open.
    if (opened) {
        CloseSystem();
        SystemFlags = 0;
    }
}

} // namespace

GameConfigRecord GameTest::SavedConfig() {
    GameConfigRecord record{};
    WithSystem([&] { EXPECT_EQ(LoadGameConfig(".\\", &record), 0); });
    return record;
}

void GameTest::WriteSavedConfig(GameConfigRecord record) {
    WithSystem([&] { EXPECT_EQ(SaveGameConfig(".\\", &record), 0); });
}
