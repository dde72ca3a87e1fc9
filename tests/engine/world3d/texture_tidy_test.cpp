// Tidying the texture table: equal textures merged into the first of their
// kind, textures swapped in every shape, unused ones purged, textures pointed
// at another bitmap.
#include <set>
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

// Builds small shapes and textures directly in the tables, runs a tidying call on them, then reads
// back which records are in use and which texture each facet side points at. Facets hold plain
// pointers to texture records, so merging and replacing must redirect every side, pairs included,
// and purging may free just what no side points at. Sides and InUse return lists in a fixed order,
// so a whole result is compared at once. Two tests start from the data set's files or from bitmaps
// instead.
class TextureTidyTest : public InstanceTest {
  protected:
    // Two records made with the same colour are equal to TexturesEqual whatever their names, which
    // is how the tests make twins.
    static Texture *Tex(const char *name, u16 colour) {
        Texture *t = AllocTexture();
        EXPECT_NE(t, nullptr);
        strncpy(t->Name, name, NAMECHARS - 1);
        t->Type = TEX_FLAT;
        t->Colour = colour;
        return t;
    }
    // A facet drawn with texture pairs: front and back of each in turn.
    static void Pairs(Facet &f, std::vector<Texture *> textures) {
        f.Flags |= FF_PAIRS;
        f.PairCount = (u8)(textures.size() / 2);
        f.FrontPairs = TexturePointerNext;
        // Fronts and backs alternate in one run, so the two pointers start one apart and each
        // moves on by two per pair.
        f.BackPairs = TexturePointerNext + 1;
        // Moves the shared mark past the run, so the next facet with pairs gets entries of its
        // own.
        for (Texture *t : textures) *TexturePointerNext++ = t;
    }
    // Every texture of every side of the shape's facets, pairs included.
    static std::vector<Texture *> Sides(const RomObject *s) {
        std::vector<Texture *> sides;
        for (u16 i = 0; i < s->FacetCount; ++i) {
            const Facet &f = s->Facets[i];
            if (!(f.Flags & FF_PAIRS)) {
                // Empty sides are kept as null, so a place in the list always tells which side it
                // is.
                sides.push_back(f.Front);
                sides.push_back(f.Back);
            } else {
                // Starting at the first front and taking two entries per pair covers the backs as
                // well.
                for (u16 k = 0; k < 2 * f.PairCount; ++k) sides.push_back(f.FrontPairs[k]);
            }
        }
        return sides;
    }
    static std::vector<Texture *> InUse() {
        std::vector<Texture *> in;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) in.push_back(t);
        return in;
    }
};

// a, b and c differ; a2 and a3 are a's twins, b2 is b's. The shape draws with
// the twins in plain sides and in every pair of a facet with pairs.
TEST_F(TextureTidyTest, MergingLeavesNoEqualPairAndEveryFacetOnTheFirstOfItsKind) {
    // The order of creation matters: the earliest of each kind is the one that must survive, here
    // a, b and c.
    Texture *a = Tex("a", 1), *b = Tex("b", 2), *a2 = Tex("a2", 1), *b2 = Tex("b2", 2);
    Texture *a3 = Tex("a3", 1), *c = Tex("c", 3);
    RomObject *s = Shape("box", 4, 4);
    s->Facets[0].Front = a2, s->Facets[0].Back = a3;
    s->Facets[1].Front = b2;
    Pairs(s->Facets[2], {a3, b2, a2, a});
    s->Facets[3].Front = c;
    TextureHandles[4] = a2;

    // A texture is not reported as its own twin: a gives a2, the first other one, while a3 gives
    // a.
    EXPECT_EQ(FindEqualTexture("a"), a2);
    EXPECT_EQ(FindEqualTexture("a3"), a);
    EXPECT_EQ(FindEqualTexture("c"), nullptr);
    EXPECT_EQ(FindEqualTexture("nothing"), nullptr);

    // Counts the sides redirected, not the three records freed: a2, a3 and b2 in the plain sides,
    // then a3, b2 and a2 in the pairs.
    EXPECT_EQ(MergeEqualTextures(), 6);
    const std::vector<Texture *> in = InUse();
    EXPECT_EQ(in, (std::vector<Texture *>{a, b, c}));
    for (Texture *t : in)
        for (Texture *u : in)
            if (t != u) {
                EXPECT_FALSE(TexturesEqual(t, u));
            }
    // Two entries for a plain facet and four for the one with two pairs: a a, b null, a b a a, c
    // null.
    EXPECT_EQ(Sides(s), (std::vector<Texture *>{a, a, b, nullptr, a, b, a, a, c, nullptr}));
    // The handle of a merged twin is emptied, not passed on to the texture that replaced it.
    EXPECT_EQ(TextureHandles[4], nullptr);
    EXPECT_EQ(MergeEqualTextures(), 0);
}

TEST_F(TextureTidyTest, ReplacingSwapsEverySideOfEveryPolygonShape) {
    Texture *a = Tex("a", 1), *b = Tex("b", 2);
    RomObject *s = Shape("box", 4, 3), *t = Shape("wedge", 3, 1);
    s->Facets[0].Front = a, s->Facets[0].Back = a;
    Pairs(s->Facets[1], {b, a, a, b});
    s->Facets[2].Back = b;
    t->Facets[0].Front = a;
    EXPECT_EQ(ReplaceTextureInShapes("nothing", "a"), 65535);
    EXPECT_EQ(ReplaceTextureInShapes("b", "nothing"), 65535);
    // The new texture comes first and the one to be replaced second, compared without case. Five
    // sides held a: two in the first facet, two in the pairs and one in the wedge.
    EXPECT_EQ(ReplaceTextureInShapes("B", "A"), 5);
    EXPECT_EQ(Sides(s), (std::vector<Texture *>{b, b, b, b, b, b, nullptr, b}));
    EXPECT_EQ(Sides(t), (std::vector<Texture *>{b, nullptr}));
    EXPECT_EQ(ReplaceTextureInShapes("b", "a"), 0);
}

TEST_F(TextureTidyTest, ATextureIsUsedWhileAnySideOfAShapeDrawsWithIt) {
    Texture *a = Tex("a", 1), *b = Tex("b", 2), *c = Tex("c", 3), *d = Tex("d", 4);
    RomObject *s = Shape("box", 4, 2);
    s->Facets[0].Back = a;
    // The two textures stand at the ends of the run with empty sides between, so the search must
    // neither stop at a null nor skip the last back.
    Pairs(s->Facets[1], {c, nullptr, nullptr, b});
    RomObject *gone = Shape("gone", 4, 1);
    gone->Facets[0].Front = d;
    // Once its shape is freed, the facet that named d no longer counts as a use.
    FreeRomObject(gone);
    // Null counts as used, so an empty side never looks like something to purge.
    EXPECT_EQ(IsTextureUsed(nullptr), 1);
    EXPECT_EQ(IsTextureUsed(a), 1);
    EXPECT_EQ(IsTextureUsed(b), 1);
    EXPECT_EQ(IsTextureUsed(c), 1);
    EXPECT_EQ(IsTextureUsed(d), 0);
    EXPECT_EQ(PurgeUnusedTextures(), 1);
    EXPECT_TRUE(d->Flags & TXF_FREE);
    EXPECT_EQ(InUse(), (std::vector<Texture *>{a, b, c}));
}

TEST_F(TextureTidyTest, FreeingAndClearingTakeARecord) {
    Texture *a = Tex("a", 1);
    TextureHandles[2] = a;
    EXPECT_EQ(SetTextureFree(nullptr), -1);
    // The cast makes -1 and 65535 the same value for the comparison.
    EXPECT_EQ((u16)ClearTexture(nullptr), 65535);
    EXPECT_EQ(SetTextureFree(a), 0);
    EXPECT_TRUE(a->Flags & TXF_FREE);
    EXPECT_EQ(TextureHandles[2], nullptr);
    EXPECT_EQ(FindTexture("a"), nullptr);
    EXPECT_EQ(ClearTexture(a), 0);
    EXPECT_EQ(a->Name[0], 0);
    // Clearing also removes the TXF_FREE that the call before had set.
    EXPECT_EQ(a->Flags, 0);
}

// The textures of a file no shape names are all set free; a texture a shape
// draws with stays.
TEST_F(TextureTidyTest, PurgingAfterAFileNoShapeNamesFreesAllOfIt) {
    // A fatal failure inside the helper would just return from it; the wrapper ends this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(UseDataSet());
    // The fixture has already opened the 3D layer, so it is closed before being opened again with
    // the data set's configuration.
    Close3d(0);
    ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
    ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
    ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
    ASSERT_EQ(ReadTextures("3d\\horizon.tex", 2, 0), 0);
    // Gathers what must go and what must stay before purging: the textures of file id 2, and every
    // texture some shape draws with.
    std::set<Texture *> horizon, drawn;
    for (Texture *t : InUse())
        if (t->FileId == 2) horizon.insert(t);
    ASSERT_EQ(horizon.size(), 4u);
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s))
        for (Texture *t : Sides(s))
            if (t) drawn.insert(t);
    ASSERT_FALSE(drawn.empty());
    const size_t before = InUse().size();

    const i32 freed = PurgeUnusedTextures();
    // The expected number also takes in textures of the scene's own file that no shape draws with,
    // not just the four of the horizon.
    EXPECT_EQ((size_t)freed, before - drawn.size());
    for (Texture *t : horizon) EXPECT_TRUE(t->Flags & TXF_FREE) << t->Name;
    const std::vector<Texture *> in = InUse();
    // Compared as whole sets, so one texture too many or too few fails.
    EXPECT_EQ(std::set<Texture *>(in.begin(), in.end()), drawn);
}

TEST_F(TextureTidyTest, TexturesOfOneBitmapAreMovedToAnotherWithItsSize) {
    // The two bitmaps differ in width, height and depth, so a field that is not carried over
    // shows.
    const u16 a = NewBitmap(64, 64, 8, 0), b = NewBitmap(32, 16, 16, 0),
              spare = NewBitmap(8, 8, 8, 0);
    ASSERT_NE(a, NO_HANDLE);
    ASSERT_NE(b, NO_HANDLE);
    Texture *one = Tex("one", 1), *two = Tex("two", 2), *other = Tex("other", 3),
            *flat = Tex("flat", 4);
    for (Texture *t : {one, two}) {
        t->Type = TEX_MAP1;
        t->Pixels = t->PixelsCopy = BitmapPixels(a);
        t->Width = t->Height = 64, t->Bits = 8, t->WidthShift = 6, t->Bitmap = (i16)a;
    }
    other->Type = TEX_MAP1;
    other->Pixels = other->PixelsCopy = BitmapPixels(spare);
    // Closed on purpose: a closed bitmap must be refused both as the new one and as the old one,
    // leaving the textures as they were.
    ASSERT_EQ(CloseBitmap(spare), 0);
    const Texture untouched = *other;

    EXPECT_EQ(ReplaceTextureBitmap(a, spare), -1);
    EXPECT_EQ(ReplaceTextureBitmap(spare, b), -1);
    EXPECT_EQ(one->Pixels, BitmapPixels(a));
    EXPECT_EQ(ReplaceTextureBitmap(a, b), 0);
    for (Texture *t : {one, two}) {
        EXPECT_EQ(t->Pixels, BitmapPixels(b));
        EXPECT_EQ(t->PixelsCopy, BitmapPixels(b));
        EXPECT_EQ(t->Width, 32);
        EXPECT_EQ(t->Height, 16);
        EXPECT_EQ(t->Bits, 16);
        // The shift follows the new width: 64 is 2 to the 6th, 32 is 2 to the 5th.
        EXPECT_EQ(t->WidthShift, 5);
        EXPECT_EQ(t->Bitmap, (i16)b);
    }
    EXPECT_EQ(memcmp(other, &untouched, sizeof untouched), 0);
    EXPECT_EQ(flat->Pixels, nullptr);
}

} // namespace
