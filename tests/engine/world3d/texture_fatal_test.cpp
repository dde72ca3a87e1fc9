// The texture reader's fatal reports: each ends the program with its code, and
// with every report dropped the read returns -1 at once with nothing half made.
#include <string>
#include <unistd.h>
#include "engine/core/tagged_file.h"
#include "engine/world3d/include_stack.h"
#include "tests/engine/world3d/texture_fixture.h"

namespace {

// One broken file with its limits, used twice: once to see the program end with message and code,
// once to see what remains when the report is dropped.
struct FatalCase {
    const char *label;
    const char *limits; // config3D.dat
    i32 maxTextures;
    std::string text;
    const char *message;
    int code;
    u32 texturesLeft; // with the report dropped
    i64 tcoordsLeft;
};

// In the third case the pool holds 6 coordinates. A has 2 points and stores 3, one more than its
// points; B needs 4 and only 3 are left, so A's 3 remain.
const FatalCase FATAL_CASES[] = {
    {"table full", "", 2, "A\nTEX_FLAT\n1\nB\nTEX_FLAT\n1\nC\nTEX_FLAT\n1\n",
     "Error : No more room for textures. Increase MaxTextures.", 4, 2, 0},
    {"name too long", "", -1, "A\nTEX_FLAT\n1\nTwelveChars1 0\nTEX_FLAT\n1\n",
     "Error : Texture name too long. Increase NAMECHARS. TwelveChars1", 4, 1, 0},
    {"tcoords full", "MaxTCoords 6\n", -1,
     "A\nTEX_MAP1\nt64.bif\n2\n0,0\n1,1\nB\nTEX_MAP1\nt64.bif\n3\n0,0\n1,1\n2,2\n",
     "Error : No more TCoords. Increase MaxTCoords.", 4, 1, 3},
    {"include missing", "", -1, "A\nTEX_FLAT\n1\n#include gone.tex\n",
     "Error : Can't open file. gone.tex", 2, 1, 0},
};

class TextureFatalTest : public TextureTest {
  protected:
    void OpenFor(const FatalCase &c) {
        // The layer is closed first so that Open3d builds fresh tables with this case's limits.
        Close3d(0);
        WriteFile("config3D.dat", c.limits);
        ASSERT_EQ(Open3d(-1, -1, c.maxTextures, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
        WriteFile("main.tex", c.text);
        HeadlessClearConsole();
    }
};

using TextureFatalDeathTest = TextureFatalTest;

TEST_F(TextureFatalDeathTest, EachFatalReportEndsTheProgramWithItsCode) {
    ::Console = 0;
    for (const FatalCase &c : FATAL_CASES) {
        OpenFor(c);
        EXPECT_EXIT(
            {
                HeadlessSetEcho(true);
                dup2(2, 1);
                ReadTextures("main.tex", 1, 0);
            },
            ::testing::ExitedWithCode(c.code), c.message)
            << c.label;
    }
    // With the layer closed the read is refused before any file matters, with code 2.
    Close3d(0);
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            ReadTextures("main.tex", 1, 0);
        },
        ::testing::ExitedWithCode(2), "Error : Need to call Open3d\\(\\) before reading textures.");
}

TEST_F(TextureFatalTest, WithReportsDroppedTheReadReturnsAtOnceLeavingTheTablesWhole) {
    for (const FatalCase &c : FATAL_CASES) {
        OpenFor(c);
        WriteFile("after.tex", "After\nTEX_FLAT\n1\n");
        // Includes are read after the file that names them, so a read that carried on past the
        // fault would load After.
        WriteFile("main.tex", c.text + "#include after.tex\n");
        // At -1 the fatal report is dropped and the call returns; 2 is put back before the checks.
        Warnings = -1;
        EXPECT_EQ(ReadTextures("main.tex", 1, 0), -1) << c.label;
        Warnings = 2;
        EXPECT_EQ(TexturesInUse(), c.texturesLeft) << c.label;
        EXPECT_EQ(FindTexture("After"), nullptr) << c.label;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
            // Each surviving record must be complete, with the file id passed to the read and a
            // name.
            EXPECT_EQ(t->FileId, 1) << c.label;
            EXPECT_NE(t->Name[0], 0) << c.label;
        }
        EXPECT_EQ(TCoordsUsed(), c.tcoordsLeft) << c.label;
        // An early return must also empty the include stack and close every file handle.
        EXPECT_EQ(IncludeStackEntries(), 0) << c.label;
        for (u16 h = 0; h < MAXFILES; ++h) EXPECT_EQ(FileStreamOf(h), nullptr) << c.label;
        EXPECT_EQ(Console(), "") << c.label;
    }
    Close3d(0);
    Warnings = -1;
    EXPECT_EQ(ReadTextures("main.tex", 1, 0), -1);
}

} // namespace
