// Colours recoloured by scale, offset and hue, saturation and value.
#include "tests/engine/display2d/palette_fixture.h"

namespace {

// These are entry numbers in the palette SetUp builds, so their order must match the rows of
// wheel. They serve both as the source colour and as the expected answer, because the functions
// under test return a palette index.
enum : u8 { BLACK, RED, YELLOW, GREEN, CYAN, BLUE, MAGENTA, WHITE, ORANGE };

class ColourAdjustTest : public PaletteTest {
  protected:
    void SetUp() override {
        PaletteTest::SetUp();
        FullColours();
        // A hue wheel in the first entries, then dim colours far from all of them.
        Colours c{};
        const u8 wheel[][3] = {{0, 0, 0},     {255, 0, 0},     {255, 255, 0},
                               {0, 255, 0},   {0, 255, 255},   {0, 0, 255},
                               {255, 0, 255}, {255, 255, 255}, {255, 128, 0}};
        // The filler components lie between 40 and 99: entry 10 becomes 70, 80, 90. Recoloured
        // results near 0, 128 or 255 therefore match a wheel entry and not a filler.
        for (u32 i = 0; i < 256; ++i)
            for (u32 k = 0; k < 3; ++k) c[3 * i + k] = (u8)(40 + (i * (k + 3)) % 60);
        // Runs after the filler loop, which also wrote entries 0 to 8.
        for (u32 i = 0; i < 9; ++i)
            for (u32 k = 0; k < 3; ++k) c[3 * i + k] = wheel[i][k];
        // The tests pass this table as the source, and the current palette is opened from it too,
        // so an index means the same colour on both sides.
        colours = c;
        OpenCurrent(colours);
    }
    Colours colours;
};

// Hues are degrees with 16 fraction bits.
constexpr i32 DEG = 1 << 16;

TEST_F(ColourAdjustTest, HueShiftsOfAnySizeLandOnTheWheel) {
    struct Case {
        u8 from;
        i32 shift;
        u8 want;
    };
    // Scales of 0x10000 leave saturation and value alone. Cyan at 180 shifted by -1140 gives -960,
    // which three turns bring to 120, green. White has no saturation, so a shift can't move it.
    const Case cases[] = {
        {RED, 120 * DEG, GREEN},    {RED, 240 * DEG, BLUE},
        {RED, 360 * DEG, RED},      {RED, -120 * DEG, BLUE},
        {RED, -240 * DEG, GREEN},   {RED, 480 * DEG, GREEN},
        {RED, 720 * DEG, RED},      {RED, -1080 * DEG, RED},
        {BLUE, 60 * DEG, MAGENTA}, {GREEN, 300 * DEG, YELLOW},
        {MAGENTA, 60 * DEG, RED},   {CYAN, -3 * 360 * DEG - 60 * DEG, GREEN},
        {YELLOW, 0, YELLOW},        {WHITE, 90 * DEG, WHITE},
        {RED, 30 * DEG, ORANGE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShiftColourHsv(colours.data(), c.from, c.shift, 0x10000, 0x10000), c.want)
            << (int)c.from << " " << c.shift / DEG;
}

TEST_F(ColourAdjustTest, SaturationAndValueAreCutToTheirRange) {
    // Value doubled stays white rather than wrapping past 255 to black.
    EXPECT_EQ(ShiftColourHsv(colours.data(), WHITE, 0, 0x10000, 0x20000), WHITE);
    EXPECT_EQ(ShiftColourHsv(colours.data(), RED, 0, 0x10000, -0x10000), BLACK);
    // Without saturation all three components equal the value, 255, which is white and not grey.
    EXPECT_EQ(ShiftColourHsv(colours.data(), RED, 0, 0, 0x10000), WHITE);
    EXPECT_EQ(ShiftColourHsv(colours.data(), RED, 0, 0x40000, 0x10000), RED);
}

// A red whose green and blue are equal takes the rule for green as the
// smallest and so sits at 360, which reads back as 0.
TEST_F(ColourAdjustTest, RgbToHsvOnTheHexcone) {
    struct Case {
        u8 rgb[3];
        i32 hue, saturation, value;
    };
    // Value is the largest component times 256. Saturation is the spread over the largest: (200 -
    // 100) / 200 is 0x8000. For orange, 128/255 of 0x10000 rounds up to 32897, and 60 times that
    // is 30 * DEG + 7740.
    const Case cases[] = {
        {{255, 0, 0}, 360 * DEG, 0x10000, 0xFF00},
        {{255, 255, 0}, 60 * DEG, 0x10000, 0xFF00},
        {{0, 255, 0}, 120 * DEG, 0x10000, 0xFF00},
        {{0, 255, 255}, 180 * DEG, 0x10000, 0xFF00},
        {{0, 0, 255}, 240 * DEG, 0x10000, 0xFF00},
        {{255, 0, 255}, 300 * DEG, 0x10000, 0xFF00},
        {{128, 128, 128}, 0, 0, 0x8000},
        {{0, 0, 0}, 0, 0, 0},
        {{255, 128, 0}, 30 * DEG + 7740, 0x10000, 0xFF00},
        {{200, 100, 100}, 360 * DEG, 0x8000, 200 << 8},
    };
    for (const Case &c : cases) {
        i32 h, s, v;
        RgbToHsv(c.rgb, &h, &s, &v);
        EXPECT_EQ(h, c.hue) << (int)c.rgb[0] << "," << (int)c.rgb[1] << "," << (int)c.rgb[2];
        EXPECT_EQ(s, c.saturation) << (int)c.rgb[0];
        EXPECT_EQ(v, c.value) << (int)c.rgb[0];
        u8 back[3];
        HsvToRgb(h, s, v, back);
        // The way back must be exact, also from a hue of 360.
        EXPECT_EQ(Table(back, back + 3), Table(c.rgb, c.rgb + 3));
    }
}

TEST_F(ColourAdjustTest, HsvToRgbTakesAnyHue) {
    u8 at0[3], at360[3], atMinus[3], far[3];
    HsvToRgb(0, 0x10000, 0xFF00, at0);
    HsvToRgb(360 * DEG, 0x10000, 0xFF00, at360);
    HsvToRgb(-240 * DEG, 0x10000, 0xFF00, atMinus);
    HsvToRgb(5 * 360 * DEG + 120 * DEG, 0x10000, 0xFF00, far);
    EXPECT_EQ(Table(at0, at0 + 3), Table({255, 0, 0}));
    EXPECT_EQ(Table(at360, at360 + 3), Table({255, 0, 0}));
    EXPECT_EQ(Table(atMinus, atMinus + 3), Table({0, 255, 0}));
    EXPECT_EQ(Table(far, far + 3), Table({0, 255, 0}));
}

TEST_F(ColourAdjustTest, ScaleAndOffsetCutEachComponent) {
    struct Case {
        // Signed, since the functions return -1 when they have no palette to search.
        i16 got;
        u8 want;
    };
    // The huge factors and offsets would overflow 32 bits if simply multiplied or added, yet must
    // end at 0 or 255. Yellow's green scaled by 0x8100 is 255 * 33024 / 65536, about 128, hence
    // orange.
    const Case cases[] = {
        {ScaleColour(colours.data(), WHITE, 0x10000, 0, 0), RED},
        {ScaleColour(colours.data(), WHITE, -0x10000, 0x10000, -5), GREEN},
        {ScaleColour(colours.data(), RED, 0x7FFFFFFF, 0x7FFFFFFF, 0), RED},
        {ScaleColour(colours.data(), YELLOW, 0x10000, 0x8100, 0), ORANGE},
        {OffsetColour(colours.data(), RED, 0, 255, 0), YELLOW},
        {OffsetColour(colours.data(), WHITE, -300, 0x7FFFFFFF, -255), GREEN},
        {OffsetColour(colours.data(), BLACK, (i32)0x80000000, 0, 1000), BLUE},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(ColourAdjustTest, NoCurrentPaletteGivesMinusOne) {
    // The source table stays valid, so the -1 comes from the missing current palette alone.
    ClosePalette(0);
    EXPECT_EQ(ScaleColour(colours.data(), RED, 0x10000, 0x10000, 0x10000), -1);
    EXPECT_EQ(OffsetColour(colours.data(), RED, 1, 1, 1), -1);
    EXPECT_EQ(ShiftColourHsv(colours.data(), RED, 0, 0x10000, 0x10000), -1);
}

} // namespace
