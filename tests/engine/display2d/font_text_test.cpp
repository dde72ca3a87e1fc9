// Text drawing against hand-written pixels: strings in 8- and 16-bit sprite
// ports, widths and heights, control codes, the out-of-range fallback, number
// and character sprites, lines and boxes, and the held drawing target.
#include <string>
#include <vector>
#include "tests/engine/display2d/sprite_fixture.h"

namespace {

using Legend = std::vector<std::pair<u32, char>>;
using Rows = std::vector<std::string>;

constexpr u16 KEY = 0xF81F;

// Two glyphs from 'A': A is 3 x 3 in a 4 x 5 cell one row down, B is 2 x 2 in a
// 5 x 5 cell one column right. Values 1..5 are ink, 0 the transparent value.
FontDescription TwoGlyphs(bool sixteen) {
    const std::vector<u8> a = {1, 2, 1, 2, 0, 2, 3, 0, 3}, b = {4, 4, 0, 5};
    auto pixels = [sixteen](const std::vector<u8> &values) {
        std::vector<u8> out;
        for (u8 v : values) {
            if (!sixteen) {
                out.push_back(v);
                continue;
            }
            u16 p = v ? (u16)(v * 0x1111) : KEY;
            out.push_back((u8)p);
            out.push_back((u8)(p >> 8));
        }
        return out;
    };
    return FontDescription{
        0xFFFF,
        'A',
        (u8)(sixteen ? 0x10 : 0),
        {},
        {},
        {FontGlyph{4, 5, 0, 1, 3, 3, pixels(a)}, FontGlyph{5, 5, 1, 0, 2, 2, pixels(b)}}};
}

// Glyphs of given cell widths (and heights 10 + k), one pixel each, from 'A'.
FontDescription Cells(std::vector<u16> widths, u8 ink = 7) {
    FontDescription f{0xFFFF, 'A', 0, {}, {}, {}};
    for (size_t k = 0; k < widths.size(); ++k)
        f.glyphs.push_back(FontGlyph{widths[k], (u16)(10 + k), 0, 0, 1, 1, {ink}});
    return f;
}

class FontTextTest : public Layer2dTest {
  protected:
    // An 8- or 16-bit layer cleared to 9 (8-bit) or 0x9999, and a font.
    u16 Prepare(u16 bits, const FontDescription &font, u16 width = 12, u16 height = 6) {
        OpenLayer(width, height, bits);
        background = bits == 8 ? 9 : 0x9999;
        Fill();
        WriteFont("t.fff", font);
        u16 id = OpenFont("t.fff", NO_HANDLE, 0);
        EXPECT_NE(id, NO_HANDLE);
        return id;
    }
    void Fill() {
        Window *w = WindowPointer(window);
        for (i32 y = 0; y < w->Height; ++y)
            for (i32 x = 0; x < w->Width; ++x) {
                u8 *p = WGetDrawBuffer(w) + y * w->Pitch + x * w->PixelBytes;
                for (u32 b = 0; b < w->PixelBytes; ++b) p[b] = (u8)(background >> (8 * b));
            }
    }
    Legend Digits(bool sixteen) const {
        Legend l{{background, '.'}};
        for (u32 v = 1; v <= 9; ++v) l.push_back({sixteen ? v * 0x1111 : v, (char)('0' + v)});
        l.push_back({sixteen ? KEY : 0, '0'});
        return l;
    }
    Rows Drawn(bool sixteen, i32 width = 12, i32 height = 6) const {
        return Grid(0, 0, width, height, Digits(sixteen));
    }
    u32 background = 0;
};

// (bits, transparent, expected rows of "AB" drawn at (1, 1)).
struct StringCase {
    u16 bits;
    u16 flags;
    Rows rows;
};

TEST_F(FontTextTest, DrawStringPlacesEachGlyphAtItsOffsetAndAdvancesByItsCell) {
    const Rows opaque = {"............", "......44....", ".121..05....",
                         ".202........", ".303........", "............"};
    const Rows transparent = {"............", "......44....", ".121...5....",
                              ".2.2........", ".3.3........", "............"};
    const StringCase cases[] = {
        {8, 0, opaque}, {8, 1, transparent}, {16, 0, opaque}, {16, 1, transparent}};
    for (const StringCase &c : cases) {
        u16 font = Prepare(c.bits, TwoGlyphs(c.bits == 16));
        EXPECT_EQ(DrawString("AB", 1, 1, font, c.flags), 0);
        EXPECT_EQ(Drawn(c.bits == 16), c.rows) << c.bits << " bits, flags " << c.flags;
        CloseAll();
    }
}

TEST_F(FontTextTest, CodesFourAndFiveSwitchTransparencyForTheRestOfTheString) {
    u16 font = Prepare(8, TwoGlyphs(false), 12, 8);
    SetTextTransparent();
    DrawString("A\x05"
               "A",
               0, 0, font, 0);
    SetTextOpaque();
    DrawString("A\x04"
               "A",
               0, 3, font, 0);
    EXPECT_EQ(Drawn(false, 12, 8),
              (Rows{"............", "121.121.....", "2.2.202.....", "3.3.303.....", "121.121.....",
                    "202.2.2.....", "303.3.3.....", "............"}));
}

TEST_F(FontTextTest, ReversedAndVerticalTextMoveThePenAsTheyShould) {
    u16 font = Prepare(8, TwoGlyphs(false), 16, 12);
    // Reversed: the pen steps back before each glyph; the flag outlives the call.
    DrawString("\x09\x01"
               "AB",
               10, 0, font, 1);
    EXPECT_EQ(TextFlags & TF_REVERSED, TF_REVERSED);
    TextFlags &= ~TF_REVERSED;
    // Vertical: the pen steps down by the cell height.
    DrawString("\x08\x01"
               "BA",
               12, 3, font, 1);
    TextFlags &= ~TF_VERTICAL;
    EXPECT_EQ(
        Drawn(false, 16, 12),
        (Rows{"..44............", "...5..121.......", "......2.2.......", "......3.3....44.",
              "..............5.", "................", "................", "................",
              "................", "............121.", "............2.2.", "............3.3."}));
}

TEST_F(FontTextTest, ACodeWhoseArgumentIsTheTerminatorEndsTheString) {
    u16 font = Prepare(8, TwoGlyphs(false));
    // The bytes after the terminator must not be read as more text.
    const char text[] = {'A', 6, 0, 'B', 0};
    DrawString(text, 1, 1, font, 0);
    EXPECT_EQ(Drawn(false), (Rows{"............", "............", ".121........", ".202........",
                                  ".303........", "............"}));
    EXPECT_EQ(StringWidth(text, font), 4);
    const char flagLast[] = {'A', 9, 0, 'B', 0};
    EXPECT_EQ(StringWidth(flagLast, font), 4);
    EXPECT_EQ(TextFlags & TF_REVERSED, 0);
}

TEST_F(FontTextTest, StringWidthAndHeightFollowSpacingsDirectionAndFontChanges) {
    OpenLayer(16, 8, 8);
    WriteFont("a.fff", Cells({8, 9}));
    WriteFont("b.fff", Cells({20, 30}));
    u16 a = OpenFont("a.fff", NO_HANDLE, 0);
    u16 b = OpenFont("b.fff", NO_HANDLE, 0);
    EXPECT_EQ(StringWidth("AB", a), 17);
    EXPECT_EQ(StringHeight("AB", a), 11);
    // Code 6 sets the font's spacing for this and every later call.
    EXPECT_EQ(StringWidth("\x06\x01"
                          "AB",
                          a),
              19);
    EXPECT_EQ(StringWidth("AB", a), 19);
    EXPECT_EQ(StringWidth("AB", b), 50);
    TextFlags |= TF_VERTICAL;
    EXPECT_EQ(StringWidth("AB", a), 10);
    EXPECT_EQ(StringHeight("AB", a), 21);
    TextFlags &= ~TF_VERTICAL;
    EXPECT_EQ(StringHeight("\x07\x02"
                           "AB",
                           a),
              13);
    // Code 1 switches font in mid-string: A in font a, B in font b.
    const char both[] = {'A', 1, (char)b, 'B', 0};
    EXPECT_EQ(StringWidth(both, a), 9 + 30);
    EXPECT_EQ(StringWidth("", a), 0);
    EXPECT_EQ(CharCellWidth('B', a), 9);
    EXPECT_EQ(GlyphCellHeight(1, b), 11);
}

TEST_F(FontTextTest, ACharacterTheFontLacksIsAMinorReportAndDrawsTheFallback) {
    u16 font = Prepare(8, TwoGlyphs(false));
    const std::pair<i32, Rows> cases[] = {
        {1,
         {"............", "..44........", "..05........", "............", "............",
          "............"}},
        {7,
         {"............", "............", ".121........", ".202........", ".303........",
          "............"}},
    };
    for (const auto &[fallback, rows] : cases) {
        Fill();
        DefaultChar = fallback;
        i16 minors = MinorErrors();
        HeadlessClearConsole();
        DrawString("@", 1, 1, font, 0); // '@' comes before the first code
        EXPECT_EQ(Console(), "Error : Char is out of range. t.fff\n");
        EXPECT_EQ(MinorErrors(), minors + 1);
        EXPECT_EQ(Drawn(false), rows) << "DefaultChar " << fallback;
    }
    // Codes below MinimumChar are control codes, not characters.
    HeadlessClearConsole();
    EXPECT_EQ(StringWidth("\x02\x03", font), 0);
    EXPECT_EQ(Console(), "");
}

TEST_F(FontTextTest, CharacterAndKeySpritesDrawTheirGlyphsAligned) {
    u16 font = Prepare(8, TwoGlyphs(false));
    static u8 code = 'B';
    Sprite *c = CreateSprite(5, 5, 0, nullptr, nullptr, nullptr);
    MakeCharSprite(c, &code, font);
    SetSpriteAlignment(c, SA_RIGHT, SA_BOTTOM); // its 5 x 5 cell ends at (5, 5)
    Sprite *k = CreateSprite(6, 1, 0, nullptr, nullptr, nullptr);
    MakeKeySprite(k, font);
    UpdateSpritePort(spritePort);
    EXPECT_EQ(Grid(0, 0, 12, 6, {{0, '.'}, {1, '1'}, {2, '2'}, {3, '3'}, {4, '4'}, {5, '5'}}),
              (Rows{".44.........", "..5.........", "......121...", "......2.2...", "......3.3...",
                    "............"}));
}

TEST_F(FontTextTest, BoxesAndLinesDrawIntoTheCurrentSpritePort) {
    OpenLayer(8, 6, 8);
    DrawBox(1, 1, 1, 3, 5);
    DrawBox(4, 1, 3, 3, 6);
    DrawFilledBox(2, 1, 1, 4, 7);
    DrawFilledBox(0, 0, 0, 4, 7);
    DrawLine(0, 5, 7, 5, 8);
    EXPECT_EQ(Grid(0, 0, 8, 6, {{0, '.'}, {5, '5'}, {6, '6'}, {7, '7'}, {8, '8'}}),
              (Rows{"........", "..7.666.", "..7.6.6.", "..7.666.", "..7.....", "88888888"}));
}

TEST_F(FontTextTest, AHeldTargetKeepsTextInThePortSelectedLast) {
    u16 font = Prepare(8, TwoGlyphs(false));
    u16 second = OpenSpritePort(6, 0, 6, 6, window);
    ASSERT_NE(second, NO_HANDLE);
    SelectPort(SpritePortRecord(second)->Port);
    HoldDrawTarget();
    DrawString("B", 0, 0, font, 0);
    ReleaseDrawTarget();
    DrawString("B", 0, 0, font, 0);
    EXPECT_EQ(Drawn(false), (Rows{".44....44...", ".05....05...", "............", "............",
                                  "............", "............"}));
}

// The current sprite port's window is gone: the text and boxes meant for it do
// not land in whatever window was drawn last.
TEST_F(FontTextTest, ACurrentSpritePortWithoutItsWindowTakesNothingElsewhere) {
    u16 font = Prepare(8, TwoGlyphs(false));
    u16 other = OpenWindow(12, 6, 8, 0, 0);
    ASSERT_NE(other, NO_HANDLE);
    ASSERT_EQ(SetCurrentWindow(other), 0);
    ASSERT_EQ(CloseWindow(window), 0);
    window = other; // Grid reads this window now
    DrawString("AB", 1, 1, font, 0);
    DrawChar('A', 6, 1, font, 0);
    DrawGlyph(1, 8, 1, font, 0, nullptr);
    DrawFilledBox(0, 0, 12, 6, 7);
    DrawBox(0, 0, 12, 6, 7);
    DrawLine(0, 0, 11, 5, 7);
    const Rows empty(6, "............");
    EXPECT_EQ(Grid(0, 0, 12, 6, {{0, '.'}}), empty);
}

TEST_F(FontTextTest, ARemapTableOfTheFontRecoloursItsText) {
    u16 font = Prepare(8, TwoGlyphs(false));
    static u8 table[256];
    for (u32 v = 0; v < 256; ++v) table[v] = (u8)(v ? v + 2 : 0);
    SetFontRemap(font, table);
    DrawString("B", 0, 0, font, 1);
    u16 shared = ShareFont(font, NO_HANDLE, nullptr);
    DrawString("B", 3, 0, shared, 1);
    DrawStringRemapped("B", 6, 0, shared, 1, table);
    EXPECT_EQ(Drawn(false), (Rows{".66.44.66...", "..7..5..7...", "............", "............",
                                  "............", "............"}));
}

TEST_F(FontTextTest, ScaledTextStretchesPixelsAndCellsButNotRunLists) {
    u16 font = Prepare(8, TwoGlyphs(false), 16, 6);
    // Twice as wide: offsets, pixels and cells all double.
    EXPECT_EQ(DrawStringScaled("BB", 0, 0, font, 1, 512, 256), 0);
    EXPECT_EQ(Drawn(false, 16, 2), (Rows{"..4444......4444", "....55........55"}));
    FontDescription runs{0xFFFF, 'A', 0x1, {}, {}, {FontGlyph{2, 2, 0, 0, 2, 1, {2, 7, 7, 0}}}};
    WriteFont("r.fff", runs);
    u16 runFont = OpenFont("r.fff", NO_HANDLE, 0);
    EXPECT_EQ(DrawStringScaled("A", 0, 3, runFont, 0, 512, 512), -1);
    EXPECT_EQ(DrawCharScaled('A', 0, 3, runFont, 0, 512, 512), -1);
    EXPECT_EQ(DrawString("A", 0, 4, runFont, 0), 0);
    EXPECT_EQ(Drawn(false, 16, 6)[4], "77..............");
}

} // namespace
