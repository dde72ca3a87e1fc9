// A band over a viewport's own horizon tables: the columns of a port away
// from its window's corner stand on the entries of their place in the port,
// so the band rises most at the port's middle column.
#include <algorithm>
#include <cstring>
#include "engine/display2d/port.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/method_convert.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class BandHorizonTest : public FrameTest {};

TEST_F(BandHorizonTest, ColumnsStandOnTheEntriesOfTheirPlaceInThePort) {
    const i16 left = 40, top = 20, width = 200, height = 150;
    u16 h = OpenViewPort(0, 0, 0, left, top, width, height, width, height, 320, 1, 1000000, 0, 0, 1000, 0, window,
                         0, 0, VPF_HORIZON);
    ASSERT_NE(h, NO_HANDLE);
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_TRUE(vp->HorizonUpper && vp->HorizonLower);
    // Single columns, each on its own entry.
    ASSERT_EQ(SetHorizonDetail(h, 2), 0);
    InstallRasterConverters();
    SelectPort(vp->PortHandle);
    SetRasterViewPort(vp);
    for (i32 y = 0; y < HEIGHT; ++y) memset(&Pixel8(0, y), 0, WIDTH);

    static u8 texels[8 * 4];
    for (u32 i = 0; i < sizeof texels; ++i) texels[i] = (u8)(10 + i);
    Texture *t = Tex(TEX_MAP4, 99);
    t->Pixels = t->PixelsCopy = texels;
    t->Width = 8, t->Height = 4, t->WidthShift = 3, t->Bits = 8;
    ScreenVertex v[4] = {Vertex(left, top, 100), Vertex(left + width - 1, top, 100),
                         Vertex(left + width - 1, 150, 100), Vertex(left, 150, 100)};
    PolygonNode node{};
    node.VertexCount = 4;
    node.Vertices = v;
    node.Texture = t;
    DrawBandPolygon(&node, 0);

    std::vector<i32> bottoms;
    for (i32 x = left; x < left + width; ++x) {
        i32 bottom = -1;
        for (i32 y = 0; y < HEIGHT; ++y)
            if (Pixel8(x, y)) bottom = y;
        EXPECT_EQ(bottom, 150 - (i32)(u16)vp->HorizonLower[x - left]) << "column " << x;
        bottoms.push_back(bottom);
    }
    // Highest at the middle column, not lifted at the port's edges.
    EXPECT_EQ(bottoms[width / 2], *std::min_element(bottoms.begin(), bottoms.end()));
    EXPECT_LT(bottoms[width / 2], 150);
    EXPECT_EQ(bottoms.front(), 150);
    EXPECT_EQ(Pixel8(left - 1, 150), 0);
    EXPECT_EQ(Pixel8(left + width, 150), 0);
}

} // namespace
