// Trackside cameras: found on objects, assigned to sections, read and written,
// refused when a file names what the track does not have, and put to use.
#include <cstring>
#include <string>
#include "engine/core/error.h"
#include "engine/display2d/window.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_control.h"
#include "game/presentation/race_camera.h"
#include "game/track/temp_objects.h"
#include "game/track/track_cameras.h"
#include "game/track/track_list.h"
#include "tests/game/track/track_world_fixture.h"
#include "tools/datagen/circuit_world.h"

namespace {

// Exercises the whole life of the trackside camera set, held in the global TrackCameras. Cameras
// come from named objects, from a file or from direct edits, and AssignCameraSections then works
// out which camera covers each section. Track must come first in the assignment tests, since it
// sets the number of sections and empties the set; Automatic then fills in homes. Tests of object
// cameras also need OpenObjects before Place. The last tests follow a chosen camera into a
// CameraControl and on to the viewport.
class TrackCamerasTest : public TrackWorldTest {
  protected:
    void SetUp() override {
        TrackWorldTest::SetUp();
    }
    // A layer with one shape and an empty current object list.
    void OpenObjects() {
        WriteFile("p.obs", "post\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n");
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
        ASSERT_EQ(ReadRom("p.obs"), 0);
        const i16 l = OpenObjectList();
        ASSERT_GE(l, 0);
        CurrentObjectList = (u16)l;
    }
    // Height 5 and depth 7 are fixed so a test can recognise a position copied from an object. The
    // group is one more than the home section the camera will get.
    RamObject *Place(const std::string &name, i32 x, u16 group) {
        RamObject *o = CreateRamObject(name.c_str(), "post");
        EXPECT_NE(o, nullptr);
        o->Position = FloatVector{(float)x, 5.0f, 7.0f};
        o->Group = group;
        return o;
    }
    // n sections and no camera file.
    void Track(u32 n) {
        UseSections(n);
        memset(&TrackCameras, 0, sizeof TrackCameras);
    }
    // AUTOMATIC_RANGE in FirstSection is what lets a camera grow outwards from its home. The
    // section table is not touched, so AssignCameraSections has to be called afterwards.
    void Automatic(std::vector<u16> homes) {
        TrackCameras.Count = (u16)homes.size();
        for (size_t k = 0; k < homes.size(); ++k) {
            TrackCameras.Home[k] = homes[k];
            TrackCameras.FirstSection[k] = AUTOMATIC_RANGE;
        }
    }
    std::vector<u16> Table(u32 n) { return std::vector<u16>(TrackCameras.SectionCamera, TrackCameras.SectionCamera + n); }
    // cameras.bin in the track directory holding the set with a good CRC.
    void WriteSet(const TrackCameraSet &set) {
        // The checksum is made valid on purpose: when such a file is refused, the reason must be
        // its contents. The game's file name uses backslashes, which are turned into slashes for
        // WriteFile.
        char name[TRACK_PATH_BYTES];
        CamerasFileName(name);
        std::string path = name;
        for (char &c : path)
            if (c == '\\') c = '/';
        WriteFile(path, Checksummed(BytesString(&set, sizeof set)));
    }
};

TEST_F(TrackCamerasTest, OneAutomaticCameraGrowsRoundTheLap) {
    Track(9);
    // From home 2 the camera takes one section on each side per pass, and going back from 0 leads
    // to 8, so the lap closes after four passes beyond the home.
    Automatic({2});
    // The passes give 2, then 3 and 1, 4 and 0, 5 and 8, 6 and 7.
    ASSERT_EQ(AssignCameraSections(), 0);
    EXPECT_EQ(Table(9), std::vector<u16>(9, 0));
    EXPECT_EQ(TrackCameras.SectionCamera[9], 0);  // beyond the track: untouched
}

TEST_F(TrackCamerasTest, TwoCamerasSplitTheGapAndTheLowerIndexWinsATie) {
    Track(40);
    // The homes are in descending order so that the lower index is not also the lower section.
    Automatic({20, 10});
    AssignCameraSections();
    for (u32 s = 0; s < 40; ++s) {
        // Camera 1 (home 10) reaches 15 at the fifth pass, as does camera 0
        // from 20: the lower index takes it.
        const u16 expected = (s >= 15 && s <= 35) ? 0 : 1;
        EXPECT_EQ(TrackCameras.SectionCamera[s], expected) << s;
    }
}

TEST_F(TrackCamerasTest, AFixedRangeRunsPastTheStartLine) {
    Track(1000);
    Automatic({500, 300});
    // Replacing AUTOMATIC_RANGE makes camera 1 fixed, so its home at 300 no longer draws any
    // sections. Its first section is greater than its last, which means 990 to 999 and then 0 to
    // 5. Camera 0 takes the rest.
    TrackCameras.FirstSection[1] = 990;
    TrackCameras.LastSection[1] = 5;
    AssignCameraSections();
    for (u32 s = 0; s < 1000; ++s) EXPECT_EQ(TrackCameras.SectionCamera[s], (s >= 990 || s <= 5) ? 1 : 0) << s;
}

TEST_F(TrackCamerasTest, WithoutCamerasTheTableIsKept) {
    Track(20);
    OpenObjects();
    // A recognisable value in every entry shows whether the table was rewritten.
    for (u16 &e : TrackCameras.SectionCamera) e = 3;
    Shown();
    // The expected result is one more than this count, so errors from earlier do not matter.
    const i16 minor = MinorErrors();
    EXPECT_EQ(FindTrackCameras(), 0);
    EXPECT_EQ(Shown(), "No cameras in track\n");
    EXPECT_EQ(MinorErrors(), minor + 1);
    EXPECT_EQ(Table(20), std::vector<u16>(20, 3));
}

TEST_F(TrackCamerasTest, ExtraCameraObjectsAreReportedOnceAndAllDestroyed) {
    Track(110);
    OpenObjects();
    // One camera more than the set holds. Camera k stands at x = 100 * k in group k + 1, so its
    // position tells which home it should have.
    for (i32 k = 0; k < 72; ++k) Place("camera" + std::to_string(k), 100 * k, (u16)(k % 100 + 1));
    Place("still0", 0, 1);
    Place("focus0", 0, 1);
    // Objects are matched by prefix without regard to case, so this one is removed with the still
    // cameras.
    Place("Stillness", 0, 1);
    Place("tree", 0, 1);
    EXPECT_EQ(FindTrackCameras(), 0);
    EXPECT_EQ(TrackCameras.Count, MAXTRKCAMS);
    EXPECT_EQ(Shown(), "Extra camera found. Increase MAXTRKCAMS.\n");
    // The camera that found no room in the set must be destroyed along with the rest.
    for (const char *gone : {"camera", "still", "focus"}) EXPECT_EQ(FindRamObjectByName(gone, 0), nullptr) << gone;
    EXPECT_NE(FindRamObjectByName("tree", 1), nullptr);
    // Each object's place and group - 1 as its home, found in list order.
    std::vector<i32> seen;
    for (u16 k = 0; k < TrackCameras.Count; ++k) {
        EXPECT_EQ(TrackCameras.Position[k][1], 5);
        EXPECT_EQ(TrackCameras.Position[k][2], 7);
        // The index k here need not be the number in the object's name, so the home is worked out
        // from the position: x = 3700 means group 38 and home 37.
        EXPECT_EQ(TrackCameras.Home[k], (u16)((TrackCameras.Position[k][0] / 100) % 100)) << k;
        EXPECT_EQ(TrackCameras.FirstSection[k], AUTOMATIC_RANGE);
    }
}

TEST_F(TrackCamerasTest, TheSetRoundTripsThroughItsFile) {
    WriteWorld();
    Track(110);
    TrackCameraSet set;
    CircuitCameraSet(model, &set);
    TrackCameras = set;
    ASSERT_EQ(SaveTrackCameras(), 0);
    EXPECT_EQ(ReadFile("circuit/cameras.bin").size(), 4780u);
    // Emptied so that the comparison below can only succeed with data from the file.
    memset(&TrackCameras, 0, sizeof TrackCameras);
    EXPECT_TRUE(CamerasFileExists());
    ASSERT_EQ(LoadTrackCameras(), 0);
    // Compares the whole structure, so unused slots have to come back unchanged too.
    EXPECT_EQ(memcmp(&TrackCameras, &set, sizeof set), 0);
}

TEST_F(TrackCamerasTest, AForeignSetIsRefusedWholeAndTheOldOneKept) {
    WriteWorld();
    Track(110);
    TrackCameraSet good;
    CircuitCameraSet(model, &good);
    struct Case {
        const char *what;
        void (*forge)(TrackCameraSet &);
    } cases[] = {
        {"72 cameras", [](TrackCameraSet &s) { s.Count = 72; }},
        {"a range ending past the track", [](TrackCameraSet &s) { s.LastSection[11] = 500; }},
        {"a range starting past the track", [](TrackCameraSet &s) { s.FirstSection[3] = 110; }},
        {"a section naming camera 40 of 12", [](TrackCameraSet &s) { s.SectionCamera[7] = 40; }},
        {"a home past the track", [](TrackCameraSet &s) { s.Home[0] = 110; }},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh copy of the good set, so its one forged field is the only
        // thing wrong.
        TrackCameraSet forged = good;
        c.forge(forged);
        WriteSet(forged);
        TrackCameras = good;
        // This value makes the set in memory differ from the one in the file, so a partial load
        // before the refusal would show up in the comparison.
        TrackCameras.Position[0][0] = 12345;
        const TrackCameraSet before = TrackCameras;
        EXPECT_EQ(LoadTrackCameras(), -1) << c.what;
        EXPECT_EQ(memcmp(&TrackCameras, &before, sizeof before), 0) << c.what;
    }
    // A damaged file: the object cameras stand.
    WriteFile("circuit/cameras.bin", "\1\2\3\4short");
    memset(&TrackCameras, 0, sizeof TrackCameras);
    OpenObjects();
    // The unreadable file does not stop the search: this object becomes the only camera, with home
    // 5 from group 6, and covers all 110 sections.
    Place("camera0", 100, 6);
    EXPECT_EQ(FindTrackCameras(), 0);
    EXPECT_EQ(TrackCameras.Count, 1);
    EXPECT_EQ(Table(110), std::vector<u16>(110, 0));
}

TEST_F(TrackCamerasTest, NoneAndOutOfRangeAnswerSafely) {
    Track(20);
    TrackCameras.Count = 2;
    for (u16 &e : TrackCameras.SectionCamera) e = NO_CAMERA;
    TrackCameras.SectionCamera[4] = 1;
    TrackCameras.SectionCamera[5] = 2;  // past the count
    TrackCameras.Home[1] = 4;
    EXPECT_EQ(DeleteTrackCamera(-1), -1);
    EXPECT_EQ(DeleteTrackCamera(2), -1);
    // Besides numbers outside the track, starting with -1 and 20, this includes section 3, which
    // has no camera, and section 5, whose entry 2 is not below the count of 2.
    for (i16 s : {-1, 3, 5, 20, 999, 1000, 32767}) {
        EXPECT_EQ(SectionCameraPosition(s), nullptr) << s;
        EXPECT_EQ(SectionCameraFocus(s), nullptr) << s;
        EXPECT_EQ(SectionCameraHome(s), NO_CAMERA) << s;
        EXPECT_EQ(CameraOfSection(s), NO_CAMERA) << s;
        CarControl car{};
        car.TrackSection = s;
        // This lookup answers 255 for no camera, a value UseTrackCamera must accept and ignore, as
        // tried below.
        EXPECT_EQ(CarTrackCamera(&car), 255) << s;
    }
    // The answer points into the set itself and is not a copy, so it is compared by address.
    EXPECT_EQ(SectionCameraPosition(4), TrackCameras.Position[1]);
    EXPECT_EQ(SectionCameraHome(4), 4);
    CameraControl camera{};
    camera.Eye[0] = 9;
    // Index 2 equals the count and is the first invalid one. Neither call may touch the camera, so
    // the eye stays at 9.
    UseTrackCamera(&camera, 2);
    UseTrackCamera(&camera, 255);
    EXPECT_EQ(camera.Eye[0], 9);
    EXPECT_EQ(camera.TrackCameraPosition, nullptr);
}

TEST_F(TrackCamerasTest, AddAndDeleteKeepTheSetInStep) {
    Track(30);
    const i32 p[4] = {1, 2, 3, 0}, f[4] = {4, 5, 6, 0};
    // Homes repeat every 30 cameras, so several cameras may share a section. Only the full set
    // makes the next add fail.
    for (u16 k = 0; k < MAXTRKCAMS; ++k) ASSERT_EQ(AddTrackCamera((u16)(k % 30), p, f), 0);
    EXPECT_EQ(AddTrackCamera(0, p, f), -1);
    TrackCameras.Count = 0;
    ASSERT_EQ(AddTrackCamera(5, p, f), 0);
    const i32 q[4] = {7, 8, 9, 0};
    ASSERT_EQ(AddTrackCamera(20, q, f), 0);
    // Marks the second camera, to show that its kind moves down with it when the first is deleted.
    TrackCameras.Kind[1] = 1;
    ASSERT_EQ(DeleteTrackCamera(0), 0);
    EXPECT_EQ(TrackCameras.Count, 1);
    EXPECT_EQ(TrackCameras.Home[0], 20);
    EXPECT_EQ(TrackCameras.Kind[0], 1);
    EXPECT_EQ(TrackCameras.Position[0][0], 7);
    // The table is worked out again on deletion: no entry may still name index 1, which no longer
    // exists.
    EXPECT_EQ(Table(30), std::vector<u16>(30, 0));
}

TEST_F(TrackCamerasTest, AUsedCameraPansOrLooksAtItsFocus) {
    Track(20);
    TrackCameras.Count = 2;
    const i32 pan[4] = {100, 200, 300, 0}, still[4] = {-1, -2, -3, 0}, focus[4] = {40, 50, 60, 0};
    memcpy(TrackCameras.Position[0], pan, sizeof pan);
    memcpy(TrackCameras.Position[1], still, sizeof still);
    memcpy(TrackCameras.Focus[1], focus, sizeof focus);
    TrackCameras.Kind[1] = 1;
    // A panning camera looks at its car through the view's look-at offset
    // (view 0: 102 up and 300 ahead of a car heading 0).
    CarControl car{};
    car.CarType = CAR_AUTO;
    car.xp = 1000, car.yp = 20, car.zp = -500;
    CameraControl camera{};
    // Without a viewport only the camera record is involved, and that is what the checks read.
    camera.ViewPort = NO_HANDLE;
    camera.FollowedCarRecord = &car;
    UseTrackCamera(&camera, 0);
    EXPECT_EQ(std::vector<i32>(camera.Eye, camera.Eye + 3), std::vector<i32>({100, 200, 300}));
    EXPECT_EQ(camera.TrackCameraPosition, TrackCameras.Position[0]);
    // The car's place plus the offset: 20 + 102 = 122 for the height and -500 + 300 = -200 along
    // z.
    EXPECT_EQ(std::vector<i32>(camera.LookAt, camera.LookAt + 3), std::vector<i32>({1000, 122, -200}));
    UseTrackCamera(&camera, 1);
    EXPECT_EQ(std::vector<i32>(camera.Eye, camera.Eye + 3), std::vector<i32>({-1, -2, -3}));
    // Camera 1 has kind 1, so its stored focus is used and the car's place plays no part.
    EXPECT_EQ(std::vector<i32>(camera.LookAt, camera.LookAt + 3), std::vector<i32>({40, 50, 60}));
}

TEST_F(TrackCamerasTest, AppliedPositionsReachTheViewport) {
    OpenObjects();
    const u16 window = OpenWindow(320, 240, 8, 0, 0);
    ASSERT_NE(window, NO_HANDLE);
    const u16 vp = OpenViewPort(0, 0, 0, 0, 0, 320, 240, 320, 240, 320, 1, 100000, 0, 0, 1000, 0, window, 0, 0, 0);
    ASSERT_NE(vp, NO_HANDLE);
    ASSERT_EQ(SetCurrentViewPort(vp), 0);
    CameraControl camera{};
    // With the last argument 0 the viewport must not change, so its wanted eye is still 0. With 1
    // the same call passes the position on.
    SetCameraPosition(&camera, 10, 20, 30, 0);
    EXPECT_EQ(CurrentViewPort->WantedEye.X, 0.0f);
    SetCameraPosition(&camera, 1000, 2000, -3000, 1);
    SetCameraAim(&camera, 5, 6, 7, 1);
    EXPECT_EQ(CurrentViewPort->WantedEye.X, 1000.0f);
    EXPECT_EQ(CurrentViewPort->WantedEye.Y, 2000.0f);
    EXPECT_EQ(CurrentViewPort->WantedEye.Z, -3000.0f);
    EXPECT_EQ(CurrentViewPort->WantedTarget.Z, 7.0f);
    EXPECT_EQ(camera.Eye[2], -3000);
    EXPECT_EQ(camera.LookAt[0], 5);
    // The viewport was opened on the window, so it is closed first.
    CloseViewPort(vp);
    CloseWindow(window);
}

} // namespace
