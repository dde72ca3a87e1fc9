// The text writers: the generated shapes, textures and scene written and read
// back, with what the files do not keep left out of the comparison; the
// records that once wrote files their readers misread (an invisible instance,
// one without a shape, lines, shiny textures); the files that cannot be
// written.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/object_writers.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/shape_dump.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using shape_dump::Format;

class WritersTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
        ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
        HeadlessClearConsole();
    }
    void TearDown() override {
        SystemFlags &= ~SF_RGB_COLOURS;
        World3dTest::TearDown();
    }

    static std::string TextureName(const Texture *t) { return t ? t->Name : "NULL"; }

    // What a shape file keeps of the polygon shapes: everything but the
    // reader's own flags, the facet flags other than the coordinates bit, the
    // renderer's facet byte and the per-point coordinates; textures by name.
    static std::string PolygonShapes() {
        std::string s;
        for (RomObject *r = NextRomObject(nullptr); r; r = NextRomObject(r)) {
            if (r->Kind != SHAPE_POLYGON) continue;
            s += Format("%s flags %x points %u facets %u depth %d scale %d file %u bounds %u "
                        "%g,%g,%g %g,%g,%g\n",
                        r->Name, r->Flags & 0x6d04, r->PointCount, r->FacetCount, r->DepthOffset,
                        r->ScaleExponent, r->RomFileId, r->BoundsType, r->BoundsMin.X,
                        r->BoundsMin.Y, r->BoundsMin.Z, r->BoundsMax.X, r->BoundsMax.Y,
                        r->BoundsMax.Z);
            for (u16 i = 0; i < r->PointCount; ++i) {
                const RomCoord &p = r->Coords[i];
                s += Format(" p %d,%d,%d,%u", p.X, p.Y, p.Z, p.Brightness);
                if (r->Normals)
                    s += Format(" n %d,%d,%d", r->Normals[i].X, r->Normals[i].Y, r->Normals[i].Z);
                s += "\n";
            }
            for (u16 i = 0; i < r->FacetCount; ++i) {
                const Facet &f = r->Facets[i];
                s += Format(" f %u word %u flags %x widths %u,%u pairs %u :", f.PointCount, f.Word,
                            f.Flags & FF_TCOORDS, f.LineWidths[0], f.LineWidths[1], f.PairCount);
                for (u16 k = 0; k < f.PointCount; ++k) s += Format(" %u", f.Points[k]);
                if (f.Flags & FF_PAIRS)
                    for (u16 k = 0; k < 2 * f.PairCount; ++k)
                        s += " " + TextureName(f.FrontPairs[k]);
                else
                    s += " " + TextureName(f.Front) + " " + TextureName(f.Back);
                for (u16 k = 0; f.TCoords && k <= f.PointCount; ++k)
                    s += Format(" %g,%g", f.TCoords[k].U, f.TCoords[k].V);
                s += "\n";
            }
        }
        return s;
    }

    // What an instance file keeps of the current list: the detail levels and
    // the place of a cache in its pool are not written; matrix rows come back
    // to within the 1/10000 they are written in.
    static std::string Instances() {
        std::string s;
        for (ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next) {
            const RamObject *o = n->Object;
            s += Format("%s shape %s group %u bias %d flags %x bright %d at %g,%g,%g parent %s "
                        "cache %d\n",
                        o->Name, o->Shape ? o->Shape->Name : "-", o->Group, o->DepthBias,
                        o->Flags & ~ROF_DETAIL_LEVELS, o->BrightnessBias, o->Position.X,
                        o->Position.Y, o->Position.Z, o->Parent ? o->Parent->Name : "-",
                        o->Cache != nullptr);
            for (u16 r = 0; r < 3; ++r)
                s += Format("  %.4f %.4f %.4f\n", o->Matrix.Row[r][0], o->Matrix.Row[r][1],
                            o->Matrix.Row[r][2]);
        }
        return s;
    }

    // The texture as its file gives it: the colour index where colours are
    // written as indices, the colour where they are written as r, g, b.
    static std::string TextureFields(const Texture *t, bool rgb) {
        std::string s = Format("%s type %u flags %x points %u file %u link %s %d filter %d,%d,%d "
                               "size %ux%u bits %u",
                               t->Name, t->Type, t->Flags, t->PointCount, t->FileId,
                               t->Linked ? t->Linked->Name : "-", t->LinkValue, t->Filter[0],
                               t->Filter[1], t->Filter[2], t->Width, t->Height, t->Bits);
        if (rgb)
            s += Format(" rgb %u,%u,%u", t->Red, t->Green, t->Blue);
        else
            s += Format(" colour %u", t->Colour);
        for (u16 k = 0; t->TCoords && k < t->TCoordCount; ++k)
            s += Format(" %g,%g", t->TCoords[k].U, t->TCoords[k].V);
        return s + "\n";
    }
    static std::string Textures(bool rgb) {
        std::string s;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) s += TextureFields(t, rgb);
        return s;
    }

    // One record written by a writer that takes a file handle.
    template <typename Write> std::string Written(Write write) {
        const u16 file = FileOpen("one.txt", "wt");
        EXPECT_NE(file, NO_HANDLE);
        EXPECT_EQ(write(file), 0);
        FileClose(file);
        return ReadFile("one.txt");
    }
};

// Each file id written under a new name, the shapes freed and the first file
// read again: every polygon shape comes back as it was, the subdivided panel's
// grid and children as points and facets of their own.
TEST_F(WritersTest, TheGeneratedShapesReadBackAsTheyWereWritten) {
    const std::string before = PolygonShapes();
    ASSERT_EQ(SetRomFileName(0, "copy_scene.obs"), 0);
    ASSERT_EQ(SetRomFileName(1, "copy_parts.obs"), 0);
    ASSERT_EQ(WriteObjectFile(0, "wt"), 0);
    ASSERT_EQ(WriteObjectFile(1, "wt"), 0);
    const std::string scene = ReadFile("copy_scene.obs");
    EXPECT_EQ(scene.substr(0, scene.find('\n') + 1), "#include copy_parts.obs\n");
    // The mesh is no polygon shape: it is not written.
    EXPECT_EQ(ReadFile("copy_parts.obs").find("ground"), std::string::npos);

    ASSERT_EQ(FreeAllRomObjects(), 0);
    ASSERT_EQ(ReadRom("copy_scene.obs"), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(PolygonShapes(), before);
    EXPECT_STREQ(RomFileIds[1].Name, "copy_parts.obs");
}

// The shape text, line by line: the masked flags, several pairs, a line's
// width bytes before its texture, coordinates, null facets passed over.
TEST_F(WritersTest, AShapeIsWrittenInTheReadersOrder) {
    RomObject *sign = FindRomObject("sign");
    sign->Flags |= 0x8000 | SHF_LIT;
    EXPECT_EQ(Written([&](u16 f) { return WriteRomObjectText(f, sign, "board"); }),
              "board\n; sign\n4, -20, 0, 0\t; \n0,0,0,255\n64,0,0,255\n64,64,0,255\n0,64,0,255\n"
              "1\t; \n4,0,0,3\nChecker\nNULL\nPanel\nNULL\nSign\nNULL\n0,1,2,3\n\n");
    EXPECT_EQ(Written([](u16 f) { return WriteRomObjectText(f, FindRomObject("wire"), nullptr); }),
              "wire\n; wire\n2, 0, 0, 0\t; \n0,0,0,200\n0,100,0,100\n1\t; \n2,0,0\n3,7\nRed\n"
              "NULL\n0,1\n\n");
    RomObject *tile = FindRomObject("tile");
    tile->Facets[0].Flags |= 0x0080;
    EXPECT_EQ(Written([&](u16 f) { return WriteRomObjectText(f, tile, nullptr); }),
              "tile\n; tile\n4, 0, 0, 0\t; \n0,0,0,255\n128,0,0,255\n128,0,128,255\n0,0,128,255\n"
              "0\t; \n;Null facet\n\n");
    tile->Facets[0].Flags &= ~0x0080;
    EXPECT_EQ(Written([&](u16 f) { return WriteRomObjectText(f, tile, nullptr); }),
              "tile\n; tile\n4, 0, 0, 0\t; \n0,0,0,255\n128,0,0,255\n128,0,128,255\n0,0,128,255\n"
              "1\t; \n4,0,8192\nChecker\nNULL\n0,1,2,3\n0.000000,0.000000\n0.500000,0.000000\n"
              "0.500000,0.500000\n0.000000,0.500000\n\n");
}

// Shapes chosen by name patterns, in table order.
TEST_F(WritersTest, ShapesAreChosenByTheirNames) {
    const char *include[] = {"p*", "w*", nullptr};
    ASSERT_EQ(WriteRomObjects("some.obs", include, nullptr, "wt"), 0);
    std::vector<std::string> names;
    const std::string text = ReadFile("some.obs");
    for (size_t at = 0; (at = text.find("\n; ", at)) != std::string::npos; at += 3)
        names.push_back(text.substr(at + 3, text.find('\n', at + 3) - at - 3));
    EXPECT_EQ(names, (std::vector<std::string>{"panel", "pyramid", "wire", "wheel"}));
}

// The textures written and read again into an empty table give the same
// textures: colours as indices, or as r, g, b in the RGB colour mode.
TEST_F(WritersTest, TexturesReadBackInBothColourModes) {
    for (bool rgb : {false, true}) {
        SCOPED_TRACE(rgb ? "rgb" : "index");
        if (rgb)
            SystemFlags |= SF_RGB_COLOURS;
        else
            SystemFlags &= ~SF_RGB_COLOURS;
        const std::string before = Textures(rgb);
        // In the data directory, beside the bitmaps the textures name.
        ASSERT_EQ(WriteTextures("3d/copy.tex", 1, "wt"), 0);
        ASSERT_EQ(FreeAllRomObjects(), 0);
        ASSERT_EQ(FreeTextures(0xFFFF), 0);
        HeadlessClearConsole();
        ASSERT_EQ(ReadTextures("3d\\copy.tex", 1, 0), 0);
        EXPECT_EQ(Console(), "");
        EXPECT_EQ(Textures(rgb), before);
    }
}

// Each kind of texture in its lines: a link, a flat colour either way, a
// filter value below zero, all three shiny values, a mapped texture whose
// pixels are no bitmap's, and the last type by its number.
TEST_F(WritersTest, EachKindOfTextureWritesTheLinesItsTypeReads) {
    Texture *glow = FindTexture("Glow");
    SystemFlags &= ~SF_RGB_COLOURS;
    EXPECT_EQ(Written([&](u16 f) { return WriteTexture(f, glow); }),
              Format("Glow 64 2 Red\nTEX_FLAT\n%u\n\n", glow->Colour));
    SystemFlags |= SF_RGB_COLOURS;
    EXPECT_EQ(Written([&](u16 f) { return WriteTexture(f, glow); }),
              "Glow 64 2 Red\nTEX_FLAT\n255,220,0\n\n");
    EXPECT_EQ(Written([](u16 f) { return WriteTexture(f, FindTexture("Chrome")); }),
              "Chrome 0\nTEX_SHINY\n200,200,210\n200,16,4\n\n");
    Texture *glass = FindTexture("Glass");
    glass->Filter[0] = (u8)-12;
    EXPECT_EQ(Written([&](u16 f) { return WriteTexture(f, glass); }),
              "Glass 0\nTEX_FILTER\n-12\n\n");
    Texture *sign = FindTexture("Sign");
    u8 pixels[4] = {};
    sign->Pixels = pixels;
    EXPECT_EQ(Written([&](u16 f) { return WriteTexture(f, sign); }),
              "Sign 0\nTEX_MAP4\nUNKNOWN.BBM\n4\n0.500000,0.500000\n1.000000,0.500000\n"
              "1.000000,1.000000\n0.500000,1.000000\n\n");
    sign->Pixels = sign->PixelsCopy;
    EXPECT_EQ(Written([](u16 f) { return WriteTexture(f, FindTexture("Tint")); }).substr(0, 45),
              "Tint 0\nTEX_MAPCOLOURED\n255,128,0\ntex16.bif\n3\n");
    Texture *red = FindTexture("Red");
    red->Type = TEX_LAST;
    EXPECT_EQ(Written([&](u16 f) { return WriteTexture(f, red); }).substr(0, 10), "Red 0\n32\n2");
}

// The generated scene written and read again: every instance with its shape,
// group, flags, position, parent and turn; rows for a turned matrix come back
// unit rows.
TEST_F(WritersTest, TheGeneratedSceneReadsBackAsItWasWritten) {
    ASSERT_EQ(ReadRamObjects("3d\\scene.trk", -1), 0);
    const std::string before = Instances();
    ASSERT_EQ(WriteRamObjects("copy.trk", nullptr, nullptr, "wt"), 0);
    ASSERT_EQ(DestroyAllRamObjects(0), 0);
    ASSERT_EQ(ReadRamObjects("copy.trk", 0), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Instances(), before);
    for (ObjectListNode *n = ObjectLists[0]; n; n = n->Next)
        for (u16 r = 0; r < 3; ++r) {
            const float *row = n->Object->Matrix.Row[r];
            EXPECT_NEAR(row[0] * row[0] + row[1] * row[1] + row[2] * row[2], 1.0f, 1e-6f)
                << n->Object->Name;
        }
    const std::string text = ReadFile("copy.trk");
    EXPECT_NE(text.find("; ON\ncube 3 -4\ncar 129 3\n0,100,1000\n0,0,-10000\n0,10000,0\n"
                        "10000,0,0\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("; ON\nwheel 3\nwheel1\ncar\n-60,-60,100\n0,0,0\n\n"), std::string::npos);
}

// An instance's lines: its angles while its matrix is unturned, rows once it
// is turned, its flags whenever they are not the bare name's, the shape named
// "NULL" when it has none; the instance itself is not changed.
TEST_F(WritersTest, AnInstanceWritesWhatItsReaderWillTake) {
    struct Case {
        const char *what;
        u32 flags;
        bool turned, shape;
        i8 bright;
        const char *text;
    };
    // Every instance has the angles 10, 20, 30.
    const Case cases[] = {
        {"an unturned matrix", ROF_VISIBLE | ROF_ROWS_GIVEN, false, true, 0,
         "; ON\nwire 2\nrec\n7,-8,9\n10,20,30\n\n"},
        {"a turned matrix", ROF_VISIBLE | ROF_ROTATED, true, true, 0,
         "; ON\nwire 2\nrec 129 0\n7,-8,9\n10000,0,0\n0,0,10000\n0,-10000,0\n\n"},
        {"invisible", 0, false, true, 0, "wire 2\nrec 0 0\n7,-8,9\n10,20,30\n\n"},
        {"no shape", ROF_VISIBLE, false, false, 0, "; ON\nNULL 2\nrec\n7,-8,9\n10,20,30\n\n"},
        {"brightness", ROF_VISIBLE | ROF_SCREEN_FACING, false, true, -3,
         "; ON\nwire 2\nrec 3 -3\n7,-8,9\n10,20,30\n\n"},
    };
    for (const Case &c : cases) {
        RamObject *o = CreateRamObject("rec", "wire");
        ASSERT_NE(o, nullptr);
        o->Flags = c.flags;
        o->Group = 2;
        o->Position = FloatVector{7.9f, -8.9f, 9.2f};
        o->Angles[0] = 10;
        o->Angles[1] = 20;
        o->Angles[2] = 30;
        if (c.turned) MakeRotationMatrix(1024, 0, 0, &o->Matrix);
        if (!c.shape) o->Shape = nullptr;
        o->BrightnessBias = c.bright;
        EXPECT_EQ(Written([&](u16 f) { return WriteRamObject(f, o, nullptr); }), c.text) << c.what;
        EXPECT_EQ(o->Flags, c.flags) << c.what;
        ASSERT_EQ(DestroyAllRamObjects(CurrentObjectList), 0);
    }
}

// Records read back: an invisible instance stays invisible, one without a
// shape is reported and stays without one, angles over an unturned matrix
// turn it as the reader turns by angles.
TEST_F(WritersTest, WrittenRecordsReadBackWithTheirVisibilityShapeAndTurn) {
    RamObject *hidden = CreateRamObject("hidden", "wire");
    hidden->Flags = 0;
    RamObject *empty = CreateRamObject("empty", "wire");
    empty->Shape = nullptr;
    RamObject *angled = CreateRamObject("angled", "wire");
    angled->Angles[1] = 1024;
    angled->Flags |= ROF_ROWS_GIVEN;
    ASSERT_EQ(WriteRamObjects("three.trk", nullptr, nullptr, "wt"), 0);
    ASSERT_EQ(DestroyAllRamObjects(CurrentObjectList), 0);
    ASSERT_EQ(ReadRamObjects("three.trk", 1), 1);
    EXPECT_EQ(Console(), "Error : No such object-  NULL\nError : In file-  three.trk\n");
    EXPECT_EQ(FindRamObject("hidden", 1)->Flags & ROF_VISIBLE, 0u);
    EXPECT_EQ(FindRamObject("empty", 1)->Shape, nullptr);
    Matrix quarter;
    MakeRotationMatrix(0, 1024, 0, &quarter);
    const RamObject *back = FindRamObject("angled", 1);
    EXPECT_EQ(back->Angles[1], 1024);
    for (u16 r = 0; r < 3; ++r)
        for (u16 j = 0; j < 3; ++j) EXPECT_EQ(back->Matrix.Row[r][j], quarter.Row[r][j]);
}

// Instances chosen by name patterns, free records passed over.
TEST_F(WritersTest, InstancesAreChosenByTheirNames) {
    for (const char *name : {"post1", "tree", "post2", "post3"}) CreateRamObject(name, "wire");
    DestroyRamObject("post2", -1);
    const char *exclude[] = {"tree", nullptr};
    ASSERT_EQ(WriteRamObjects("posts.trk", nullptr, exclude, "wt"), 0);
    const std::string text = ReadFile("posts.trk");
    EXPECT_EQ(text, "; ON\nwire\npost3\n0,0,0\n0,0,0\n\n; ON\nwire\npost1\n0,0,0\n0,0,0\n\n");
}

// A file that cannot be made is no success.
TEST_F(WritersTest, AFileThatCannotBeWrittenIsAFailure) {
    Warnings = -1;
    EXPECT_EQ(WriteRamObjects("nodir/x.trk", nullptr, nullptr, "wt"), -1);
    EXPECT_EQ(WriteTextures("nodir/x.tex", 1, "wt"), -1);
    EXPECT_EQ(WriteRomObjects("nodir/x.obs", nullptr, nullptr, "wt"), -1);
    EXPECT_EQ(SetRomFileName(0, "nodir/x.obs"), 0);
    EXPECT_EQ(WriteObjectFile(0, "wt"), -1);
    EXPECT_EQ(WriteObjectFile(FreeRomFileId(), "wt"), -1);
    EXPECT_EQ(WriteObjectFile(MAXROMFILEIDS, "wt"), -1);
}

} // namespace
