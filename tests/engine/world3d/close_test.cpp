// Closing the 3D layer: the usage report, closing a closed layer, closing through
// the system, and giving back every block, viewports included.
#include <cstring>
#include <string>
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using CloseTest = World3dTest;

TEST_F(CloseTest, TheReportCountsWhatIsInUse) {
    ASSERT_EQ(OpenAsGame(nullptr), 0);
    for (int i = 0; i < 3; ++i) AllocTexture();
    for (int i = 0; i < 4; ++i) AllocRomObject();
    for (int i = 0; i < 2; ++i) AllocRamObject();
    AllocLight();
    // Coords and facets are taken by moving the next-free pointer, so a bump stands in for loading
    // a shape: 7 and 5 here must come out as 7 and 5 in the report.
    RomCoordNext += 7;
    FacetNext += 5;
    testing::internal::CaptureStdout();
    ASSERT_EQ(Close3d(1), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    std::string want = "\nCurrent RAM usage :"
                       "\n7 out of 30000 ROM Coords."
                       "\n5 out of 12000 Facets."
                       "\n3 out of 3000 Textures."
                       "\n4 out of 1200 ROM Objects."
                       "\n2 out of 2000 RAM Objects."
                       "\n1 out of 50 Lights."
                       "\nCurrent RAM used : ";
    // Fatal on purpose: with output shorter than the expected text, the substr below would throw
    // instead of failing the test.
    ASSERT_EQ(shown.substr(0, want.size()), want);
    std::string used = shown.substr(want.size());
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(used.back(), '\n');
    // Taken while the tables were still there, after the effects and trails went.
    EXPECT_GT(std::stoll(used), (long long)(u32)QMallocUsage());

    // Second round with 0 as the argument: the close succeeds but prints nothing.
    ASSERT_EQ(OpenDefaults(), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Console(), "");
}

TEST_F(CloseTest, ClosingAClosedLayerIsReportedAndChangesNothing) {
    // Nothing has opened the layer yet, so this covers never opened; the later call covers opened
    // and then closed.
    EXPECT_EQ(Close3d(0), -1);
    EXPECT_EQ(Console(), "Error : Trying to close 3d when it isn't open. \n");
    ASSERT_EQ(OpenDefaults(), 0);
    ASSERT_EQ(Close3d(0), 0);
    // The next check compares the whole console text, so earlier output has to go first.
    HeadlessClearConsole();
    u64 closed = QMallocUsage();
    EXPECT_EQ(Close3d(1), -1);
    EXPECT_EQ(Console(), "Error : Trying to close 3d when it isn't open. \n");
    EXPECT_EQ(QMallocUsage(), closed);
}

TEST_F(CloseTest, EveryBlockGoesBack) {
    u64 before = QMallocUsage();
    WriteFile("config3D.dat", "MeshNum 2\nMeshX 8\nMeshY 8\nMaxTrails 528\n");
    ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
    // Without this, an open that allocated nothing would let the balance check below pass without
    // proving anything.
    ASSERT_GT(QMallocUsage(), before);
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EQ(QMallocUsage(), before);
    EXPECT_FALSE(SystemFlags & SF_3D_OPEN);
    EXPECT_EQ(RomCoords, nullptr);
    EXPECT_EQ(ShinyTable, nullptr);
}

TEST_F(CloseTest, ClosingTheSystemClosesTheLayer) {
    ASSERT_EQ(OpenDefaults(), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(CloseSystem(), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: closing through the system prints the report too.
    EXPECT_EQ(shown.rfind("\nCurrent RAM usage :", 0), 0u) << shown;
    EXPECT_FALSE(SystemFlags & SF_3D_OPEN);
    EXPECT_EQ(Console().find("unfreed"), std::string::npos) << Console();
}

// A viewport made by hand over a headless port, with both horizon tables.
TEST_F(CloseTest, ClosingEveryHorizonFreesTheViewportsAndTheirPorts) {
    ASSERT_EQ(OpenDefaults(), 0);
    u16 window = OpenWindow(64, 48, 8, 0, 0);
    ASSERT_NE(window, NO_HANDLE);
    // Taken after the window is opened and compared before it is closed, so the window's own
    // memory stays out of the balance.
    u64 before = QMallocUsage();
    ViewPort *vp = (ViewPort *)QMalloc(sizeof(ViewPort), "New viewport.");
    memset((void *)vp, 0, sizeof *vp);
    vp->PortHandle = OpenPort(PORT_VIEWPORT, 3, 0, 0, 31, 23, window);
    ASSERT_NE(vp->PortHandle, NO_HANDLE);
    vp->Port = PortPointer(vp->PortHandle);
    vp->HorizonUpper = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "Upper horizon.");
    vp->HorizonLower = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "Lower horizon.");
    // From here the table entry is what CloseAllHorizons works from; the test itself frees neither
    // the viewport, its tables nor its port.
    ViewPorts[3] = vp;
    // Copied out because the close frees vp, and the handle is still needed to look the port up
    // afterwards.
    u16 port = vp->PortHandle;
    EXPECT_EQ(CloseAllHorizons(), 0);
    EXPECT_EQ(ViewPorts[3], nullptr);
    EXPECT_EQ(PortPointer(port), nullptr);
    EXPECT_EQ(QMallocUsage(), before);
    CloseWindow(window);
}

TEST_F(CloseTest, ThePortSettersNeedACurrentViewport) {
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(SetViewPortPriority(4), -1);
    EXPECT_EQ(SetViewPortBackground(2), -1);
    u16 window = OpenWindow(64, 48, 8, 0, 0);
    // On the stack and kept out of ViewPorts, so no close tries to free it. Its Port is never set,
    // so the setters must reach the port through PortHandle.
    ViewPort vp{};
    vp.PortHandle = OpenPort(PORT_VIEWPORT, 0, 0, 0, 31, 23, window);
    CurrentViewPort = &vp;
    EXPECT_EQ(SetViewPortPriority(4), 0);
    EXPECT_EQ(PortPointer(vp.PortHandle)->Priority, 4);
    EXPECT_EQ(SetViewPortBackground(2), 0);
    EXPECT_EQ(PortPointer(vp.PortHandle)->Background, 2);
    // Cleared before vp goes out of scope, or the global would point at a dead object.
    CurrentViewPort = nullptr;
    ClosePort(vp.PortHandle);
    CloseWindow(window);
}

} // namespace
