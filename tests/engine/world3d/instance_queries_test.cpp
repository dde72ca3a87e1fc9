// Questions about instances' shapes: a mesh's grid and its information words,
// textures sharing a bitmap, and the facet that wears a texture.
#include "engine/render3d/viewport.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

class InstanceQueryTest : public InstanceTest {
  protected:
    // A mesh of 3 x 2 points with its own grid: words 10 * z + x, and a guard
    // word after the grid.
    RomObject *Mesh(const char *name, u16 stride = 3) {
        RomObject *s = Shape(name, 0, 0);
        s->Kind = SHAPE_MESH;
        s->MeshAcross = 3, s->MeshDown = 2;
        s->RowStride = stride, s->GridHeight = 2;
        for (u16 z = 0; z < 2; ++z)
            for (u16 x = 0; x < stride; ++x) info[z * stride + x] = (u16)(10 * z + x);
        info[2 * stride] = 0xBEEF;
        s->Heights = heights;
        s->Info = info;
        return s;
    }
    u16 heights[16] = {};
    u16 info[16] = {};
};

TEST_F(InstanceQueryTest, AMeshsGridAndInformationWordsStayInsideTheGrid) {
    const u16 h = GetRamObjectHandle(CreateRamObjectFromRom("mesh", Mesh("grid"))->Name);
    u16 across = 0, down = 0;
    EXPECT_EQ(GetRamObjectHeights("mesh", &across, &down, NO_HANDLE), heights);
    EXPECT_EQ(across, 3);
    EXPECT_EQ(down, 2);
    EXPECT_EQ(GetMeshInfo(h, 2, 1), 12);
    ASSERT_EQ(SetMeshInfo(h, 1, 1, 0x1234), 0);
    EXPECT_EQ(info[4], 0x1234);
    EXPECT_EQ(GetMeshInfo(h, 1, 1), 0x1234);
    struct Case {
        u16 handle, x, z;
    };
    const Case outside[] = {{h, 3, 0},         {h, 0, 2},   {h, 65535, 0}, {h, 0, 65535},
                            {NO_HANDLE, 0, 0}, {999, 0, 0}, {1000, 0, 0}};
    for (const Case &c : outside) {
        EXPECT_EQ(GetMeshInfo(c.handle, c.x, c.z), 0xFFFF) << c.handle << " " << c.x << c.z;
        EXPECT_EQ(SetMeshInfo(c.handle, c.x, c.z, 7), -1) << c.handle << " " << c.x << c.z;
    }
    EXPECT_EQ(info[6], 0xBEEF);
    // A patch of a wider landscape: its row stride is not its width.
    Mesh("patch", 5);
    SetRomObject("mesh", "patch", NO_HANDLE);
    EXPECT_EQ(GetMeshInfo(h, 2, 1), 12);
    EXPECT_EQ(GetMeshInfo(h, 3, 0), 0xFFFF);
    EXPECT_EQ(GetRamObjectHeights(nullptr, &across, &down, h), heights);
    EXPECT_EQ(across, 5);
    // A polygon shape's words there are texture coordinates, not information.
    RomObject *polygon = Mesh("polygon");
    polygon->Kind = SHAPE_POLYGON;
    polygon->Flags |= SHF_POINT_TCOORDS;
    SetRomObject("mesh", "polygon", NO_HANDLE);
    EXPECT_EQ(GetMeshInfo(h, 0, 0), 0xFFFF);
    EXPECT_EQ(SetMeshInfo(h, 0, 0, 1), -1);
    EXPECT_EQ(info[0], 0);

    // Without a shape, or not found, the outs are left alone.
    RamObject *bare = AllocRamObject();
    strcpy(bare->Name, "bare");
    AppendToObjectList(bare, 0);
    across = down = 99;
    EXPECT_EQ(GetRamObjectHeights("bare", &across, &down, NO_HANDLE), nullptr);
    EXPECT_EQ(GetRamObjectHeights("ghost", &across, &down, NO_HANDLE), nullptr);
    EXPECT_EQ(across + down, 198);
}

TEST_F(InstanceQueryTest, ABitmapIsSharedBetweenMappedTexturesInUse) {
    struct Made {
        const char *name;
        u16 type;
        i16 bitmap;
    };
    const Made made[] = {{"a", TEX_MAP1, 3}, {"b", TEX_MAPP, 3}, {"c", TEX_MAP1, 4},
                         {"d", TEX_FLAT, 4}, {"e", TEX_MAP1, 4}, {"f", TEX_GOURAUD, 5},
                         {"g", TEX_FLATL, 5}};
    Texture *t[7];
    for (int i = 0; i < 7; ++i) {
        t[i] = AllocTexture();
        strcpy(t[i]->Name, made[i].name);
        t[i]->Type = made[i].type;
        t[i]->Bitmap = made[i].bitmap;
    }
    t[4]->Flags |= TXF_FREE;
    EXPECT_EQ(IsTextureBitmapShared(t[0]), 1);
    EXPECT_EQ(IsTextureBitmapShared(t[1]), 1);
    EXPECT_EQ(IsTextureBitmapShared(t[2]), 0); // d is not mapped, e is free
    EXPECT_EQ(IsTextureBitmapShared(t[3]), 0); // not mapped itself
    EXPECT_EQ(IsTextureBitmapShared(t[5]), 0);
    EXPECT_EQ(IsTextureBitmapShared(nullptr), 0);
}

TEST_F(InstanceQueryTest, TheLastFacetWearingATextureIsFound) {
    Texture *red = AllocTexture(), *blue = AllocTexture(), *frame1 = AllocTexture();
    strcpy(red->Name, "Red");
    strcpy(blue->Name, "Blue");
    strcpy(frame1->Name, "Frame1");
    Texture *pairs[4] = {blue, nullptr, frame1, red};
    RomObject *first = Shape("first", 4, 3), *second = Shape("second", 4, 4);
    first->Facets[1].Back = red;
    first->Facets[2].Front = blue;
    second->Facets[0].Front = red;
    second->Facets[3].Flags = FF_PAIRS;
    second->Facets[3].FrontPairs = pairs;
    second->Facets[3].BackPairs = pairs + 1;
    second->Facets[3].PairCount = 2;
    // The list is walked from its head: "second" (made last) first.
    CreateRamObjectFromRom("a", first);
    CreateRamObjectFromRom("b", second);
    struct Case {
        const char *name;
        u16 found;
    };
    const Case cases[] = {{"red", 1}, {"BLUE", 2}, {"Frame1", 77}, {"nothing", 77}};
    u16 facet = 77;
    EXPECT_EQ(FindFacetWithTexture("red", &facet), 0);
    EXPECT_EQ(facet, 77); // no current viewport
    ViewPort record{};
    CurrentViewPort = &record;
    for (const Case &c : cases) {
        facet = 77;
        EXPECT_EQ(FindFacetWithTexture(c.name, &facet), 0);
        EXPECT_EQ(facet, c.found) << c.name;
    }
    // Only "second" wears blue, on its first pair.
    DestroyRamObject("a", -1);
    facet = 77;
    FindFacetWithTexture("blue", &facet);
    EXPECT_EQ(facet, 3);
    CurrentViewPort = nullptr;
}

} // namespace
