// Texture handles (taking, freeing by handle and by name, the table's end) and
// the test of two textures drawing the same material.
#include <algorithm>
#include <functional>
#include <iterator>
#include <unistd.h>
#include "tests/engine/world3d/texture_fixture.h"

namespace {

// Reads three flat textures from a text, then takes, frees and looks up handles, checking both the
// returned values and the slots of TextureHandles themselves. The expected handle numbers rely on
// the table being empty when a test begins, which the set-up of the 3D layer provides. The last
// test uses no fixture: it compares two hand-built records through TexturesEqual, changing one
// thing at a time.
class TextureHandleTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        ASSERT_EQ(ReadText("A\nTEX_FLAT\n1\nB\nTEX_FLAT\n2\nC\nTEX_FLAT\n3\n"), 0);
        a = FindTexture("A"), b = FindTexture("B");
        ASSERT_TRUE(a && b);
    }
    // Compares pointers without looking into the record, so it can be asked about a texture that
    // has already been freed.
    static i32 HandlesHolding(const Texture *t) {
        i32 n = 0;
        for (Texture *held : TextureHandles) n += held == t;
        return n;
    }
    Texture *a = nullptr, *b = nullptr;
};

TEST_F(TextureHandleTest, HandlesAreTakenLowestFreeFirstAndOnlyForKnownNames) {
    EXPECT_EQ(GetTextureHandle("A"), 0);
    EXPECT_EQ(GetTextureHandle("b"), 1); // names compare without case
    EXPECT_EQ(GetTextureHandle("A"), 2); // a texture may hold several
    EXPECT_EQ(GetTextureHandle("Nope"), -1);
    EXPECT_EQ(GetTextureHandle(nullptr), -1);
    EXPECT_EQ(TextureHandles[3], nullptr);
    // Opens a gap at 1 while 2 is still held; the next texture must get 1 and not 3.
    EXPECT_EQ(FreeTextureHandle(nullptr, 1), 1);
    EXPECT_EQ(GetTextureHandle("C"), 1);
    EXPECT_EQ(TextureHandles[0], a);
    EXPECT_EQ(TextureHandles[1], FindTexture("C"));
    EXPECT_EQ(TextureHandles[2], a);
}

TEST_F(TextureHandleTest, FreeingATextureEmptiesItsHandles) {
    ASSERT_EQ(GetTextureHandle("A"), 0);
    ASSERT_EQ(GetTextureHandle("B"), 1);
    ASSERT_EQ(GetTextureHandle("A"), 2);
    // A sits in slots 0 and 2, so freeing has to go through the whole table and not stop at the
    // first match.
    FreeTexture(a);
    EXPECT_EQ(HandlesHolding(a), 0);
    EXPECT_EQ(TextureOfHandle(nullptr, 0), nullptr);
    EXPECT_EQ(TextureHandles[1], b);
    // The record taken again is not reached through the old handles.
    ASSERT_EQ(ReadText("D\nTEX_FLAT\n4\n"), 0);
    // D lands in the very record A had. A slot still pointing there would now silently give D to
    // the holder of A's old handle.
    EXPECT_EQ(FindTexture("D"), a);
    EXPECT_EQ(TextureOfHandle(nullptr, 2), nullptr);
}

using TextureHandleDeathTest = TextureHandleTest;

TEST_F(TextureHandleDeathTest, TheSeventeenthHandleIsFatal) {
    // Fills all 16 slots with A, so that B is the one that finds no room.
    for (u16 h = 0; h < MAXTEXTUREHANDLES; ++h) ASSERT_EQ(GetTextureHandle("A"), (i16)h);
    ::Console = 0;
    // The block runs in a child process, so neither the exit nor the redirected output touches
    // this one. dup2 sends standard output to standard error, which is where the expected message
    // is looked for.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            GetTextureHandle("B");
        },
        ::testing::ExitedWithCode(4), "No more texture handles. Increase MAXTEXTUREHANDLES.");
    // With the report dropped nothing is taken.
    Warnings = -1;
    // The same call now returns -1 and the process goes on. A still fills all 16 slots afterwards,
    // so no slot was overwritten for B.
    EXPECT_EQ(GetTextureHandle("B"), -1);
    Warnings = 2;
    EXPECT_EQ(HandlesHolding(a), 16);
}

TEST_F(TextureHandleTest, AHandleIsFreedWhateverTheNameAndOnlyInsideTheTable) {
    ASSERT_EQ(GetTextureHandle("A"), 0);
    ASSERT_EQ(GetTextureHandle("B"), 1);
    // With a handle inside the table the name plays no part: neither null nor an unknown name
    // stops the release.
    EXPECT_EQ(FreeTextureHandle(nullptr, 0), 1);
    EXPECT_EQ(FreeTextureHandle("Nope", 1), 1);
    // The result 1 tells that the handle lies inside the table, not that a texture was let go.
    EXPECT_EQ(FreeTextureHandle(nullptr, 1), 1); // already free
    EXPECT_EQ(HandlesHolding(a) + HandlesHolding(b), 0);

    // Handles past the table write nothing: the slots after it belong to others.
    for (Texture *&held : TextureHandles) held = a;
    // 16 is the first index past the table. 0xFFFE would be -2 as a signed 16-bit number, so the
    // limit has to hold for large unsigned values too. As every slot holds A, a release of the
    // wrong slot would bring the count below 16.
    for (u16 handle : {(u16)16, (u16)17, (u16)0x7FFF, (u16)0xFFFE}) {
        EXPECT_EQ(FreeTextureHandle("A", handle), -1) << handle;
        EXPECT_EQ(HandlesHolding(a), 16) << handle;
    }
}

TEST_F(TextureHandleTest, ByNameEveryHandleOfTheTextureIsFreedAndCounted) {
    // Gives A the handles 0, 2 and 3 and B the handle 1, so freeing by A's name must return 3 and
    // step over slot 1.
    for (const char *name : {"A", "B", "A", "A"}) GetTextureHandle(name);
    EXPECT_EQ(FreeTextureHandle("a", TEXTURE_BY_NAME), 3);
    EXPECT_EQ(HandlesHolding(a), 0);
    EXPECT_EQ(TextureHandles[1], b);
    // C exists but holds no handle: the count is 0, distinct from the -1 of an unknown name.
    EXPECT_EQ(FreeTextureHandle("C", TEXTURE_BY_NAME), 0);
}

TEST_F(TextureHandleTest, AnUnknownNamePrintsOnStandardOutput) {
    ASSERT_EQ(GetTextureHandle("A"), 0);
    struct Case {
        const char *name;
        const char *printed;
    } cases[] = {{"Nope", "Tex Nope Was NULL!\n"}, {nullptr, "Tex  Was NULL!\n"}};
    // The message goes to standard output and not to the engine's console, hence the capture here
    // and the empty console below. A null name is printed as an empty one, which leaves two spaces
    // after "Tex".
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(FreeTextureHandle(c.name, TEXTURE_BY_NAME), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
    EXPECT_EQ(TextureHandles[0], a);
    EXPECT_EQ(Console(), "");
}

TEST_F(TextureHandleTest, TheTextureOfAHandleOrOfAName) {
    ASSERT_EQ(GetTextureHandle("B"), 0);
    // The handle wins over the name: slot 0 holds B although A is asked for.
    EXPECT_EQ(TextureOfHandle("A", 0), b);
    EXPECT_EQ(TextureOfHandle("A", TEXTURE_BY_NAME), a);
    // An empty slot gives null; there is no falling back to the name, even though A exists.
    EXPECT_EQ(TextureOfHandle("A", 1), nullptr);
    EXPECT_EQ(TextureOfHandle("A", 16), nullptr);
    EXPECT_EQ(TextureOfHandle("Nope", TEXTURE_BY_NAME), nullptr);
}

// Two records equal in every field that counts; each case changes one.
TEST(TexturesEqualTest, EachFieldThatCountsTellsTwoTexturesApart) {
    // Static, so that the lambdas below can use them without a capture; two elements each give a
    // second, different address to switch to.
    static u8 pixels[2];
    static Texture linked[2];
    TCoord ca[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // A separate array with the same values: the "nothing" case is equal only if coordinates are
    // compared by content and not by address.
    TCoord cb[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    Texture base{};
    base.Type = TEX_MAP1, base.Colour = 6, base.Pixels = pixels, base.Bitmap = 3;
    base.Filter[0] = 1, base.Filter[1] = 2, base.Filter[2] = 3, base.Flags = 0x80;
    base.PointCount = 4, base.TCoordCount = 5, base.FileId = 2, base.Linked = &linked[0];
    base.LinkValue = 40, base.Palette = 1, base.Red = 10, base.Green = 20, base.Blue = 30;

    struct Case {
        const char *field;
        std::function<void(Texture &, TCoord *)> change;
        i16 equal;
    } cases[] = {
        {"nothing", [](Texture &, TCoord *) {}, 1},
        {"name", [](Texture &t, TCoord *) { t.Name[0] = 'Z'; }, 1},
        {"red", [](Texture &t, TCoord *) { t.Red = 11; }, 0},
        {"green", [](Texture &t, TCoord *) { t.Green = 21; }, 0},
        {"blue", [](Texture &t, TCoord *) { t.Blue = 31; }, 0},
        {"type", [](Texture &t, TCoord *) { t.Type = TEX_MAP2; }, 0},
        {"colour", [](Texture &t, TCoord *) { t.Colour = 7; }, 0},
        {"pixels", [](Texture &t, TCoord *) { t.Pixels = pixels + 1; }, 0},
        {"bitmap", [](Texture &t, TCoord *) { t.Bitmap = 4; }, 0},
        {"filter 0", [](Texture &t, TCoord *) { t.Filter[0] = 9; }, 0},
        {"filter 1", [](Texture &t, TCoord *) { t.Filter[1] = 9; }, 0},
        {"filter 2", [](Texture &t, TCoord *) { t.Filter[2] = 9; }, 0},
        {"flags", [](Texture &t, TCoord *) { t.Flags = 0x81; }, 0},
        {"point count", [](Texture &t, TCoord *) { t.PointCount = 3; }, 0},
        {"file id", [](Texture &t, TCoord *) { t.FileId = 5; }, 0},
        {"linked", [](Texture &t, TCoord *) { t.Linked = &linked[1]; }, 0},
        {"switch height", [](Texture &t, TCoord *) { t.LinkValue = 41; }, 0},
        {"palette", [](Texture &t, TCoord *) { t.Palette = 2; }, 0},
        {"first u", [](Texture &, TCoord *c) { c[0].U = 0.5f; }, 0},
        {"last u", [](Texture &, TCoord *c) { c[3].U = 0.5f; }, 0},
        {"last v", [](Texture &, TCoord *c) { c[3].V = 0.5f; }, 0},
        {"no coordinates", [](Texture &t, TCoord *) { t.TCoords = nullptr; }, 0},
    };
    for (const Case &c : cases) {
        Texture x = base, y = base;
        // Some cases write into cb, so it is restored from ca each round; otherwise one change
        // would carry over into the next case.
        std::copy(std::begin(ca), std::end(ca), cb);
        x.TCoords = ca, y.TCoords = cb;
        c.change(y, cb);
        EXPECT_EQ(TexturesEqual(&x, &y), c.equal) << c.field;
        // Asked both ways round, since the answer must not depend on which texture comes first.
        EXPECT_EQ(TexturesEqual(&y, &x), c.equal) << c.field;
    }
    Texture x = base, y = base;
    EXPECT_EQ(TexturesEqual(&x, &y), 1); // neither has coordinates
    EXPECT_EQ(TexturesEqual(&x, nullptr), 0);
}

} // namespace
