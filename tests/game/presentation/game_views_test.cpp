// The game views: lookups over the table, the projection for a screen, the
// views file, the look-back quick views, the action-view counts and the bit
// formatter.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "game/presentation/game_views.h"
#include "game/presentation/view_editor.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_fixture.h"

namespace {

// The tests write straight into the global GameViews table and screen sizes. The table is
// therefore reset both before and after each test, so that one test's edits never reach the next.
class ViewsTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ResetGameViews();
        QuickViews[0] = QuickViews[1] = NO_QUICK_VIEW;
    }
    void TearDown() override {
        ResetGameViews();
        RaceScreenWidth = RaceScreenHeight = 0;
        SplitScreen = 0;
        RaceTest::TearDown();
    }
};

TEST_F(ViewsTest, SearchesFindTheNextViewWithTheFlagsOrStayWhereTheyStarted) {
    EXPECT_EQ(NextViewWithFlags(5, VF_SELECTABLE | VF_DEMO_VIEW), 6);
    // With the search from 200 below, which also ends where it began, this shows that no view in
    // the reset table has VF_HELICAM.
    EXPECT_EQ(NextViewWithFlags(5, VF_HELICAM), 5);
    EXPECT_EQ(NextViewWithFlags(14, VF_SELECTABLE), 0);
    EXPECT_EQ(NextViewMatching(0, VF_SELECTABLE, VF_DEMO_VIEW), 1);
    // The third argument names flags a view must not have. View 3 is selectable, as the search
    // from 200 shows, but it is passed over here and the search wraps round to 0.
    EXPECT_EQ(NextViewMatching(2, VF_SELECTABLE, VF_DEMO_VIEW), 0);
    EXPECT_EQ(NextViewMatching(3, VF_SELECTABLE | VF_DRIVING_VIEW, VF_SPEED_ZOOM), 0);
    // A view word beyond the table wraps (200 is 2 after nine rounds).
    EXPECT_EQ(WrapViewNumber(200), 2);
    EXPECT_EQ(ViewFlags(200), ViewFlags(2));
    EXPECT_EQ(NextViewWithFlags(200, VF_SELECTABLE), 3);
    EXPECT_EQ(NextViewWithFlags(200, VF_HELICAM), 2);  // no match: the start, wrapped
}

TEST_F(ViewsTest, TheProjectionDistanceSuitsTheScreenAndSurvivesBadSizes) {
    struct Case {
        i16 screenW, screenH;
        i32 width, height;
        u16 split;
        i16 distance, adjust;
        i16 expected;
    };
    // The expected distances fit distance x width x screen height / (height x screen width),
    // doubled for a split screen: 400 x 320 x 240 / (480 x 320) = 200. A zero size leaves the
    // distance unscaled. The pair of 32767s must stay at the i16 limit, where a plain 16-bit sum
    // would wrap to -2.
    const Case cases[] = {
        {640, 480, 640, 480, 0, 400, 0, 400},     {640, 480, 640, 480, 1, 400, 0, 800},
        {320, 240, 320, 240, 0, 400, 0, 400},     {320, 240, 640, 480, 0, 400, 0, 400},     {320, 240, 320, 480, 0, 400, 0, 200},
        {640, 480, 640, 0, 0, 400, 0, 400},       {0, 480, 640, 480, 0, 400, 0, 400},
        {1600, 1200, 1600, 1200, 0, 32767, 32767, 32767},
        {1600, 1200, 1600, 1200, 0, 1100, 0, 1100},
    };
    for (const Case &k : cases) {
        RaceScreenWidth = k.screenW, RaceScreenHeight = k.screenH;
        SplitScreen = k.split;
        GameViews[3].ProjectionDistance = k.distance;
        GameViews[3].DistanceAdjust = k.adjust;
        GameViews[3].VerticalAdjust = 7;
        i16 distance = 0, vertical = 0;
        ScaleViewForScreen(&distance, &vertical, 3, k.width, k.height);
        EXPECT_EQ(distance, k.expected) << k.width << "x" << k.height << " split " << k.split;
        // The vertical value takes in the adjustment of 7 but is the same for every size and for
        // the split.
        EXPECT_EQ(vertical, 307);
    }
}

TEST_F(ViewsTest, TheViewsFileSavesAndLoadsWholeAndACorruptOneChangesNothing) {
    GameViews[4].Flags = 0x12345678;
    GameViews[9].Zoom = 999;
    std::vector<u8> saved((const u8 *)GameViews, (const u8 *)GameViews + sizeof GameViews);
    ASSERT_EQ(SaveGameViews(), 0);
    // The reset wipes both edits, so only the file can bring them back.
    ResetGameViews();
    ASSERT_EQ(LoadGameViews(), 0);
    EXPECT_EQ(std::vector<u8>((const u8 *)GameViews, (const u8 *)GameViews + sizeof GameViews), saved);
    // 1232 bytes are 22 views of 56 bytes each; a change to the view's fields or to their number
    // shows up here.
    EXPECT_EQ(sizeof GameViews, 1232u);
    char name[300];
    GameViewsFileName(name, sizeof name);
    // The table must differ from the file's contents before the failed load, or a partial load
    // could pass unnoticed.
    ResetGameViews();
    const std::vector<u8> initial((const u8 *)GameViews, (const u8 *)GameViews + sizeof GameViews);
    std::string path = name;
    for (char &ch : path)
        if (ch == '\\') ch = '/';
    // Mode r+b keeps the existing contents, so just the one byte at offset 100 changes. Closing
    // the file flushes that byte before the load reads it.
    FILE *f = fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr) << path;
    fseek(f, 100, SEEK_SET);
    fputc(0x5A, f);
    fclose(f);
    EXPECT_EQ(LoadGameViews(), -1);
    EXPECT_EQ(std::vector<u8>((const u8 *)GameViews, (const u8 *)GameViews + sizeof GameViews), initial);
}

TEST_F(ViewsTest, QuickViewsStartAtZeroAndTheLookBackSwapsBothWays) {
    MakeCars(1, 0);
    // SetUp left both entries at NO_QUICK_VIEW, so the zeros come from this call.
    ResetQuickViews();
    EXPECT_EQ(QuickViews[0], 0);
    EXPECT_EQ(QuickViews[1], 0);
    CameraControl camera{};
    camera.ViewPort = NO_HANDLE;
    camera.FollowedCarRecord = CarTable[0];
    CameraControls[0] = &camera;
    CarControl *c = CarTable[0];
    c->PreferredView = 4;
    camera.View = 4;
    c->ReverseViewFlag = 1;
    FindQuickView(0);
    EXPECT_EQ(camera.View, 0);
    EXPECT_EQ(c->SavedView, 4);
    // A second swap while the flag is still set would save view 0 over the 4, and the way back
    // would be lost.
    FindQuickView(0);  // still looking back: nothing changes
    EXPECT_EQ(camera.View, 0);
    c->ReverseViewFlag = 0;
    FindQuickView(0);
    EXPECT_EQ(camera.View, 4);
    c->ReverseViewFlag = 1;
    // A locked view ignores the look-back flag, so the camera stays on 4.
    c->Flags |= CF_VIEW_LOCKED;
    FindQuickView(0);
    EXPECT_EQ(camera.View, 4);
    // The camera is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    CameraControls[0] = nullptr;
}

TEST_F(ViewsTest, ActionViewsCountTheCarsInTheirDirectionAcrossTheStartLine) {
    UseStraight(50);
    MakeCars(4, 0);
    // On a ring of 50 sections, car 0 at 48 has car 3 one section behind. Cars 1 and 2 are two and
    // four sections ahead, past the wrap from 49 to 0. The car itself is counted too, which gives
    // 2 behind, 3 ahead and 1 to the side.
    const i16 sections[4] = {48, 0, 2, 47};
    for (i16 car = 0; car < 4; ++car) CarTable[car]->TrackSection = sections[car];
    // The count turns the view's direction half a turn: view 5's eye behind
    // the car counts the four sections behind it, an eye ahead looking back
    // the four ahead, and an eye at the side only the car's own section.
    struct Case {
        u16 view;
        u16 count;
    };
    GameViews[20].Eye[2] = 500;  // eye ahead looking back
    GameViews[21].Eye[0] = 500;  // eye to the side looking across
    for (Case k : {Case{5, 2}, Case{20, 3}, Case{21, 1}}) EXPECT_EQ(CarsInViewDirection(0, k.view), k.count) << k.view;
    GameViews[5].Flags |= VF_ACTION_ONLY_VIEW;
    // Car 0 has a second car in view 5, which is enough; a count of 1 is just the car itself.
    EXPECT_FALSE(ActionViewLacksCars(0, 5));
    EXPECT_TRUE(ActionViewLacksCars(3, 5));  // section 47: only itself behind
    EXPECT_FALSE(ActionViewLacksCars(0, 6));  // not an action view
}

TEST_F(ViewsTest, BitsAreWrittenMostSignificantFirst) {
    char out[40];
    struct Case {
        u32 value;
        u16 bits;
        const char *text;
    };
    // The width is held between 1 and 32 digits: 0 bits still print one digit, and 40 bits print
    // 32. Forty digits and their terminator would not fit the 40-byte buffer.
    for (Case k : {Case{5, 4, "0101"}, Case{0x80000001u, 32, "10000000000000000000000000000001"},
                   Case{3, 1, "1"}, Case{2, 0, "0"}, Case{0xFF, 40, "00000000000000000000000011111111"}}) {
        FormatBits(out, k.value, k.bits);
        EXPECT_STREQ(out, k.text) << k.value;
    }
}

}  // namespace
