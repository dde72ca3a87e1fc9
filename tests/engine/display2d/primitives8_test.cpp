// The 8-bit drawing primitives against hand-written 8 x 6 pictures, drawn into a
// plain memory target with guard bytes on both sides.
#include <array>
#include <functional>
#include <string>
#include <vector>
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"
#include "tests/support/fixture.h"

namespace {

// Draws with the 8-bit routines into a small memory buffer and compares the result with pictures
// written as strings, one character a pixel. The routines take their target, clip rectangle and
// colour tables from global state, so the fixture points those globals at its own buffer and at
// one shared set of tables. Reset restores buffer and globals, and Run calls it before each case,
// so a case may null a table or move the target without disturbing the next one. Most tests draw
// through the selected primitive table by way of short helpers; others call the 8-bit routines
// directly. TearDown clears the global pointers before the buffer goes away.
constexpr i32 W = 8, H = 6, GUARD = 64;
// The background is 64, above the 0..35 that have a character of their own, so a drawn pixel in
// that range can't be mistaken for an untouched one.
constexpr u8 BG = 0x40, GUARD_BYTE = 0xEE;

using Rows = std::vector<std::string>;

// Pixel values as characters: '.' the background, '0'-'9' and 'a'-'z' 0..35.
char Ch(u8 v) {
    // The background has to be tested first, or it would fall through to '?', the mark for a value
    // no expected picture can name.
    if (v == BG) return '.';
    if (v < 10) return (char)('0' + v);
    if (v < 36) return (char)('a' + v - 10);
    return '?';
}
// Reverses Ch for '0'-'9' and 'a'-'z' only. A '.' does not give the background back: 46 - 48 wraps
// to 254, so source pictures must spell out their pixels.
u8 Value(char c) {
    return c <= '9' ? (u8)(c - '0') : (u8)(c - 'a' + 10);
}

// Joins the rows with no padding or row length, so the width a test passes with the block must
// equal the length of its strings.
std::vector<u8> Src(std::initializer_list<const char *> rows) {
    std::vector<u8> out;
    for (const char *r : rows)
        for (; *r; ++r) out.push_back(Value(*r));
    return out;
}

// Run-length streams are written as signed counts and pixel values.
std::vector<u8> Runs(std::initializer_list<int> bytes) {
    // The cast keeps the low byte, so a count of -2 is stored as 0xFE, and pixel values pass
    // unchanged.
    std::vector<u8> out;
    for (int b : bytes) out.push_back((u8)b);
    return out;
}

// Tables the modes read: shade t[v] = v + 1 (background to 7), remap r[v] = v + 1,
// palette remap table k maps every colour to k, blend of s over the background
// is s + 10 (anything else 35, which shows a blend over a drawn pixel).
struct Tables {
    // Each table gives a different result for the same pixel, so a picture shows which table was
    // read: over the background, shade gives 7 and blending a 1 gives 11 ('b').
    std::array<u8, 256> shade, remap;
    std::array<std::array<u8, 256>, 32> levels;
    std::vector<u8> blend = std::vector<u8>(65536);
    // Holds raw pointers into levels and blend of this same object. A copied Tables would still
    // point at the tables of the original, so the object has to stay where it was built.
    Palette palette{};
    Tables() {
        for (u32 v = 0; v < 256; ++v) {
            shade[v] = v == BG ? 7 : (u8)(v + 1);
            remap[v] = (u8)(v + 1);
        }
        for (u32 k = 0; k < 32; ++k) levels[k].fill((u8)k);
        // The source is the high byte of the index and the destination the low byte: 1 over the
        // background is entry 0x0140 and holds 11. Swapping the two would give 35, shown as 'z'.
        for (u32 s = 0; s < 256; ++s)
            for (u32 d = 0; d < 256; ++d) blend[s << 8 | d] = d == BG ? (u8)(s + 10) : 35;
        for (u32 k = 0; k < 32; ++k) palette.Remap[k] = levels[k].data();
        palette.Blend = blend.data();
    }
};
// Built once on first use and kept until the program ends, so the pointers Reset hands out stay
// valid. The tests share these tables and change only which one is current, not their contents.
Tables &T() {
    static Tables t;
    return t;
}

class Primitives8Test : public QenTest {
  protected:
    // The base fixture is set up first, then the drawing state is laid over it.
    void SetUp() override {
        QenTest::SetUp();
        Reset();
    }
    // The globals outlive the fixture, while DrawBuffer points into its buffer or into a test's
    // local one. They are cleared before the base class tears down.
    void TearDown() override {
        CurrentPalette = nullptr;
        CurrentShadeTable = nullptr;
        CurrentRemapTable = nullptr;
        DrawBuffer = nullptr;
        QenTest::TearDown();
    }

    // Refills the buffer before calling Target, because assign may move the storage and Target
    // takes the DrawBuffer address from it. The buffer is 64 + 48 + 64 = 176 bytes, with only the
    // middle 48 set to the background.
    void Reset() {
        mem.assign(2 * GUARD + W * H, GUARD_BYTE);
        std::fill(mem.begin() + GUARD, mem.begin() + GUARD + W * H, BG);
        Target(0, 0, W - 1, H - 1);
        CurrentPalette = &T().palette;
        CurrentShadeTable = T().shade.data();
        CurrentRemapTable = T().remap.data();
    }

    // The drawing state over the 8 x 6 buffer with the origin at (left, top).
    void Target(i32 left, i32 top, i32 right, i32 bottom) {
        // Right and bottom are inclusive: Target(2, 1, 6, 4) gives a port 5 wide and 4 high.
        // Moving the port moves origin and clip together.
        PortLeft = left, PortTop = top, ClipRight = right, ClipBottom = bottom;
        PortWidth = right - left + 1, PortHeight = bottom - top + 1;
        PortOffsetX = PortOffsetY = 0;
        // The row length is that of the whole buffer and does not follow the port width, so a
        // narrower port still steps 8 bytes from row to row.
        LineBytes = W, LineWords = W / 2, LineDwords = W / 4;
        PixelBytes = 1;
        // DrawBuffer stays at pixel (0, 0) of the buffer whatever the port is, so the clip
        // rectangle is counted from there, and a negative left or top lies before the buffer.
        DrawBuffer = mem.data() + GUARD;
        SelectDrawPrimitives(1);
    }

    // Reads the 48 picture bytes only. A write outside them does not show here, which is why
    // GuardsIntact is checked beside it.
    Rows Picture() const {
        Rows rows;
        for (i32 y = 0; y < H; ++y) {
            std::string r;
            for (i32 x = 0; x < W; ++x) r += Ch(mem[GUARD + y * W + x]);
            rows.push_back(r);
        }
        return rows;
    }

    // Compares both guards in one pass. At 64 bytes each they cover eight rows, so a stray write
    // up to eight rows above or below the picture is caught.
    bool GuardsIntact() const {
        for (i32 i = 0; i < GUARD; ++i)
            if (mem[i] != GUARD_BYTE || mem[GUARD + W * H + i] != GUARD_BYTE) return false;
        return true;
    }

    // A std::function is used so that a case can capture local sources or the fixture itself.
    // Captures by reference are fine because Run calls the case before the test returns.
    struct Case {
        const char *name;
        std::function<void()> draw;
        Rows expect;
    };
    // The checks are EXPECTs, so one wrong picture is reported by its name and the remaining cases
    // still run.
    void Run(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            Reset();
            c.draw();
            EXPECT_EQ(Picture(), c.expect) << c.name;
            EXPECT_TRUE(GuardsIntact()) << c.name;
        }
    }

    std::vector<u8> mem;
};

const Rows EMPTY = {"........", "........", "........", "........", "........", "........"};

// An empty vector is passed as a null source, which is how NONE stands for "no source". The last
// argument gives the source depth of 8 bits.
void B(u16 mode, i32 x, i32 y, i32 w, i32 h, const std::vector<u8> &src, u32 colour = 0) {
    DrawPrimitives.BlitRect(mode, x, y, w, h, src.empty() ? nullptr : src.data(), colour, 8);
}
// Unlike B and R, passes the vector's data pointer as it is, so callers give a real source. w and
// h are the drawn size, sw and sh the source size.
void S(u16 mode, i32 x, i32 y, i32 w, i32 h, i32 sw, i32 sh, const std::vector<u8> &src,
       u32 flags = 0) {
    DrawPrimitives.ScaleBlit(mode, x, y, w, h, sw, sh, src.data(), nullptr, flags, 8);
}
// Same null rule as B, but the call has no depth argument.
void R(u16 mode, i32 x, i32 y, i32 w, i32 h, const std::vector<u8> &src, u32 colour = 0) {
    DrawPrimitives.RemapBlit(mode, x, y, w, h, src.empty() ? nullptr : src.data(), colour);
}

const std::vector<u8> NONE;
const std::vector<u8> S123 = Src({"123", "456"});
const std::vector<u8> S102 = Src({"102", "030"});
const std::vector<u8> S2x3 = Src({"12", "34", "56"});
// Row 0 is a run of two pixels (7, 8), a skip of 2 and the ending 0: 5 bytes. Row 1 is a skip of
// 1, three pixels (1, 2, 3) and the ending 0: 6 bytes. Both rows come to 4 pixels.
const std::vector<u8> RUNS = Runs({2, 7, 8, -2, 0, -1, 3, 1, 2, 3, 0});

// 10 x 10: even rows hold their column number, odd rows column + 10.
std::vector<u8> Columns10() {
    std::vector<u8> s;
    // Odd rows come out as 'a' to 'j', so a picture tells both which source column and which kind
    // of row was drawn.
    for (u32 r = 0; r < 10; ++r)
        for (u32 c = 0; c < 10; ++c) s.push_back((u8)(r % 2 ? c + 10 : c));
    return s;
}
// 10 x 8: (row + column) % 10.
std::vector<u8> Diagonal10x8() {
    std::vector<u8> s;
    // Moving one column or one row changes the value by one, so a wrong starting offset shifts the
    // picture: cut by one column and one row, it must start at 1 + 1 = 2.
    for (u32 r = 0; r < 8; ++r)
        for (u32 c = 0; c < 10; ++c) s.push_back((u8)((r + c) % 10));
    return s;
}

TEST_F(Primitives8Test, BlitRectModesAndClipping) {
    const std::vector<u8> cols = Columns10(), diag = Diagonal10x8();
    Run({
        {"fill",
         [] { B(BLIT_FILL, 2, 1, 3, 2, NONE, 5); },
         {"........", "..555...", "..555...", "........", "........", "........"}},
        {"copy",
         [] { B(BLIT_COPY, 1, 1, 3, 2, S123); },
         {"........", ".123....", ".456....", "........", "........", "........"}},
        {"keyed copy leaves the destination under 0",
         [] { B(BLIT_KEYED, 1, 1, 3, 2, S102); },
         {"........", ".1.2....", "..3.....", "........", "........", "........"}},
        {"cut on the left",
         [] { B(BLIT_COPY, -1, 1, 3, 2, S123); },
         {"........", "23......", "56......", "........", "........", "........"}},
        {"cut on the right",
         [] { B(BLIT_COPY, 6, 1, 3, 2, S123); },
         {"........", "......12", "......45", "........", "........", "........"}},
        {"cut at the top",
         [] { B(BLIT_COPY, 3, -1, 2, 3, S2x3); },
         {"...34...", "...56...", "........", "........", "........", "........"}},
        {"cut at the bottom",
         [] { B(BLIT_COPY, 3, 4, 2, 3, S2x3); },
         {"........", "........", "........", "........", "...12...", "...34..."}},
        {"10 x 10 at x = -3 draws source columns 3..9",
         [&] { B(BLIT_COPY, -3, -2, 10, 10, cols); },
         {"3456789.", "defghij.", "3456789.", "defghij.", "3456789.", "defghij."}},
        {"cut on all four sides",
         [&] { B(BLIT_COPY, -1, -1, 10, 8, diag); },
         {"23456789", "34567890", "45678901", "56789012", "67890123", "78901234"}},
        {"wholly outside on each side",
         [] {
             // Each rectangle just touches the clip from outside. At x = -3 with width 3 the last
             // column is -1, and x = 8 is the first column past the right edge.
             B(BLIT_FILL, -3, 0, 3, 2, NONE, 5);
             B(BLIT_FILL, 8, 0, 3, 2, NONE, 5);
             B(BLIT_FILL, 0, -2, 3, 2, NONE, 5);
             B(BLIT_FILL, 0, 6, 3, 2, NONE, 5);
         },
         EMPTY},
        {"empty sizes",
         [] {
             B(BLIT_FILL, 1, 1, 0, 3, NONE, 5);
             B(BLIT_FILL, 1, 1, 3, 0, NONE, 5);
             // A negative width must count as empty, like zero, and not be taken as a huge
             // unsigned size.
             B(BLIT_FILL, 1, 1, -2, 3, NONE, 5);
         },
         EMPTY},
        {"runs: negative runs in colour 0",
         [] { B(BLIT_RUNS, 2, 2, 4, 2, RUNS); },
         {"........", "........", "..7800..", "..0123..", "........", "........"}},
        {"runs: negative runs skip",
         [] { B(BLIT_RUNS_KEYED, 2, 2, 4, 2, RUNS); },
         {"........", "........", "..78....", "...123..", "........", "........"}},
        {"runs cut by the clip draw nothing",
         [] {
             // Runs are not clipped: a rectangle that leaves the clip on any side is dropped
             // whole. Here columns 6 to 9 pass the last column, 7.
             B(BLIT_RUNS, 6, 2, 4, 2, RUNS);
             B(BLIT_RUNS_KEYED, -1, 2, 4, 2, RUNS);
             B(BLIT_RUNS, 2, 5, 4, 2, RUNS);
             B(BLIT_RUNS_KEYED, 2, -1, 4, 2, RUNS);
             B(BLIT_RUNS_BLEND, 6, 2, 4, 2, RUNS);
         },
         EMPTY},
        {"runs cut to the row, rows after the last ignored",
         [] {
             // Row 0 overruns its 3 pixels twice and row 1 asks for 5; the
             // rectangle sits in the corner, so an overrun reaches the guard.
             B(BLIT_RUNS, 5, 4, 3, 2, Runs({3, 1, 2, 3, 2, 4, 5, 0, -5, 0, 3, 9, 9, 9, 0}));
         },
         {"........", "........", "........", "........", ".....123", ".....000"}},
        {"runs blended",
         [] {
             // Pixels 1, 2 and 3 blend to 11, 12 and 13 ('b', 'c', 'd'), and the skip of 1 leaves
             // the background between them.
             B(BLIT_RUNS_BLEND, 2, 2, 4, 1, Runs({2, 1, 2, -1, 1, 3, 0}));
         },
         {"........", "........", "..bc.d..", "........", "........", "........"}},
        {"blend of non-zero source pixels",
         [] { B(BLIT_BLEND, 1, 1, 3, 1, Src({"102"})); },
         {"........", ".b.c....", "........", "........", "........", "........"}},
        {"shade recolours the destination",
         [] {
             // The fill gives the shade something besides background to read. Columns 1 and 2 hold
             // 4 and become 5, column 3 is background and becomes 7, and column 0 lies outside the
             // shaded rectangle.
             B(BLIT_FILL, 0, 0, 3, 1, NONE, 4);
             B(BLIT_SHADE, 1, 0, 3, 2, NONE);
         },
         {"4557....", ".777....", "........", "........", "........", "........"}},
        {"modes that need an absent table draw nothing",
         [] {
             // Shade needs its own table, both blends need the palette's, so the two pointers are
             // taken away separately.
             CurrentShadeTable = nullptr;
             B(BLIT_SHADE, 0, 0, 3, 2, NONE);
             CurrentPalette = nullptr;
             B(BLIT_BLEND, 0, 0, 3, 1, Src({"111"}));
             B(BLIT_RUNS_BLEND, 0, 0, 1, 1, Runs({1, 1, 0}));
         },
         EMPTY},
        {"scaled and unknown modes draw nothing",
         [] {
             for (u16 mode : {0, 4, 5, 9, 10, 13, 255}) B(mode, 0, 0, 3, 2, S123, 5);
         },
         EMPTY},
        {"no source for a mode that reads one", [] { B(BLIT_COPY, 0, 0, 3, 2, NONE); }, EMPTY},
    });
}

TEST_F(Primitives8Test, RemapBlitPassesEveryColourThroughTheRemapTable) {
    Run({
        {"fill colour remapped",
         [] { R(BLIT_FILL, 0, 0, 2, 1, NONE, 5); },
         {"66......", "........", "........", "........", "........", "........"}},
        {"copy and keyed copy",
         [] {
             R(BLIT_COPY, 0, 0, 3, 2, S123);
             // The key is tested on the source value before remapping. Testing the remapped value
             // would draw every 0, because 0 becomes 1 and is no longer the key.
             R(BLIT_KEYED, 4, 0, 3, 2, S102);
         },
         {"234.2.3.", "567..4..", "........", "........", "........", "........"}},
        {"runs, colour-0 runs remapped too",
         [] {
             // In the plain mode the skip of 2 is drawn as colour 0 remapped to 1, giving "8911";
             // the keyed mode leaves those pixels alone.
             R(BLIT_RUNS, 0, 2, 4, 2, RUNS);
             R(BLIT_RUNS_KEYED, 4, 2, 4, 2, RUNS);
         },
         {"........", "........", "891189..", "1234.234", "........", "........"}},
        {"cut on the left",
         [] { R(BLIT_COPY, -2, 0, 3, 2, S123); },
         {"4.......", "7.......", "........", "........", "........", "........"}},
        {"shade goes through the shade table only",
         [] { R(BLIT_SHADE, 0, 0, 2, 1, NONE); },
         {"77......", "........", "........", "........", "........", "........"}},
        {"no remap table, nothing drawn",
         [] {
             CurrentRemapTable = nullptr;
             R(BLIT_FILL, 0, 0, 2, 1, NONE, 5);
             R(BLIT_COPY, 0, 0, 3, 2, S123);
         },
         EMPTY},
        {"other modes draw nothing",
         [] {
             for (u16 mode : {0, 4, 5, 9, 10, 11, 12}) R(mode, 0, 0, 3, 2, S123, 5);
         },
         EMPTY},
    });
}

TEST_F(Primitives8Test, ScaleBlitModes) {
    const std::vector<u8> s2 = Src({"12", "34"});
    Run({
        {"2 x 2 into 4 x 4 repeats each pixel twice each way",
         [&] { S(BLIT_SCALE, 1, 1, 4, 4, 2, 2, s2); },
         {"........", ".1122...", ".1122...", ".3344...", ".3344...", "........"}},
        {"mirrored",
         [&] { S(BLIT_SCALE, 1, 1, 4, 4, 2, 2, s2, SCALE_MIRROR); },
         {"........", ".2211...", ".2211...", ".4433...", ".4433...", "........"}},
        {"cut on the left",
         [&] { S(BLIT_SCALE, -1, 0, 4, 4, 2, 2, s2); },
         {"122.....", "122.....", "344.....", "344.....", "........", "........"}},
        {"mirrored and cut on the left",
         [&] { S(BLIT_SCALE, -1, 0, 4, 4, 2, 2, s2, SCALE_MIRROR); },
         {"211.....", "211.....", "433.....", "433.....", "........", "........"}},
        {"cut at the top and on the right",
         [&] { S(BLIT_SCALE, 6, -1, 4, 4, 2, 2, s2); },
         {"......11", "......33", "......33", "........", "........", "........"}},
        {"cut at the bottom, mirrored",
         [&] { S(BLIT_SCALE, 0, 4, 4, 4, 2, 2, s2, SCALE_MIRROR); },
         {"........", "........", "........", "........", "2211....", "2211...."}},
        {"keyed",
         [] {
             // The zeros sit on opposite corners, so each source row must leave a gap of two
             // pixels in a different half.
             S(BLIT_SCALE_KEYED, 0, 0, 4, 4, 2, 2, Src({"10", "02"}));
         },
         {"11......", "11......", "..22....", "..22....", "........", "........"}},
        {"keyed, mirrored",
         [] {
             S(BLIT_SCALE_KEYED, 0, 0, 4, 4, 2, 2, Src({"10", "02"}), SCALE_MIRROR);
         },
         {"..11....", "..11....", "22......", "22......", "........", "........"}},
        {"4 x 1 into 2 x 1 samples at the middle of each step",
         [] { S(BLIT_SCALE, 0, 0, 2, 1, 4, 1, Src({"1234"})); },
         {"24......", "........", "........", "........", "........", "........"}},
        {"light map: source value picks the remap table, above 31 the last, never mirrored",
         [] {
             // Values 16 and 40 pick tables 16 ('g') and 31 ('v'), and 0 leaves the pixel alone.
             // Had the mirror flag been followed, the row would read "v.g".
             const std::vector<u8> light = {16, 0, 40};
             S(BLIT_SCALE_REMAP, 0, 0, 3, 1, 3, 1, light, SCALE_MIRROR);
         },
         {"g.v.....", "........", "........", "........", "........", "........"}},
        {"scaled blend of non-zero source pixels",
         [] { S(BLIT_SCALE_BLEND, 0, 0, 4, 1, 2, 1, Src({"10"})); },
         {"bb......", "........", "........", "........", "........", "........"}},
        {"light map and blend need the palette's tables",
         [] {
             // The light map takes its remap tables, and the blend its blend table, from the
             // current palette, so neither can draw without one.
             CurrentPalette = nullptr;
             S(BLIT_SCALE_REMAP, 0, 0, 3, 1, 3, 1, Src({"123"}));
             S(BLIT_SCALE_BLEND, 0, 0, 3, 1, 3, 1, Src({"123"}));
         },
         EMPTY},
        {"other modes and empty sources draw nothing",
         [&] {
             for (u16 mode : {0, 1, 2, 3, 6, 7, 8, 11, 12}) S(mode, 0, 0, 4, 4, 2, 2, s2);
             // A source size of zero or less has to be refused before a step is worked out, since
             // there is no pixel to sample.
             S(BLIT_SCALE, 0, 0, 4, 4, 0, 2, s2);
             S(BLIT_SCALE, 0, 0, 4, 4, 2, -1, s2);
             S(BLIT_SCALE, 0, 0, 0, 4, 2, 2, s2);
         },
         EMPTY},
    });
}

TEST_F(Primitives8Test, RemapScaleBlitRemapsModes4And5Only) {
    const std::vector<u8> s12 = Src({"12"}), s10 = Src({"10"});
    // Calls the routine directly and not through the primitive table. One row of 2 source pixels
    // is spread over 4, so each must appear twice.
    auto RS = [](u16 mode, const std::vector<u8> &src, u32 flags) {
        RemapScaleBlit8(mode, 0, 0, 4, 1, 2, 1, src.data(), nullptr, flags, 8);
    };
    Run({
        {"copy",
         [&] { RS(BLIT_SCALE, s12, 0); },
         {"2233....", "........", "........", "........", "........", "........"}},
        {"copy mirrored",
         [&] { RS(BLIT_SCALE, s12, SCALE_MIRROR); },
         {"3322....", "........", "........", "........", "........", "........"}},
        {"keyed on the source value",
         [&] { RS(BLIT_SCALE_KEYED, s10, 0); },
         {"22......", "........", "........", "........", "........", "........"}},
        {"other modes, or no remap table",
         [&] {
             RS(BLIT_SCALE_REMAP, s12, 0);
             RS(BLIT_SCALE_BLEND, s12, 0);
             // Cleared only after the first two calls, so that they are shown to draw nothing
             // because of their mode and not because the table is absent.
             CurrentRemapTable = nullptr;
             RS(BLIT_SCALE, s12, 0);
         },
         EMPTY},
    });
}

TEST_F(Primitives8Test, LinesAndPixels) {
    Run({
        {"(0,0) to (5,2): six pixels, one per column",
         [] { PortLine8(0, 0, 5, 2, 1); },
         {"11......", "..11....", "....11..", "........", "........", "........"}},
        {"the same line drawn backwards",
         [] { PortLine8(5, 2, 0, 0, 1); },
         {"11......", "..11....", "....11..", "........", "........", "........"}},
        {"steep",
         [] { PortLine8(1, 0, 2, 5, 2); },
         {".2......", ".2......", ".2......", "..2.....", "..2.....", "..2....."}},
        {"a point",
         [] { PortLine8(3, 3, 3, 3, 4); },
         {"........", "........", "........", "...4....", "........", "........"}},
        {"cut on the left and right",
         [] { PortLine8(-4, -2, 12, 6, 3); },
         {"33......", "..33....", "....33..", "......33", "........", "........"}},
        {"cut at the top and bottom",
         [] { PortLine8(3, -10, 3, 20, 5); },
         {"...5....", "...5....", "...5....", "...5....", "...5....", "...5...."}},
        {"wholly outside on each side",
         [] {
             // These lines miss the rectangle on one side each: left, right, top and bottom. They
             // end in the column or row next to the edge, so a limit off by one would show.
             PortLine8(-5, 0, -1, 5, 1);
             PortLine8(8, 0, 9, 5, 1);
             PortLine8(0, -3, 7, -1, 1);
             PortLine8(0, 6, 7, 9, 1);
         },
         EMPTY},
        {"port lines add the origin and offset, window lines do not",
         [this] {
             // With left 2 and offset 1, port x 0..2 lands on columns 3..5. The window line keeps
             // its own coordinates and is only cut to the clip, columns 2..6.
             Target(2, 1, 6, 4);
             PortOffsetX = 1;
             PortLine8(0, 0, 2, 0, 7);
             WindowLine8(0, 0, 7, 0, 8); // above the clip rectangle
             WindowLine8(0, 2, 7, 2, 9);
         },
         {"........", "...777..", "..99999.", "........", "........", "........"}},
        {"plot inside and outside the clip",
         [] {
             PlotPixel8(0, 0, 1);
             PlotPixel8(7, 5, 2);
             // Column 8 would be column 0 of the next row in memory. A missing clip test here
             // would show in the picture and not in the guards.
             PlotPixel8(8, 0, 3);
             PlotPixel8(0, 6, 3);
             // This pixel would land on the last guard byte before the picture.
             PlotPixel8(-1, 0, 3);
         },
         {"1.......", "........", "........", "........", "........", ".......2"}},
        {"an origin left of and above the target clips at its first pixel",
         [this] {
             Target(-2, -1, 5, 4);
             // The fill covers columns -2..0 and rows -1..1 of the buffer, so only column 0 of
             // rows 0 and 1 is left after clipping.
             B(BLIT_FILL, 0, 0, 3, 3, NONE, 5);
             PlotPixel8(1, 0, 9); // (-1, -1): before the buffer
             PlotPixel8(2, 1, 9);
             // Starts at column -2 of row 2 and ends at column 2, so three of its five pixels
             // remain.
             PortLine8(0, 3, 4, 3, 6);
         },
         {"9.......", "5.......", "666.....", "........", "........", "........"}},
    });
}

TEST_F(Primitives8Test, GetPixelReadsOnlyInsideTheClip) {
    // The clip ends at column 5 and row 4 while the buffer goes on to 7 and 5. A read refused at
    // (6, 0) or (0, 5) therefore proves that the clip decides, not the buffer size.
    Target(-2, -1, 5, 4);
    PlotPixel8(3, 2, 9);
    struct Case {
        i32 x, y;
        // Wider than a pixel, so 0xFFFF can mean "outside" without taking a value that an 8-bit
        // pixel could hold.
        u16 want;
    };
    const Case cases[] = {
        {3, 2, 9},  {2, 1, BG},     {1, 1, 0xFFFF}, {2, 0, 0xFFFF},
        {7, 1, BG}, {8, 1, 0xFFFF}, {2, 5, BG},     {2, 6, 0xFFFF},
    };
    for (const Case &c : cases) EXPECT_EQ(GetPixel8(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(Primitives8Test, ClipLineCutsToTheClipRectangle) {
    struct Case {
        i32 in[4];
        i32 result;
        // Only compared when the result is 1; the rejected cases leave it empty.
        i32 out[4];
    };
    const Case cases[] = {
        {{1, 1, 6, 4}, 1, {1, 1, 6, 4}},
        {{-10, 3, 10, 3}, 1, {0, 3, 7, 3}},
        {{3, -10, 3, 20}, 1, {3, 0, 3, 5}},
        {{-4, -2, 12, 6}, 1, {0, 0, 7, 3}},
        {{12, 6, -4, -2}, 1, {7, 3, 0, 0}},
        {{-40000, 0, 40000, 2}, 1, {0, 1, 7, 1}}, // spans past 32767 must not overflow
        {{-5, 0, -1, 5}, 0, {}},
        {{8, 0, 9, 5}, 0, {}},
        {{0, -3, 7, -1}, 0, {}},
        {{0, 6, 7, 9}, 0, {}},
        {{-3, 2, 2, -3}, 0, {}}, // crosses the corner outside the rectangle
    };
    for (const Case &c : cases) {
        // ClipLine writes the cut ends back through its pointers, so it works on copies and the
        // inputs stay available for the failure message.
        i32 x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        EXPECT_EQ(ClipLine(&x0, &y0, &x1, &y1), c.result) << c.in[0] << "," << c.in[1];
        if (c.result) {
            EXPECT_EQ((std::vector<i32>{x0, y0, x1, y1}),
                      (std::vector<i32>{c.out[0], c.out[1], c.out[2], c.out[3]}))
                << c.in[0] << "," << c.in[1];
        }
    }
}

TEST_F(Primitives8Test, ShadedLinesRampThroughThePalettesTables) {
    // Remap table k maps every colour to k, so each pixel shows its table.
    struct Case {
        // Start and end columns with the intensities there. Sixteen intensity steps share one
        // table, so 100 reads table 6.
        i32 x0, x1, i0, i1;
        const char *row;
    };
    // Going up, the intensity rises by 128 / 7, about 18.3 a pixel, and the last pixel still reads
    // table 7. Going down it starts at 128 itself, which is table 8, so the two rows aren't mirror
    // images.
    const Case cases[] = {
        {0, 7, 0, 128, "01234567"}, // a span of 128 overflows 32-bit shifts
        {0, 7, 128, 0, "86543210"},
        {-7, 7, 0, 224, "789abcde"},   // the cut moves the start intensity
        {2, 2, 100, 200, "..6....."},  // no length: the start intensity
        {0, 7, 255, 1000, "fmtvvvvv"}, // past the last table: the last one
        {0, 7, -100, 0, "00000000"},   // below the first: the first
    };
    for (const Case &c : cases) {
        Reset();
        // The colour of 1 doesn't affect the picture, since every table ignores the colour it is
        // given.
        ShadedPortLine8(c.x0, 3, c.x1, 3, 1, c.i0, c.i1);
        EXPECT_EQ(Picture()[3], c.row) << c.i0 << ".." << c.i1;
        EXPECT_TRUE(GuardsIntact());
    }
    Reset();
    Target(2, 0, 7, 5);
    // Columns 2 to 7 must match the uncut ramp "01234567": the cut moves the start intensity along
    // instead of starting again from 0.
    ShadedWindowLine8(0, 1, 7, 1, 1, 0, 128); // window coordinates, cut at column 2
    EXPECT_EQ(Picture()[1], "..234567");
    i32 x0 = -7, y0 = 0, x1 = 7, y1 = 0, i0 = 0, i1 = 224;
    // Puts the left edge back at column 0, so the line is cut at its middle: 7 of 14 columns in,
    // intensity 0 + 224 / 2 = 112.
    Target(0, 0, 7, 5);
    EXPECT_EQ(ClipShadedLine(&x0, &y0, &x1, &y1, &i0, &i1), 1);
    EXPECT_EQ((std::vector<i32>{x0, x1, i0, i1}), (std::vector<i32>{0, 7, 112, 224}));
    Reset();
    CurrentPalette = nullptr;
    ShadedPortLine8(0, 0, 7, 0, 1, 0, 128);
    EXPECT_EQ(Picture(), EMPTY);
}

TEST_F(Primitives8Test, FixedSqrtIsTheSquareRootWithEightFractionBits) {
    // The argument is a plain integer and the result is its whole root shifted left by 8. The
    // fraction of the root is dropped: 2 gives 256, not 362, and 50 gives the same as 49.
    const std::pair<u32, u32> cases[] = {
        {65536, 65536}, {4 * 65536, 2 * 65536}, {2, 256},      {0, 0},
        {1, 256},       {49, 7 * 256},          {50, 7 * 256}, {0xFFFFFFFFu, 65535u * 256},
    };
    for (auto [v, want] : cases) EXPECT_EQ(FixedSqrt(v), want) << v;
}

TEST_F(Primitives8Test, FixedSqrtIsExactOnBothSidesOfEverySquare) {
    // The 64-bit counter keeps r * r from overflowing before the cast, and the largest square,
    // 65535 * 65535, still fits 32 bits. One less than a square must already give the next lower
    // root; for r = 1 that is the root of 0.
    for (u64 r = 1; r <= 65535; ++r) {
        ASSERT_EQ(FixedSqrt((u32)(r * r)), (u32)r << 8) << r;
        ASSERT_EQ(FixedSqrt((u32)(r * r - 1)), (u32)(r - 1) << 8) << r;
    }
}

TEST_F(Primitives8Test, SetShadeTableKeepsThePreviousTableOnFailure) {
    u8 own[256] = {};
    // Registers a table in slot 150, which SetShadeTable can then select by number.
    ASSERT_EQ(SetShadeTablePointer(150, own), 0);
    EXPECT_EQ(SetShadeTable(150), 0);
    EXPECT_EQ(CurrentShadeTable, own);
    EXPECT_EQ(SetShadeTable(151), -1); // empty slot
    EXPECT_EQ(SetShadeTable(50), -1);  // outside the contract
    EXPECT_EQ(SetShadeTable(200), -1);
    EXPECT_EQ(SetShadeTable(-1), -1);
    // After the failed calls the selection must be unchanged, since drawing goes on using the
    // current table.
    EXPECT_EQ(CurrentShadeTable, own);
    // Small numbers select the current palette's remap tables, so 16 gives the address of level
    // 16. Without a palette the same kind of number fails and keeps the last table.
    EXPECT_EQ(SetShadeTable(16), 0);
    EXPECT_EQ(CurrentShadeTable, T().levels[16].data());
    CurrentPalette = nullptr;
    EXPECT_EQ(SetShadeTable(3), -1);
    EXPECT_EQ(CurrentShadeTable, T().levels[16].data());
    // The slot would otherwise go on pointing at a local array after the test returns.
    SetShadeTablePointer(150, nullptr);
}

TEST_F(Primitives8Test, RunLengthSizeBoundsAStreamByItsKnownLength) {
    struct Case {
        std::vector<u8> stream;
        i32 height;
        // The number of bytes the given rows take up, or -1 when they don't end within the known
        // length.
        i32 want;
    };
    // One row of RUNS takes 5 bytes and both take 11. The stream {5, 1, 2, 0} promises five pixels
    // with three bytes left, so it must be refused before anything past the end is read.
    const Case cases[] = {
        {RUNS, 2, 11},
        {RUNS, 1, 5},
        {RUNS, 3, -1},                 // a row more than the stream holds
        {Runs({5, 1, 2, 0}), 1, -1},   // a literal run past the end
        {Runs({-128, -128, 0}), 1, 3}, // skips read no pixels
        {Runs({2, 1, 2}), 1, -1},      // no row end
        {RUNS, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RunLengthSize(c.stream.data(), c.height, (u32)c.stream.size()), c.want)
            << c.stream.size() << " " << c.height;
    }
    EXPECT_EQ(RunLengthSize(nullptr, 1, 100), -1);
}

TEST_F(Primitives8Test, ScaleStepsOfWideSourcesDoNotOverflow) {
    std::vector<u8> wide(40000, 0);
    // The marks sit at the middle of each step: 40000 / 4 = 10000 source pixels a step, sampled at
    // 5000, 15000 and so on. All other pixels are 0, so a sample one off shows as '0'.
    wide[5000] = 1, wide[15000] = 2, wide[25000] = 3, wide[35000] = 4;
    S(BLIT_SCALE, 0, 0, 4, 1, 40000, 1, wide);
    S(BLIT_SCALE, 0, 1, 4, 1, 40000, 1, wide, SCALE_MIRROR);
    EXPECT_EQ(Picture()[0], "1234....");
    EXPECT_EQ(Picture()[1], "4321....");
    EXPECT_TRUE(GuardsIntact());
}

TEST_F(Primitives8Test, ScaledLinesWiderThanTheScratchLineAreDrawnInStrips) {
    // Twice the scratch line, so a row can't be finished in one strip.
    constexpr i32 WIDE = 2 * SCALE_LINE_PIXELS;
    std::vector<u8> wide(2 * GUARD + WIDE * 2, GUARD_BYTE);
    std::fill(wide.begin() + GUARD, wide.end() - GUARD, BG);
    // Sets the globals by hand because Target is tied to the 8 x 6 buffer. The pixel size and the
    // selected members remain as SetUp left them.
    PortLeft = PortTop = 0, ClipRight = WIDE - 1, ClipBottom = 1;
    LineBytes = WIDE;
    DrawBuffer = wide.data() + GUARD;
    // Two source pixels over the whole width put the colour change exactly one scratch line in. A
    // strip that began again at the first source pixel would repeat the 1.
    S(BLIT_SCALE, 0, 0, WIDE, 1, 2, 1, Src({"12"}));
    // Mirrored, the key value 0 covers the left half, so the background must stay there and the 1
    // fill the right half.
    S(BLIT_SCALE_KEYED, 0, 1, WIDE, 1, 2, 1, Src({"10"}), SCALE_MIRROR);
    auto at = [&](i32 x, i32 y) { return wide[GUARD + y * WIDE + x]; };
    for (i32 x = 0; x < WIDE; ++x) {
        ASSERT_EQ(at(x, 0), x < WIDE / 2 ? 1 : 2) << x;
        ASSERT_EQ(at(x, 1), x < WIDE / 2 ? BG : 1) << x;
    }
    // The fixture's own guard check looks at its small buffer, so this buffer's guards are
    // compared here.
    for (i32 i = 0; i < GUARD; ++i) {
        ASSERT_EQ(wide[i], GUARD_BYTE);
        ASSERT_EQ(wide[wide.size() - 1 - i], GUARD_BYTE);
    }
}

} // namespace
