// Sprites and sprite ports: depth order and unlinking, the port table, the
// background copy, tick routines and flagged deletion, numbers, shade levels,
// picture palettes, and the layer's open and close.
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/palette.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tools/datagen/datagen.h"

namespace {

// The tests see a sprite port's tree through its printed listing, so they check the order sprites
// are drawn in and not how the nodes are linked.
class SpriteTest : public Layer2dTest {
  protected:
    // The current sprite port's listing, one line per sprite in drawing order.
    static std::string Listing() {
        // ListSpritePort prints to standard output, which the headless console does not hold. A
        // capture must be ended before the next one starts, so both calls stay together here.
        testing::internal::CaptureStdout();
        ListSpritePort();
        return testing::internal::GetCapturedStdout();
    }

    // A filled box sprite; its x tells it apart in the listing.
    static Sprite *Box(i16 x, i16 depth, u16 colour = 1) {
        // The sprite is linked into whichever sprite port is current, so tests switch the current
        // port before calling this to fill another one.
        Sprite *s = CreateSprite(x, 0, depth, nullptr, nullptr, nullptr);
        EXPECT_NE(s, nullptr);
        MakeBoxSprite(s, 4, 4, colour);
        return s;
    }

    // The x of each listed sprite, in drawing order.
    static std::vector<int> DrawOrder() {
        std::vector<int> xs;
        std::string text = Listing();
        // A listed line looks like " ON. Type : 3 (2,0)". The number after the bracket is the x,
        // and stoi stops at the comma. Stepping at by one moves past this bracket to the next
        // line's; an empty listing gives an empty vector.
        for (size_t at = 0; (at = text.find('(', at)) != std::string::npos; ++at)
            xs.push_back(std::stoi(text.substr(at + 1)));
        return xs;
    }
};

TEST_F(SpriteTest, HigherDepthsDrawFirstAndLaterEqualDepthsBeforeEarlierOnes) {
    OpenLayer(32, 16, 8);
    Box(1, 5);
    Box(2, 9);
    Box(3, 5);
    Box(4, 1);
    // Depth 9 comes first and depth 1 last. Of the two at depth 5, x 3 was made after x 1 and so
    // is drawn before it, which leaves the earlier sprite on top.
    EXPECT_EQ(DrawOrder(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(Listing().substr(0, 24), " ON. Type : 3 (2,0)\n ON.");
}

TEST_F(SpriteTest, DeletingARootWithTwoChildrenKeepsEveryOtherSpriteInOrder) {
    OpenLayer(32, 16, 8);
    // Made first, so it is the root of the tree and takes the first record of SpriteList; x 1 gets
    // the record after it. Depths on both sides of 50 then give the root two children.
    Sprite *root = Box(10, 50);
    const std::vector<std::pair<int, int>> others = {{1, 20}, {2, 80}, {3, 10}, {4, 30},
                                                     {5, 70}, {6, 90}, {7, 80}};
    for (auto [x, depth] : others) Box((i16)x, (i16)depth);
    ASSERT_EQ(DrawOrder(), (std::vector<int>{6, 7, 2, 5, 10, 4, 1, 3}));
    ASSERT_EQ(DeleteSprite(root), 0);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{6, 7, 2, 5, 4, 1, 3}));
    // An inner node with two children, too.
    ASSERT_EQ(DeleteSprite(SpriteList + 1), 0); // x 1, depth 20
    // Depth 20 had depths 10 and 30 below it; both sprites, x 3 and x 4, must still be reached.
    EXPECT_EQ(DrawOrder(), (std::vector<int>{6, 7, 2, 5, 4, 3}));
}

// DeleteSprite looks in the current sprite port's tree alone. A sprite held elsewhere is reported,
// answers -1 and stays linked and drawn where it is.
TEST_F(SpriteTest, DeletingASpriteOfAnotherPortIsReportedAndChangesNothing) {
    OpenLayer(32, 16, 8);
    Sprite *s = Box(1, 1);
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    EXPECT_EQ(DeleteSprite(s), -1);
    EXPECT_NE(Console().find("Can't find sprite to delete in current spriteport."),
              std::string::npos);
    ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{1}));
}

// Unlike DeleteSprite, DestroySprite finds the port that holds the sprite, so it works whichever
// sprite port is current and reports nothing.
TEST_F(SpriteTest, DestroyingASpriteUnlinksItFromThePortThatHoldsIt) {
    OpenLayer(32, 16, 8);
    Sprite *s = Box(1, 1);
    Box(2, 2);
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    HeadlessClearConsole();
    EXPECT_EQ(DestroySprite(s), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(GetSpriteFlags(s), SPF_FREE);
    ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{2}));
}

TEST_F(SpriteTest, ClosingASpritePortLeavesAPortThatIsNoLongerItsAlone) {
    OpenLayer(32, 16, 8);
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    u16 port = SpritePorts[other]->Port;
    ASSERT_EQ(ClosePort(port), 0); // the program closes the port itself
    // The new port gets the handle just freed, so the sprite port now holds a number that names a
    // port of owner 5. Closing by handle alone would close that stranger's port.
    u16 reused = OpenPort(0, 5, 0, 0, 3, 3, window);
    ASSERT_EQ(reused, port);
    EXPECT_EQ(CloseSpritePort(other), 0);
    ASSERT_NE(Ports[reused], nullptr); // another owner's port stays open
    EXPECT_EQ(Ports[reused]->Owner, 5);
    ClosePort(reused);
}

// The sprite port's stored handle is stale in the same way here. Its routines must compare the
// owner before they act, and treat a port that is not theirs as missing.
TEST_F(SpriteTest, SpritePortRoutinesLeaveAPortThatIsNoLongerTheirs) {
    OpenLayer(32, 16, 8);
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    u16 port = SpritePorts[other]->Port;
    ASSERT_EQ(ClosePort(port), 0);
    u16 reused = OpenPort(0, 5, 0, 0, 3, 3, window);
    ASSERT_EQ(reused, port);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    EXPECT_EQ(SpritePortPort(other), NO_HANDLE);
    Warnings = -1;  // the port routines report the missing port
    EXPECT_EQ(MoveSpritePort(9, 9), -1);
    SpritePortOn();
    Warnings = 2;
    u16 x = 0, y = 0;
    ASSERT_EQ(GetPortPosition(reused, &x, &y), 0);
    EXPECT_EQ(x, 0);  // the other owner's port did not move
    EXPECT_EQ(y, 0);
    // The result of SpritePortOn is not looked at above; what counts is that the other owner's
    // port was not switched on.
    EXPECT_EQ(Ports[reused]->Flags & PF_ON, 0);
    ClosePort(reused);
}

// The layer is open but no sprite port is, so there is no tree to link into. The refusal must come
// without using up a record: the spare count stays at its maximum.
TEST_F(SpriteTest, ASpriteNeedsACurrentSpritePort) {
    Open();
    ASSERT_EQ(Open2d(nullptr), 0);
    HeadlessClearConsole();
    EXPECT_EQ(CreateSprite(0, 0, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Console(), "Error : Trying to create a sprite with no current spriteport. \n");
    EXPECT_EQ(CountSpareSprites(), MAXSPRITES);
    EXPECT_EQ(Close2d(), 0);
}

TEST_F(SpriteTest, TheSeventeenthSpritePortIsRefusedAndTheLowestFreeHandleIsReused) {
    OpenLayer(32, 16, 8);
    // OpenLayer already holds handle 0, so this loop fills the rest of the table, from 1 upwards.
    for (u16 h = 1; h < MAXSPRITEPORTS; ++h) ASSERT_EQ(OpenSpritePort(0, 0, 4, 4, window), h);
    HeadlessClearConsole();
    EXPECT_EQ(OpenSpritePort(0, 0, 4, 4, window), NO_HANDLE);
    EXPECT_EQ(Console(), "Error : No more free spriteport handles. \n");
    // Closing 5 before 3 separates the two possible rules: the lowest free handle comes back
    // first, not the one freed first.
    ASSERT_EQ(CloseSpritePort(5), 0);
    ASSERT_EQ(CloseSpritePort(3), 0);
    EXPECT_EQ(OpenSpritePort(0, 0, 4, 4, window), 3);
    EXPECT_EQ(OpenSpritePort(0, 0, 4, 4, window), 5);
}

TEST_F(SpriteTest, UpdatesKeepTheCurrentSpritePortAndReportOnesNotOpen) {
    OpenLayer(32, 16, 8);
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    Box(1, 1);
    ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
    // This port does hold a sprite, so the 0 comes from its being off. A port that is on with an
    // empty tree answers -1 without being an error to the caller's current port.
    EXPECT_EQ(UpdateSpritePort(other), 0);       // off: nothing drawn
    EXPECT_EQ(UpdateSpritePort(spritePort), -1); // on, but empty
    EXPECT_EQ(CurrentSpritePortHandle, spritePort);
    HeadlessClearConsole();
    EXPECT_EQ(UpdateSpritePort(9), -1);
    EXPECT_NE(Console().find("Trying to update a spriteport which doesn't exist."),
              std::string::npos);
    EXPECT_EQ(CurrentSpritePortHandle, spritePort);
}

// Each case: port rectangle, bitmap size and depth, whether the bitmap lands.
struct BackgroundCase {
    i16 x, y;
    u16 width, height;
    u16 bitmapWidth, bitmapHeight, bitmapBits;
    bool copied;
};

TEST_F(SpriteTest, TheBackgroundIsCopiedOnlyIntoAWholeWindowPortFromAPictureOfItsSizeAndDepth) {
    // The first case meets the conditions; each later one breaks a single condition: port width,
    // port position, bitmap height, then a bitmap too shallow and one too deep for the window.
    const BackgroundCase cases[] = {
        {0, 0, 16, 8, 16, 8, 16, true},  {0, 0, 15, 8, 16, 8, 16, false},
        {1, 0, 16, 8, 16, 8, 16, false}, {0, 0, 16, 8, 16, 9, 16, false},
        {0, 0, 16, 8, 16, 8, 8, false},  {0, 0, 16, 8, 16, 8, 32, false},
    };
    OpenLayer(16, 8, 16);
    // The fixture's own port covers the window and would be updated too, so it goes first; then
    // the pixels read come from the port of the case alone.
    ASSERT_EQ(CloseSpritePort(spritePort), 0);
    for (const BackgroundCase &c : cases) {
        u16 bitmap = NewBitmap(c.bitmapWidth, c.bitmapHeight, c.bitmapBits, 0);
        ASSERT_NE(bitmap, NO_HANDLE);
        Bitmap *b = BitmapPointer(bitmap);
        u32 bytes = (u32)b->Width * b->Height * (b->Bits / 8);
        for (u32 k = 0; k < bytes; ++k) b->Pixels[k] = (u8)(0x11 + k);
        u16 h = OpenSpritePort(c.x, c.y, c.width, c.height, window);
        ASSERT_EQ(SetCurrentSpritePort(h), 0);
        SpritePortOn();
        // Without this the port could wipe the window itself. Clearing the window by hand below
        // removes the last case's picture, so a refused background leaves 0.
        SetSpritePortNoClear();
        ASSERT_EQ(SetSpritePortBackground(bitmap), 0);
        ClearWindow(window);
        UpdateWindowPorts(window);
        // Pixel (1, 1) of a picture 16 wide is number 17, stored in bytes 34 and 35. They hold
        // 0x33 and 0x34, low byte first, which makes 0x3433.
        const u16 expected = c.copied ? (u16)((0x11 + 2 * 17) | (0x11 + 2 * 17 + 1) << 8) : 0;
        EXPECT_EQ(Pixel(1, 1), expected)
            << c.width << "x" << c.height << " at " << c.x << ", bitmap " << c.bitmapWidth << "x"
            << c.bitmapHeight << "x" << c.bitmapBits;
        CloseSpritePort(h);
        CloseBitmap(bitmap);
    }
}

// Sprite routines are plain function pointers and cannot capture a test's locals, so they record
// here. A test that uses these globals must reset them first.
std::vector<Sprite *> Ticked;
void RecordTick(Sprite *s) {
    Ticked.push_back(s);
}
// Flags the sprite during its own tick. The record has to stay valid until the walk over the tree
// is finished, so the removal is left to RunSpriteRoutines.
void FlagOnTick(Sprite *s) {
    Ticked.push_back(s);
    FlagSpriteForDeletion(s);
}
u32 Deleted;
void CountDelete(Sprite *) {
    ++Deleted;
}

TEST_F(SpriteTest, RunSpriteRoutinesTicksInDrawingOrderAndDestroysFlaggedSprites) {
    OpenLayer(32, 16, 8);
    Ticked.clear();
    Deleted = 0;
    Sprite *a = CreateSprite(1, 0, 5, nullptr, RecordTick, CountDelete);
    Sprite *b = CreateSprite(2, 0, 9, nullptr, FlagOnTick, CountDelete);
    Sprite *c = CreateSprite(3, 0, 1, nullptr, RecordTick, CountDelete);
    SetSpriteFlags(c, SPF_NO_TICK);
    // Counted after the three sprites exist, so the single destroyed one shows as exactly one
    // more.
    u16 spare = CountSpareSprites();
    EXPECT_EQ(RunSpriteRoutines(), 0);
    // b at depth 9 ticks before a at depth 5. c is skipped because of its flag, yet stays in the
    // tree and is still drawn.
    EXPECT_EQ(Ticked, (std::vector<Sprite *>{b, a}));
    EXPECT_EQ(Deleted, 1u);
    EXPECT_EQ(GetSpriteFlags(b), SPF_FREE);
    EXPECT_EQ(CountSpareSprites(), spare + 1);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{1, 3}));
    // The flag tells that some sprite waits for deletion; the run clears it once the flagged ones
    // are gone.
    EXPECT_EQ(TextFlags & TF_DELETIONS_WAITING, 0);
    // A sprite flagged from outside goes at the next run, from whichever port holds it.
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    Sprite *d = Box(4, 1);
    FlagSpriteForDeletion(d);
    ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
    // This run is made with another sprite port current, so the removal of flagged sprites must
    // reach beyond the tree being ticked.
    EXPECT_EQ(RunSpriteRoutines(), 0);
    EXPECT_EQ(GetSpriteFlags(d), SPF_FREE);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    EXPECT_EQ(RunSpriteRoutines(), -1); // its tree is empty now
}

// The sprite port itself survives: it stays open, on and current with an empty tree, and takes new
// sprites at once.
TEST_F(SpriteTest, FreeAllSpritesEmptiesEveryTree) {
    OpenLayer(32, 16, 8);
    Box(1, 1);
    Box(2, 2);
    EXPECT_EQ(FreeAllSprites(), 0);
    EXPECT_EQ(CountSpareSprites(), MAXSPRITES);
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(UpdateSpritePort(spritePort), -1);
    Box(3, 1);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{3}));
}

// A released sprite stays in its tree until its record is taken again: the new
// sprite must not inherit the old place (a cycle, or its children lost).
TEST_F(SpriteTest, ARecordReleasedInItsTreeIsTakenOutBeforeItIsUsedAgain) {
    OpenLayer(32, 16, 8);
    Sprite *root = Box(1, 5);
    Box(2, 9);
    Box(3, 1);
    // ReleaseSprite frees the record but leaves its links, here those of a root with a child on
    // each side. CreateSprite must unlink it before reuse.
    ASSERT_EQ(ReleaseSprite(root), 0);
    Sprite *again = Box(4, 5);
    // The rest of the test means something only if the very same record is handed out again.
    ASSERT_EQ(again, root);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{2, 4, 3}));
    // Also when the record was left in another port's tree.
    u16 other = OpenSpritePort(0, 0, 8, 8, window);
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    Sprite *elsewhere = Box(5, 1);
    ASSERT_EQ(ReleaseSprite(elsewhere), 0);
    ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
    // The record is still linked in the other port's tree. Taking it must unlink it there, or one
    // record would sit in two trees.
    ASSERT_EQ(Box(6, 0), elsewhere);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{2, 4, 3, 6}));
    ASSERT_EQ(SetCurrentSpritePort(other), 0);
    EXPECT_EQ(Listing(), "");
}

// 65535 x 32769 pixels of 4 bytes come to 131068 bytes in 32-bit arithmetic.
TEST_F(SpriteTest, ADumpSpriteTooLargeToAddressGetsNoBlock) {
    OpenLayer(32, 16, 32);
    Sprite *s = Box(0, 0);
    // The true size is 8590065660 bytes. A size cut to 32 bits would give a block of 131068 bytes
    // that drawing then runs far past, so the request is refused with null.
    EXPECT_EQ(MakeDumpSprite(s, nullptr, 65535, 32769, 32), nullptr);
    EXPECT_EQ(s->Data, nullptr);
    EXPECT_EQ(GetSpriteFlags(s) & SPF_OWNS_DATA, 0);
    // A dump sprite without data must still pass through an update without harm.
    EXPECT_EQ(UpdateSpritePort(spritePort), 0);
    u8 *block = (u8 *)MakeDumpSprite(s, nullptr, 3, 2, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetSpriteFlags(s) & SPF_OWNS_DATA, SPF_OWNS_DATA);
    // 3 x 2 pixels of 4 bytes make 24, so this writes the last byte, number 23.
    block[3 * 2 * 4 - 1] = 0; // the whole block is there
}

// Each case: kind, value, unsigned, digits, and the text it shows.
struct NumberCase {
    // The kind decides how much of the value is read: 0xFB as a signed byte is -5, unsigned 251.
    // Digits of 0 mean no padding; otherwise they give the whole width with the sign counted, so
    // -5 in 4 digits is "-005".
    i16 kind;
    u32 value;
    bool isUnsigned;
    u8 digits;
    const char *text;
};

TEST_F(SpriteTest, NumberSpritesShowTheirValueWithFixedDigits) {
    const NumberCase cases[] = {
        {SK_BYTE, 7, false, 3, "007"},
        {SK_BYTE, 0xFB, false, 0, "-5"},
        {SK_BYTE, 0xFB, true, 0, "251"},
        {SK_WORD, 0xFFFB, false, 4, "-005"},
        {SK_LONG, 4000000000u, true, 0, "4000000000"},
        {SK_LONG, 7, false, 12, "000000000007"},
    };
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    OpenLayer(160, 24, 8);
    u16 font = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
    for (const NumberCase &c : cases) {
        FreeAllSprites();
        Sprite *s = CreateSprite(2, 2, 0, nullptr, nullptr, nullptr);
        // The sprite keeps the address and reads the number when it is drawn, so the variable must
        // live until the update. Byte and word sprites read its low end, which comes first in
        // memory on a little-endian machine.
        u32 value = c.value;
        if (c.kind == SK_BYTE) MakeByteSprite(s, &value, font);
        if (c.kind == SK_WORD) MakeWordSprite(s, &value, font);
        if (c.kind == SK_LONG) MakeLongSprite(s, &value, font);
        SetSpriteDigits(s, c.digits);
        if (c.isUnsigned) SetSpriteFlags(s, SPF_UNSIGNED);
        UpdateSpritePort(spritePort);
        // Just colour 0 is in the legend and any other value shows as '?', so the comparison
        // covers the shape of the text and not its colours.
        auto drawn = Grid(0, 0, 160, 12, {{0, '.'}});
        ClearWindow(window);
        // The expected picture is drawn by the text routine at the sprite's own position, which
        // saves keeping glyph patterns in the test.
        DrawString(c.text, 2, 2, font, 0);
        EXPECT_EQ(drawn, Grid(0, 0, 160, 12, {{0, '.'}})) << c.text;
        ClearWindow(window);
    }
}

TEST_F(SpriteTest, ShadeLevelsAreSignedAndClampedToTheTables) {
    // The table is 15 + level, held to 0..31: -5 gives 10 and 16 gives 31, while -20 would give -5
    // and 40 would give 55, so they stop at 0 and 31.
    const std::pair<i16, u8> cases[] = {{-20, 0}, {-5, 10}, {0, 15}, {16, 31}, {40, 31}};
    OpenLayer(16, 8, 8);
    // Remap table k of the palette turns every colour into k.
    static u8 tables[PALETTE_REMAP_TABLES][256];
    Palette palette{};
    for (u32 k = 0; k < PALETTE_REMAP_TABLES; ++k) {
        // A shaded pixel then shows the number of the table that was used.
        for (u8 &v : tables[k]) v = (u8)k;
        palette.Remap[k] = tables[k];
    }
    // The replacement palette is a local, so the old pointer must be put back before the test
    // returns.
    Palette *saved = CurrentPalette;
    CurrentPalette = &palette;
    for (auto [level, table] : cases) {
        FreeAllSprites();
        MakeShadeSprite(CreateSprite(0, 0, 0, nullptr, nullptr, nullptr), 4, 4, level);
        UpdateSpritePort(spritePort);
        EXPECT_EQ(Pixel(1, 1), table) << "level " << level;
        EXPECT_EQ(Pixel(5, 5), 0u);
    }
    // ShadeRectangle darkens the port selected, whichever sprite port is current.
    u16 other = OpenSpritePort(10, 2, 4, 4, window);
    SelectPort(SpritePortRecord(other)->Port);
    // The last argument is a table number taken as it is, not a level around 15, so the pixels
    // become 3. The port lies at (10, 2), which puts the rectangle at (11, 3) to (12, 4) in the
    // window.
    EXPECT_EQ(ShadeRectangle(1, 1, 2, 2, 3), 0);
    EXPECT_EQ(Grid(9, 2, 5, 4, {{0, '.'}, {3, '3'}}),
              (std::vector<std::string>{".....", "..33.", "..33.", "....."}));
    CurrentPalette = saved;
}

TEST_F(SpriteTest, ReleasingAPictureSpriteGivesItsPaletteBack) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    OpenLayer(32, 16, 16);
    // Many more pictures over time than there are palette records.
    for (i32 round = 0; round < MaxBitmapPalettes + 5; ++round) {
        Sprite *s = CreateSprite(0, 0, 0, nullptr, nullptr, nullptr);
        ASSERT_EQ(MakePictureSprite(s, "pictures/icons.bbm"), 0);
        ASSERT_NE(s->Palette, 0xFFFF) << "round " << round;
        ASSERT_EQ(BitmapPalettes[s->Palette].UseCount, 1);
        // Kept aside because the sprite's record is given up below and its fields can no longer be
        // relied on.
        u16 palette = s->Palette;
        // Odd rounds release through DestroySprite and even ones through FreeAllSprites, so both
        // paths must drop the palette's use count to 0.
        if (round % 2)
            DestroySprite(s);
        else
            FreeAllSprites();
        ASSERT_EQ(BitmapPalettes[palette].UseCount, 0);
    }
    EXPECT_EQ(Console().find("No more palettes"), std::string::npos) << Console();
}

TEST_F(SpriteTest, ASecondOpenKeepsTheLayerAsItIs) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    OpenLayer(32, 16, 8);
    // Loaded at once, so there is a data pointer to compare after the second open. Equal pointers
    // show that the tables were neither rebuilt nor the font dropped.
    u16 font = OpenFont(FONT_SMALL8, NO_HANDLE, OF_LOAD_NOW);
    Box(1, 1);
    const FontEntry *fonts = FontTable;
    const Sprite *list = SpriteList;
    const u8 *data = FontTable[font].Data;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Open2d("config2d.dat"), 0);
    EXPECT_EQ(FontTable, fonts);
    EXPECT_EQ(SpriteList, list);
    EXPECT_EQ(FontTable[font].Data, data);
    EXPECT_EQ(DrawOrder(), (std::vector<int>{1}));
}

TEST_F(SpriteTest, SettingsComeFromTheGeneratedFileAndCloseTwiceIsMinor) {
    OpenLayer(32, 16, 8);
    EXPECT_EQ(DefaultChar, CONFIG2D_DEFAULT_CHAR);
    EXPECT_EQ(MinimumChar, CONFIG2D_MINIMUM_CHAR);
    // KeyNames is indexed by keyboard scan code: 16 is Q, 2 is 1 and 57 is the space bar.
    EXPECT_EQ(std::string(KeyNames[16]) + KeyNames[2] + KeyNames[57] + KeyNames[1], "Q1SPACE BAR{");
    EXPECT_EQ(Close2d(), 0);
    EXPECT_EQ(SystemFlags & SF_2D_OPEN, 0u);
    HeadlessClearConsole();
    EXPECT_EQ(Close2d(), -1);
    EXPECT_EQ(Console(), "Error : Trying to close 2d when it isn't open. \n");
    EXPECT_EQ(Read2dSettings("missing.dat"), -1);
}

// Counts a sprite only while its data pointer is still set, which checks that the delete routine
// runs before the data is released.
void OwnedDataDelete(Sprite *s) {
    Deleted += s->Data ? 1 : 0;
}

TEST_F(SpriteTest, CloseThenSystemCloseLeavesNothingBehind) {
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    OpenLayer(64, 32, 16);
    Deleted = 0;
    u16 font = OpenFont(FONT_SMALL8, NO_HANDLE, OF_LOAD_NOW);
    ShareFont(font, NO_HANDLE, nullptr);
    OpenFont(FONT_RUNS8, NO_HANDLE, OF_LOAD_NOW);
    // No text is passed, yet the count of 1 below needs a data pointer, so the string sprite must
    // have got a buffer of its own.
    MakeStringSprite(CreateSprite(0, 0, 0, nullptr, nullptr, OwnedDataDelete), nullptr, font);
    MakePictureSprite(CreateSprite(0, 0, 1, nullptr, nullptr, nullptr), "pictures/icons.bbm");
    OpenSpritePort(0, 0, 8, 8, window);
    MakeDumpSprite(CreateSprite(0, 0, 0, nullptr, nullptr, nullptr), nullptr, 8, 8, 16);
    UpdateWindowPorts(window);
    // Closing the layer first lets it release fonts, sprites and sprite ports itself; the system
    // close then finds nothing open or unfreed.
    EXPECT_EQ(Close2d(), 0);
    EXPECT_EQ(Deleted, 1u);
    // The routine for sprite ports is taken out, so a later port update cannot call into the
    // closed layer.
    EXPECT_EQ(PortTypeRoutines[PORT_SPRITE], nullptr);
    EXPECT_EQ(CloseSystem(), 0);
    EXPECT_EQ(Console().find("unfreed"), std::string::npos) << Console();
    EXPECT_EQ(Console().find("left open"), std::string::npos) << Console();
}

// The system close reports the open layer, closes it and still frees what it held, the sprite made
// here included.
TEST_F(SpriteTest, SystemCloseClosesALayerLeftOpen) {
    OpenLayer(32, 16, 8);
    Box(1, 1);
    EXPECT_EQ(CloseSystem(), 0);
    EXPECT_NE(Console().find("Error : 2d library left open. Closing it now.\n"), std::string::npos)
        << Console();
    EXPECT_EQ(Console().find("unfreed"), std::string::npos) << Console();
    EXPECT_EQ(SystemFlags & SF_2D_OPEN, 0u);
}

} // namespace
