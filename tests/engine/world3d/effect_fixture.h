// Scenes of effects and trails: a headless 320 x 240 x 8 window with a real
// viewport over it (eye at the origin looking along +z, 320 pixels to the
// world unit at depth 320), whose AddPolygon records what it is handed; a
// fake clock read through the timer's read hook at 100 ticks a second; the
// random generator seeded.
#pragma once
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/random.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace effect_test {

constexpr u16 WIDTH = 320, HEIGHT = 240;

// A polygon as the viewport's emitter was handed it.
struct Added {
    std::vector<ScreenVertex> vertices;
    Texture *texture;
    u8 shade, tag, extraByte;
    i16 bias;
    u16 flags;
};
inline std::vector<Added> Polygons;

inline i16 RecordPolygon(i16 bias, u16 flags) {
    Polygons.push_back(
        Added{std::vector<ScreenVertex>(CoordListNext, CoordListNext + PolygonVertexCount),
              PolygonTexture, PolygonShade, PolygonTag, PolygonExtraByte, bias, flags});
    return 0;
}

// The clock the effects read.
inline u32 Clock;
inline u32 ReadClock() {
    return Clock;
}

class EffectTest : public QenTest {
  protected:
    // The limits file.
    virtual std::string Limits() const { return "MaxParticles 64\nMaxTrails 528\n"; }

    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_EQ(OpenSystem(0x18), 0);
        WriteFile("config3D.dat", Limits());
        ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
        window = OpenWindow(WIDTH, HEIGHT, 8, 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        view = OpenViewPort(0, 0, 0, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 320, 10, 100000, 0, 0,
                            1000, 0, window, 0, 0, 0);
        ASSERT_NE(view, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(view), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        ASSERT_EQ(ViewPortNoClear(), 0);
        vp = ViewPortPointer(view);
        vp->AddPolygon = RecordPolygon;

        SetTimerFrequency(100);
        RestoreTimer();
        Clock = 1000;
        SetTimerHooks(nullptr, nullptr, ReadClock);
        SeedRandomNumber(1234);

        smoke = Tex("smoke");
        spark = Tex("spark");
        TextureHandles[0] = smoke;
        TextureHandles[1] = spark;
        Polygons.clear();
        Polygons.reserve(4096);
        HeadlessClearConsole();
    }
    void TearDown() override {
        ClearTimerHooks();
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    static Texture *Tex(const char *name) {
        Texture *t = AllocTexture();
        EXPECT_NE(t, nullptr);
        strncpy(t->Name, name, NAMECHARS - 1);
        t->Type = TEX_FLAT;
        return t;
    }

    // One frame: the polygons the viewport's objects add.
    void Frame() {
        Polygons.clear();
        ASSERT_EQ(UpdateViewPort(view), 0);
    }

    // Where a view-space point lands on the screen: 320 pixels a unit at
    // depth 320, from the port's centre.
    float ScreenX(float x, float z) const { return x * 320.0f / z + (float)vp->Port->CentreX; }
    float ScreenY(float y, float z) const { return -y * 320.0f / z + (float)vp->Port->CentreY; }

    static i32 FreeShapes() { return CountFreeRomObjects(); }
    static i32 FreeParticles() {
        i32 n = 0;
        for (i32 i = 0; i < MaxParticles; ++i) n += (Particles[i].Flags & PTF_FREE) != 0;
        return n;
    }
    static i32 FreeEffects() {
        i32 n = 0;
        for (i32 i = 0; i < MaxEffects; ++i) n += (Effects[i].Flags & EFF_FREE) != 0;
        return n;
    }
    static i32 FreeTrailPoints() {
        i32 n = 0;
        for (i32 i = 0; i < MaxTrails; ++i) n += (Trails[i].Flags & TRF_FREE) != 0;
        return n;
    }
    static i32 FreeNodes() {
        i32 n = 0;
        for (ObjectListNode *node = ObjectListFree; node; node = node->Next) ++n;
        return n;
    }
    static i32 InList(const RamObject *o, u16 list) {
        i32 n = 0;
        for (ObjectListNode *node = ObjectLists[list]; node; node = node->Next)
            n += node->Object == o;
        return n;
    }

    // What every record table holds free, to compare before and after.
    struct Census {
        i32 shapes, instances, nodes, effects, particles, trailPoints;
        bool operator==(const Census &) const = default;
    };
    static Census Count() {
        return Census{FreeShapes(),  CountFreeRamObjects(), FreeNodes(),
                      FreeEffects(), FreeParticles(),       FreeTrailPoints()};
    }

    // Runs the call in a child that echoes the console, for the exit code and
    // the report.
    static std::string Console() { return HeadlessConsoleText(); }

    template <typename Call> static void Fatal(Call call) {
        ::Console = 0;
        HeadlessSetEcho(true);
        dup2(2, 1);
        call();
    }

    u16 window = NO_HANDLE;
    u16 view = NO_HANDLE;
    ViewPort *vp = nullptr;
    Texture *smoke = nullptr, *spark = nullptr;
};

} // namespace effect_test
