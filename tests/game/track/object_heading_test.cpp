// The heading of a placed instance that an animated object takes over.
#include "engine/world3d/matrix.h"
#include "game/track/track_geometry.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

using ObjectHeadingTest = InstanceTest;

// (0, 0, -100) through the transposed rotation: unturned it points along -z
// (ArcTan2 (0, -100) = 4095); a quarter turn about y brings it to -x, a half turn to +z.
TEST_F(ObjectHeadingTest, TurnedInstanceAndMissingOne) {
    Shape("post");
    RamObject *gate = CreateRamObject("gate", "post");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(RamObjectHeading("gate"), 4095);
    RotateMatrixY(1024, &gate->Matrix);
    EXPECT_EQ(RamObjectHeading("gate"), 1023);  // (-100, 0)
    RotateMatrixY(1024, &gate->Matrix);
    EXPECT_EQ(RamObjectHeading("gate"), 2048);  // (0, 100)
    EXPECT_EQ(RamObjectHeading("nothing"), 0xFFFF);
}

} // namespace
