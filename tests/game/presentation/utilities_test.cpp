// The shell utilities, the scanner's framing and the racing-line markers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/paths.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/presentation/messages.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/shell_utilities.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Checks the garage, unlocking, shape, shadow, directory, scanner and marker routines against
// tracks and shapes small enough to work out by hand. OpenShapes writes an object file, opens the
// 3D layer, reads the file into it and makes a new object list current, in that order, so later
// lookups by name find the shapes just written. Results are mostly read from globals such as
// GameConfig, MessageSlots, Scanner and RacingLineMarkers, so the tests set or clear the ones they
// depend on.
class UtilitiesTest : public RaceTest {
  protected:
    void OpenShapes(const std::string &text) {
        WriteFile("u.obs", text);
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
        ASSERT_EQ(ReadRom("u.obs"), 0);
        const i16 l = OpenObjectList();
        ASSERT_GE(l, 0);
        CurrentObjectList = (u16)l;
    }
};

TEST_F(UtilitiesTest, TheTeamGarageSectionWrapsRoundTheTrack) {
    UseStraight(20);
    MakeCars(6, 0);
    // Two sections before the end of a track of 20, so a team index of 2 gives 18 + 2 = 20, which
    // has to become section 0.
    CurrentTrackInformation.GarageSection = 18;
    struct Case {
        u16 car, section;
    };
    for (Case k : {Case{0, 18}, Case{1, 18}, Case{2, 19}, Case{4, 0}}) {
        EXPECT_EQ(TeamGarageSection(k.car), WrapSection((i16)(18 + CarTeamIndex((i16)k.car)))) << k.car;
    }
    // Works out the wrap with a plain remainder as well, because the loop above compares against
    // WrapSection and would not notice a mistake in that function.
    EXPECT_EQ(TeamGarageSection(4), (u16)((18 + CarTeamIndex(4)) % 20));
}

TEST_F(UtilitiesTest, AnEqualLapUnlocksBonusAndChaseOnceWithTheirMessages) {
    MakeCars(2, 1);
    CurrentTrackInformation.BonusEnablingLapTime = 5000;
    CurrentTrackInformation.ChaseEnablingLapTime = 4000;
    GameConfig.EnableBonusModeChoice = GameConfig.EnableChaseModeChoice = 0;
    MessageSlots[0] = {};
    // One clock too slow unlocks nothing, while the next call with exactly 5000 does: a lap equal
    // to the limit counts.
    CheckBonusChaseEnabling(0, 5001);
    EXPECT_EQ(GameConfig.EnableBonusModeChoice, 0);
    CheckBonusChaseEnabling(0, 5000);
    EXPECT_EQ(GameConfig.EnableBonusModeChoice, 1);
    EXPECT_EQ(GameConfig.EnableChaseModeChoice, 0);
    EXPECT_STREQ(MessageSlots[0].Text, GameText(408));
    EXPECT_EQ(MessageSlots[0].Priority, 22);
    // Emptying the slot lets the next check tell a new message from the one already there.
    MessageSlots[0] = {};
    // 4500 beats the bonus limit but not the chase limit of 4000, so neither message is due.
    CheckBonusChaseEnabling(0, 4500);  // already unlocked: no message again
    EXPECT_STREQ(MessageSlots[0].Text, "");
    CheckBonusChaseEnabling(0, 4000);
    EXPECT_EQ(GameConfig.EnableChaseModeChoice, 1);
    EXPECT_STREQ(MessageSlots[0].Text, GameText(409));
}

TEST_F(UtilitiesTest, ShapeExtentsAreScaledRoundedAndHeldToSixteenBits) {
    OpenShapes("big\n2,0,0,2\n-10,3,5\n9000,-7,1\n1\n2\nNULL\nNULL\n0,1\n"
               "half\n2,0,0,-1\n-5,3,7\n9,-7,2\n1\n2\nNULL\nNULL\n0,1\n"
               "plain\n2\n-5,3,7\n9,-7,2\n1\n2\nNULL\nNULL\n0,1\n");
    struct Case {
        const char *name;
        std::vector<i16> low, high;
    };
    // The last number of the header is a power of two: with 2, -10 becomes -40, and 9000 becomes
    // 36000, which is held to 32767. With -1, halves go away from zero: -5 gives -3 and 9 gives 5.
    // Without that number the points are taken as they are.
    const Case cases[] = {
        {"big", {-40, -28, 4}, {32767, 12, 20}},
        {"half", {-3, -4, 1}, {5, 2, 4}},
        {"plain", {-5, -7, 2}, {9, 3, 7}},
    };
    for (const Case &k : cases) {
        i16 low[3], high[3];
        ASSERT_EQ(GetRomObjectExtents(k.name, low, high), 0) << k.name;
        EXPECT_EQ(std::vector<i16>(low, low + 3), k.low) << k.name;
        EXPECT_EQ(std::vector<i16>(high, high + 3), k.high) << k.name;
    }
    i16 low[3], high[3];
    EXPECT_EQ(GetRomObjectExtents("nothing", low, high), -1);
}

TEST_F(UtilitiesTest, AMissingShadowShapeIsFatal) {
    MakeCars(2, 0);
    // Two cars but a shape for shadow 0 only, so the lookup for car 1 has to fail and end the
    // program with code 7.
    OpenShapes("SHADOWB0\n3\n1,2,0\n3,4,0\n5,6,0\n1\n3\nNULL\nNULL\n0,1,2\n");
    EXPECT_FATAL(OpenDynamicShadows(), 7, "Could not find \"SHADOWB1\" for dynamic shadow 1\n");
}

TEST_F(UtilitiesTest, TheGeneratedCarShapesHoldEveryCarsShadow) {
    // An ASSERT inside a helper leaves only the helper. The wrapper stops the test here, so the
    // shadows are not opened without a world.
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    MakeCars(24, 0);
    OpenDynamicShadows();
    for (RomObject *shape : DynamicShadowShapes) EXPECT_NE(shape, nullptr);
    EXPECT_EQ(DynamicShadowOutlinePoints, 4);
}

TEST_F(UtilitiesTest, TheFirstShadowGivesTheOutline) {
    MakeCars(1, 0);
    OpenShapes("SHADOWB0\n3\n1,2,0\n3,4,0\n5,6,0\n1\n3\nNULL\nNULL\n0,1,2\n");
    OpenDynamicShadows();
    ASSERT_NE(DynamicShadowShapes[0], nullptr);
    EXPECT_EQ(DynamicShadowOutlinePoints, 3);
    // The outline keeps the first two coordinates of each point: the third point, 5,6,0, is stored
    // as 5 and 6.
    EXPECT_EQ(DynamicShadowOutline[2][0], 5);
    EXPECT_EQ(DynamicShadowOutline[2][1], 6);
}

TEST_F(UtilitiesTest, TheDirectoryHelpersReturnToWhereTheyStarted) {
    char start[256], inside[256], after[256];
    ASSERT_EQ(GetCurrentDir(start), 0);
    SaveCurrentDirectory();
    std::string z = start;
    // The separator is added only if it is not there yet, since the path of a drive's root already
    // ends in one.
    if (z.back() != '\\') z += '\\';
    z += "z";
    ASSERT_EQ(EnterDirectory(z.c_str()), 0) << z;
    GetCurrentDir(inside);
    // Without proof that the directory really changed, the comparison after RestoreDirectory would
    // pass even if neither call did anything.
    EXPECT_STRNE(inside, start);
    RestoreDirectory();
    GetCurrentDir(after);
    EXPECT_STREQ(after, start);
}

TEST_F(UtilitiesTest, TheScannerFramesTheRacingLineAndAlwaysHasAScale) {
    UseGeneratedCircuit();
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    i32 low[3], high[3];
    // Finds the bounds of the line independently of InitScanner, one point a section; section 0
    // gives the starting values of low and high.
    for (i32 s = 0; s < NumSections(); ++s) {
        i32 p[3];
        RacingLinePointAt((i16)s, 0, p);
        for (int k = 0; k < 3; ++k) {
            low[k] = s ? std::min(low[k], p[k]) : p[k];
            high[k] = s ? std::max(high[k], p[k]) : p[k];
        }
    }
    InitScanner(320, 240);
    // The sum is taken in 64 bits because two large 32-bit coordinates could overflow before the
    // halving.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Scanner.Centre[k], (i32)(((i64)low[k] + high[k]) / 2)) << k;
    // The window loses 16 pixels each way, 320 to 304 and 240 to 224, and the larger quotient is
    // taken so that the line fits in both directions. Height, axis 1, plays no part.
    EXPECT_EQ(Scanner.Scale, std::max((high[0] - low[0]) / 304, (high[2] - low[2]) / 224));
    EXPECT_GE(Scanner.Scale, 1);
    // A 16-pixel window divides by one.
    InitScanner(16, 16);
    EXPECT_EQ(Scanner.Scale, std::max(high[0] - low[0], high[2] - low[2]));
    // A track of one section has no size: the scale is still 1.
    CloseRacingLineSpline();
    UseStraight(1);
    InitScanner(16, 16);
    EXPECT_EQ(Scanner.Scale, 1);
}

TEST_F(UtilitiesTest, MarkersAreMadeOnceLaidFourASectionAndParkedOnce) {
    OpenShapes("RACELINE\n3\n-20,8,0\n20,8,0\n0,8,120\n1\n3\nNULL\nNULL\n0,2,1\n");
    UseStraight(40);
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    ASSERT_EQ(OpenPitLineSpline(), 0);
    MakeCars(1, 0);
    // The marker record is global, so a Created flag left from before would make the next call
    // skip the making.
    ForgetRacingLineMarkers();
    CreateRacingLineMarkers();
    ASSERT_TRUE(RacingLineMarkers.Created);
    const std::vector<u16> first(RacingLineMarkers.Handles, RacingLineMarkers.Handles + 64);
    for (u16 h : first) ASSERT_NE(h, 0xFFFF);
    // A second call must keep the same 64 handles and not make another set.
    CreateRacingLineMarkers();
    EXPECT_EQ(std::vector<u16>(RacingLineMarkers.Handles, RacingLineMarkers.Handles + 64), first);
    CarTable[0]->TrackSection = 10;
    PlaceRacingLineMarkers(0, 1);
    for (u16 i = 0; i < 64; ++i) {
        const RamObject *o = RamObjectHandles[first[i]];
        // The row starts one section behind the car in section 10. Marker 5 lies in section 9 + 5
        // / 4 = 10, at Z 12800 + 320 = 13120, and the last, 63, in section 24.
        const i32 section = 9 + i / 4;
        EXPECT_EQ((i32)o->Position.Z, 1280 * section + 320 * (i % 4)) << i;
        EXPECT_EQ((i32)o->Position.X, 0) << i;
        EXPECT_EQ(o->Group, section + 1) << i;
    }
    // With the pit lane flag set, the same markers move from the racing line at X 0 to the pit
    // line at X -2000.
    CarTable[0]->Flags2 |= CF2_PIT_LANE;
    PlaceRacingLineMarkers(0, 1);
    EXPECT_EQ((i32)RamObjectHandles[first[0]]->Position.X, -2000);
    PlaceRacingLineMarkers(0, 0);
    // Parked markers keep their handles and objects; only their group changes, to 10000.
    for (u16 h : first) EXPECT_EQ(RamObjectHandles[h]->Group, 10000);
    RamObjectHandles[first[0]]->Group = 3;  // parked once: a second call moves nothing
    PlaceRacingLineMarkers(0, 0);
    EXPECT_EQ(RamObjectHandles[first[0]]->Group, 3);
    ForgetRacingLineMarkers();
    EXPECT_FALSE(RacingLineMarkers.Created);
    CloseRacingLineSpline();
    ClosePitLineSpline();
}

}  // namespace
