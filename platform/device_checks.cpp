// Checks of the 3D device for its developers: a texture of the 4-4-4-4 format
// made and freed, a colour fill of the current window, and fans sent through
// the command buffer on their own, outside any frame.
#include <cstring>
#include "engine/core/error.h"
#include "engine/display2d/window.h"
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/gl_functions.h"
#include "platform/host/host.h"

namespace {

constexpr GLsizei CHECK_TEXTURE_SIDE = 64;
constexpr u32 FILL_VALUE = 0xFFFF;
// GL keeps a bounded queue of errors; an unbounded drain could spin on a
// context that keeps reporting one.
constexpr u32 ERROR_DRAIN = 16;

// The fixed triangle, in window pixels.
constexpr float TRIANGLE[3][2] = {{20.0f, 20.0f}, {120.0f, 20.0f}, {20.0f, 120.0f}};

// No fog (its factor in the alpha byte) and no highlight.
constexpr u32 NO_FOG = 0xFF000000;

i32 DrawTriangle(Window *window, const u32 colours[3]) {
    ExecuteVertex v[3];
    for (u32 i = 0; i < 3; ++i)
        v[i] = ExecuteVertex{TRIANGLE[i][0], TRIANGLE[i][1], 0.5f, 1.0f, colours[i], NO_FOG, 0, 0};
    return WExecuteFan(window, v, 3, TRIANGLE_EDGES);
}

void Put(u8 *buffer, u32 *at, const void *record, u32 bytes) {
    memcpy(buffer + *at, record, bytes);
    *at += bytes;
}

} // namespace

i32 WExecuteFan(Window *window, const ExecuteVertex *vertices, u32 count, u16 edges) {
    if (!WindowHasDevice(window) || !vertices || count < 3) return -1;
    if (count > DeviceVertexCapacity() || count > 65535) return -1;
    u32 size = 0;
    u8 *buffer = WLockExecuteBuffer(window, &size);
    if (!buffer) return -1;
    const u32 triangles = count - 2;
    // Vertices, the copy, a pad, the triangles and the exit.
    const u64 need = (u64)count * sizeof(ExecuteVertex) + 3 * sizeof(ExecuteInstruction) +
                     sizeof(ExecuteProcessVertices) + sizeof(ExecuteInstruction) +
                     (u64)triangles * sizeof(ExecuteTriangle);
    if (need > size || triangles > 65535) return -1;

    u32 at = 0;
    Put(buffer, &at, vertices, count * (u32)sizeof(ExecuteVertex));
    const u32 instructions = at;
    const ExecuteInstruction process{OP_PROCESS_VERTICES, sizeof(ExecuteProcessVertices), 1};
    Put(buffer, &at, &process, sizeof process);
    const ExecuteProcessVertices copy{PROCESS_COPY, 0, 0, count, 0};
    Put(buffer, &at, &copy, sizeof copy);
    // The triangle records follow their header 8-byte aligned.
    if (at % 8 == 0) {
        const ExecuteInstruction pad{OP_TRIANGLE, sizeof(ExecuteTriangle), 0};
        Put(buffer, &at, &pad, sizeof pad);
    }
    const ExecuteInstruction header{OP_TRIANGLE, sizeof(ExecuteTriangle), (u16)triangles};
    Put(buffer, &at, &header, sizeof header);
    for (u32 i = 0; i < triangles; ++i) {
        const u16 kind = i ? TRIANGLE_EVEN : TRIANGLE_START;
        const ExecuteTriangle t{0, (u16)(i + 1), (u16)(i + 2), (u16)(kind | edges)};
        Put(buffer, &at, &t, sizeof t);
    }
    const ExecuteInstruction exit{OP_EXIT, 0, 0};
    Put(buffer, &at, &exit, sizeof exit);
    if (WSetExecuteData(window, ExecuteData{count, instructions, at - instructions}) != 0)
        return -1;
    return WExecute(window);
}

i32 WTestTextureSurface() {
    i32 result = -1;
    if (Chosen3DDevice >= 0 && DeviceContextReady()) {
        for (u32 i = 0; i < ERROR_DRAIN && gl.GetError() != GL_NO_ERROR; ++i) {
        }
        GLuint name = 0;
        gl.GenTextures(1, &name);
        if (name) {
            gl.BindTexture(GL_TEXTURE_2D, name);
            // Alpha 0xF000, red 0xF00, green 0xF0, blue 0xF of each 16-bit texel.
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, CHECK_TEXTURE_SIDE, CHECK_TEXTURE_SIDE, 0,
                          GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, nullptr);
            result = gl.GetError() == GL_NO_ERROR ? 0 : -1;
            gl.DeleteTextures(1, &name);
        }
    }
    Printf("\nCreateSurface returned : %d\n\n", result);
    return result;
}

i32 WFillTestRect(i32, i32 x, i32 y, i32 width, i32 height) {
    Window *w = CurrentWindow;
    if (!w || !w->Platform.Surface) return -1;
    i64 x0 = x, y0 = y, x1 = (i64)x + width, y1 = (i64)y + height;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > w->MaxWidth) x1 = w->MaxWidth;
    if (y1 > w->MaxHeight) y1 = w->MaxHeight;
    if (x0 >= x1 || y0 >= y1) return 0;
    const u32 buffer = w->Platform.HasBack ? HOST_BACK : HOST_FRONT;
    return CurrentHost()->surfaceFill(w->Platform.Surface, buffer, (i32)x0, (i32)y0, (i32)x1,
                                      (i32)y1, FILL_VALUE) == HOST_OK
               ? 0
               : -1;
}

i32 WDrawTestTriangle(Window *window) {
    const u32 white[3] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    return DrawTriangle(window, white);
}

i32 WDrawTestTriangle2(Window *window, i32) {
    const u32 corners[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return DrawTriangle(window, corners);
}
