// The messages the race's function and numeric-pad keys show, in races of the
// generated settings (the player's car, the developers' tools on) at
// 640 x 480 and at 1024 x 768 on the device: each wholly inside the window.
// F1 (help is never available in this configuration) and F2 (the racing line
// is no message) show none.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

// Runs a headless race for each screen size, presses the keys of a table one at a time and reads
// back the message each leaves on the followed car. The race callback does both jobs: at each step
// it records what the previous key brought, empties the message slot and presses the next key. The
// test then matches the readings with the table by index, so the order of the rows is the order of
// the presses.
struct KeyMessage {
    u8 scan;
    const char *name;
    const char *text;  // null: none; "" any text
};
const KeyMessage KEYS[] = {
    {59, "F1", nullptr},
    {60, "F2", nullptr},
    {61, "F3", "STEERING ASSIST ON"},
    {62, "F4", "AUTO BRAKE ON"},
    {63, "F5", ""},  // automatic or manual, as the settings had it
    {79, "keypad 1", "EDIT RACING LINE MODE"},
    {71, "keypad 7", ""},  // the frame rate
    {73, "keypad 9", "READOUT 1"},
};
// Key k is pressed in pass 20 + 4k and read four passes later: F1 is pressed in pass 20 and read
// in 24, the eighth key is pressed in 48 and read in 52.
constexpr i32 FIRST_PASS = 20, PASSES_APART = 4;

struct Screen {
    i16 width, height, colourDepth;
    u8 ownRenderer;
};

struct ShownMessage {
    std::string text;
    i32 left = 0, top = 0, right = 0, bottom = 0;  // the parts' bounds, right and bottom excluded
    i32 windowWidth = 0, windowHeight = 0;
};

class RaceKeyMessagesTest : public RaceRunTest, public testing::WithParamInterface<Screen> {
  protected:
    std::vector<ShownMessage> Messages() {
        const Screen s = GetParam();
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        GameConfig.GameScreenResolution[0] = s.width;
        GameConfig.GameScreenResolution[1] = s.height;
        GameConfig.ColourDepth = s.colourDepth;
        GameConfig.UseQenRender = s.ownRenderer;
        std::vector<ShownMessage> shown;
        const i32 keys = (i32)(sizeof KEYS / sizeof KEYS[0]);
        // With eight keys this asks for 20 + 4 * 8 + 1 = 53 passes, enough to reach pass 52, where
        // the last key's message is read and no further key is pressed.
        EXPECT_EQ(Race(FIRST_PASS + PASSES_APART * keys + 1, {4}, [&](i32 pass, bool) {
                      const i32 since = pass - FIRST_PASS;
                      if (since < 0 || since % PASSES_APART != 0) return;
                      const u16 car = CameraControls[0]->FollowedCar;
                      MessageSlot &slot = MessageSlots[car];
                      // The message the last key brought, the frame after it.
                      if (since > 0) shown.push_back(Read(slot));
                      if (since / PASSES_APART < keys) {
                          // Emptied before the press, so that a key which shows nothing reads as
                          // empty and not as the text of the key before it.
                          memset(&slot, 0, sizeof slot);
                          HeadlessPressKey(KEYS[since / PASSES_APART].scan);
                          HeadlessReleaseKey(KEYS[since / PASSES_APART].scan);
                      }
                  }),
                  0);
        return shown;
    }
    static ShownMessage Read(const MessageSlot &slot) {
        ShownMessage m;
        const Window *w = WindowPointer(RaceWindow);
        m.windowWidth = w ? w->Width : 0;
        m.windowHeight = w ? w->Height : 0;
        // A message whose time has run out counts as none: the text stays empty and the bounds 0,
        // but the window's size is still reported.
        if (slot.TimeLeft <= 0 || slot.PartCount == 0) return m;
        // Bounds turned inside out, so that the first part sets all four.
        m.left = m.top = 0x7FFFFFFF;
        m.right = m.bottom = -0x7FFFFFFF;
        for (u16 i = 0; i < slot.PartCount && i < MESSAGE_PARTS; ++i) {
            const char *text = slot.Texts[i];
            m.text += text;
            const i32 x = slot.X + slot.XPositions[i], y = slot.Y + slot.YPositions[i];
            m.left = std::min(m.left, x);
            m.top = std::min(m.top, y);
            m.right = std::max(m.right, x + (i32)StringWidth(text, slot.Fonts[i]));
            m.bottom = std::max(m.bottom, y + (i32)StringHeight(text, slot.Fonts[i]));
        }
        return m;
    }
};

TEST_P(RaceKeyMessagesTest, EachKeysMessageIsWhollyInsideTheWindow) {
    const std::vector<ShownMessage> shown = Messages();
    const Screen s = GetParam();
    // Must stop here on a mismatch, since the loop pairs readings and keys by index.
    ASSERT_EQ(shown.size(), sizeof KEYS / sizeof KEYS[0]);
    for (size_t k = 0; k < shown.size(); ++k) {
        const KeyMessage &key = KEYS[k];
        const ShownMessage &m = shown[k];
        EXPECT_EQ(m.windowWidth, s.width);
        EXPECT_EQ(m.windowHeight, s.height);
        if (!key.text) {
            EXPECT_EQ(m.text, "") << key.name;
            continue;
        }
        EXPECT_FALSE(m.text.empty()) << key.name;
        // Where the table has "" the wording is free, but the message must still exist and fit the
        // window.
        if (*key.text) EXPECT_EQ(m.text, key.text) << key.name;
        EXPECT_GE(m.left, 0) << key.name << " " << m.text;
        EXPECT_GE(m.top, 0) << key.name << " " << m.text;
        EXPECT_LE(m.right, s.width) << key.name << " " << m.text;
        EXPECT_LE(m.bottom, s.height) << key.name << " " << m.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RaceKeyMessagesTest,
                         testing::Values(Screen{640, 480, 0, 1}, Screen{1024, 768, 1, 0}),
                         [](const testing::TestParamInfo<Screen> &i) {
                             // Names the cases by size, such as 640x480.
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
