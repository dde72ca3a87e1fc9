// The generated "config3D.dat" with the game's call of Open3d.
#include <string>
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/datagen.h"

namespace {

using DataSetTest = World3dTest;

TEST_F(DataSetTest, TheGeneratedLimitsRaiseOnlyWhatTheGameNeeds) {
    ASSERT_TRUE(GenerateDataSet(dir));
    ASSERT_TRUE(Exists("config3D.dat"));
    HeadlessClearConsole();
    u64 before = QMallocUsage();
    ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
    std::vector<i32> want = GAME_LIMITS;
    // The circuit's barrier boxes: two a section and the pit walls.
    want[11] = want[16] = Config3dCollisionLimit(110);
    want[23] = CONFIG3D_MAX_HARD_POLYGONS;
    want[24] = CONFIG3D_MAX_TCOORDS;
    want[26] = CONFIG3D_MAX_EFFECTS;
    want[27] = CONFIG3D_MAX_PARTICLES;
    want[28] = CONFIG3D_MAX_TRAILS;
    EXPECT_EQ(AllLimits(), want);
    EXPECT_EQ((std::vector<i32>{MaxTrails, MaxEffects, MaxParticles, MaxTCoords, MaxHardPolygons, MaxCollisionVols}),
              (std::vector<i32>{528, 16, 800, 32768, 4096, 1024}));

    testing::internal::CaptureStdout();
    ASSERT_EQ(Close3d(1), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    // Each line of the report starts with its newline; a newline ends it.
    size_t lines = 0;
    for (size_t i = 1; i < shown.size(); ++i) lines += shown[i - 1] == '\n' && shown[i] != '\n';
    EXPECT_EQ(lines, 8u) << shown;
    EXPECT_EQ(shown.front(), '\n');
    EXPECT_EQ(shown.back(), '\n');
    EXPECT_EQ(QMallocUsage(), before);
    EXPECT_EQ(Console(), "");
}

} // namespace
