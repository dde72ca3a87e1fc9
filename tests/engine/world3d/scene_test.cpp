// The generated scene: its lights file and its instances file (with the
// include, the forward parent, matrix rows, detail levels, a cache and a
// repeated name) read over the generated shapes as the game reads them, and
// the tagged copy giving the same tables.
#include <cstdio>
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/trig.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// Reads the generated lights and instances through the engine's own readers and checks the lists
// and records they leave. SetUp installs the data set and loads textures and shapes before any
// test, because instances refer to shapes by name. It then clears the console, so an empty
// Console() later means that the reader under test printed nothing. The plain and tagged forms of
// a file are compared by turning the resulting tables into text after each read.
class SceneTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        // A fatal failure inside a helper returns only from that helper; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ReadShapes();
        HeadlessClearConsole();
    }

    // The generated textures and shapes in a fresh layer opened as the game
    // opens it.
    static void ReadShapes() {
        // The tagged copy's test calls this a second time. Closing first empties the lists and the
        // cache pool, so the next read starts from list 0 again.
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
        ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
    }

    // Names come in list order with repeats kept, so both the reading order and a doubled name can
    // be checked.
    static std::vector<std::string> Names(u16 list) {
        std::vector<std::string> names;
        for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next)
            names.push_back(n->Object->Name);
        return names;
    }
    // Searches the current list, which is the one the latest ReadRamObjects filled, and gives the
    // first match.
    static RamObject *Named(const char *name) { return FindRamObject(name, CurrentObjectList); }

    // Everything the reader sets of every instance of the list, as text.
    static std::string Dump(u16 list) {
        std::string out;
        char line[512];
        auto shapeName = [](const RomObject *s) { return s ? s->Name : "-"; };
        for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next) {
            const RamObject *o = n->Object;
            // Pointers are written as names, as 0 or 1 for present, or as an offset into the pool,
            // because addresses may differ once the layer has been reopened. A missing cache is
            // -1, since offset 0 is a real place in the pool.
            snprintf(line, sizeof line,
                     "%s shape %s group %u bias %d flags %x bright %d at %g,%g,%g angles %u,%u,%u "
                     "parent %s fb %d nb %d cache %ld\n",
                     o->Name, shapeName(o->Shape), o->Group, o->DepthBias, o->Flags,
                     o->BrightnessBias, o->Position.X, o->Position.Y, o->Position.Z, o->Angles[0],
                     o->Angles[1], o->Angles[2], o->Parent ? o->Parent->Name : "-",
                     o->FBrights != nullptr, o->NBrights != nullptr,
                     o->Cache ? (long)(o->Cache - CacheCoordPool) : -1L);
            out += line;
            for (u16 r = 0; r < 3; ++r) {
                snprintf(line, sizeof line, "  %g %g %g %g\n", o->Matrix.Row[r][0],
                         o->Matrix.Row[r][1], o->Matrix.Row[r][2], o->Matrix.Row[r][3]);
                out += line;
            }
            for (u16 l = 0; l < DETAIL_LEVELS; ++l) {
                snprintf(line, sizeof line, "  level %u %s %u\n", l, shapeName(o->DetailShapes[l]),
                         o->DetailDistances[l]);
                out += line;
            }
            // Written as numbers because after a read these bytes no longer hold a name and may
            // not be printable text.
            for (u8 b : o->ParentName) out += std::to_string(b) + " ";
            out += "\n";
        }
        return out;
    }
};

TEST_F(SceneTest, TheLightsFileGivesASunALampAndASpotLightAtTheHeadOfItsList) {
    ASSERT_EQ(ReadLights("3d\\scene.lts"), 0);
    EXPECT_EQ(Console(), "");
    struct Want {
        const char *name;
        u16 flags;
        i32 strength;
        i32 threshold;
        u16 cone;
        ShapePoint direction;
    };
    // The rows follow the list from its head. A cone is a full angle with 4096 units to a turn,
    // and its threshold is 65536 minus the cosine of half of it. For 1024 the half is 512, or 45
    // degrees, giving about 65536 - 46341 = 19195. For 2048 the half is 90 degrees, the cosine is
    // 0 and the threshold is 65536.
    const Want want[] = {
        {"spot", LF_ON | LF_SPOT | LF_REACH, 3000, 65536 - Cos(512), 1024, {0, -1000, 0}},
        {"lamp", LF_ON | LF_REACH, 5000, 0, 0, {0, 0, 0}},
        {"light1", LF_ON | LF_SPOT, 0, 65536, 2048, {0, -25000, 0}},
    };
    const LightListNode *n = LightLists[0];
    for (const Want &w : want) {
        ASSERT_NE(n, nullptr) << w.name;
        const Light *l = n->Light;
        EXPECT_STREQ(l->Name, w.name);
        EXPECT_EQ(l->Flags, w.flags) << w.name;
        EXPECT_EQ(l->Strength, w.strength) << w.name;
        // Only a spot light's cone is compared, so the two zeros in the lamp's row are not
        // checked.
        if (w.flags & LF_SPOT) {
            EXPECT_EQ(l->ConeThreshold, w.threshold) << w.name;
            EXPECT_EQ(l->Cone, w.cone) << w.name;
        }
        // The direction is expected at its full length, not as a unit vector; code that needs a
        // cosine from it has to scale it first.
        EXPECT_EQ(l->Direction.X, w.direction.X) << w.name;
        EXPECT_EQ(l->Direction.Y, w.direction.Y) << w.name;
        EXPECT_EQ(l->Direction.Z, w.direction.Z) << w.name;
        EXPECT_EQ(l->PositionObject, nullptr);
        n = n->Next;
    }
    // The list must end here, so an extra light fails the test even when the first three match.
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(FindLightInList("lamp", 0)->Position.X, 1000.0f);
    EXPECT_EQ(CountFreeLights(), MaxLights - 3);
}

// The same lines in a tagged file give the same lights.
TEST_F(SceneTest, ATaggedLightsFileGivesTheSameLights) {
    auto dump = [] {
        std::string out;
        char line[256];
        for (const LightListNode *n = LightLists[0]; n; n = n->Next) {
            const Light *l = n->Light;
            snprintf(line, sizeof line, "%s %g,%g,%g %g,%g,%g %d %x %d,%d,%d %d %u\n", l->Name,
                     l->Position.X, l->Position.Y, l->Position.Z, l->Target.X, l->Target.Y,
                     l->Target.Z, l->Strength, l->Flags, l->Direction.X, l->Direction.Y,
                     l->Direction.Z, l->ConeThreshold, l->Cone);
            out += line;
        }
        return out;
    };
    ASSERT_EQ(ReadLights("3d\\scene.lts"), 0);
    const std::string plain = dump();
    // 0xFFFF stands for every list, and the result is the number of lights removed. Without this
    // the second dump could still contain the plain file's lights.
    ASSERT_EQ(DestroyLights(0xFFFF), 3);
    TaggedText tagged{FILE_TAG_KEYED, {}};
    const std::string text = ReadFile("3d/scene.lts");
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // Blank lines and lines starting with a semicolon carry no light, so they are left out of
        // the tagged copy.
        if (!line.empty() && line[0] != ';') AddTaggedLine(tagged, line);
    }
    ASSERT_TRUE(WriteTaggedText(dir + "/3d/tagged.lts", tagged));
    ASSERT_EQ(ReadLights("3d/tagged.lts"), 0);
    EXPECT_EQ(dump(), plain);
    EXPECT_EQ(Console(), "");
}

TEST_F(SceneTest, TheInstancesFileGivesTheSceneAndThenItsInclude) {
    // With -1 the reader picks the list itself and returns its number, so 0 here means the first
    // list rather than plain success.
    ASSERT_EQ(ReadRamObjects("3d\\scene.trk", -1), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(CurrentObjectList, 0);
    // wheel1 stands before its parent car, which is the forward reference. The posts come from the
    // included file and follow everything in the main one.
    const std::vector<std::string> order = {"wheel1", "car",    "wheel2", "wheel3", "wheel4",
                                            "driver", "turned", "lod",    "cached", "twin",
                                            "twin",   "post1",  "post2",  "post3"};
    EXPECT_EQ(Names(0), order);
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects - (i32)order.size());

    // The car: a body turned a quarter about y, its wheels and driver carried
    // by it, the first wheel read before it.
    RamObject *car = Named("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Shape, FindRomObject("cube"));
    EXPECT_EQ(car->Group, 3);
    EXPECT_EQ(car->DepthBias, -4);
    EXPECT_EQ(car->BrightnessBias, 3);
    EXPECT_EQ(car->Flags, ROF_VISIBLE | 0x80u | ROF_ROTATED);
    EXPECT_EQ(car->Parent, nullptr);
    EXPECT_EQ(car->Angles[1], 1024);
    Matrix quarter;
    MakeRotationMatrix(0, 1024, 0, &quarter);
    // IsIdentityMatrix answers 0 for an identity matrix and -1 for any other, so this expects a
    // matrix that does turn.
    EXPECT_EQ(IsIdentityMatrix(&car->Matrix), -1);
    // Exact equality is meant: the same angles through the same routine must give the same floats.
    // Only the 3 x 3 rotation part is compared.
    for (u16 r = 0; r < 3; ++r)
        for (u16 j = 0; j < 3; ++j) EXPECT_EQ(car->Matrix.Row[r][j], quarter.Row[r][j]);
    EXPECT_NE(car->NBrights, nullptr); // the cube is lit
    for (const char *name : {"wheel1", "wheel2", "wheel3", "wheel4", "driver"}) {
        RamObject *o = Named(name);
        ASSERT_NE(o, nullptr) << name;
        // For wheel1 this holds only if parent names are resolved after the car has been read too.
        EXPECT_EQ(o->Parent, car) << name;
        EXPECT_EQ(o->Flags, ROF_VISIBLE | ROF_PARENTED | 0x80u) << name;
        EXPECT_EQ(o->Group, 3) << name;
        // The children keep an identity matrix and no ROF_ROTATED flag; the car's quarter turn
        // reaches them through Parent and is not copied into them.
        EXPECT_EQ(IsIdentityMatrix(&o->Matrix), 0) << name;
    }
    EXPECT_EQ(Named("wheel1")->Shape, FindRomObject("wheel"));
    EXPECT_EQ(Named("wheel3")->Position.Z, -100.0f);
    EXPECT_EQ(Named("driver")->Shape, FindRomObject("pyramid"));

    // Matrix rows of 10000 scaled to unit length: the instance is turned as
    // a quarter turn about x turns one.
    RamObject *turned = Named("turned");
    EXPECT_EQ(turned->Flags, ROF_VISIBLE | 0x80u | ROF_ROTATED);
    // Rows given directly leave the angles at 0, so the angles cannot be used to rebuild this
    // matrix.
    EXPECT_EQ(turned->Angles[0], 0);
    // This adds an instance to the current list, so it has to come after the checks of the list's
    // order and of the free count.
    ASSERT_NE(CreateRamObject("byAngles", "panel"), nullptr);
    ASSERT_EQ(SetRamObjectAngles("byAngles", 1024, 0, 0, NO_HANDLE), 0);
    const Matrix &aboutX = Named("byAngles")->Matrix;
    for (u16 r = 0; r < 3; ++r)
        for (u16 j = 0; j < 3; ++j) EXPECT_EQ(turned->Matrix.Row[r][j], aboutX.Row[r][j]);

    // Detail shapes: a distance where the line gives one, else 2000 a level.
    RamObject *lod = Named("lod");
    EXPECT_EQ(lod->Flags, ROF_VISIBLE | ROF_DETAIL_LEVELS | 0x80u);
    const RomObject *cube = FindRomObject("cube");
    // Levels 2 and 3 have distances but no shape. By the rule that takes the first level whose
    // distance is not below the origin's z, an instance at z 1500 uses level 1's cube, while one
    // at 3000 falls to level 2 and has nothing to show.
    const RomObject *shapes[DETAIL_LEVELS] = {cube, cube, nullptr, nullptr};
    const u32 distances[DETAIL_LEVELS] = {1000, 2000, 4000, 9000};
    for (u16 l = 0; l < DETAIL_LEVELS; ++l) {
        EXPECT_EQ(lod->DetailShapes[l], shapes[l]) << l;
        EXPECT_EQ(lod->DetailDistances[l], distances[l]) << l;
    }

    // A cache of the cube's points from the pool, to be filled when drawn.
    RamObject *cached = Named("cached");
    // The stale flag is set from the start because reading only reserves the space; the points in
    // it are not worked out yet.
    EXPECT_EQ(cached->Flags, ROF_VISIBLE | 0x80u | ROF_ROTATED | ROF_CACHED | ROF_CACHE_STALE);
    EXPECT_EQ(cached->Cache, CacheCoordPool);
    // A cube has 8 corners and this is the only cached instance, so its block starts the pool and
    // moves the next free place on by 8.
    EXPECT_EQ(CacheCoordNext - CacheCoordPool, 8);
    EXPECT_EQ(cached->BrightnessBias, -2);
    for (const char *name : {"car", "lod", "twin", "post1"}) EXPECT_EQ(Named(name)->Cache, nullptr);

    // Both records of one name are kept; the name finds the first.
    EXPECT_EQ(Named("twin")->Shape, FindRomObject("sign"));
    EXPECT_EQ(Named("twin")->Position.X, 100.0f);
    // A lookup by name never gets past the first twin, so the second can only be reached by
    // walking the list.
    std::vector<const RamObject *> twins;
    for (const ObjectListNode *n = ObjectLists[0]; n; n = n->Next)
        if (std::string(n->Object->Name) == "twin") twins.push_back(n->Object);
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(twins[0], Named("twin"));
    EXPECT_EQ(twins[1]->Position.X, 200.0f);
    EXPECT_EQ(twins[1]->Shape, FindRomObject("pyramid"));

    const u16 groups[3] = {4, 5, 6};
    for (u16 k = 0; k < 3; ++k) {
        const std::string name = "post" + std::to_string(k + 1);
        EXPECT_EQ(Named(name.c_str())->Group, groups[k]);
        EXPECT_EQ(Named(name.c_str())->Shape, FindRomObject("wire"));
    }

    // Read, the parent names are gone: the bytes are frame slots.
    for (ObjectListNode *n = ObjectLists[0]; n; n = n->Next)
        for (u8 b : n->Object->ParentName) EXPECT_EQ(b, 0) << n->Object->Name;
}

TEST_F(SceneTest, TheTaggedCopyGivesTheSameTables) {
    ASSERT_EQ(ReadRamObjects("3d\\scene.trk", -1), 0);
    const std::string plain = Dump(0);
    // Reopening makes the two dumps comparable: without it the tagged file would go to list 1 and
    // its cache offset would be 8 instead of 0.
    ReadShapes();
    ASSERT_EQ(ReadRamObjects("3d/scene_t.trk", -1), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Dump(0), plain);
    // Two empty dumps would also be equal, so this makes sure that the plain one really held
    // instances.
    EXPECT_NE(plain.find("wheel1 shape wheel"), std::string::npos);
}

// A second read goes to the next empty list and finds its parents there.
TEST_F(SceneTest, EachReadFillsItsOwnListAndFindsParentsInIt) {
    ASSERT_EQ(ReadRamObjects("3d\\scene.trk", -1), 0);
    ASSERT_EQ(ReadRamObjects("3d\\scene.trk", -1), 1);
    EXPECT_EQ(CurrentObjectList, 1);
    RamObject *second = FindRamObject("car", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, FindRamObject("car", 0));
    // Both lists hold a car, so a parent search across all lists could tie this wheel to the first
    // one.
    EXPECT_EQ(FindRamObject("wheel1", 1)->Parent, second);
    // Each read reserves its own 8 points for the cached cube, so two reads make 16.
    EXPECT_EQ(CacheCoordNext - CacheCoordPool, 16);
    // 0xFFFF again means every list; the full free count afterwards shows that both reads gave
    // back all their instances.
    EXPECT_EQ(DestroyAllRamObjects(0xFFFF), 0);
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects);
}

} // namespace
