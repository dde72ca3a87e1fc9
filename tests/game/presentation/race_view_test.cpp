// Whole races seen through the cameras: drawing never changes the race, and
// the cameras allocate nothing frame by frame.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/render3d/viewport_update.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/track/track_data_files.h"
#include "game/track/track_geometry.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

std::vector<u32> Hashes(const std::vector<SteppedFrame> &frames) {
    std::vector<u32> out;
    for (const SteppedFrame &f : frames) out.push_back(f.hash);
    return out;
}

// The view is chosen after the load (which reads the views file) and before
// the first step; a trackside view is made by flagging view 17.
void UseView(u16 view) {
    if (view == 17) GameViews[17].Flags |= VF_TRACKCAM | VF_SELECTABLE;
    if (CameraControls[0]) SetCameraView(CameraControls[0], view);
}

TEST_F(RaceRunTest, DrawnAndUndrawnRacesHashAlikeFrameByFrameOnAnyView) {
    for (u16 view : {0, 17}) {
        RaceDrawFrames = 0;
        ASSERT_EQ(Race(300, {4, 6}, [&](i32 pass, bool) {
                      if (pass == 1) UseView(view);
                  }),
                  0);
        const std::vector<u32> undrawn = Hashes(frames);
        ASSERT_GE(undrawn.size(), 290u);
        RaceDrawFrames = 1;
        u16 seen = 0xFFFF;
        ASSERT_EQ(Race(300, {4, 6}, [&](i32 pass, bool) {
                      if (pass == 1) UseView(view);
                      if (pass == 200) seen = CameraControls[0]->View;
                  }),
                  0);
        EXPECT_EQ(seen, view);
        EXPECT_EQ(Hashes(frames), undrawn) << view;
    }
}

// The view rows the view-section choice adds are the track's own, read when
// the race loads, not what an earlier race or edit left in the table.
TEST_F(RaceRunTest, TheRaceLoadsTheTracksViewRows) {
    memset(ViewSectionList, 0, sizeof ViewSectionList);  // rows of section 0, unended
    u32 listed = 0;
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  for (i32 s = 0; s < NumSections(); ++s) {
                      u32 k = 0;
                      while (k < VIEW_SECTION_ROW_ENTRIES && ViewSectionList[s].Sections[k] != 0xFFFF) {
                          EXPECT_LT(ViewSectionList[s].Sections[k], (u16)NumSections()) << s;
                          ++k;
                      }
                      EXPECT_LT(k, VIEW_SECTION_ROW_ENTRIES) << "row " << s << " has no end";
                      listed += k;
                  }
              }),
              0);
    EXPECT_GT(listed, 0u);
}

TEST_F(RaceRunTest, TwoCamerasAllocateNothingOverAHundredFrames) {
    u64 before = 0, after = 0;
    ASSERT_EQ(Race(102, {4}, [&](i32 pass, bool) {
                  CameraControl *second = CameraControls[1];
                  if (pass == 1) InitCamera(second, 2, 3, 1, 0);
                  if (pass == 2) before = QMallocCalls();
                  StepCamera(second);
                  SelectViewSections(second);
                  if (second->ViewPort != NO_HANDLE) UpdateViewPort(second->ViewPort);
                  if (pass == 102) after = QMallocCalls();
              }),
              0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(QMallocUsage(), baseline);
}

}  // namespace

namespace {

// A race's first trackside frame is the same whatever the race before it
// left in the cameras (the zoom the trackside cameras alternate).
TEST_F(RaceRunTest, EveryRaceStartsItsTracksideCameraAlike) {
    auto firstZoom = [&](i32 passes) {
        u16 zoom = 0;
        EXPECT_EQ(Race(passes, {4}, [&](i32 pass, bool) {
                      if (pass == 1) UseView(17);
                      if (pass == 2) zoom = CameraControls[0]->Zoom;
                  }),
                  0);
        return zoom;
    };
    const u16 first = firstZoom(2);
    for (i32 passes : {300, 301, 420}) {
        firstZoom(passes);
        EXPECT_EQ(firstZoom(2), first) << "after a race of " << passes << " passes";
    }
}

}  // namespace
