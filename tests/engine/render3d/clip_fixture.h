// Clipping scenes: a viewport over part of a headless window (so that the
// clip box has four real edges), polygons built in code, and textures of the
// filtered class whose coordinates the clippers must carry.
#pragma once
#include <cmath>
#include <cstring>
#include <vector>
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/port.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/projection.h"
#include "engine/world3d/tcoord_pool.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace clip_test {

using namespace frame_test;

// The port: columns 10..209, rows 20..119.
constexpr float LEFT = 10, RIGHT = 209, TOP = 20, BOTTOM = 119;

inline ScreenVertex Point(float x, float y, float z, u8 intensity = 0, u8 shine = 0) {
    ScreenVertex v = Vertex(x, y, z);
    v.Intensity = intensity;
    v.Shine = shine;
    return v;
}

class ClipTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        view = OpenPort(10, 20, 200, 100);
        vp = ViewPortPointer(view);
        ASSERT_EQ(BeginViewPortPolygons(view), 0);
        ResetFrameTCoords();
        RenderFlags &= ~(u32)RENDER_NEAR_CUT;
        PolygonFacet = nullptr;
    }

    // A viewport over a part of the window, its port selected.
    u16 OpenPort(i16 x, i16 y, i16 width, i16 height) {
        u16 h = OpenViewPort(0, 0, 0, x, y, width, height, width, height, 320, 10, 100000, 0, 0,
                             1000, 0, window, 0, 0, 0);
        EXPECT_NE(h, NO_HANDLE);
        EXPECT_EQ(SetCurrentViewPort(h), 0);
        EXPECT_EQ(SelectPort(ViewPortPointer(h)->PortHandle), 0);
        return h;
    }

    // A texture of the filtered class with coordinates taken from the
    // permanent part of the pool (points + 1, the last a copy of the first).
    Texture *Mapped(std::vector<TCoord> coords, u16 type = TEX_MAP1) {
        Texture *t = Tex(type);
        t->TCoords = AllocTCoords((i16)(coords.size() + 1));
        EXPECT_NE(t->TCoords, nullptr);
        for (size_t k = 0; k < coords.size(); ++k) t->TCoords[k] = coords[k];
        t->TCoords[coords.size()] = coords[0];
        t->PointCount = (u8)coords.size();
        t->TCoordCount = (u8)(coords.size() + 1);
        return t;
    }

    // Temporary textures taken since the frame's start.
    i32 Temporaries() const {
        i32 n = 0;
        for (i32 i = 0; i < MaxTextures; ++i)
            if ((Textures[i].Flags & (TXF_TEMPORARY | TXF_FREE)) == TXF_TEMPORARY) ++n;
        return n;
    }
    i64 FrameCoordinatesTaken() const { return (TCoordPool + MaxTCoords - 1) - TCoordTop; }

    u16 view = NO_HANDLE;
    ViewPort *vp = nullptr;
};

} // namespace clip_test
