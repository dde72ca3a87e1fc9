// A frame allocates nothing: 100 updates at each pixel size, with sorted,
// grouped, background and line polygons, zones, outlines, and both the
// engine's rasteriser and the device path.
#include "engine/core/qmalloc.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

// Bits hands the test parameter to the fixture's SetUp, which opens the window and registers the
// recording converters for that pixel size; the test then compares QMallocCalls before and after
// its frames.
class FrameAllocationTest : public FrameTest, public ::testing::WithParamInterface<u16> {
  protected:
    u16 Bits() const override { return GetParam(); }
};

TEST_P(FrameAllocationTest, AHundredFramesAllocateNothing) {
    Texture *flat = Tex(TEX_FLAT), *wire = Tex(TEX_WIREFRAME, 3);
    Scripted back = Quad(3, flat, 10);
    back.flags = PLF_BACKGROUND;
    Scripted line{4, {Vertex(1, 1, 50), Vertex(30, 9, 60)}, flat};
    Instance(Script{{Quad(1, flat, 100), Quad(2, wire, 20000, 40, 40), back, line}});
    Instance(Script{{Quad(5, flat, 300), Quad(6, flat, 30)}, true, 200});
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    vp->ZoneCount = 2;
    // Scripted depths fall on both sides of each limit: 10 and 30 below 50, 100 and 300 between,
    // 20000 beyond 5000.
    vp->ZoneDistance[0] = 50, vp->ZoneDistance[1] = 5000;
    vp->ZoneKind[0] = 7, vp->ZoneKind[1] = 3;
    ASSERT_EQ(UpdateViewPort(h), 0);
    // Read after one complete update, so allocations made on first use are not counted.
    const u64 calls = QMallocCalls();
    // The low three bits of frame pick the modes, so all eight combinations recur every eight
    // frames; frame 5 is depth queued, without outlines, in software.
    for (int frame = 0; frame < 100; ++frame) {
        vp->Flags = (u16)((vp->Flags & ~(VPF_DEPTH_QUEUE | VPF_OUTLINE)) |
                          (frame & 1 ? VPF_DEPTH_QUEUE : 0) | (frame & 2 ? VPF_OUTLINE : 0));
        RenderFlags = frame & 4 ? RenderFlags | RENDER_SOFTWARE : RenderFlags & ~RENDER_SOFTWARE;
        vp->WantedEye.X = (float)frame;
        // Keeps the capacity reserved in SetUp.
        Log.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
    }
    EXPECT_EQ(QMallocCalls(), calls);
}

INSTANTIATE_TEST_SUITE_P(PixelSizes, FrameAllocationTest, ::testing::Values(8, 16, 32));

} // namespace
