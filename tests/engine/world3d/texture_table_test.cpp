// The texture table around the reader: the name cache, unique names, freeing
// singly and by file id, and the lookups by file id and name.
#include <cstring>
#include <set>
#include <string>
#include "tests/engine/world3d/texture_fixture.h"

namespace {

// Drives the texture table through reading, finding, renaming and freeing, and checks the state
// these share: the name cache, whose bucket is the byte sum of the name, and TCoordNext, which
// marks the end of the coordinates taken. Textures come from a text read as a file or, where just
// the name matters, from Make. The table is opened for 1100 records because one test holds 1002 at
// once.
class TextureTableTest : public TextureTest {
  protected:
    i32 MaxTexturesForTest() override { return 1100; }
    // A texture in use of that name, made directly in the table.
    static Texture *Make(const char *name) {
        Texture *t = AllocTexture();
        // The name is written straight into the record, so duplicates can stand in the table until
        // a test asks for them to be made unique. A name too long for the field is cut and still
        // ends in a zero.
        snprintf(t->Name, sizeof t->Name, "%s", name);
        return t;
    }
};

TEST_F(TextureTableTest, FindTextureIgnoresCaseAndIsNullWithoutATable) {
    ASSERT_EQ(ReadText("Tex_Map1\nTEX_FLAT\n1\n"), 0);
    Texture *t = FindTexture("Tex_Map1");
    ASSERT_NE(t, nullptr);
    for (const char *name : {"tex_map1", "TEX_MAP1", "tEX_mAP1"}) EXPECT_EQ(FindTexture(name), t);
    // The beginning of a name is no match; the whole name has to agree.
    EXPECT_EQ(FindTexture("tex_map"), nullptr);
    EXPECT_EQ(FindTexture(""), nullptr);
    EXPECT_EQ(FindTexture(nullptr), nullptr);
    // The texture exists, but a flat one has no pixels, so null here does not mean an unknown
    // name.
    EXPECT_EQ(GetTexturePixels("tex_map1"), nullptr);
    Close3d(0);
    // The same name was found before closing, so a leftover cache entry would show up here.
    EXPECT_EQ(FindTexture("tex_map1"), nullptr);
    EXPECT_EQ(GetTexturePixels("tex_map1"), nullptr);
}

TEST_F(TextureTableTest, NamesOfOneByteSumShareABucketAndTheNinthTakesSlotZero) {
    ASSERT_EQ(ReadText("ab\nTEX_FLAT\n1\nba\nTEX_FLAT\n2\n", "ab.tex"), 0);
    const u8 ab = (u8)('a' + 'b');
    EXPECT_EQ(TextureNameCache[ab][0], FindTexture("ab"));
    EXPECT_EQ(TextureNameCache[ab][1], FindTexture("ba"));
    EXPECT_EQ(FindTexture("ba")->Colour, 2);

    // Every name's bytes add up to 'a' + '9'.
    const char *names[] = {"a9", "b8", "c7", "d6", "e5", "f4", "g3", "h2", "i1"};
    // 97 + 57 = 154. From one name to the next the letter goes up by one as the digit goes down by
    // one, so all nine share this bucket.
    const u8 bucket = (u8)('a' + '9');
    std::string text;
    for (const char *n : names) text += std::string(n) + "\nTEX_FLAT\n1\n";
    ASSERT_EQ(ReadText(text), 0);
    std::vector<std::string> slots;
    for (Texture *t : TextureNameCache[bucket]) slots.push_back(t ? t->Name : "");
    // A bucket has eight slots, filled in reading order. The ninth name, i1, goes to slot 0 and
    // pushes a9 out.
    EXPECT_EQ(slots, (std::vector<std::string>{"i1", "b8", "c7", "d6", "e5", "f4", "g3", "h2"}));
    // "a9" is no longer cached: found in the table, it takes slot 0 again.
    Texture *a9 = FindTexture("a9");
    ASSERT_NE(a9, nullptr);
    EXPECT_STREQ(a9->Name, "a9");
    EXPECT_EQ(TextureNameCache[bucket][0], a9);
    // Now i1 has lost slot 0 to a9 in turn, yet it is still found: a name outside the cache is
    // searched for in the table.
    EXPECT_EQ(FindTexture("i1")->Colour, 1);

    // A freed texture's slot is emptied by the next look in its bucket.
    FreeTexture(FindTexture("c7"));
    EXPECT_EQ(FindTexture("c7"), nullptr);
    EXPECT_EQ(TextureNameCache[bucket][2], nullptr);
}

TEST_F(TextureTableTest, UniqueNamesTakeTheFirstFreeNumber) {
    struct Case {
        std::vector<const char *> existing;
        const char *name;
        const char *unique;
    };
    // Numbers are tried from 0 up and the first gap is taken: with 0 and 2 in use, 1 is chosen.
    // They carry no leading zeros, so ab00 does not block ab0. A name of 11 characters gives up
    // its last three to make room, so longername1 becomes longerna0.
    const Case cases[] = {
        {{}, "Grass", "Grass"},
        {{"grass"}, "Grass", "Grass0"},
        {{"grass", "GRASS0", "Grass2"}, "Grass", "Grass1"},
        {{"Sky"}, "sky0", "sky0"},
        {{"LongerName1"}, "longername1", "longerna0"},
        {{"ab", "ab0", "AB1"}, "ab", "ab2"},
        {{"ab", "ab00", "ab01"}, "ab", "ab0"},
        {{""}, "", "0"},
    };
    for (const Case &c : cases) {
        // 0xFFFF frees the textures of every file, so no name of an earlier case can clash with
        // this one.
        FreeTextures(0xFFFF);
        for (const char *name : c.existing) Make(name);
        Texture *t = Make(c.name);
        // Returns 1 when the name had to change and 0 when it could stay.
        EXPECT_EQ(MakeTextureNameUnique(t), strcmp(c.name, c.unique) ? 1 : 0) << c.name;
        EXPECT_STREQ(t->Name, c.unique) << c.name;
    }
    EXPECT_EQ(MakeTextureNameUnique(nullptr), 0);
}

TEST_F(TextureTableTest, AThousandDuplicatesOfAnElevenCharacterNameStayWithinEleven) {
    std::string text;
    // The first keeps its name and the other 1001 are numbered 0 to 1000, so the last one is the
    // first to need four digits.
    for (u32 k = 0; k < 1002; ++k) text += "ElevenChars\nTEX_FLAT\n1\n";
    ASSERT_EQ(ReadText(text), 0);
    std::set<std::string> names;
    std::string last;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        // strnlen stops at the field's size, so a name without its closing zero fails the check
        // instead of being read past its end.
        EXPECT_LE(strnlen(t->Name, NAMECHARS), 11u);
        EXPECT_EQ(t->Name[NAMECHARS - 1], 0);
        names.insert(t->Name);
        last = t->Name;
    }
    EXPECT_EQ(names.size(), 1002u);
    EXPECT_EQ(names.count("ElevenChars"), 1u);
    EXPECT_EQ(names.count("ElevenCh0"), 1u);
    EXPECT_EQ(names.count("ElevenCh999"), 1u);
    // Up to three digits leave eight letters of the name, 8 + 3 = 11. Four digits leave seven, 7 +
    // 4 = 11.
    EXPECT_EQ(last, "ElevenC1000");
    EXPECT_EQ(Console(), "");
}

TEST_F(TextureTableTest, FreeingInReverseGivesEveryTCoordBlockBack) {
    ASSERT_EQ(ReadText("A\nTEX_MAP1\nt64.bif\n3\n0,0\n1,1\n2,2\n"
                       "B\nTEX_MAP1\nt64.bif\n4\n0,0\n1,1\n2,2\n3,3\n"
                       "C\nTEX_MAPP\nt64.bif\n2\n0.5,0.5\n0.5,0.5\n"),
              0);
    Texture *a = FindTexture("A"), *b = FindTexture("B"), *c = FindTexture("C");
    // Each texture takes one coordinate more than its points: 3 + 1, 4 + 1 and 2 + 1.
    ASSERT_EQ(TCoordsUsed(), 4 + 5 + 3);
    // An earlier block is not the last: it stays taken.
    EXPECT_EQ(FreeTexture(a), 0);
    EXPECT_EQ(TCoordsUsed(), 12);
    EXPECT_TRUE(a->Flags & TXF_FREE);
    EXPECT_EQ(a->Type, NO_TEXTURE_TYPE);
    EXPECT_EQ(a->TCoords, nullptr);
    EXPECT_EQ(FreeTexture(c), 0);
    // C's block of 3 is the last, so the mark goes back from 12 to 9. That makes B's block of 5
    // the last, and freeing B brings it to 4.
    EXPECT_EQ(TCoordsUsed(), 9);
    EXPECT_EQ(FreeTexture(b), 0);
    EXPECT_EQ(TCoordsUsed(), 4);
    EXPECT_EQ(FreeTexture(nullptr), -1);

    // A whole file's textures, freed by its id, give all of it back.
    FreeTextures(0xFFFF);
    // A's four coordinates stayed taken above, so the mark is put back by hand for the counts
    // below to start at 0.
    TCoordNext = TCoordPool;
    ASSERT_EQ(ReadText("X\nTEX_MAP1\nt64.bif\n1\n0,0\n"), 0);
    ASSERT_EQ(ReadText("A\nTEX_MAP1\nt64.bif\n3\n0,0\n1,1\n2,2\n"
                       "B\nTEX_MAP1\nt64.bif\n4\n0,0\n1,1\n2,2\n3,3\n",
                       "u.tex", 7),
              0);
    ASSERT_EQ(TCoordsUsed(), 2 + 4 + 5);
    EXPECT_EQ(FreeTextures(7), 0);
    // Going from 11 to 2 needs B released before A, as a block is given back just when it is the
    // last. X's two coordinates stay.
    EXPECT_EQ(TCoordsUsed(), 2);
    EXPECT_NE(FindTexture("X"), nullptr);
}

TEST_F(TextureTableTest, FreeingByFileIdKeepsTheOthersAndFreeingAllLeavesNothingToFind) {
    ASSERT_EQ(ReadText("A\nTEX_FLAT\n1\nB\nTEX_FLAT\n1\n", "one.tex", 1), 0);
    ASSERT_EQ(ReadText("C\nTEX_FLAT\n1\nD\nTEX_FLAT\n1\n", "two.tex", 2), 0);
    EXPECT_EQ(FindTextureByFileId(1), 0);
    EXPECT_EQ(FindTextureByFileId(2), 0);
    EXPECT_EQ(FindTextureByFileId(3), -1);
    EXPECT_EQ(FreeTextures(1), 0);
    EXPECT_EQ(FindTextureByFileId(1), -1);
    EXPECT_EQ(FindTexture("A"), nullptr);
    EXPECT_NE(FindTexture("C"), nullptr);
    EXPECT_EQ(FreeTextures(0xFFFF), 0);
    for (const char *name : {"A", "B", "C", "D"}) EXPECT_EQ(FindTexture(name), nullptr);
    // Looks at the slots themselves, because a pointer left behind would lead to a record that may
    // later be taken for another texture.
    for (const auto &bucket : TextureNameCache)
        for (const Texture *t : bucket) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(TexturesInUse(), 0u);
}

TEST_F(TextureTableTest, FileIdsCompareAsTheirStoredByteWidenedWithItsSign) {
    ASSERT_EQ(ReadText("A\nTEX_FLAT\n1\n", "one.tex", 200), 0);
    EXPECT_EQ(FindTexture("A")->FileId, 200);
    // 200 is 0xC8, which as a signed byte is -56 and widens to 0xFFC8. The lookup therefore misses
    // with 200 and succeeds with 0xFFC8, although the field itself reads back as 200.
    EXPECT_EQ(FindTextureByFileId(200), -1);
    EXPECT_EQ(FindTextureByFileId(0xFFC8), 0);
    EXPECT_EQ(FreeTextures(0xFFC8), 0);
    EXPECT_EQ(TexturesInUse(), 0u);
}

} // namespace
