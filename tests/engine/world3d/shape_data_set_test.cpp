// The generated shape files: read plain and tagged, over the generated
// textures, into fresh layers as the game reads them (data-directory mode, its
// palette, its Open3d call and config3D.dat).
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/shape_dump.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/shape_files.h"
#include "tools/datagen/texture_files.h"

namespace {

// Each test opens its layers itself through ReadFresh, so one test can read several data sets in
// turn.
class ShapeDataSetTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        // Setup output is dropped here, so a later empty Console() means that the reads themselves
        // reported nothing.
        HeadlessClearConsole();
    }

    // The textures and shapes of one form in a fresh layer.
    static void ReadFresh(const char *textures, const char *shapes) {
        // Closing a layer left open by an earlier call makes the tables start over, which lets two
        // reads in one test be compared index by index. Textures go in before shapes because
        // facets point to entries of the texture table.
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures(textures, 1, 0), 0) << textures;
        ASSERT_EQ(ReadRom(shapes), 0) << shapes;
    }
};

TEST_F(ShapeDataSetTest, PlainAndTaggedFilesGiveTheSameTablesWithoutAReport) {
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ReadFresh("3d\\scene.tex", "3d\\scene.obs");
    // The names of the ROM file ids are left out because they differ between the forms (parts.obs
    // against partst.obs); the include lists are still compared.
    const std::string plain = shape_dump::Tables(false);

    std::vector<std::string> names;
    u32 points = 0, facets = 0, normals = 0;
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
        names.push_back(s->Name);
        points += s->PointCount;
        facets += s->FacetCount;
        // A shape with normals has one for each of its points, so its point count is added a
        // second time.
        if (s->Normals) normals += s->PointCount;
    }
    EXPECT_EQ(names, GeneratedShapeNames());
    EXPECT_EQ(points, GENERATED_SHAPE_POINTS);
    EXPECT_EQ(facets, GENERATED_SHAPE_FACETS);
    EXPECT_EQ(normals, GENERATED_SHAPE_NORMALS);
    // Normals are stored in the same table as points, so the cursor must have moved by the sum of
    // both.
    EXPECT_EQ(RomCoordNext - RomCoords, (i64)(GENERATED_SHAPE_POINTS + GENERATED_SHAPE_NORMALS));
    EXPECT_EQ(FacetNext - Facets, (i64)GENERATED_SHAPE_FACETS);
    EXPECT_EQ(TexturePointerNext - TexturePointers, (i64)GENERATED_TEXTURE_POINTERS);
    // Textures and shapes draw their coordinates from one pool, so both shares count.
    EXPECT_EQ(TCoordNext - TCoordPool, (i64)(GENERATED_TEXTURE_TCOORDS + GENERATED_SHAPE_TCOORDS));
    EXPECT_EQ(MaxTextures - CountFreeTextures(), (i32)GeneratedTextureNames().size());
    EXPECT_EQ(FreeRomFileId(), GENERATED_ROM_FILE_IDS);
    EXPECT_STREQ(RomFileIds[0].Name, "scene.obs");
    EXPECT_STREQ(RomFileIds[1].Name, "parts.obs");
    // What each shape is there to show.
    EXPECT_EQ(FindRomObject("cube")->Flags, SHF_LIT);
    EXPECT_EQ(FindRomObject("panel")->Flags, SHF_SUBDIVIDED | SHF_BOUNDS | SHF_CHECK_FLAT);
    EXPECT_EQ(FindRomObject("sign")->Facets[0].PairCount, 3);
    EXPECT_EQ(FindRomObject("pyramid")->Flags, SHF_LIT | SHF_FACET_BRIGHTS | SHF_SHINY);
    EXPECT_GT(FindRomObject("pyramid")->Normals[4].Y, 0); // its faces look out
    EXPECT_EQ(FindRomObject("decal")->Flags, SHF_POINT_TCOORDS);
    // The tile has four points, so index 4 is the extra entry that follows those of its corners.
    EXPECT_EQ(FindRomObject("tile")->Facets[0].TCoords[4].U, 0);
    EXPECT_EQ(FindRomObject("wire")->Facets[0].LineWidths[1], 7);
    EXPECT_EQ(FindRomObject("ground")->MeshDown, 4);
    EXPECT_EQ(Console(), "");

    // The tagged form is read with forward slashes where the plain one used backslashes, so both
    // separators are covered.
    ReadFresh("3d/scenet.tex", "3d/scenet.obs");
    EXPECT_EQ(shape_dump::Tables(false), plain);
    EXPECT_STREQ(RomFileIds[1].Name, "partst.obs");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // Reading files in subdirectories must leave the working directory as it was.
    EXPECT_STREQ(after, before);
    EXPECT_EQ(Console(), "");
}

TEST_F(ShapeDataSetTest, PolygonShapesTakeNoMemoryOfTheirOwn) {
    ReadFresh("3d\\scene.tex", "3d\\scene.obs");
    const u64 withShapes = QMallocUsage();
    // Only the mesh owns blocks; every polygon shape lives in the tables.
    ASSERT_EQ(FreeRomObject(FindRomObject("ground")), 0);
    // This is the usage with the polygon shapes still present and the mesh gone; the later checks
    // compare against it.
    const u64 polygons = QMallocUsage();
    EXPECT_LT(polygons, withShapes);
    ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
    ASSERT_EQ(FreeRomObject(FindRomObject("ground")), 0);
    // The second read brought in the mesh and the polygon shapes again. With the mesh freed, usage
    // is back at the same figure, so the polygon shapes added no blocks.
    EXPECT_EQ(QMallocUsage(), polygons);
    EXPECT_EQ(FreeAllRomObjects(), 0);
    EXPECT_EQ(QMallocUsage(), polygons);
}

} // namespace
