// Shared set-up of the 3D layer tests: an open system on the headless display,
// serious reports answered, the layer closed again after each test, and the
// game's call of Open3d.
#pragma once
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"

// A point of a shape, as the reader stores one.
inline RomCoord RomPoint(i16 x, i16 y, i16 z, u8 bright = 255) {
    RomCoord p{};
    p.X = x, p.Y = y, p.Z = z;
    p.Brightness = bright;
    return p;
}

class World3dTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        // Serious reports wait for a key: answer each with space.
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
    }
    void TearDown() override {
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    static i16 OpenDefaults(const char *limitsFile = nullptr) {
        return Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, limitsFile);
    }
    // The arguments the game passes.
    static i16 OpenAsGame(const char *limitsFile) {
        return Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, limitsFile);
    }

    // The generated data set in the test's folder, read from there through the
    // data directory with its palette current.
    void UseDataSet() {
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        SystemFlags |= SF_DATA_DIRECTORY;
    }

    static std::string Console() { return HeadlessConsoleText(); }

    // A polygon shape built straight into the tables, as the reader leaves one:
    // every face drawn, with the textures given.
    static RomObject *BuildShape(const std::vector<RomCoord> &points,
                                 const std::vector<std::vector<u16>> &faces, Texture *front,
                                 Texture *back = nullptr) {
        RomObject *s = AllocRomObject();
        s->Kind = SHAPE_POLYGON;
        s->Coords = RomCoordNext;
        for (const RomCoord &p : points) *RomCoordNext++ = p;
        s->PointCount = (u16)points.size();
        s->Facets = FacetNext;
        for (const std::vector<u16> &face : faces) {
            Facet f{};
            for (size_t k = 0; k < face.size(); ++k) f.Points[k] = face[k];
            f.PointCount = (u8)face.size();
            f.Front = front;
            f.Back = back;
            f.Flags = FF_DRAWN;
            *FacetNext++ = f;
        }
        s->FacetCount = (u16)faces.size();
        return s;
    }

    // Every limit and setting, in the order of the limits file's keys.
    static std::vector<i32> AllLimits() {
        return {MaxRomCoords,
                MaxFacets,
                MaxTextures,
                MaxObjects,
                MaxTTextures,
                MaxRObjects,
                MaxLights,
                MaxPolys,
                MaxCoords,
                MaxPoints,
                MaxBrights,
                MaxCollisionVols,
                MeshNum,
                MeshX,
                MeshY,
                MaxLightStrength,
                MaxBinaryTreeNodes,
                HorizonCurveTop,
                HorizonCurveBottom,
                DefaultHorizonDetail,
                DefaultHorizonOffset,
                DefaultHorizonShift,
                AmbientLight,
                MaxHardPolygons,
                MaxTCoords,
                MaxCacheCoords,
                MaxEffects,
                MaxParticles,
                MaxTrails};
    }
};

// The layer's defaults and what the game's call leaves, in AllLimits order.
inline const std::vector<i32> DEFAULT_LIMITS = {
    20000,    10000, 500,   1000, 256, 1000, 50, 2000, 5000, 256,  256,  256, 0,  0, 0,
    10000000, 256,   32768, 8192, 0,   0,    2,  16,   2000, 1024, 1024, 8,   32, 16};
inline const std::vector<i32> GAME_LIMITS = {
    30000,    12000, 3000,  1200, 1512, 2000, 50, 2500, 10000, 256,  256,  256, 0,  0, 0,
    10000000, 256,   32768, 8192, 0,    0,    2,  16,   2000,  1024, 1024, 8,   32, 16};
