// The command buffer's decoder: every read is checked against the buffer and
// the instruction length, so a bad stream is refused rather than followed.
#include "platform/execute_buffer.h"
#include <cstring>

namespace {

// Walks the instruction area once, checking each header and its records before handing them to the
// sink. Triangles and lines go out as pointers into the caller's buffer, after IndexesFit has
// tested their indexes against the vertex count. Checking and delivery alternate: a stream refused
// at its third instruction has already delivered the first two, so -1 does not mean that the sink
// saw nothing.
bool IndexesFit(const ExecuteTriangle *t, u32 count, u32 vertices) {
    for (u32 i = 0; i < count; ++i)
        if (t[i].v1 >= vertices || t[i].v2 >= vertices || t[i].v3 >= vertices) return false;
    return true;
}

bool IndexesFit(const ExecuteLine *l, u32 count, u32 vertices) {
    for (u32 i = 0; i < count; ++i)
        if (l[i].v1 >= vertices || l[i].v2 >= vertices) return false;
    return true;
}

} // namespace

i32 DecodeExecuteBuffer(const u8 *buffer, u32 size, const ExecuteData &data,
                        const ExecuteSink &sink) {
    if (!buffer) return -1;
    // Sizes are worked out in 64 bits: 0x8000000 vertices of 32 bytes would wrap to 0 in 32 bits
    // and pass. The vertices must end at or before the first instruction.
    const u64 vertexBytes = (u64)data.vertexCount * sizeof(ExecuteVertex);
    const u64 end = (u64)data.instructionOffset + data.instructionLength;
    if (vertexBytes > data.instructionOffset || end > size) return -1;
    // Records are read in place: vertices and primitives must be aligned.
    if ((uintptr_t)buffer % 4) return -1;
    u64 at = data.instructionOffset;
    while (at + sizeof(ExecuteInstruction) <= end) {
        ExecuteInstruction ins;
        memcpy(&ins, buffer + at, sizeof ins);
        at += sizeof ins;
        const u64 bytes = (u64)ins.size * ins.count;
        // The exit is taken before its record bytes are measured, so its size and count are
        // ignored, as is whatever follows it.
        if (ins.opcode == OP_EXIT) return 0;
        if (at + bytes > end) return -1;
        const u8 *records = buffer + at;
        switch (ins.opcode) {
        case OP_PROCESS_VERTICES: {
            if (ins.size != sizeof(ExecuteProcessVertices)) return -1;
            for (u32 i = 0; i < ins.count; ++i) {
                ExecuteProcessVertices p;
                memcpy(&p, records + i * sizeof p, sizeof p);
                if ((u64)p.start + p.count > data.vertexCount) return -1;
                if (sink.vertices)
                    sink.vertices(sink.context, (const ExecuteVertex *)buffer + p.start, p.count);
            }
            break;
        }
        case OP_STATE:
            if (ins.size != sizeof(ExecuteState)) return -1;
            for (u32 i = 0; i < ins.count; ++i) {
                ExecuteState s;
                memcpy(&s, records + i * sizeof s, sizeof s);
                if (sink.state) sink.state(sink.context, s.state, s.value);
            }
            break;
        case OP_TRIANGLE: {
            // These records are cast in place, not copied out; the buffer itself is aligned, so
            // the offset alone decides whether they are.
            if (ins.size != sizeof(ExecuteTriangle) || (at % 4)) return -1;
            const auto *t = (const ExecuteTriangle *)records;
            if (!IndexesFit(t, ins.count, data.vertexCount)) return -1;
            if (ins.count && sink.triangles) sink.triangles(sink.context, t, ins.count);
            break;
        }
        case OP_LINE: {
            if (ins.size != sizeof(ExecuteLine) || (at % 4)) return -1;
            const auto *l = (const ExecuteLine *)records;
            if (!IndexesFit(l, ins.count, data.vertexCount)) return -1;
            if (ins.count && sink.lines) sink.lines(sink.context, l, ins.count);
            break;
        }
        default:
            return -1;
        }
        at += bytes;
    }
    // Fewer than four bytes were left for another header and no exit was met.
    return -1;
}
