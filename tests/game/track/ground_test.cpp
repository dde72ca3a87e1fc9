// The ground under a point: surfaces of the generated circuit's bands, the
// choice among stacked faces, and the surface tags.
#include <cstring>
#include <string>
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/track/ground.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

class GroundTest : public TrackWorldTest {
  protected:
    // Two sections in code and pieces made from a shape text: each piece the
    // shape at the origin in the group given.
    void SmallWorld(const std::string &shapes, const std::vector<std::pair<std::string, u16>> &pieces) {
        UseSections(10);
        WriteFile("g.tex", "road0\nTEX_FLAT\n7\ngras0\nTEX_FLAT\n85\nkerb0\nTEX_FLAT\n27\n"
                           "tree0\nTEX_FLAT\n84\nRoad\nTEX_FLAT\n9\n");
        WriteFile("g.obs", shapes);
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
        ASSERT_EQ(ReadTextures("g.tex", 3, 0), 0);
        ASSERT_EQ(ReadRom("g.obs"), 0);
        const i16 l = OpenObjectList();
        ASSERT_GE(l, 0);
        CurrentObjectList = (u16)l;
        i32 n = 0;
        for (const auto &[shape, group] : pieces) {
            RamObject *o = CreateRamObject(("MapSect" + std::to_string(n++)).c_str(), shape.c_str());
            ASSERT_NE(o, nullptr);
            o->Group = group;
        }
        GroupGround();
    }
};

// A shape of level squares of half-side 1000, one facet each: its height
// and its front and back textures.
struct Layer {
    i32 y;
    const char *front, *back;
};
std::string Squares(const std::string &name, const std::vector<Layer> &layers) {
    std::string points, facets;
    u32 n = 0;
    for (const Layer &l : layers) {
        const std::string h = std::to_string(l.y);
        points += "-1000," + h + ",-1000\n1000," + h + ",-1000\n1000," + h + ",1000\n-1000," + h + ",1000\n";
        facets += "4\n" + std::string(l.front) + "\n" + (l.back ? l.back : l.front) + "\n" + std::to_string(n) +
                  "," + std::to_string(n + 1) + "," + std::to_string(n + 2) + "," + std::to_string(n + 3) + "\n";
        n += 4;
    }
    return name + "\n" + std::to_string(n) + "\n" + points + std::to_string(layers.size()) + "\n" + facets;
}

const i32 ORIGIN[3] = {0, 0, 0};

TEST_F(GroundTest, EachBandOfTheCircuitTellsItsSurfaceAndHeight) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    GroupGround();
    // Points t = 640 ahead of a centre point, or 60 ahead on the narrow kerbs
    // of a bend, whose bands the turn carries sideways further on.
    struct Case {
        i32 section, s, t;
        u32 surface;
    } cases[] = {
        {20, 0, 640, 0x112800},   {20, 1500, 640, 0x5c201},  {20, -1500, 640, 0x5c201},
        {5, 750, 60, 0x116103},   {5, -750, 60, 0x116103},   {5, 1500, 640, 0x3c202},
        {5, -1500, 640, 0x5c201}, {12, -1500, 640, 0x3c202}, {12, 1500, 640, 0x5c201},
        {24, 750, 640, 0x5c201},  {32, 750, 60, 0x116103},   {32, 1500, 640, 0x5c201},
        {100, 900, 640, 0x5c201}, {100, 2000, 640, 0x112800}, {100, 3600, 640, 0x5c201},
        {0, 2000, 640, 0x112800}, {1, -640, 640, 0x112800},  {45, 0, 640, 0x112800},
        {94, 1500, 640, 0x112800}, {93, 1500, 640, 0x5c201},
    };
    for (const Case &c : cases) {
        i32 p[3];
        ModelPoint(model, c.section, c.s, c.t, p);
        i16 section = (i16)((c.section + 2) % model.N);
        u32 surface = 0;
        i32 brightness = -1;
        const i32 height = FindGroundUnder(0, p, &section, p[1], 1, &surface, 4, &brightness);
        const i32 y0 = model.centre[c.section].Y, y1 = model.centre[(c.section + 1) % model.N].Y;
        EXPECT_EQ(section, c.section) << c.section << " " << c.s;
        EXPECT_EQ(surface, c.surface) << c.section << " " << c.s;
        EXPECT_GE(height, std::min(y0, y1)) << c.section;
        EXPECT_LE(height, std::max(y0, y1)) << c.section;
        if (y0 == y1) EXPECT_EQ(height, y0);
        EXPECT_GE(brightness, 0);
    }
    // Probed from a section too far off with the mask of one section.
    i32 p[3];
    ModelPoint(model, 20, 0, 640, p);
    i16 section = 23;
    EXPECT_EQ(FindGroundUnder(0, p, &section, p[1], 1, nullptr, 1, nullptr), GROUND_NOT_FOUND);
    EXPECT_EQ(section, 23);
    section = 21;
    EXPECT_EQ(FindGroundUnder(0, p, &section, p[1], 1, nullptr, 1, nullptr), p[1]);
    EXPECT_EQ(section, 20);
}

// Only the pieces near the section are probed, in the group's order: the
// same piece and hits as the engine's walk over every member, whether the
// pieces are found by the walk or by the index of pieces by section.
TEST_F(GroundTest, TheNearPiecesGiveWhatTheWholeWalkGives) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    GroupGround();
    for (bool indexed : {false, true}) {
        if (indexed) ASSERT_EQ(IndexGroundPieces(), 0);
        u32 compared = 0, found = 0;
        for (i32 i = 0; i < model.N; i += 3)
            for (i32 s : {-3000, -2000, -700, 0, 900, 2500, 3700})
                for (i32 t : {0, 640, 1279})
                    for (i32 from : {0, 1, 4, 5, 54, -1})
                        for (u16 mask : {1, 4, 54, 55}) {
                            i32 p[3];
                            ModelPoint(model, i, s, t, p);
                            const i16 start = (i16)((i + from + model.N) % model.N);
                            const float at[3] = {(float)p[0], (float)p[1], (float)p[2]};
                            const i16 group = (i16)(start + 1), count = (i16)model.N, most = (i16)mask;
                            const intptr_t args[4] = {(intptr_t)at, (intptr_t)&group, (intptr_t)&count,
                                                      (intptr_t)&most};
                            const u16 walked = ForEachRamObjectInGroupSlot(
                                (i16)MapSectGroup, (GroupMemberRoutine)FindGroundHits, 5, args, 1);
                            const GroundHitList hits = GroundHits;
                            i16 section = start;
                            const i32 height = FindGroundUnder(0, p, &section, p[1], 0, nullptr, mask, nullptr);
                            ++compared;
                            const std::string where = std::to_string(i) + " " + std::to_string(s) + " " +
                                                      std::to_string(t) + " " + std::to_string(from) + " " +
                                                      std::to_string(mask) + (indexed ? " indexed" : "");
                            if (walked == 65535) {
                                EXPECT_EQ(height, GROUND_NOT_FOUND) << where;
                                EXPECT_EQ(section, start);
                                continue;
                            }
                            ++found;
                            EXPECT_EQ(section, walked - 1) << where;
                            ASSERT_EQ(GroundHits.Count, hits.Count) << where;
                            for (i32 k = 0; k < hits.Count; ++k) {
                                EXPECT_EQ(GroundHits.Heights[k], hits.Heights[k]) << where;
                                EXPECT_EQ(GroundHits.Brightness[k], hits.Brightness[k]) << where;
                                EXPECT_EQ(GroundHits.Facets[k], hits.Facets[k]) << where;
                                EXPECT_EQ(GroundHits.Front[k], hits.Front[k]) << where;
                            }
                        }
        EXPECT_GT(found, compared / 3);
        EXPECT_LT(found, compared);
    }
    FreeGroundIndex();
}

// Pieces out of section order, two in one section and stacked over the same
// place, on a lap of ten sections: the index hands the first of the near
// pieces in the group's order (the last made comes first), as the walk does,
// with the probe's own reach across the line.
TEST_F(GroundTest, TheIndexKeepsTheGroupsOrder) {
    SmallWorld(Squares("high", {{300, "road0"}}) + Squares("low", {{100, "gras0"}}) +
                   Squares("mid", {{200, "kerb0"}}),
               {{"mid", 3}, {"low", 1}, {"high", 2}, {"high", 1}, {"low", 9}});
    struct Case {
        i16 from;
        u16 mask;
        i32 section, height;
    } cases[] = {
        {0, 3, 8, 100},  // group 9, three away across the line, comes before group 1
        {0, 1, 0, 300},  // of group 1's two pieces the one first in the group
        {0, 2, 0, 300},
        {1, 0, 1, 300},  // only group 2
        {2, 0, 2, 200},  // only group 3
        {7, 1, 8, 100},  // group 9 alone
        {5, 1, 5, GROUND_NOT_FOUND},
    };
    for (bool indexed : {false, true}) {
        if (indexed) ASSERT_EQ(IndexGroundPieces(), 0);
        for (const Case &c : cases) {
            i16 section = c.from;
            const i32 height = FindGroundUnder(0, ORIGIN, &section, 0, 0, nullptr, c.mask, nullptr);
            EXPECT_EQ(height, c.height) << c.from << " " << c.mask << " " << indexed;
            EXPECT_EQ(section, c.section) << c.from << " " << c.mask << " " << indexed;
        }
    }
    FreeGroundIndex();
}

TEST_F(GroundTest, TheFaceNearestTheReferenceWins) {
    struct Case {
        const char *what;
        std::vector<Layer> layers;
        i16 want;
        i32 height;
        u32 surface;
    } cases[] = {
        {"bridge", {{0, "gras0"}, {4700, "road0"}}, 1, 4700, 0x112800},
        {"bridge listed deck first", {{4700, "road0"}, {0, "gras0"}}, 1, 4700, 0x112800},
        {"only hit 1000 away", {{4000, "road0"}}, 1, GROUND_NONE, 0},
        {"only hit 999 away", {{4001, "road0"}}, 1, 4001, 0x112800},
        {"far hit first, then nearer", {{4100, "road0"}, {4600, "kerb0"}, {4300, "gras0"}}, 1, 4600, 0x116103},
        {"any face without the surface", {{4900, "tree0"}, {4500, "gras0"}}, 0, 4900, 0},
        {"ground faces only with it", {{4900, "tree0"}, {4500, "gras0"}}, 1, 4500, 0x5c201},
        {"front and back together", {{4800, "kerb0", "road0"}}, 1, 4800, 0x116103 | 0x112800},
        {"a tag in the wrong case", {{4800, "Road"}}, 1, GROUND_NONE, 0},
    };
    for (const Case &c : cases) {
        CloseWorld();
        SmallWorld(Squares("piece", c.layers), {{"piece", 1}});
        i16 section = 0;
        u32 surface = 77;
        EXPECT_EQ(FindGroundUnder(0, ORIGIN, &section, 5000, c.want, &surface, 4, nullptr), c.height) << c.what;
        if (c.want) EXPECT_EQ(surface, c.surface) << c.what;
        if (!c.want) EXPECT_EQ(surface, 77u) << c.what;
    }
}

TEST_F(GroundTest, PiecesFarFromTheSectionAreNotFound) {
    SmallWorld(Squares("ground", {{0, "gras0"}}), {{"ground", 6}});
    i16 section = 0;
    u32 surface = 5;
    // Group 6 is five sections from section 0's group 1.
    EXPECT_EQ(FindGroundUnder(0, ORIGIN, &section, 0, 1, &surface, 4, nullptr), GROUND_NOT_FOUND);
    EXPECT_EQ(section, 0);
    EXPECT_EQ(surface, 0u);
    section = 1;
    EXPECT_EQ(FindGroundUnder(0, ORIGIN, &section, 0, 1, &surface, 4, nullptr), 0);
    EXPECT_EQ(section, 5);
    const i32 away[3] = {5000, 0, 0};
    EXPECT_EQ(FindGroundUnder(0, away, &section, 0, 1, &surface, 4, nullptr), GROUND_NOT_FOUND);
    // Without a landscape group nothing is ever found.
    FreeRamObjectGroup((i16)MapSectGroup);
    MapSectGroup = 0xFFFF;
    EXPECT_EQ(FindGroundUnder(0, ORIGIN, &section, 0, 1, &surface, 4, nullptr), GROUND_NOT_FOUND);
}

TEST(SurfaceTags, EveryTagAndItsWord) {
    const struct {
        const char *tag;
        u32 surface;
    } cases[] = {
        {"PITR", 0x112800}, {"road", 0x112800}, {"ROAD", 0x112800}, {"kerb", 0x116103}, {"KERB", 0x116103},
        {"gras", 0x5c201},  {"GRAS", 0x5c201},  {"mudd", 0x9c201},  {"MUDD", 0x9c201},  {"conc", 0x112803},
        {"CONC", 0x112803}, {"pave", 0x117000}, {"PAVE", 0x117000}, {"grav", 0x3c202},  {"GRAV", 0x3c202},
        {"road0", 0x112800}, {"Road", 0},       {"pitr", 0},        {"roa", 0},         {"", 0},
        {"post0", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(SurfaceTypeOfTag(c.tag), c.surface) << c.tag;
    EXPECT_EQ(SurfaceTypeOfTag(nullptr), 0u);
    char text[5] = "xxxx";
    EXPECT_TRUE(SurfaceTagText(text, "grass0"));
    EXPECT_STREQ(text, "gras");
    EXPECT_FALSE(SurfaceTagText(text, nullptr));
    EXPECT_STREQ(text, "");
}

} // namespace
