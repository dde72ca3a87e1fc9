// Frames drawn through the GL device: a 16- or 32-bit headless window with
// the device, polygons handed to the batch routine directly, and the command
// buffer read back through the device's own decoder.
#pragma once
#include <cstdlib>
#include <cstring>
#include <deque>
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/execute_buffer.h"
#include "tests/engine/render3d/frame_fixture.h"

inline bool operator==(const ExecuteTriangle &a, const ExecuteTriangle &b) {
    return a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3 && a.flags == b.flags;
}
inline bool operator==(const ExecuteLine &a, const ExecuteLine &b) {
    return a.v1 == b.v1 && a.v2 == b.v2;
}

namespace device_test {

using namespace frame_test;

// The device can be used: it is not turned off (QEN_DEVICE=none) and the
// host makes a GL context.
inline bool DeviceUsable() {
    const char *device = getenv("QEN_DEVICE");
    if (device && strcmp(device, "none") == 0) return false;
    return CurrentHost()->glMake() == HOST_OK;
}

// Skips a test without a usable device, unless QEN_REQUIRE_DEVICE is set (the
// test command sets it): then a missing device fails.
#define REQUIRE_DEVICE()                                                                         \
    do {                                                                                         \
        if (!device_test::DeviceUsable()) {                                                      \
            if (getenv("QEN_REQUIRE_DEVICE")) FAIL() << "no GL context";                         \
            GTEST_SKIP() << "no GL context";                                                     \
        }                                                                                        \
    } while (0)

struct Event {
    char kind; // 'S' state, 'T' triangle, 'L' line
    u32 a, b;  // state and value
    ExecuteTriangle triangle;
    ExecuteLine line;
};
struct Decoded {
    i32 result = -1;
    std::vector<ExecuteVertex> vertices;
    std::vector<Event> events;
    std::vector<ExecuteInstruction> headers; // every instruction, in order
    u32 instructionOffset = 0;

    std::vector<std::pair<u32, u32>> States() const {
        std::vector<std::pair<u32, u32>> s;
        for (const Event &e : events)
            if (e.kind == 'S') s.push_back({e.a, e.b});
        return s;
    }
    std::vector<ExecuteTriangle> Triangles() const {
        std::vector<ExecuteTriangle> t;
        for (const Event &e : events)
            if (e.kind == 'T') t.push_back(e.triangle);
        return t;
    }
    std::vector<ExecuteLine> Lines() const {
        std::vector<ExecuteLine> l;
        for (const Event &e : events)
            if (e.kind == 'L') l.push_back(e.line);
        return l;
    }
};

inline Decoded Decode(Window *w) {
    Decoded out;
    DeviceWindow *d = DeviceOf(w);
    if (!d) return out;
    ExecuteSink sink{&out,
                     [](void *c, const ExecuteVertex *v, u32 n) {
                         auto *o = (Decoded *)c;
                         o->vertices.assign(v, v + n);
                     },
                     [](void *c, u32 s, u32 v) {
                         ((Decoded *)c)->events.push_back(Event{'S', s, v, {}, {}});
                     },
                     [](void *c, const ExecuteTriangle *t, u32 n) {
                         for (u32 i = 0; i < n; ++i)
                             ((Decoded *)c)->events.push_back(Event{'T', 0, 0, t[i], {}});
                     },
                     [](void *c, const ExecuteLine *l, u32 n) {
                         for (u32 i = 0; i < n; ++i)
                             ((Decoded *)c)->events.push_back(Event{'L', 0, 0, {}, l[i]});
                     }};
    out.result = DecodeExecuteBuffer(d->Commands, d->CommandBytes, d->Data, sink);
    out.instructionOffset = d->Data.instructionOffset;
    u32 at = d->Data.instructionOffset;
    const u32 end = at + d->Data.instructionLength;
    while (at + 4 <= end) {
        ExecuteInstruction h;
        memcpy(&h, d->Commands + at, 4);
        out.headers.push_back(h);
        at += 4 + (u32)h.size * h.count;
        if (h.opcode == OP_EXIT) break;
    }
    return out;
}

// Polygons whose nodes, vertices and coordinates stay where they were made.
struct PolygonSet {
    std::deque<std::vector<ScreenVertex>> vertices;
    std::deque<std::vector<TCoord>> coords;
    std::deque<PolygonNode> nodes;
    std::vector<HardPolygon> entries;

    HardPolygon &Add(std::vector<ScreenVertex> v, Texture *t, u16 material) {
        vertices.push_back(std::move(v));
        coords.push_back(std::vector<TCoord>(vertices.back().size() + 1, TCoord{0.25f, 0.75f}));
        PolygonNode n{};
        n.VertexCount = (u16)vertices.back().size();
        n.Vertices = vertices.back().data();
        n.Texture = t;
        n.TCoords = coords.back().data();
        nodes.push_back(n);
        entries.push_back(HardPolygon{&nodes.back(), material, 0});
        return entries.back();
    }
};

inline std::vector<ScreenVertex> Fan(u32 n, float z, float x = 40, float y = 40) {
    std::vector<ScreenVertex> v;
    for (u32 i = 0; i < n; ++i) {
        // Points on a circle, all different.
        static const float c[8][2] = {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f},
                                      {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}};
        const float r = 20.0f + (float)(i / 8) * 3.0f;
        v.push_back(Vertex(x + r * c[i % 8][0], y + r * c[i % 8][1], z));
    }
    return v;
}

class DeviceTest : public FrameTest {
  protected:
    u16 Bits() const override { return 16; }
    void SetUp() override {
        REQUIRE_DEVICE();
        FrameTest::SetUp();
        // The device's own bracket; the recording one stays for no test here.
        InstallRasterConverters();
        ASSERT_TRUE(WindowHasDevice(WindowPointer(window)));
    }
    Window *W() { return WindowPointer(window); }
};

} // namespace device_test
