// Fog tables, the sky dome, palette paths, the texture-coordinate mark and
// the text helpers.
#include <cstdio>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "platform/host/headless/headless.h"
#include "game/presentation/camera_control.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/track/track_graphics.h"
#include "game/track/track_records.h"
#include "tests/game/track/track_world_fixture.h"
#include "tools/datagen/config2d.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/game_palette.h"

namespace {

// Runs the track's graphics helpers against a headless world: fog tables, sky dome, palettes,
// texture coordinates, texture freeing, renderer choice and text drawing. Most of them keep their
// results in globals such as FogShadeTables, SkydomeHandle and TCoordNext, so the tests compare
// those globals and the console text before and after a call. Each test opens just the parts it
// needs, the 3D system before objects or textures and a current palette before anything is loaded
// into it. TearDown resets the fog tables, camera pointer and dome handle before the world itself
// is closed.
class TrackGraphicsTest : public TrackWorldTest {
  protected:
    void TearDown() override {
        FreeFogShading();
        // The sky dome test points this at a camera on its own stack, which no longer exists once
        // the test returns.
        CameraControls[0] = nullptr;
        SkydomeHandle = 0xFFFF;
        TrackWorldTest::TearDown();
    }
};

TEST_F(TrackGraphicsTest, AMissingFogTableStopsTheRestAndKeepsTheOthers) {
    ASSERT_TRUE(WritePaletteFiles(dir));
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadFogShading(), 0);
    for (i16 id : FogShadeTables) EXPECT_GE(id, 0);
    FreeFogShading();
    for (i16 id : FogShadeTables) EXPECT_EQ(id, -1);

    // This file belongs to index 3, so with it gone indexes 0 to 2 still load and those from 3 on
    // stay negative.
    ASSERT_EQ(remove((dir + "/z/misc/foggy4.shd").c_str()), 0);
    Shown();
    EXPECT_EQ(LoadFogShading(), -1);
    EXPECT_EQ(Shown(), "Cant find z\\misc\\foggy4.shd !\n");
    for (u16 i = 0; i < FOG_TABLES; ++i) EXPECT_EQ(FogShadeTables[i] >= 0, i < 3) << i;
    // Only the three made are freed: a fourth would free a table never made.
    const i16 next = NewShadeTable();
    ASSERT_GE(next, 0);
    FreeFogShading();
    EXPECT_NE(ShadeTablePointer(next), nullptr);
    FreeShadeTable(next);
}

TEST_F(TrackGraphicsTest, TheSkyDomeIsMadeTurnedAndFollowsTheCamera) {
    WriteWorld();
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"), 0);
    ASSERT_EQ(ReadRom("circuit/circuit.obs"), 0);
    const i16 l = OpenObjectList();
    ASSERT_GE(l, 0);
    CurrentObjectList = (u16)l;
    // Must be set before the dome is made, because the object takes its Y angle from here at
    // creation.
    CurrentTrackInformation.SkyDomeAngleY = 700;
    CreateSkydome();
    // The second call replaces the first dome instead of adding another, so the object keeps the
    // plain name and no skydome0 exists.
    CreateSkydome();
    ASSERT_NE(SkydomeHandle, 0xFFFF);
    RamObject *sky = RamObjectHandles[SkydomeHandle];
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->Name, "skydome");
    EXPECT_EQ(FindRamObject("skydome0", (u16)l), nullptr);  // the first one went
    EXPECT_EQ(sky->Group, 30000);
    EXPECT_TRUE(sky->Flags & ROF_VISIBLE);
    EXPECT_EQ(sky->Angles[1], 700);
    CameraControl camera{};
    camera.HorizonOffset = 250;
    CameraControls[0] = &camera;
    PositionSkydome(99, 10, 20, 30);
    // The camera's HorizonOffset is added to the height: 20 + 250 = 270. Z passes through as 30.
    EXPECT_EQ(sky->Position.Y, 270.0f);
    EXPECT_EQ(sky->Position.Z, 30.0f);
}

TEST_F(TrackGraphicsTest, AMissingSkyDomeShapeIsReported) {
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
    const i16 l = OpenObjectList();
    CurrentObjectList = (u16)l;
    Shown();
    CreateSkydome();
    EXPECT_EQ(SkydomeHandle, 0xFFFF);
    const std::string shown = Shown();
    // Searched for within the text, so other reports around it are allowed.
    EXPECT_NE(shown.find("Cannot create skydome object\n"), std::string::npos) << shown;
    PositionSkydome(0, 1, 2, 3);  // nothing to move
}

TEST_F(TrackGraphicsTest, TheTextureCoordinateMarkMustBeStoredFirst) {
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
    TCoord *start = TCoordNext;
    Shown();
    // Without a mark the call only reports and leaves the allocation pointer alone.
    RestoreTCoordPos();
    EXPECT_EQ(Shown(), "TCoords have not been stored\n");
    EXPECT_EQ(TCoordNext, start);
    StoreTCoordMark();
    AllocTCoords(8);
    EXPECT_NE(TCoordNext, start);
    RestoreTCoordPos();
    EXPECT_EQ(TCoordNext, start);
    // Moves the pointer off the start, so that the reset to TCoordPool by the free can be seen.
    AllocTCoords(4);
    // Freeing the track's textures frees the vehicles' too: their mark goes.
    FreeTrackTextures();
    EXPECT_EQ(TCoordNext, TCoordPool);
    // Four new coordinates make a leftover mark visible: restoring it would pull the pointer back,
    // whereas with the mark gone it stays at TCoordPool + 4.
    AllocTCoords(4);
    Shown();
    RestoreTCoordPos();
    EXPECT_EQ(Shown(), "TCoords have not been stored\n");
    EXPECT_EQ(TCoordNext, TCoordPool + 4);
}

TEST_F(TrackGraphicsTest, PalettesComeFromDataPaths) {
    ASSERT_TRUE(WritePaletteFiles(dir));
    char path[DATA_PATH_BYTES];
    // Spaces in the pattern become path separators, and the base directory is put in front.
    EXPECT_STREQ(MakeDataPath(path, "z misc palette.pal"), ".\\z\\misc\\palette.pal");
    SetCurrentPalette(OpenPalette(nullptr));
    EXPECT_EQ(LoadTrackPalette(), 0);
    EXPECT_EQ(LoadFadeTable(), 0);
    // Longer than the buffer, so the path is cut to DATA_PATH_BYTES - 1 characters and still
    // terminated.
    std::string longPattern(400, 'a');
    MakeDataPath(path, longPattern.c_str());
    EXPECT_EQ(strlen(path), DATA_PATH_BYTES - 1);
}

TEST_F(TrackGraphicsTest, AShownTextIsDrawnALineAtATimeAndWaitsForAKey) {
    ASSERT_TRUE(WritePaletteFiles(dir));
    ASSERT_TRUE(WriteFontFiles(dir));
    ASSERT_TRUE(WriteConfig2dDat(dir));
    const u16 window = OpenWindow(64, 32, 8, 0, 0);
    ASSERT_NE(window, NO_HANDLE);
    ASSERT_EQ(Open2d("config2d.dat"), 0);
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    Font4x7 = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
    ASSERT_NE(Font4x7, NO_HANDLE);
    const i32 height = CharCellHeight('A', Font4x7);
    ASSERT_GT(height, 0);
    // All three lines must fit into the 32 rows of the window, or the third would have no pixels
    // to check.
    ASSERT_LT(3 * height, 32);
    // Queued before the call, since ShowTextAndWait does not return until it has a key.
    HeadlessConsoleInput("y");
    HeadlessPressKey(SC_Y);
    EXPECT_NE(ShowTextAndWait("II\n\nI", window), 0xFFFF);
    // Ink on the first and third lines only.
    const u8 *pixels = WindowPixels(window);
    auto inked = [&](i32 line) {
        for (i32 y = line * height; y < (line + 1) * height; ++y)
            for (i32 x = 0; x < 64; ++x)
                if (pixels[y * 64 + x]) return true;
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_FALSE(inked(1));
    EXPECT_TRUE(inked(2));
    CloseFont(Font4x7);
    // The global must not keep the handle of a closed font.
    Font4x7 = 0xFFFF;
    Close2d();
    CloseWindow(window);
}

TEST_F(TrackGraphicsTest, TheTracksTexturesAndGroupsAreFreedWithTheirReports) {
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
    WriteFile("t.tex", "one\nTEX_FLAT\n7\n");
    WriteFile("u.tex", "two\nTEX_FLAT\n8\n");
    // The two files are read with different second arguments, 3 and 2, and one FreeTrackTextures
    // call must free both textures.
    ASSERT_EQ(ReadTextures("t.tex", 3, 0), 0);
    ASSERT_EQ(ReadTextures("u.tex", 2, 0), 0);
    GameConfig.Debug = 1;
    Shown();
    FreeTrackTextures();
    EXPECT_EQ(Shown(), "Freeing track textures\nFreeing temp textures\nBikeBitmapGroup was ERR\n"
                       "TrackBitmapGroup was ERR\n");
    EXPECT_EQ(FindTexture("one"), nullptr);
    EXPECT_EQ(FindTexture("two"), nullptr);
    GameConfig.Debug = 0;
    // With Debug off the two progress lines disappear, but the reports about the bitmap groups
    // still come.
    FreeTrackTextures();
    EXPECT_EQ(Shown(), "BikeBitmapGroup was ERR\nTrackBitmapGroup was ERR\n");
}

TEST_F(TrackGraphicsTest, TheRendererIsChosenBySettings) {
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
    GameConfig.UseQenRender = 1;
    GameConfig.Debug = 1;
    Shown();
    SetUpRender();
    EXPECT_EQ(Shown(), "QenRender\n");
    EXPECT_TRUE(RenderFlags & RENDER_SOFTWARE);
    // The other branch announces itself even with Debug off, so its text is expected although both
    // settings are now zero.
    GameConfig.UseQenRender = 0;
    GameConfig.Debug = 0;
    SetUpRender();
    EXPECT_EQ(Shown(), "*** TEXTURES TO VRAM..\n");
}

TEST(TextLines, CopyLineCutsToTheCapacity) {
    char out[6];
    const struct {
        const char *text;
        u32 length;
        const char *copied;
    } cases[] = {{"abc\ndef", 3, "abc"}, {"abcdefgh\n", 8, "abcde"}, {"", 0, ""}, {"\nx", 0, ""}, {"xyz", 3, "xyz"}};
    for (const auto &c : cases) {
        // Filled with a visible character, so the terminator checked below must have been written
        // by CopyLine.
        memset(out, '#', sizeof out);
        // The result is the length of the whole line, not of the copy: "abcdefgh" gives 8 although
        // only "abcde" and a terminator fit into 6 bytes.
        EXPECT_EQ(CopyLine(c.text, out, sizeof out), c.length) << c.text;
        EXPECT_STREQ(out, c.copied) << c.text;
    }
    // Even with no room at all the line's length is returned.
    EXPECT_EQ(CopyLine("abc", out, 0), 3u);
}

} // namespace
