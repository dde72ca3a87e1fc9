// Temporary instances, lookups by name and shape name, the animating flags
// cleared at load, and the routines that take a car or a camera.
#include <cstring>
#include <string>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_objects.h"
#include "game/track/car_track.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/temp_objects.h"
#include "game/track/track_geometry.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

// Builds a small world with just what a test needs and runs the track's object and car routines on
// it. Tests about instances call OpenObjects first, which loads five triangle shapes and makes a
// fresh object list current. Instances are then created on that list and looked up again by name,
// shape name or handle. The road, gap and visit tests skip it: they fill a CarControl by hand,
// with UseSections where sections matter. Several tests write to global tables, so expected values
// depend on the order of calls inside a test.
class TempObjectsTest : public TrackWorldTest {
  protected:
    // The ASSERT macros here return only from this helper, so after a failure the calling test
    // still runs on. The list number is checked while signed, because a negative value means
    // failure and would be lost in the cast to u16.
    void OpenObjects() {
        WriteFile("p.obs", "post\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n"
                           "banner0\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n"
                           "banner7\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n"
                           "banner8\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n"
                           "flag0\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n");
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
        ASSERT_EQ(ReadRom("p.obs"), 0);
        const i16 l = OpenObjectList();
        ASSERT_GE(l, 0);
        CurrentObjectList = (u16)l;
    }
    // Compares pointers over the whole handle table, so an instance that exists but was never
    // given a handle counts as 0.
    u32 HandlesOf(const RamObject *o) {
        u32 n = 0;
        for (RamObject *h : RamObjectHandles) n += h == o ? 1 : 0;
        return n;
    }
};

TEST_F(TempObjectsTest, NamesAreFoundByPrefixWithoutRegardToCase) {
    OpenObjects();
    // The list's head is the newest instance.
    RamObject *second = CreateRamObject("CAMERA12", "post");
    // Created last, so it heads the list. A prefix search for "camera" fits both instances and
    // returns this one, while "CAMERA1" fits only the older CAMERA12. With exact set the whole
    // name must match, so "camera1" finds neither.
    RamObject *first = CreateRamObject("Camera", "banner0");
    struct Case {
        const char *name;
        u16 exact;
        RamObject *found;
    } cases[] = {
        {"camera", 0, first}, {"camera", 1, first}, {"CAMERA1", 0, second}, {"camera12", 1, second},
        {"camera1", 1, nullptr}, {"cameras", 0, nullptr}, {"", 0, first}, {"tree", 0, nullptr},
    };
    for (const Case &c : cases) EXPECT_EQ(FindRamObjectByName(c.name, c.exact), c.found) << c.name << c.exact;
    EXPECT_EQ(FindRamObjectByRomName("POST", 1), second);
    // The shape lookup follows the same rule: "banner" is a prefix of banner0, the shape of the
    // first instance, but not its whole name.
    EXPECT_EQ(FindRamObjectByRomName("banner", 0), first);
    EXPECT_EQ(FindRamObjectByRomName("banner", 1), nullptr);
    EXPECT_EQ(FindRamObjectByName(nullptr, 0), nullptr);
}

TEST_F(TempObjectsTest, TemporaryInstancesTakeTheirPlaceGroupAndFlags) {
    OpenObjects();
    // The last argument, 0x10000 >> 4, is 0x1000, the bit looked for next to ROF_VISIBLE below.
    const u16 h = CreateTempRamObject(100, -200, 300, "post", 42, 0x10000 >> 4);
    ASSERT_NE(h, NO_HANDLE);
    RamObject *o = RamObjectHandles[h];
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(std::string(o->Name).substr(0, 4), "temp");
    EXPECT_EQ(o->Group, 42);
    EXPECT_EQ(o->Flags & (ROF_VISIBLE | 0x1000u), ROF_VISIBLE | 0x1000u);
    EXPECT_EQ(o->Position.X, 100.0f);
    EXPECT_EQ(o->Position.Y, -200.0f);
    MoveTempRamObject((i16)h, 1, 2, 3, 7);
    EXPECT_EQ(o->Position.Z, 3.0f);
    EXPECT_EQ(o->Group, 7);
    // A negative handle must be ignored: the group stays 7 from the move before.
    MoveTempRamObject(-1, 9, 9, 9, 9);
    EXPECT_EQ(o->Group, 7);

    // A missing shape is the caller's to report: nothing is shown or made.
    Shown();
    // Counted before the two failing calls, so an instance made and then left behind would show as
    // a lower count afterwards.
    const i32 free = CountFreeRamObjects();
    EXPECT_EQ(CreateTempRamObject(0, 0, 0, "bonusarrow", 1, 0), NO_HANDLE);
    EXPECT_EQ(PlaceTempRamObject(0, 0, 0, "RACELINE", 1, 0, 0), (i16)NO_HANDLE);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(CountFreeRamObjects(), free);

    // Placed: turned about the vertical and left without a handle.
    EXPECT_EQ(PlaceTempRamObject(5, 6, 7, "post", 3, 0, 1024), 1);
    // Both temporary instances have names starting with "temp", and the search returns the newest,
    // which is the placed one. The condition also makes sure that placing it did not take over the
    // first instance's handle.
    RamObject *placed = RamObjectHandles[h] == o ? FindRamObjectByName("temp", 0) : nullptr;
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, o);
    EXPECT_EQ(HandlesOf(placed), 0u);
    EXPECT_EQ(placed->Angles[1], 1024);
    EXPECT_EQ(placed->Group, 3);
}

TEST_F(TempObjectsTest, AnimatingFlagsGoByTheTracksBaseNameOrFlag) {
    OpenObjects();
    // Each instance is named after its shape, and the checks search by shape name to see which
    // ones were destroyed.
    for (const char *shape : {"banner0", "banner7", "banner8", "flag0", "post"}) CreateRamObject(shape, shape);
    strcpy(CurrentTrackInformation.AnimatingFlagBaseName, "banner");
    AnimatingSignCount = 3;
    RemoveAnimatingFlags();
    EXPECT_EQ(AnimatingSignCount, 0);
    // With base name "banner", the instances of banner0 and banner7 go while banner8 stays, so the
    // digit after the base name matters as well. The flag0 instance is kept because the track
    // names another base.
    EXPECT_EQ(FindRamObjectByRomName("banner0", 1), nullptr);
    EXPECT_EQ(FindRamObjectByRomName("banner7", 1), nullptr);
    EXPECT_NE(FindRamObjectByRomName("banner8", 1), nullptr);
    EXPECT_NE(FindRamObjectByRomName("flag0", 1), nullptr);
    // Without a base name of its own the track falls back to the flag shapes, so flag0 goes now,
    // and post still stays.
    CurrentTrackInformation.AnimatingFlagBaseName[0] = 0;
    RemoveAnimatingFlags();
    EXPECT_EQ(FindRamObjectByRomName("flag0", 1), nullptr);
    EXPECT_NE(FindRamObjectByRomName("post", 1), nullptr);
}

TEST_F(TempObjectsTest, TheCarsPlaceOnTheRoadAndBesideTheLine) {
    UseSections(20);
    // Every section gets the same edges, so only SectionX decides the outcome. The edges
    // themselves count as road: 700 is on it, 701 is not.
    for (i32 s = 0; s < 20; ++s) RoadEdges[s] = RoadEdgeRow{-700, 700, -2000, 2000, 0};
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    CarControl car{};
    car.TrackSection = 4;
    car.SectionDist = 600;
    // Near the racing line means less than 300 to either side: 299 passes and 300 does not. The
    // offset equals SectionX here because the racing line runs along the centre of these sections.
    const struct {
        i32 x;
        bool onRoad, nearLine;
    } cases[] = {{-701, false, false}, {-700, true, false}, {-300, true, false}, {-299, true, true},
                 {0, true, true},      {299, true, true},   {300, true, false},  {700, true, false},
                 {701, false, false}};
    for (const auto &c : cases) {
        car.SectionX = c.x;
        EXPECT_EQ(CarIsOnRoad(&car), c.onRoad) << c.x;
        EXPECT_EQ(CarNearRacingLine(&car), c.nearLine) << c.x;
        EXPECT_EQ(CarOffsetFromRacingLine(&car), c.x);
    }
    // The sections run from 0 to 19, so 20 is the first one outside the track. The car is then off
    // the road even at offset 0.
    car.TrackSection = 20;
    car.SectionX = 0;
    EXPECT_FALSE(CarIsOnRoad(&car));
}

TEST_F(TempObjectsTest, TheNearerWheelTellsTheSideAndATieGoesToTheSecond) {
    CarControl car{};
    const i32 viewer[3] = {0, 0, 0};
    // Heading 0 looks along -z: +x lies on the viewer's left.
    const i32 left = PointOnLeftOf(viewer, 0, (const i32[3]){100, 0, 0}) ? 100 : -100;
    auto wheels = [&](i32 a, i32 b) {
        car.WheelPos[0][0] = a;
        car.WheelPos[1][0] = b;
    };
    // One wheel is 100 away on the left and the other 300 away on the right, so the nearer one
    // gives left. The next pair mirrors this, and the last two pairs are equally far, where the
    // second wheel decides.
    wheels(left, -3 * left);
    EXPECT_TRUE(CarSideOfLine(viewer, 0, &car));
    wheels(-left, 3 * left);
    EXPECT_FALSE(CarSideOfLine(viewer, 0, &car));
    wheels(-left, left);
    EXPECT_TRUE(CarSideOfLine(viewer, 0, &car));
    wheels(left, -left);
    EXPECT_FALSE(CarSideOfLine(viewer, 0, &car));
}

TEST_F(TempObjectsTest, GapsAndDistancesHoldAcrossTheCircuit) {
    CarControl a{}, b{};
    a.xp = -30000;
    a.zp = 12345;
    b.xp = 30000;
    b.zp = -40000;
    a.RaceDistance = 5;
    b.RaceDistance = 9;
    // The squares add up to 6339999025, more than 32 bits can hold, so the sum is made in i64. The
    // loop finds the root rounded down, 79624, which is what the gap must equal.
    const i64 dx = 60000, dz = 52345;
    i64 root = 0;
    while ((root + 1) * (root + 1) <= dx * dx + dz * dz) ++root;
    // The sign comes from RaceDistance: the car with less of it gets a negative gap. Equal
    // distances count as positive, as checked after a is raised to 9.
    EXPECT_EQ(SignedCarGap(&a, &b), -root);
    EXPECT_EQ(SignedCarGap(&b, &a), root);
    a.RaceDistance = 9;
    EXPECT_EQ(SignedCarGap(&a, &b), root);
    CameraControl camera{};
    camera.Eye[0] = 30000;
    camera.Eye[1] = 40000;
    camera.Eye[2] = -40000;
    // Camera and car share x and z, so the whole 40000 comes from the height, which this distance
    // has to include.
    EXPECT_EQ(CameraToCarDistance(&camera, &b), 40000);
    EXPECT_EQ(CameraControlOf(0), CameraControls[0]);
    EXPECT_EQ(CameraControlOf(1), CameraControls[1]);
    EXPECT_EQ(CameraControlOf(7), CameraControls[0]);
}

TEST_F(TempObjectsTest, VisitedSectionsAreCountedPerCar) {
    UseSections(30);
    CarControl car{};
    car.CarIndex = 23;
    // The neighbouring car's row is filled in advance, to show that marking and clearing for car
    // 23 leave it alone.
    memset(VisitedSections[22], 1, sizeof VisitedSections[22]);
    car.TrackSection = 3;
    EXPECT_EQ(MarkSectionVisited(&car, 1, 1), 1);
    car.TrackSection = 4;
    // With the last argument 0 the call answers 0, yet section 3 stays marked: the next call
    // returns 2.
    EXPECT_EQ(MarkSectionVisited(&car, 0, 0), 0);
    car.TrackSection = 4;
    EXPECT_EQ(MarkSectionVisited(&car, 0, 1), 2);
    car.TrackSection = 29;
    EXPECT_EQ(MarkSectionVisited(&car, 0, 1), 3);
    // Section 30 lies past the 30 sections, so nothing is added and the count stays 3. Clearing
    // from there then gives 0, as no section is marked again.
    car.TrackSection = 30;
    EXPECT_EQ(MarkSectionVisited(&car, 0, 1), 3);
    EXPECT_EQ(MarkSectionVisited(&car, 1, 1), 0);
    car.CarIndex = 22;
    // The filled row counts as 30, the sections of this track, however long the row itself is.
    EXPECT_EQ(MarkSectionVisited(&car, 0, 1), 30);
}

TEST_F(TempObjectsTest, TheGroundShadesTheCarsModelInstances) {
    OpenObjects();
    CarControl car{};
    car.CarIndex = 2;
    car.GroundProbe = 300;
    EXPECT_EQ(GroundShadeOf(&car), 50);
    std::vector<RamObject *> parts;
    for (u16 part = 0; part < CAR_PARTS; ++part) {
        RamObject *o = CreateRamObject(("part" + std::to_string(part)).c_str(), "post");
        // The car's model is reached through this table of handles, so each part is entered before
        // shading.
        CarModelFrames[2][part] = GetRamObjectHandle(o->Name);
        parts.push_back(o);
    }
    ShadeCarByGround(&car);
    // Part 0 keeps a bias of 0, and the other parts take the shade computed from the ground probe.
    EXPECT_EQ(parts[0]->BrightnessBias, 0);
    for (u16 part = 1; part < CAR_PARTS; ++part) EXPECT_EQ(parts[part]->BrightnessBias, 50) << part;
    // The table is global, so the handles of this test's instances are cleared out of it.
    memset(CarModelFrames[2], 0, sizeof CarModelFrames[2]);
}

} // namespace
