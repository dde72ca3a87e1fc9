// The 3D layer's limits: defaults, the caller's arguments and the limits file,
// and what becomes of counts that are negative or too large to allocate.
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/error.h"
#include "engine/world3d/shape.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using LimitsTest = World3dTest;

// Index of a key in AllLimits.
enum {
    ROM_COORDS = 0,
    FACETS = 1,
    OBJECTS = 3,
    LIGHTS = 6,
    MESH_NUM = 12,
    LIGHT_STRENGTH = 15,
    HORIZON_OFFSET = 20,
    TRAILS = 28
};

TEST_F(LimitsTest, WithoutArgumentsOrFileTheDefaultsHold) {
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(AllLimits(), DEFAULT_LIMITS);
}

TEST_F(LimitsTest, TheGamesCallSetsItsColumn) {
    ASSERT_EQ(OpenAsGame(nullptr), 0);
    EXPECT_EQ(AllLimits(), GAME_LIMITS);
}

TEST_F(LimitsTest, ANegativeArgumentKeepsTheDefault) {
    // The third argument, 100, lands at index 2 of the limits. The -7 and -2 among the -1s check
    // that other negative numbers keep the default as well.
    ASSERT_EQ(Open3d(-7, -1, 100, -1, -1, -1, -1, -1, -1, -2, nullptr), 0);
    std::vector<i32> want = DEFAULT_LIMITS;
    want[2] = 100;
    EXPECT_EQ(AllLimits(), want);
}

TEST_F(LimitsTest, TheFileWinsOverTheArguments) {
    struct Case {
        const char *file;
        std::vector<std::pair<int, i32>> changed; // from the game's column
        const char *report;
    };
    // A repeated key takes its last value: 7, then 9, gives 9. A negative count or a key without a
    // number is reported and leaves the game's value, and reading goes on: MaxTrails after the bad
    // MeshNum still becomes 528. DefaultHorizonOffset may be negative, and the unknown MaxObjectsX
    // is passed over without a report.
    const Case cases[] = {
        {"MaxFacets 7\n", {{FACETS, 7}}, ""},
        {"; nothing for the table sizes\nAmbientLight=20\n", {{22, 20}}, ""},
        {"MaxFacets 7\nMaxFacets 9\n", {{FACETS, 9}}, ""},
        {"MaxLightStrength 5\n", {{LIGHT_STRENGTH, 5}}, ""},
        {"MaxObjects -3\n", {}, "Error : Error parsing config file :  MaxObjects -3\n"},
        {"MeshNum -1\nMaxTrails 528\n",
         {{TRAILS, 528}},
         "Error : Error parsing config file :  MeshNum -1\n"},
        {"DefaultHorizonOffset -4\n", {{HORIZON_OFFSET, -4}}, ""},
        {"MaxObjectsX 5\nMaxRomCoords\n",
         {},
         "Error : Error parsing config file :  MaxRomCoords\n"},
    };
    for (const Case &c : cases) {
        WriteFile("config3D.dat", c.file);
        HeadlessClearConsole();
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0) << c.file;
        std::vector<i32> want = GAME_LIMITS;
        for (auto [key, value] : c.changed) want[key] = value;
        EXPECT_EQ(AllLimits(), want) << c.file;
        EXPECT_EQ(Console(), c.report) << c.file;
        // Each case needs a closed layer to start from, because ReadConfig3d refuses to change the
        // limits of an open one.
        ASSERT_EQ(Close3d(0), 0);
    }
}

TEST_F(LimitsTest, AMissingFileIsNoFailureOfTheOpen) {
    // Read directly, a missing file and a null path both give -1. The open drops that result and
    // goes on with the limits from its arguments.
    EXPECT_EQ(ReadConfig3d("config3D.dat"), -1);
    EXPECT_EQ(ReadConfig3d(nullptr), -1);
    ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
    EXPECT_EQ(AllLimits(), GAME_LIMITS);
}

// The limits are the sizes of the open layer's tables.
TEST_F(LimitsTest, AnOpenLayerKeepsItsLimits) {
    WriteFile("config3D.dat", "MaxTextures 9000\n");
    ASSERT_EQ(OpenDefaults(), 0);
    // The 5 is a marker that neither the file's 9000 nor a reset to the defaults would leave
    // standing.
    MaxTextures = 5;
    EXPECT_EQ(SetDefaults3d(), -1);
    EXPECT_EQ(ReadConfig3d("config3D.dat"), -1);
    EXPECT_EQ(MaxTextures, 5);
    MaxTextures = 500;
}

// 536870913 coordinates of 8 bytes wrap a 32-bit size to 8 bytes.
using LimitsDeathTest = LimitsTest;

TEST_F(LimitsDeathTest, ACountBeyondThirtyTwoBitsIsAFailedAllocation) {
    WriteFile("config3D.dat", "MaxRomCoords 536870913\n");
    ::Console = 0;
    // The statement runs in a child process, so its exit and its redirected output do not touch
    // this one. EXPECT_EXIT matches the message against stderr only, hence the dup2 that sends
    // stdout there.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            OpenAsGame("config3D.dat");
        },
        ::testing::ExitedWithCode(1), "Error : Error in Malloc : Coords for ROM objects.");
}

TEST_F(LimitsTest, AFailedAllocationLeavesTheLayerClosedAndNothingTaken) {
    struct Case {
        const char *file;
        u32 flags;    // added to SystemFlags
        i32 warnings; // Warnings while opening
    };
    // An open survives a failed allocation either through SF_MALLOC_NOT_FATAL or with Warnings at
    // -1. Failing at the last table checks that the tables allocated before it are given back.
    const Case cases[] = {
        {"MaxRomCoords 536870913\n", SF_MALLOC_NOT_FATAL, 2}, // the first table
        {"MaxTrails 1073741824\n", SF_MALLOC_NOT_FATAL, 2},   // the last one
        {"MaxHardPolygons 2147483647\n", 0, -1},              // the report dropped
        {"MeshNum 30000\nMeshX 30000\nMeshY 30000\n", 0, -1}, // the mesh pool
    };
    for (const Case &c : cases) {
        WriteFile("config3D.dat", c.file);
        // Taken before the open, so a table left behind by a half-finished one shows as a
        // difference in usage.
        u64 before = QMallocUsage();
        SystemFlags |= c.flags;
        Warnings = c.warnings;
        EXPECT_EQ(OpenAsGame("config3D.dat"), -1) << c.file;
        // Both settings are global and are put back before the checks, so that they do not leak
        // into the next case.
        SystemFlags &= ~c.flags;
        Warnings = 2;
        EXPECT_EQ(QMallocUsage(), before) << c.file;
        EXPECT_FALSE(SystemFlags & SF_3D_OPEN) << c.file;
        EXPECT_EQ(RomCoords, nullptr) << c.file;
        HeadlessClearConsole();
        EXPECT_EQ(Close3d(0), -1) << c.file;
    }
}

} // namespace
