// The generated texture files: read plain and tagged into fresh layers, as the
// game reads them (data-directory mode, its palette, its Open3d call).
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/display2d/bitmap.h"
#include "tests/engine/world3d/texture_fixture.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/texture_files.h"

namespace {

// Every field, with pointers given as what they point at in their tables.
std::string Describe(const Texture &t) {
    char text[512];
    // Pixels and PixelsCopy must both be the bitmap's own pixels to print as "its pixels". The
    // link becomes a table index, or -1 for none, so descriptions from two separate openings can
    // be compared as text.
    snprintf(text, sizeof text,
             "%s type %u colour %u rgb %u,%u,%u bitmap %d (%s) %ux%u shift %u bits %u "
             "filter %u,%u,%u flags %x file %u palette %u linked %d/%d points %u/%u",
             t.Name, t.Type, t.Colour, t.Red, t.Green, t.Blue, t.Bitmap,
             t.Pixels == BitmapPixels(t.Bitmap) && t.PixelsCopy == t.Pixels ? "its pixels" : "?",
             t.Width, t.Height, t.WidthShift, t.Bits, t.Filter[0], t.Filter[1], t.Filter[2],
             t.Flags, t.FileId, t.Palette, t.Linked ? (int)(t.Linked - Textures) : -1, t.LinkValue,
             t.PointCount, t.TCoordCount);
    // The text is copied out first because the loop below reuses the buffer for each coordinate
    // pair.
    std::string out = text;
    if (t.TCoords) {
        out += " at " + std::to_string(t.TCoords - TCoordPool) + ":";
        for (u16 k = 0; k < t.TCoordCount; ++k) {
            snprintf(text, sizeof text, " %g,%g", t.TCoords[k].U, t.TCoords[k].V);
            out += text;
        }
    }
    return out;
}

class TextureDataSetTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        // A fatal failure inside a helper only leaves that helper, so the wrapper is needed to
        // stop the set-up as well.
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        HeadlessClearConsole();
    }
    // Closes an open layer before opening it again, so each file is read into empty tables and its
    // records and coordinates start from the same positions.
    std::vector<std::string> ReadFresh(const char *name) {
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one, hence EXPECT here.
        EXPECT_EQ(OpenAsGame("config3D.dat"), 0);
        EXPECT_EQ(ReadTextures(name, 1, 0), 0) << name;
        std::vector<std::string> table;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t))
            table.push_back(Describe(*t));
        return table;
    }
};

TEST_F(TextureDataSetTest, PlainAndTaggedFilesGiveTheSameTablesWithoutAReport) {
    // The working directory is noted so that the end of the test can show that neither read left
    // the process elsewhere.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    const std::vector<std::string> plain = ReadFresh("3d\\scene.tex");
    std::vector<std::string> names;
    u32 mapped = 0;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        names.push_back(t->Name);
        mapped += (TextureTypeFlags(t->Type) & TTF_MAPPED) ? 1 : 0;
    }
    EXPECT_EQ(names, GeneratedTextureNames());
    EXPECT_EQ(mapped, GENERATED_MAPPED_TEXTURES);
    // TCoordNext points at the next unused pool entry, so its distance from the start is the
    // number of coordinates in use.
    EXPECT_EQ(TCoordNext - TCoordPool, (i64)GENERATED_TEXTURE_TCOORDS);
    EXPECT_EQ(FindTexture("Glow")->Linked, FindTexture("Red"));
    EXPECT_EQ(FindTexture("Chrome")->Filter[0], 200);
    // The palette holds three bytes an entry, hence the factor of 3.
    const u8 *rgb = GamePaletteRgb() + 3 * GamePaletteIndex(GR_RED, GAME_FULL_SHADE);
    // The palette is held 5-6-5 here: its colour comes back with 8 bits a
    // component, the low bits clear.
    Texture *red = FindTexture("red");
    EXPECT_EQ((std::vector<u8>{red->Red, red->Green, red->Blue}),
              (std::vector<u8>{(u8)(rgb[0] & 0xF8), (u8)(rgb[1] & 0xFC), (u8)(rgb[2] & 0xF8)}));

    const std::vector<std::string> tagged = ReadFresh("3d/scenet.tex");
    // The descriptions include each texture's place in the coordinate pool, so the two reads must
    // also store in the same order.
    EXPECT_EQ(tagged, plain);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(Console(), "");
}

} // namespace
