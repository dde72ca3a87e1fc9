// The device's picture of the screen-polygon scene against the rasteriser's:
// at 16 bits without a Z buffer and at 16 and 32 bits with one, the pictures
// agree within the depth's tolerance, overlap interiors exactly, and nothing
// outside the polygons or the port changes.
#include "tests/engine/render3d/device_scene.h"

namespace {

using namespace device_test;

using Scene16 = SceneTest<16, 0>;
using Scene16Z = SceneTest<16, 1>;
using Scene32Z = SceneTest<32, 1>;
TEST_F(Scene16, TheDeviceAgreesWithTheRasteriser) { Check(); }
TEST_F(Scene16Z, TheDeviceAgreesWithTheRasteriser) { Check(); }
TEST_F(Scene32Z, TheDeviceAgreesWithTheRasteriser) { Check(); }

} // namespace
