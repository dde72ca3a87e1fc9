// The 3D device's command buffer: a batch's vertices, then instructions, each
// a header and `count` records of `size` bytes. The renderer writes it, the
// device decodes it to GL, and tests read it through the same decoder.
#pragma once
#include "engine/core/qtypes.h"

// An already transformed and lit vertex: screen position, depth 0..1 and its
// reciprocal w, colour and specular as 0xAARRGGBB, texture coordinates.
struct ExecuteVertex {
    float sx, sy, sz, rhw;
    u32 colour;
    u32 specular; // alpha: the fog factor, 255 for none
    float tu, tv;
};
static_assert(sizeof(ExecuteVertex) == 32);

enum : u8 {
    OP_PROCESS_VERTICES = 1,
    OP_STATE = 2,
    OP_TRIANGLE = 3,
    OP_LINE = 4,
    OP_EXIT = 5,
};

struct ExecuteInstruction {
    u8 opcode;
    u8 size; // bytes of one record
    u16 count;
};
static_assert(sizeof(ExecuteInstruction) == 4);

enum : u32 { PROCESS_COPY = 1 };
struct ExecuteProcessVertices {
    u32 flags;
    u16 start;
    u16 destination;
    u32 count;
    u32 reserved;
};
static_assert(sizeof(ExecuteProcessVertices) == 16);

struct ExecuteState {
    u32 state;
    u32 value;
};
static_assert(sizeof(ExecuteState) == 8);

enum : u16 { TRIANGLE_START = 0, TRIANGLE_EVEN = 0x1E };
// The three edges of a triangle marked for an outline fill; the GL device
// fills solid and draws the triangle alike with or without them.
constexpr u16 TRIANGLE_EDGES = 0x700;
struct ExecuteTriangle {
    u16 v1, v2, v3;
    u16 flags;
};
static_assert(sizeof(ExecuteTriangle) == 8);

struct ExecuteLine {
    u16 v1, v2;
};
static_assert(sizeof(ExecuteLine) == 4);

// Render states and their values.
enum : u32 {
    STATE_TEXTURE_HANDLE = 1,
    STATE_TEXTURE_PERSPECTIVE,
    STATE_ZENABLE,
    STATE_SHADE_MODE,
    STATE_ZWRITE_ENABLE,
    STATE_TEXTURE_MAG,
    STATE_TEXTURE_MIN,
    STATE_SRC_BLEND,
    STATE_DEST_BLEND,
    STATE_TEXTURE_MAP_BLEND,
    STATE_CULL_MODE,
    STATE_ZFUNC,
    STATE_DITHER_ENABLE,
    STATE_ALPHA_BLEND_ENABLE,
    STATE_FOG_ENABLE,
    STATE_SUBPIXEL,
    STATE_FOG_COLOUR,
    STATE_COLOUR_KEY_ENABLE,
    STATE_TEXTURE_ADDRESS_U,
    STATE_TEXTURE_ADDRESS_V,
    STATE_WRAP_U,
    STATE_WRAP_V,
    STATE_COUNT
};
enum : u32 {
    SHADE_FLAT = 1,
    SHADE_GOURAUD = 2,
    FILTER_NEAREST = 1,
    FILTER_LINEAR = 2,
    TEXTURE_BLEND_MODULATE = 4,
    ADDRESS_CLAMP = 3,
    CULL_NONE = 1,
    CMP_LESS_EQUAL = 4,
    FACTOR_ZERO = 1,
    FACTOR_ONE,
    FACTOR_SRC_COLOUR,
    FACTOR_INV_SRC_COLOUR,
    FACTOR_SRC_ALPHA,
    FACTOR_INV_SRC_ALPHA,
    FACTOR_DEST_ALPHA,
    FACTOR_INV_DEST_ALPHA,
    FACTOR_DEST_COLOUR,
};

// Where the instructions start and how long they are, beside the vertex count.
struct ExecuteData {
    u32 vertexCount;
    u32 instructionOffset;
    u32 instructionLength;
};

// What a decoder hands on, one routine per kind; any may be null.
struct ExecuteSink {
    void *context;
    void (*vertices)(void *context, const ExecuteVertex *vertices, u32 count);
    void (*state)(void *context, u32 state, u32 value);
    void (*triangles)(void *context, const ExecuteTriangle *triangles, u32 count);
    void (*lines)(void *context, const ExecuteLine *lines, u32 count);
};

// Walks a buffer of size bytes: the vertices once, at the process-vertices
// instruction, then each instruction in order up to the exit. 0, or -1 for a
// stream that runs past the buffer or its instruction length, has no exit,
// an unknown opcode, a record size that is not its kind's, or a primitive
// naming a vertex beyond the count.
i32 DecodeExecuteBuffer(const u8 *buffer, u32 size, const ExecuteData &data,
                        const ExecuteSink &sink);
