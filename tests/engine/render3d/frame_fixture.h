// Frames of whole viewports for the renderer's tests: a headless 320 x 240
// window at 8, 16 or 32 bits, the 3D layer opened with a small config3D.dat,
// instances whose shape's draw routine emits scripted screen polygons (Tag =
// the polygon's id) through the viewport's AddPolygon, and converters that
// record what they were handed instead of drawing.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/window.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/hard_scene_double.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "platform/display.h"
#include "platform/host/gl_device.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace frame_test {

constexpr u16 WIDTH = 320, HEIGHT = 240;

// What a recording converter was handed. Path: the table it sits in, or LINE.
constexpr u16 LINE = 2;
struct Drawn {
    u8 id;
    u16 path;
    u16 type;
    const u8 *remap; // CurrentRemapTable at the call
    i32 arg;
};
inline std::vector<Drawn> Log;

template <u16 TABLE, u16 TYPE> void Record(PolygonNode *node, i32 arg) {
    Log.push_back(Drawn{node->Tag, TABLE, TYPE, CurrentRemapTable, arg});
}
inline void RecordLine(PolygonNode *node, i32 arg) {
    Log.push_back(Drawn{node->Tag, LINE, node->Texture ? node->Texture->Type : (u16)0xFFFF,
                        CurrentRemapTable, arg});
}
template <u16 TABLE, size_t... TYPES> void RegisterTable(u32 bytes, std::index_sequence<TYPES...>) {
    (RegisterPolygonConverter(bytes, TABLE, (u16)TYPES, Record<TABLE, (u16)TYPES>), ...);
}
// Every entry of a pixel size records.
inline void RegisterRecorders(u32 bytes) {
    RegisterTable<CONVERTERS_PLAIN>(bytes, std::make_index_sequence<TEX_TYPES>{});
    RegisterTable<CONVERTERS_QUEUED>(bytes, std::make_index_sequence<TEX_TYPES>{});
    RegisterLineConverter(bytes, RecordLine);
}

inline std::vector<u8> DrawnIds() {
    std::vector<u8> ids;
    for (const Drawn &d : Log) ids.push_back(d.id);
    return ids;
}

// A polygon as an instance's draw routine emits it: screen vertices (window
// column, row and view depth) and what the emitter is told.
struct Scripted {
    u8 id;
    std::vector<ScreenVertex> vertices;
    Texture *texture;
    i16 bias = 0;
    u16 flags = 0;
    u8 shade = 255;
};

inline ScreenVertex Vertex(float x, float y, float z) {
    ScreenVertex v{};
    v.X = x, v.Y = y, v.Z = z;
    return v;
}

// An axis-aligned square at one depth.
inline Scripted Quad(u8 id, Texture *texture, float depth, float x = 10, float y = 10,
                     float size = 20) {
    return Scripted{id,
                    {Vertex(x, y, depth), Vertex(x + size, y, depth),
                     Vertex(x + size, y + size, depth), Vertex(x, y + size, depth)},
                    texture};
}

// What each instance emits, by its index in the RAM object table. With a
// group key, the instance first makes a group node there.
struct Script {
    std::vector<Scripted> polygons;
    bool grouped = false;
    i32 groupKey = 0;
};
inline std::vector<Script> Scripts;

inline i16 EmitScript(RamObject *object, LightListNode *, ViewPort *vp) {
    const Script &s = Scripts[(size_t)(object - RamObjects)];
    if (s.grouped) GroupNode = AddPolygonNode(s.groupKey);
    for (const Scripted &p : s.polygons) {
        const u32 n = (u32)p.vertices.size();
        if (CoordListRoom(n) != 0) return -1;
        memcpy((void *)CoordListNext, p.vertices.data(), n * sizeof(ScreenVertex));
        PolygonVertexCount = n;
        PolygonTexture = p.texture;
        PolygonShade = p.shade;
        PolygonTag = p.id;
        PolygonFacet = nullptr;
        PolygonExtraA = PolygonExtraB = 0;
        PolygonExtraByte = 0;
        vp->AddPolygon(p.bias, p.flags);
        CoordListNext += n;
    }
    return 0;
}

class FrameTest : public QenTest {
  protected:
    // The window's pixel depth.
    virtual u16 Bits() const { return 8; }
    // The limits file: small node and vertex lists.
    virtual std::string Limits() const {
        return "MaxPolys 64\nMaxCoords 400\nMaxTextures 40\nMaxRObjects 40\nMaxHardPolygons 700\n";
    }

    // Runs on the fresh platform before the system opens (fake devices). The
    // GL device is offered whatever QEN_DEVICE says: the device path's tests
    // record its batches and make no context; those that draw through GL
    // skip or fail without one (REQUIRE_DEVICE).
    virtual void BeforeOpen() { HeadlessSetDevices({HeadlessDevice{GLDeviceRecord(), {}}}); }
    // Runs once the system and the 3D layer are open, before the window is made.
    virtual void BeforeWindow() {}

    void SetUp() override {
        QenTest::SetUp();
        BeforeOpen();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_EQ(OpenSystem(Bits() == 32 ? 0x10 : 0x18), 0);
        WriteFile("config3D.dat", Limits());
        ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
        BeforeWindow();
        window = OpenWindow(WIDTH, HEIGHT, Bits(), 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        Log.clear();
        Log.reserve(1024);
        Scripts.assign((size_t)MaxRObjects, Script{});
        RegisterRecorders(Bits() / 8);
        RecordHardScenes();
        HeadlessClearConsole();
    }
    void TearDown() override {
        CurrentPalette = nullptr;
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    // A viewport over the whole window, eye at the origin looking along z,
    // current and on.
    u16 OpenView(u16 flags = 0, u16 objectList = 0) {
        u16 h = OpenViewPort(0, 0, 0, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 320, 1, 1000000, 0, 0,
                             1000, 0, window, objectList, 0, flags);
        EXPECT_NE(h, NO_HANDLE);
        EXPECT_EQ(SetCurrentViewPort(h), 0);
        EXPECT_EQ(ViewPortOn(), 0);
        return h;
    }

    Texture *Tex(u16 type, u16 colour = 7, const char *name = "tex") {
        Texture *t = AllocTexture();
        EXPECT_NE(t, nullptr);
        strncpy(t->Name, name, NAMECHARS - 1);
        t->Type = type;
        t->Colour = colour;
        return t;
    }

    // An instance at the end of an object list whose draw routine emits the
    // script.
    RamObject *Instance(Script script, u16 list = 0) {
        RomObject *shape = AllocRomObject();
        RamObject *o = AllocRamObject();
        EXPECT_TRUE(shape && o);
        shape->Draw = EmitScript;
        o->Shape = shape;
        o->Flags |= ROF_VISIBLE;
        Scripts[(size_t)(o - RamObjects)] = std::move(script);
        Append(o, list);
        return o;
    }

    // Links an instance at the end of a list, a node taken from the free chain.
    static void Append(RamObject *o, u16 list) {
        ObjectListNode *node = ObjectListFree;
        ASSERT_NE(node, nullptr);
        ObjectListFree = node->Next;
        if (ObjectListFree) ObjectListFree->Prev = nullptr;
        *node = ObjectListNode{o, nullptr, nullptr};
        ObjectListNode **at = &ObjectLists[list];
        ObjectListNode *prev = nullptr;
        while (*at) prev = *at, at = &(*at)->Next;
        node->Prev = prev;
        *at = node;
    }

    u8 &Pixel8(i32 x, i32 y) {
        Window *w = WindowPointer(window);
        return WGetDrawBuffer(w)[(size_t)y * w->Pitch + x];
    }

    static std::string Console() { return HeadlessConsoleText(); }

    u16 window = NO_HANDLE;
};

} // namespace frame_test
