// The pause menu over a race whose scene leaves part of its view undrawn (the
// overhead view on the grid, its picture reaching past the world's edge): a
// line marked again shows one marker, and the quit question stands over the
// race frame alone, not over the menu's lines.
#include <gtest/gtest.h>
#include <vector>
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using PauseMenuFrameTest = RaceRunTest;

std::vector<u8> Presented() {
    return HeadlessFrames().empty() ? std::vector<u8>{} : HeadlessFrames().back().pixels;
}

void Type(u8 scan) {
    HeadlessPressKey(scan);
    HeadlessReleaseKey(scan);
}

struct Shots {
    std::vector<u8> quitMarked, quitMarkedAgain, question, raceAlone;
    i32 step = 0, questionHeight = 0, width = 0, height = 0;
};
Shots S;

// A flipping window draws each frame of the menu into the buffer shown two
// frames before: the marker goes down to the quit line, then up twice and down
// twice, so that the buffer of its first quit frame held the replay line's
// marker before it holds the quit line's again.
TEST_F(PauseMenuFrameTest, TheMarkerMovedAndTheQuestionLeaveNothingOfTheMenuBehind) {
    S = Shots{};
    InGameMenuHook = [] {
        const u8 UP = 0xC8, DOWN = 0xD0;
        switch (S.step++) {
        case 0: Type(DOWN); break;
        case 1: S.quitMarked = Presented(); Type(UP); break;
        case 2: Type(UP); break;
        case 3: Type(DOWN); break;
        case 4: Type(DOWN); break;
        case 5:
            S.quitMarkedAgain = Presented();
            Type(SC_ESCAPE);
            Type(SC_N);
            break;
        case 6: {
            // Answered no: the menu is back; the frame shown before it is the
            // question. Then the race frame alone, and on with the race.
            const std::vector<HeadlessFrame> &frames = HeadlessFrames();
            if (frames.size() >= 2) S.question = frames[frames.size() - 2].pixels;
            if (!frames.empty()) S.width = frames.back().width, S.height = frames.back().height;
            S.questionHeight = StringHeight(GameText(TEXT_QUIT_QUESTION), HudFont);
            DrawRaceFrame();
            DumpWindow(RaceWindow);
            S.raceAlone = Presented();
            Type(SC_SPACE);
            break;
        }
        default: break;
        }
    };
    HeadlessCapturePixels(true);
    ASSERT_EQ(Race(2, {4}, [](i32 pass, bool) {
                  if (pass != 1) return;
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  SetCameraView(CameraControls[0], 8);
                  CameraControls[0]->Snap = 1;
                  RacePaused = 1;
              }),
              0);
    HeadlessCapturePixels(false);
    HeadlessClearFrames();
    ASSERT_EQ(S.step, 7);
    ASSERT_FALSE(S.quitMarked.empty());
    EXPECT_TRUE(S.quitMarkedAgain == S.quitMarked);
    // Only the question's own rows, in the middle of the window, differ from
    // the race frame alone.
    ASSERT_EQ(S.question.size(), S.raceAlone.size());
    const i32 width = S.width, height = S.height;
    ASSERT_EQ(S.question.size(), (size_t)width * height);
    const i32 rowHeight = S.questionHeight;
    const i32 top = (height - rowHeight) / 2;
    i32 first = -1, last = -1;
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x)
            if (S.question[(size_t)y * width + x] != S.raceAlone[(size_t)y * width + x]) {
                if (first < 0) first = y;
                last = y;
            }
    EXPECT_GE(first, top);
    EXPECT_LT(last, top + rowHeight);
    EXPECT_GE(last, first);
}

} // namespace
