// The command buffer's decoder refuses a stream it cannot follow safely: one
// that runs past the buffer or its instruction length, has no exit, an
// unknown opcode, a record of the wrong size, or a primitive naming a vertex
// the batch does not have; a good stream is handed on in order.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "platform/execute_buffer.h"

namespace {

// A stream built record by record in an aligned buffer: vertices, then the
// instructions.
struct Stream {
    alignas(8) u8 bytes[512] = {};
    u32 at = 0;
    u32 vertices = 0;

    explicit Stream(u32 vertexCount) : at(vertexCount * sizeof(ExecuteVertex)), vertices(vertexCount) {}
    template <class T> void Put(const T &v) {
        memcpy(bytes + at, &v, sizeof v);
        at += sizeof v;
    }
    void Header(u8 op, u8 size, u16 count) { Put(ExecuteInstruction{op, size, count}); }
    ExecuteData Data() const { return {vertices, vertices * (u32)sizeof(ExecuteVertex), at - vertices * (u32)sizeof(ExecuteVertex)}; }
};

std::string Walk(const Stream &s, const ExecuteData &data, u32 size = 512) {
    std::string log;
    ExecuteSink sink{&log,
                     [](void *c, const ExecuteVertex *, u32 n) { *(std::string *)c += "V" + std::to_string(n); },
                     [](void *c, u32 st, u32 v) {
                         *(std::string *)c += "S" + std::to_string(st) + "=" + std::to_string(v);
                     },
                     [](void *c, const ExecuteTriangle *, u32 n) { *(std::string *)c += "T" + std::to_string(n); },
                     [](void *c, const ExecuteLine *, u32 n) { *(std::string *)c += "L" + std::to_string(n); }};
    const i32 r = DecodeExecuteBuffer(s.bytes, size, data, sink);
    return log + (r == 0 ? " ok" : " refused");
}

// Vertices, one state, a padded triangle instruction, a line, the exit.
Stream Good(u32 vertices = 4) {
    Stream s(vertices);
    s.Header(OP_PROCESS_VERTICES, sizeof(ExecuteProcessVertices), 1);
    s.Put(ExecuteProcessVertices{PROCESS_COPY, 0, 0, vertices, 0});
    s.Header(OP_STATE, sizeof(ExecuteState), 1);
    s.Put(ExecuteState{STATE_SHADE_MODE, SHADE_FLAT});
    if (s.at % 8 == 0) s.Header(OP_TRIANGLE, sizeof(ExecuteTriangle), 0);
    s.Header(OP_TRIANGLE, sizeof(ExecuteTriangle), 2);
    s.Put(ExecuteTriangle{0, 1, 2, TRIANGLE_START});
    s.Put(ExecuteTriangle{0, 2, 3, TRIANGLE_EVEN});
    s.Header(OP_LINE, sizeof(ExecuteLine), 1);
    s.Put(ExecuteLine{3, 0});
    s.Header(OP_EXIT, 0, 0);
    return s;
}

TEST(ExecuteDecodeTest, AGoodStreamIsHandedOnInOrder) {
    const Stream s = Good();
    EXPECT_EQ(Walk(s, s.Data()), "V4S4=1T2L1 ok");
}

TEST(ExecuteDecodeTest, StreamsThatCannotBeFollowedAreRefused) {
    struct Case {
        const char *what;
        Stream stream;
        ExecuteData data;
        u32 size;
    };
    std::vector<Case> cases;
    {
        Stream s = Good();
        ExecuteData d = s.Data();
        d.instructionLength -= 4; // the exit cut off
        cases.push_back({"no exit", s, d, 512});
    }
    {
        Stream s = Good();
        cases.push_back({"past the buffer", s, s.Data(), s.at - 8});
    }
    {
        Stream s = Good();
        ExecuteData d = s.Data();
        d.instructionOffset = 8; // inside the vertices
        cases.push_back({"instructions over the vertices", s, d, 512});
    }
    {
        Stream s(3);
        s.Header(9, 4, 1);
        s.Put(u32{0});
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"unknown opcode", s, s.Data(), 512});
    }
    {
        Stream s(3);
        s.Header(OP_STATE, 4, 1);
        s.Put(u32{0});
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"state record of 4 bytes", s, s.Data(), 512});
    }
    {
        Stream s(3);
        s.Header(OP_TRIANGLE, sizeof(ExecuteTriangle), 1);
        s.Put(ExecuteTriangle{0, 1, 3, TRIANGLE_START});
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"triangle past the vertices", s, s.Data(), 512});
    }
    {
        Stream s(3);
        s.Header(OP_LINE, sizeof(ExecuteLine), 1);
        s.Put(ExecuteLine{7, 0});
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"line past the vertices", s, s.Data(), 512});
    }
    {
        Stream s(3);
        s.Header(OP_PROCESS_VERTICES, sizeof(ExecuteProcessVertices), 1);
        s.Put(ExecuteProcessVertices{PROCESS_COPY, 2, 0, 2, 0});
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"vertices past the count", s, s.Data(), 512});
    }
    {
        Stream s(3);
        s.Header(OP_STATE, sizeof(ExecuteState), 60000); // count far past the end
        s.Header(OP_EXIT, 0, 0);
        cases.push_back({"count past the end", s, s.Data(), 512});
    }
    for (const Case &c : cases) {
        const std::string log = Walk(c.stream, c.data, c.size);
        EXPECT_EQ(log.substr(log.size() - 8), " refused") << c.what << ": " << log;
    }
}

} // namespace
