// Instances drawn facet by facet into a real viewport (a headless 320 x 240 x 8
// window) whose AddPolygon records what it is handed. Shapes are built in the
// test's own exact-size arrays, so that a read or write past a facet's points,
// pairs or brights is caught. The viewport looks from the origin along z with
// Near 10; at depth 320 a world unit is a pixel and screen (x, y) is world
// (x - 160, 120 - y).
#pragma once
#include <memory>
#include <vector>
#include "engine/render3d/projection.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace instance_draw_test {

using namespace frame_test;

// What the viewport's AddPolygon was handed.
struct Handed {
    i16 bias;
    u16 flags;
    std::vector<ScreenVertex> points;
    Texture *texture;
    u8 shade;
    u8 tag;
    Facet *facet;
    u16 extraA, extraB;
    u8 extraByte;
    i64 at; // where its points start in the coordinate list
};
inline std::vector<Handed> Polygons;

inline i16 RecordPolygon(i16 bias, u16 flags) {
    Polygons.push_back(Handed{
        bias, flags, std::vector<ScreenVertex>(CoordListNext, CoordListNext + PolygonVertexCount),
        PolygonTexture, PolygonShade, PolygonTag, PolygonFacet, PolygonExtraA, PolygonExtraB,
        PolygonExtraByte, CoordListNext - CoordListPool});
    return 0;
}

// A shape's points and facets, owned by the test.
struct Model {
    std::vector<RomCoord> points;
    std::vector<Facet> facets;
    std::vector<RomCoord> normals;
};

// A point at screen (x, y) at a depth, for a viewport at the origin.
inline RomCoord At(i32 x, i32 y, i32 depth, u8 brightness = 0, u8 spare = 0) {
    return RomCoord{{(i16)((x - 160) * depth / 320), (i16)((120 - y) * depth / 320), (i16)depth},
                    brightness,
                    spare};
}

// A point in world (and view) space.
inline RomCoord P(i16 x, i16 y, i16 z) {
    return RomCoord{{x, y, z}, 0, 0};
}

inline Facet Poly(std::vector<u16> points, Texture *front, Texture *back, u16 flags = 0,
                  u8 tag = 0) {
    Facet f{};
    for (u16 p : points) f.Points[f.PointCount++] = p;
    f.Front = front;
    f.Back = back;
    f.Flags = (u16)(FF_DRAWN | flags);
    f.Tag = tag;
    return f;
}

class InstanceDrawTest : public FrameTest {
  protected:
    std::string Limits() const override {
        return "MaxPolys 64\nMaxCoords 400\nMaxTextures 80\nMaxRObjects 40\nMaxHardPolygons 700\n";
    }

    void SetUp() override {
        FrameTest::SetUp();
        view = OpenView();
        vp = ViewPortPointer(view);
        ASSERT_EQ(BeginViewPortPolygons(view), 0);
        SetIdentityMatrix(&vp->ViewMatrix);
        vp->Eye = FloatVector4{};
        vp->Near = 10;
        vp->AddPolygon = RecordPolygon;
        SetIdentityMatrix(&CurrentMatrix);
        Polygons.clear();
        PolygonsDrawn = 0;
    }
    void TearDown() override {
        Polygons.clear();
        FrameTest::TearDown();
    }

    // An instance of the model's shape, visible, at the origin, unturned.
    RamObject *Place(Model &m, u16 shapeFlags = 0) {
        RomObject *shape = AllocRomObject();
        RamObject *o = AllocRamObject();
        EXPECT_TRUE(shape && o);
        shape->Coords = m.points.data();
        shape->PointCount = (u16)m.points.size();
        shape->Facets = m.facets.data();
        shape->FacetCount = (u16)m.facets.size();
        shape->Normals = m.normals.empty() ? nullptr : m.normals.data();
        shape->Flags = shapeFlags;
        o->Shape = shape;
        o->Flags |= ROF_VISIBLE;
        SetIdentityMatrix(&o->Matrix);
        return o;
    }
    Model &NewModel() {
        models.push_back(std::make_unique<Model>());
        return *models.back();
    }

    // What the polygon-object routine does before the facets: points to
    // world and view space, and onto the screen when none is nearer than
    // Near. The near state.
    u16 Prepare(RamObject *o) {
        const PointTransformRoutine variant =
            o->Flags & ROF_ROTATED ? TransformPointRotated : TransformPointTranslated;
        const u32 r =
            TransformRamObjectPoints(o, vp, World(), SparePoints0, (i16)vp->Near, variant);
        if ((r & 3) == POINTS_BEYOND)
            for (u32 i = 0; i < o->Shape->PointCount; ++i)
                ProjectPoint(vp, &SparePoints0[i], &SparePoints1[i]);
        return (u16)(r & 3);
    }
    static FloatVector4 *World() { return reinterpret_cast<FloatVector4 *>(SparePoints3); }

    // A frame of the instance alone, prepared and drawn as the renderer draws
    // one that is not wholly inside the view, or one that is.
    void Draw(RamObject *o, const LightListNode *lights = nullptr, u16 flags = 0) {
        ResetFrameLists();
        const u16 state = Prepare(o);
        DrawRamObject(o, vp, lights, state, flags);
    }
    void DrawUnclipped(RamObject *o, const LightListNode *lights = nullptr, u16 flags = 0) {
        ResetFrameLists();
        DrawRamObjectUnclipped(o, vp, lights, Prepare(o), flags);
    }

    // A light of the table, on, at a world position, heading a one-light list.
    LightListNode *LightAt(float x, float y, float z) {
        Light *l = &Lights[0];
        *l = Light{};
        l->Flags = LF_ON;
        l->Position = FloatVector4{{x, y, z}, 0};
        lightNode = LightListNode{l, nullptr};
        return &lightNode;
    }

    u16 view = NO_HANDLE;
    ViewPort *vp = nullptr;
    std::vector<std::unique_ptr<Model>> models;
    LightListNode lightNode{};
};

} // namespace instance_draw_test
