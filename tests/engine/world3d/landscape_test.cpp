// Landscapes: the generated LAND file and the patch the shape reader makes of
// it, slots, files that are short, lie or are no landscape, patches and meshes
// made in code, and the current landscape's settings.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/core/random.h"
#include "engine/display2d/palette.h"
#include "engine/render3d/object_draw.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/mesh_objects.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/landscape_files.h"

namespace {

u16 Zero(i32, i32) {
    return 0;
}
u16 Diagonal(i32 x, i32 z) {
    return (u16)(x + 10 * z);
}

class LandscapeTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        ASSERT_EQ(OpenDefaults(), 0);
        HeadlessClearConsole();
        openUsage = QMallocUsage();
    }
    void TearDown() override {
        for (i16 slot = 0; slot < (i16)MAXLANDSCAPES; ++slot)
            if (Landscapes[slot]) CloseLandscape(slot);
        World3dTest::TearDown();
    }

    static std::vector<u16> Grid(const u16 *grid, u32 words) {
        return std::vector<u16>(grid, grid + words);
    }
    static std::vector<u16> Generated(u16 (*at)(i32, i32), i32 width, i32 height) {
        std::vector<u16> grid;
        for (i32 z = 0; z < height; ++z)
            for (i32 x = 0; x < width; ++x) grid.push_back(at(x, z));
        return grid;
    }
    static RamObject *Tail() {
        ObjectListNode *n = ObjectLists[CurrentObjectList];
        while (n && n->Next) n = n->Next;
        return n ? n->Object : nullptr;
    }

    u64 openUsage = 0;
};

// The generated file: both grids of 65536 words as the generator made them,
// the loader's defaults, and no cell textures without "meshcol" ones.
TEST_F(LandscapeTest, TheGeneratedLandscapeLoadsBothGrids) {
    EXPECT_EQ(ReadFile("3d/land.lnd").size(), 26u + 2u * 131072u);
    // List 0 in use: the landscape notes list 1.
    ASSERT_NE(CreateRamObjectFromRom("x", AllocRomObject()), nullptr);
    openUsage = QMallocUsage();
    const i16 slot = LoadLandscape("3d/land.lnd");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(Console(), "");
    const Landscape &land = *Landscapes[0];
    EXPECT_EQ(land.Width, LAND_POINTS);
    EXPECT_EQ(land.Height, LAND_POINTS);
    EXPECT_EQ(Grid(land.Heights, 65536), Generated(LandHeight, LAND_POINTS, LAND_POINTS));
    EXPECT_EQ(Grid(land.Info, 65536), Generated(LandInfo, LAND_POINTS, LAND_POINTS));
    EXPECT_EQ(land.CellSizeX, 4000);
    EXPECT_EQ(land.CellSizeZ, 4000);
    EXPECT_EQ((std::vector<i32>(land.Origin, land.Origin + 3)), (std::vector<i32>{0, 0, 0}));
    EXPECT_EQ(land.ObjectList, 1);
    EXPECT_STREQ(land.FileName, "3d/land.lnd");
    for (const Texture *t : land.CellTextures) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(CurrentLandscape, nullptr);
    EXPECT_EQ(CloseLandscape(0), 0);
    EXPECT_EQ(Landscapes[0], nullptr);
    EXPECT_EQ(QMallocUsage(), openUsage);
}

// A file of heights alone has its information grid all the same, zeroed.
TEST_F(LandscapeTest, AFileOfHeightsAloneHasAnEmptyInformationGrid) {
    WriteFile("heights.lnd", LandFile(1, 7, 5, Diagonal, Diagonal));
    const i16 slot = LoadLandscape("heights.lnd");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(Grid(Landscapes[0]->Heights, 35), Generated(Diagonal, 7, 5));
    EXPECT_EQ(Grid(Landscapes[0]->Info, 35), std::vector<u16>(35, 0));
    WriteFile("info.lnd", LandFile(2, 3, 2, Diagonal, Diagonal));
    ASSERT_EQ(LoadLandscape("info.lnd"), 1);
    EXPECT_EQ(Grid(Landscapes[1]->Heights, 6), std::vector<u16>(6, 0));
    EXPECT_EQ(Grid(Landscapes[1]->Info, 6), Generated(Diagonal, 3, 2));
}

// One file loaded twice fills two slots; it is found in the first, whatever
// the case of the name asked for. Four slots, then none.
TEST_F(LandscapeTest, SlotsFillInTurnAndAreFoundByNameInAnyCase) {
    WriteFile("small.lnd", LandFile(3, 4, 4, Diagonal, Zero));
    EXPECT_EQ(LoadLandscape("small.lnd"), 0);
    EXPECT_EQ(LoadLandscape("small.lnd"), 1);
    EXPECT_EQ(FindLandscape("SMALL.Lnd"), 0);
    EXPECT_EQ(FindLandscape("other.lnd"), -1);
    EXPECT_EQ(LoadLandscape("small.lnd"), 2);
    EXPECT_EQ(LoadLandscape("small.lnd"), 3);
    EXPECT_EQ(LoadLandscape("small.lnd"), -1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(CloseLandscape(1), 0);
    EXPECT_EQ(CloseLandscape(1), -1);
    EXPECT_EQ(CloseLandscape(4), -1);
    EXPECT_EQ(CloseLandscape(-1), -1);
    EXPECT_EQ(LoadLandscape("small.lnd"), 1);
    EXPECT_EQ(GetLandscape(1), Landscapes[1]);
    EXPECT_EQ(GetLandscape(4), nullptr);
    Landscape *kept = Landscapes[3];
    EXPECT_EQ(SetLandscape(3, nullptr), 0);
    EXPECT_EQ(FindLandscape("small.lnd"), 0);
    EXPECT_EQ(SetLandscape(4, kept), -1);
    EXPECT_EQ(SetLandscape(3, kept), 0);
}

// Files that cannot be a landscape are reported and leave the slot empty,
// with nothing allocated: the header's grids are checked against the file's
// size first, whatever size they announce.
TEST_F(LandscapeTest, FilesThatAreNoLandscapeOrTooShortLeaveNothingBehind) {
    // A header of no grids, then flagged as having both.
    std::string huge = LandFile(0, 65535, 65535, Zero, Zero);
    huge[4] = 3;
    huge.append(14, '\x7f');
    std::string shortInfo = LandFile(3, 4, 4, Diagonal, Zero);
    shortInfo.resize(shortInfo.size() - 1);
    struct Case {
        const char *what;
        std::string bytes;
        const char *console;
    };
    const Case cases[] = {
        {"65535 x 65535 in 40 bytes", huge,
         "Error : Error reading height map information from  bad.lnd\n"},
        {"no magic", "LANX" + LandFile(3, 2, 2, Zero, Zero).substr(4),
         "Error : bad.lnd  is not a Landscape file.\n"},
        {"no grid", LandFile(0, 2, 2, Zero, Zero), "Error : bad.lnd  is not a Landscape file.\n"},
        {"no points", LandFile(3, 0, 9, Zero, Zero), "Error : bad.lnd  is not a Landscape file.\n"},
        {"short information", shortInfo,
         "32\nError : Error reading texture information from  bad.lnd\n"},
        {"cut in the header", "LAN", "Error : bad.lnd  is not a Landscape file.\n"},
    };
    for (const Case &c : cases) {
        WriteFile("bad.lnd", c.bytes);
        HeadlessClearConsole();
        EXPECT_EQ(LoadLandscape("bad.lnd"), -1) << c.what;
        EXPECT_EQ(Console(), c.console) << c.what;
        EXPECT_EQ(Landscapes[0], nullptr) << c.what;
        EXPECT_EQ(QMallocUsage(), openUsage) << c.what;
    }
}

// The generated patch: 9 x 9 points of the landscape's grids from (10, 20),
// its heights at entry 20 x 256 + 10; the landscape becomes the current one.
TEST_F(LandscapeTest, TheGeneratedPatchSharesTheLandscapesGrids) {
    SystemFlags |= SF_DATA_DIRECTORY;
    ASSERT_EQ(ReadRom("3d\\land.obs"), 0);
    EXPECT_EQ(Console(), "");
    const i16 slot = FindLandscape("land.lnd");
    ASSERT_EQ(slot, 0);
    const Landscape *land = Landscapes[slot];
    EXPECT_EQ(CurrentLandscape, land);
    const RomObject *patch = FindRomObject("patch");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->Heights, land->Heights + LAND_PATCH_Z * 256 + LAND_PATCH_X);
    EXPECT_EQ(patch->Info, land->Info + LAND_PATCH_Z * 256 + LAND_PATCH_X);
    EXPECT_EQ(patch->MeshAcross, LAND_PATCH_CELLS + 1);
    EXPECT_EQ(patch->MeshDown, LAND_PATCH_CELLS + 1);
    EXPECT_EQ(patch->RowStride, 256);
    EXPECT_EQ(patch->GridHeight, 256);
    EXPECT_EQ(patch->CellSizeX, LAND_PATCH_CELL_SIZE);
    EXPECT_EQ(patch->Landscape, 0);
    EXPECT_EQ(patch->Heights[2 * 256 + 3], LandHeight(LAND_PATCH_X + 3, LAND_PATCH_Z + 2));
    // Closed, the landscape takes its grids with it: the patch is empty.
    EXPECT_EQ(CloseLandscape(slot), 0);
    EXPECT_EQ(CurrentLandscape, nullptr);
    EXPECT_EQ(patch->Heights, nullptr);
    EXPECT_EQ(patch->MeshAcross, 0);
    EXPECT_EQ(patch->Landscape, NO_LANDSCAPE);
}

// The 256 cell textures are the "meshcol" ones there are, by number.
TEST_F(LandscapeTest, CellTexturesAreFoundByNumber) {
    WriteFile("cells.tex", "meshcol3\nTEX_FLAT\n4\nmeshcol255\nTEX_FLAT\n5\nmeshcol256\nTEX_FLAT\n"
                           "6\n");
    ASSERT_EQ(ReadTextures("cells.tex", 1, 0), 0);
    ASSERT_EQ(LoadLandscape("3d/land.lnd"), 0);
    const Landscape &land = *Landscapes[0];
    for (u16 i = 0; i < LANDSCAPE_CELL_TEXTURES; ++i) {
        const Texture *want = i == 3     ? FindTexture("meshcol3")
                              : i == 255 ? FindTexture("meshcol255")
                                         : nullptr;
        EXPECT_EQ(land.CellTextures[i], want) << i;
    }
    Texture *found[4];
    EXPECT_EQ(FindNumberedTextures("meshcol", found, 4), 1);
    EXPECT_EQ(found[3], FindTexture("meshcol3"));
}

// The current landscape: chosen by slot, its cell sizes and origin set and
// read; nothing without one.
TEST_F(LandscapeTest, TheCurrentLandscapesSettings) {
    u16 x = 1, z = 1;
    i32 origin[4] = {1, 2, 3, 4}, back[4] = {};
    EXPECT_EQ(GetLandscapeCellSize(&x, &z), -1);
    EXPECT_EQ(SetLandscapeOrigin(origin), -1);
    EXPECT_EQ(SelectLandscape(0), -1);
    ASSERT_EQ(LoadLandscape("3d/land.lnd"), 0);
    EXPECT_EQ(SelectLandscape(4), -1);
    EXPECT_EQ(SelectLandscape(0), 0);
    EXPECT_EQ(SetLandscapeCellSize(300, 200), 0);
    EXPECT_EQ(GetLandscapeCellSize(&x, &z), 0);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(z, 200);
    EXPECT_EQ(SetLandscapeOrigin(origin), 0);
    EXPECT_EQ(GetLandscapeOrigin(back), 0);
    EXPECT_EQ((std::vector<i32>(back, back + 4)), (std::vector<i32>{1, 2, 3, 4}));
}

// Random bits 8..15 are ORed into every information word of the current
// landscape; the low byte stays.
TEST_F(LandscapeTest, InformationWordsGetRandomHighBits) {
    EXPECT_EQ(RandomiseLandscapeInfo(), -1);
    WriteFile("small.lnd", LandFile(3, 16, 16, Zero, Diagonal));
    ASSERT_EQ(LoadLandscape("small.lnd"), 0);
    ASSERT_EQ(SelectLandscape(0), 0);
    SeedRandomNumber(1234);
    ASSERT_EQ(RandomiseLandscapeInfo(), 0);
    SeedRandomNumber(1234);
    u32 highs = 0;
    for (i32 i = 0; i < 256; ++i) {
        const u16 want = (u16)(Diagonal(i % 16, i / 16) | (RandomNumber(0xFFFFFFFFu) & 0xFF00));
        ASSERT_EQ(Landscapes[0]->Info[i], want) << i;
        highs |= want;
    }
    EXPECT_EQ(highs & 0xFF00, 0xFF00u);
}

// A patch made in code: a mesh over the current landscape's window, its
// landscape's cell sizes, and a visible unturned instance at the list's tail.
// A window the landscape does not hold whole stays an empty mesh.
TEST_F(LandscapeTest, PatchesMadeInCodeShareTheCurrentLandscape) {
    const i32 at[3] = {100, 200, 300};
    EXPECT_EQ(OpenMakeLandscapePatch(at, 0, 0, 4, 4), -1);
    WriteFile("small.lnd", LandFile(3, 16, 12, Diagonal, Diagonal));
    ASSERT_EQ(LoadLandscape("small.lnd"), 0);
    ASSERT_EQ(SelectLandscape(0), 0);
    ASSERT_EQ(SetLandscapeCellSize(500, 600), 0);
    struct Case {
        i16 x, z;
        u16 across, down;
        u16 wantAcross; // 0: empty
    };
    const Case cases[] = {{2, 3, 4, 5, 5}, {11, 6, 4, 5, 5}, {12, 0, 4, 1, 0},
                          {0, 7, 1, 5, 0}, {-1, 0, 2, 2, 0}, {0, 0, 15, 11, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
        HeadlessClearConsole();
        ASSERT_EQ(OpenMakeLandscapePatch(at, c.x, c.z, c.across, c.down), 0);
        RamObject *o = Tail();
        ASSERT_NE(o, nullptr);
        const RomObject *s = o->Shape;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(o->Flags, ROF_VISIBLE);
        EXPECT_EQ(o->Position.X, 100.0f);
        EXPECT_EQ(o->Position.Z, 300.0f);
        EXPECT_EQ(s->Kind, SHAPE_MESH);
        EXPECT_EQ(s->Draw, &DrawMeshObject);
        EXPECT_EQ(s->CellSizeX, 500);
        EXPECT_EQ(s->CellSizeZ, 600);
        EXPECT_EQ(s->MeshAcross, c.wantAcross);
        if (c.wantAcross) {
            EXPECT_EQ(Console(), "");
            EXPECT_EQ(s->MeshDown, c.down + 1);
            EXPECT_EQ(s->Heights, Landscapes[0]->Heights + c.z * 16 + c.x);
            EXPECT_EQ(s->RowStride, 16);
            EXPECT_EQ(s->Landscape, 0);
            EXPECT_EQ(s->Flags, SHF_BOUNDS);
        } else {
            EXPECT_EQ(Console(), "Error : Landscape patch does not fit :  small.lnd\n");
            EXPECT_EQ(s->Heights, nullptr);
            EXPECT_EQ(s->Landscape, NO_LANDSCAPE);
        }
    }
}

// A mesh made in code copies its heights, has information words 0, takes its
// grids from the mesh pool while it has room and owns them after.
TEST_F(LandscapeTest, MeshesMadeInCodeOwnACopyOfTheirHeights) {
    ASSERT_EQ(Close3d(0), 0);
    WriteFile("config3D.dat", "MeshNum 1\nMeshX 4\nMeshY 3\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    std::vector<u16> heights = Generated(Diagonal, 4, 3);
    const float at[3] = {1, 2, 3};
    u16 *pool = MeshRamNext;
    RamObject *pooled = MakeMeshObject(at, 4, 3, 50, 60, heights.data());
    RamObject *owned = MakeMeshObject(at, 4, 3, 50, 60, heights.data());
    ASSERT_NE(pooled, nullptr);
    ASSERT_NE(owned, nullptr);
    heights[0] = 999;
    for (RamObject *o : {pooled, owned}) {
        const RomObject *s = o->Shape;
        EXPECT_EQ(Grid(s->Heights, 12), Generated(Diagonal, 4, 3));
        EXPECT_EQ(Grid(s->Info, 12), std::vector<u16>(12, 0));
        EXPECT_EQ(s->MeshAcross, 4);
        EXPECT_EQ(s->RowStride, 4);
        EXPECT_EQ(s->MeshDown, 3);
        EXPECT_EQ(s->CellSizeZ, 60);
        EXPECT_EQ(s->Landscape, NO_LANDSCAPE);
        EXPECT_EQ(o->Flags, ROF_VISIBLE);
        EXPECT_EQ(o->Position.Y, 2.0f);
    }
    EXPECT_EQ(pooled->Shape->Heights, pool);
    EXPECT_EQ(pooled->Shape->Info, pool + 12);
    EXPECT_EQ(pooled->Shape->Flags & (SHF_OWNS_HEIGHTS | SHF_OWNS_INFO), 0);
    EXPECT_EQ(owned->Shape->Flags & (SHF_OWNS_HEIGHTS | SHF_OWNS_INFO),
              SHF_OWNS_HEIGHTS | SHF_OWNS_INFO);
    EXPECT_EQ(Tail(), owned);
    EXPECT_EQ(MakeMeshObject(at, 65, 3, 50, 60, nullptr), nullptr);
    EXPECT_EQ(Console(), "Error : Mesh too big :  \n");
}

// Running out of shapes, instances or list nodes while making a patch or a
// mesh ends the program; with the report let through nothing is kept.
TEST_F(LandscapeTest, RunningOutOfRecordsKeepsNothing) {
    ASSERT_EQ(Close3d(0), 0);
    WriteFile("config3D.dat", "MaxObjects 2\nMaxRObjects 2\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    WriteFile("small.lnd", LandFile(3, 16, 12, Diagonal, Diagonal));
    ASSERT_EQ(LoadLandscape("small.lnd"), 0);
    ASSERT_EQ(SelectLandscape(0), 0);
    const i32 at[3] = {0, 0, 0};
    const float fat[3] = {0, 0, 0};
    ASSERT_EQ(OpenMakeLandscapePatch(at, 0, 0, 2, 2), 0);
    ASSERT_NE(MakeMeshObject(fat, 2, 2, 10, 10, nullptr), nullptr);
    EXPECT_EXIT(OpenMakeLandscapePatch(at, 0, 0, 2, 2), ::testing::ExitedWithCode(4), "");
    EXPECT_EXIT(MakeMeshObject(fat, 2, 2, 10, 10, nullptr), ::testing::ExitedWithCode(4), "");
    Warnings = -1;
    const u64 usage = QMallocUsage();
    EXPECT_EQ(OpenMakeLandscapePatch(at, 0, 0, 2, 2), -1);
    EXPECT_EQ(MakeMeshObject(fat, 2, 2, 10, 10, nullptr), nullptr);
    EXPECT_EQ(CountFreeRomObjects(), 0);
    // A shape to be had but no instance: the shape goes back.
    RamObject *patch = ObjectLists[CurrentObjectList]->Object;
    ASSERT_EQ(FreeRomObject(patch->Shape), 0);
    EXPECT_EQ(OpenMakeLandscapePatch(at, 0, 0, 2, 2), -1);
    EXPECT_EQ(MakeMeshObject(fat, 2, 2, 10, 10, nullptr), nullptr);
    EXPECT_EQ(CountFreeRomObjects(), 1);
    // A shape and an instance but no list node: both go back.
    ASSERT_EQ(ReleaseRamObject(patch, NO_HANDLE), 0);
    EXPECT_EQ(OpenMakeLandscapePatch(at, 0, 0, 2, 2), -1);
    EXPECT_EQ(MakeMeshObject(fat, 2, 2, 10, 10, nullptr), nullptr);
    EXPECT_EQ(CountFreeRomObjects(), 1);
    EXPECT_EQ(CountFreeRamObjects(), 1);
    EXPECT_EQ(QMallocUsage(), usage);
}

} // namespace
