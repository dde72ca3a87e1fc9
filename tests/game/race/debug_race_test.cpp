// The tools in a whole race of the game on the generated data set: with
// GameConfig.Debug set, function keys 6 and 7 open the two menus and numeric 1
// steps through every editor, each editor then running on the race's frames;
// without it the same keys do nothing. The save menu's A shows the ending
// pictures and hands the race its own screen mode back.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/tools/tool_state.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

void Type(u8 scan) {
    HeadlessPressKey(scan);
    HeadlessReleaseKey(scan);
}

struct Seen {
    std::vector<u8> editors;
    std::vector<std::string> messages;
};

Seen RunWithKeys(RaceRunTest *, std::function<i16(i32, std::vector<u32>, std::function<void(i32, bool)>)> race) {
    Seen seen;
    // A menu waits for its answer: cancel.
    HeadlessSetStarvedHandler([](const char *) { Type(46); });
    EXPECT_EQ(race(24, {4},
                   [&](i32 pass, bool) {
                       seen.editors.push_back(EditorMode);
                       const CameraControl *camera = CameraControls[0];
                       if (camera) seen.messages.push_back(MessageSlots[camera->FollowedCar].Text);
                       if (pass == 2) Type(64);
                       if (pass == 4) Type(65);
                       if (pass >= 6 && pass < 13) Type(79);
                   }),
              0);
    return seen;
}

TEST_F(RaceRunTest, WithDebugTheRaceOpensBothMenusAndEveryEditor) {
    GameConfig.Debug = 1;
    const Seen seen = RunWithKeys(this, [this](i32 n, std::vector<u32> s, std::function<void(i32, bool)> e) {
        return Race(n, s, e);
    });
    GameConfig.Debug = 0;
    ASSERT_GE(seen.messages.size(), 14u);
    EXPECT_EQ(seen.messages[2], "CANCELLED");  // the debug menu
    EXPECT_EQ(seen.messages[4], "CANCELLED");  // the save menu
    const u8 order[] = {EDITOR_RACING_LINE, EDITOR_MOVE_SCANNER, EDITOR_TEST_COLLISION, EDITOR_TRACK,
                        EDITOR_CAMERAS,     EDITOR_ANIMATION,    EDITOR_OFF};
    for (u32 k = 0; k < 7; ++k) EXPECT_EQ(seen.editors[6 + k], order[k]) << k;
    EXPECT_EQ(seen.messages[12], "EDITORS OFF");
}

TEST_F(RaceRunTest, WithoutDebugTheSameKeysDoNothing) {
    GameConfig.Debug = 0;
    const Seen seen = RunWithKeys(this, [this](i32 n, std::vector<u32> s, std::function<void(i32, bool)> e) {
        return Race(n, s, e);
    });
    for (u8 e : seen.editors) EXPECT_EQ(e, EDITOR_OFF);
    for (const std::string &m : seen.messages) EXPECT_NE(m, "CANCELLED");
}

// Save-menu key A shows the ending pictures in the default 640 x 480 x 16
// mode, each waiting for a key, then puts the game's own mode back: the race
// goes on presenting frames as it did before.
TEST_F(RaceRunTest, SaveMenuKeyAShowsTheEndingPicturesAndTheRaceGoesOnInItsOwnMode) {
    GameConfig.Debug = 1;
    // Waits that do not let the clock run starve: the loading's are
    // cancelled; the menu's is answered with A, and the five pictures' waits,
    // which let the clock run, get an A every tenth of a second.
    static bool menuOpen;
    menuOpen = false;
    HeadlessSetStarvedHandler([](const char *) {
        if (!menuOpen) {
            Type(46);
            return;
        }
        menuOpen = false;
        Type(30);
        std::vector<HeadlessScriptEvent> keys;
        const u32 now = (u32)(HeadlessNow() / 1000);
        for (u32 k = 1; k <= 5; ++k) {
            keys.push_back({now + 100 * k, HEADLESS_SCRIPT_KEY_DOWN, 30});
            keys.push_back({now + 100 * k + 20, HEADLESS_SCRIPT_KEY_UP, 30});
        }
        HeadlessScriptInput(keys);
    });
    std::vector<HeadlessFrame> before, during, after;
    std::string message;
    auto frames = [](size_t from) {
        std::vector<HeadlessFrame> f;
        for (size_t k = from; k < HeadlessFrames().size(); ++k) {
            f.push_back(HeadlessFrames()[k]);
            f.back().pixels.clear();
        }
        return f;
    };
    size_t seen = 0;
    EXPECT_EQ(Race(6, {4},
                   [&](i32 pass, bool) {
                       if (pass == 2) {
                           before = frames(0);
                           seen = HeadlessFrames().size();
                           menuOpen = true;
                           Type(65);
                       }
                       if (pass == 3) {
                           during = frames(seen);
                           seen = HeadlessFrames().size();
                           const CameraControl *camera = CameraControls[0];
                           if (camera) message = MessageSlots[camera->FollowedCar].Text;
                       }
                       if (pass == 6) after = frames(seen);
                   }),
              0);
    HeadlessSetStarvedHandler(nullptr);
    GameConfig.Debug = 0;
    EXPECT_EQ(HeadlessScriptPending(), 0u);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const HeadlessFrame &race = before.back();
    ASSERT_EQ(race.bits, 8);
    // Five pictures, each drawn twice and shown once a pass of its wait, in
    // the default mode.
    u32 pictures = 0;
    for (const HeadlessFrame &f : during)
        if (f.width == 640 && f.height == 480 && f.bits == 16) ++pictures;
    EXPECT_GE(pictures, 15u);
    EXPECT_EQ(message, "NO MESSAGE");
    for (const HeadlessFrame &f : after) {
        EXPECT_EQ(f.width, race.width);
        EXPECT_EQ(f.height, race.height);
        EXPECT_EQ(f.bits, race.bits);
    }
    EXPECT_EQ(Shown().find("Could not load ending pic"), std::string::npos);
}

}  // namespace
