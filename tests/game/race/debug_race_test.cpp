// The tools in a whole race of the game on the generated data set: with
// GameConfig.Debug set, function keys 6 and 7 open the two menus and numeric 1
// steps through every editor, each editor then running on the race's frames;
// without it the same keys do nothing.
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

}  // namespace
