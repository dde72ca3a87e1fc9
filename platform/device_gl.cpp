// The 3D device on GL: the process's context made at first use, each window's
// framebuffer and buffers, and a batch's command buffer decoded into draws.
// The window's memory stays the picture: a scene's first batch sends the port
// rectangle up, the scene's end reads it back in the window's format.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/window.h"
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/display.h"
#include "platform/gl_functions.h"
#include "platform/platform.h"

namespace {

// The most vertices of a polygon the device widens (a clipped polygon has
// far fewer); a larger one is drawn as it is.
constexpr u32 MAX_WIDENED = 64;

const char *const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec4 specular;
layout(location = 3) in vec2 uv;
uniform vec2 size;
uniform int lines;
flat out vec4 flatColour;
noperspective out vec4 smoothColour;
flat out vec3 flatSpecular;
noperspective out vec3 smoothSpecular;
noperspective out float fog;
out vec2 perspectiveUv;
noperspective out vec2 linearUv;
void main() {
    // The engine's rasteriser takes a polygon's vertex at its whole pixel
    // (truncated) and that pixel's top-left corner: rows a <= y < b of an
    // edge from row a to row b are drawn, each sampled half a row in. A
    // triangle on pixel corners covers the same rows under GL's pixel-centre
    // rule and samples where the rasteriser does. A line joins the centres
    // of its two whole pixels, as the rasteriser's outlines do. Rows go down
    // from the first row of the framebuffer, as they do in memory.
    float w = 1.0 / position.w;
    vec2 at = trunc(position.xy) + (lines != 0 ? 0.5 : 0.0);
    vec2 ndc = at / size * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (position.z * 2.0 - 1.0) * w, w);
    flatColour = colour;
    smoothColour = colour;
    flatSpecular = specular.rgb;
    smoothSpecular = specular.rgb;
    fog = specular.a;
    perspectiveUv = uv;
    linearUv = uv;
}
)";

// Interpolation qualifiers are fixed when the shader compiles, so flat and smooth values both
// arrive and uniforms pick between them. Specular is added after texturing and clamped before fog
// is mixed in. A fog value of 1 leaves the colour alone and 0 gives pure fogColour. Keying drops a
// texel only when its filtered alpha is exactly 0.
const char *const FRAGMENT_SHADER = R"(#version 330 core
flat in vec4 flatColour;
noperspective in vec4 smoothColour;
flat in vec3 flatSpecular;
noperspective in vec3 smoothSpecular;
noperspective in float fog;
in vec2 perspectiveUv;
noperspective in vec2 linearUv;
uniform int textured;
uniform int keyed;
uniform int gouraud;
uniform int perspective;
uniform int fogOn;
uniform int alphaFromTexture;
uniform vec4 fogColour;
uniform sampler2D picture;
out vec4 result;
void main() {
    vec4 c = gouraud != 0 ? smoothColour : flatColour;
    vec3 s = gouraud != 0 ? smoothSpecular : flatSpecular;
    if (textured != 0) {
        vec4 t = texture(picture, perspective != 0 ? perspectiveUv : linearUv);
        if (keyed != 0 && t.a == 0.0) discard;
        c = vec4(c.rgb * t.rgb, alphaFromTexture != 0 ? t.a : c.a);
    }
    c.rgb = min(c.rgb + s, vec3(1.0));
    if (fogOn != 0) c.rgb = mix(fogColour.rgb, c.rgb, fog);
    result = c;
}
)";

// Indexes both UNIFORM_NAMES and C.uniforms, so a new entry needs its name at the same position in
// that table; UNIFORMS must stay last because it is the count.
enum Uniform { U_SIZE, U_TEXTURED, U_KEYED, U_GOURAUD, U_PERSPECTIVE, U_FOG_ON, U_ALPHA,
               U_FOG_COLOUR, U_PICTURE, U_LINES, UNIFORMS };
const char *const UNIFORM_NAMES[UNIFORMS] = {"size",   "textured",         "keyed",
                                             "gouraud", "perspective",     "fogOn",
                                             "alphaFromTexture", "fogColour", "picture",
                                             "lines"};

// One record for the whole process, shared by every device window. Being static it starts at zero,
// meaning not tried, not ready and not reported.
struct ContextState {
    u32 tried;  // the context was asked for once: success or failure stays
    u32 ready;
    u32 made;   // contexts made by this process
    u32 reported; // a failure was reported
    GLuint program;
    // Locations in the order of Uniform, valid only after MakeProgram has succeeded.
    GLint uniforms[UNIFORMS];
};
ContextState C;

// The states of a batch as its stream sets them.
struct DrawState {
    // Indexed by the STATE_ numbers. OnState writes here and Apply reads it at the next draw, so a
    // change costs no GL call by itself.
    u32 values[STATE_COUNT];
};

// The context pointer handed to the sink callbacks of the second pass, the one that draws.
struct Decoding {
    DeviceWindow *d;
    DrawState s;
    // The next free place in d->Indices, counted in indices and not in bytes; Draw moves it on.
    u32 indexAt;
    // Set when the vertices do not fit. Later draws of the batch are then skipped and WExecute
    // returns -1.
    bool failed;
};

// Returns 0 on failure, after printing the log and deleting the shader, so callers need only test
// the name.
GLuint Compile(GLenum kind, const char *source) {
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512];
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Printf("Device shader : %s\n", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Needs a current context and loaded GL functions, which is why DeviceContextReady calls it last.
bool MakeProgram() {
    GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!vs || !fs) return false;
    C.program = gl.CreateProgram();
    gl.AttachShader(C.program, vs);
    gl.AttachShader(C.program, fs);
    gl.LinkProgram(C.program);
    // GL keeps a shader alive while it is attached to a program, so deleting both here only ties
    // their lifetime to the program's.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(C.program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    // A uniform that the linker dropped gets location -1, and GL ignores writes to that location.
    for (u32 i = 0; i < UNIFORMS; ++i)
        C.uniforms[i] = gl.GetUniformLocation(C.program, UNIFORM_NAMES[i]);
    return true;
}

// Every window loses its device: the engine's rasteriser draws them from now on.
void GoDeviceless() {
    for (Window *w : Windows)
        if (w && w->Platform.Device) {
            // Freeing clears the record and makes it available to another window, so the pointers
            // to it below must be cleared as well. ZBuffer points at the same record as Device.
            FreeDeviceWindow((DeviceWindow *)w->Platform.Device);
            w->Platform.Device = nullptr;
            w->Platform.ZBuffer = nullptr;
            w->Flags &= (u16)~WF_ZBUFFER;
        }
    SystemFlags &= ~SF_TEXTURES_ON_DEVICE;
}

// Runs once for each window, at its first batch, with the context current. Ready is set only at
// the very end, so FreeDeviceWindow and WClearZBuffer touch GL objects only when the whole set
// exists.
bool MakeWindowObjects(DeviceWindow *d) {
    if (d->Ready) return true;
    const u32 pixels = (u32)d->Width * d->Height;
    // A window without pixels still asks for 4 bytes, so the size requested is not zero.
    d->Rgba = (u8 *)QMalloc(pixels ? pixels * 4 : 4, "Device picture");
    // One 16-bit index for every two bytes of commands: 4096 bytes give room for 2048 indices.
    // OnTriangles and OnLines check each run against this limit before writing.
    d->IndexCapacity = d->CommandBytes / 2;
    d->Indices = (u16 *)QMalloc(d->IndexCapacity * 2, "Device indices");
    d->Vertices = (ExecuteVertex *)QMalloc(DeviceVertexCapacity() * (u32)sizeof(ExecuteVertex),
                                           "Device vertices");
    if (!d->Rgba || !d->Indices || !d->Vertices) return false;
    gl.GenFramebuffers(1, &d->Framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->Framebuffer);
    gl.GenTextures(1, &d->Colour);
    gl.BindTexture(GL_TEXTURE_2D, d->Colour);
    // Only storage is made here; the texels are undefined until Upload fills the port rectangle.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d->Width, d->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  nullptr);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->Colour, 0);
    if (d->Z) {
        gl.GenRenderbuffers(1, &d->Depth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, d->Depth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, d->Width, d->Height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->Depth);
    }
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // The depth buffer starts at 1.0, the farthest value, which lets WClearZBuffer skip a window
    // that is not Ready. glClear obeys the depth mask, so writing must be turned on first.
    if (d->Z) {
        gl.DepthMask(GL_TRUE);
        gl.ClearDepth(1.0);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    gl.GenVertexArrays(1, &d->VertexArray);
    // The vertex array records the attribute layout and the index buffer binding made below, so it
    // has to be bound before either.
    gl.BindVertexArray(d->VertexArray);
    gl.GenBuffers(1, &d->VertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->VertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)DeviceVertexCapacity() * sizeof(ExecuteVertex),
                  nullptr, GL_STREAM_DRAW);
    // The offsets follow ExecuteVertex: four floats of position at 0, two packed colours at 16 and
    // 20, two floats of uv at 24. A change to that struct must be repeated here.
    const GLsizei stride = sizeof(ExecuteVertex);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, (void *)0);
    // GL_BGRA reads the bytes as blue, green, red, alpha, which is a 0xAARRGGBB word on a
    // little-endian machine, and hands the shader rgba. GL accepts this order only with
    // normalisation on, so a byte of 255 arrives as 1.0.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void *)16);
    gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void *)20);
    gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void *)24);
    for (GLuint i = 0; i < 4; ++i) gl.EnableVertexAttribArray(i);
    gl.GenBuffers(1, &d->IndexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->IndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)d->IndexCapacity * 2, nullptr,
                  GL_STREAM_DRAW);
    d->Ready = 1;
    return true;
}

// Memory pixels widened to 8 bits a component by repeating their top bits,
// so that narrowing them again gives the same pixel.
inline u32 Widen5(u32 v) { return v << 3 | v >> 2; }
// For example 63 becomes 252 | 3 = 255, and 33 becomes 132 | 2 = 134, which ReadBack's shift by 2
// turns into 33 again. Pixels no batch touches therefore survive the round trip.
inline u32 Widen6(u32 v) { return v << 2 | v >> 4; }

// Copies the port rectangle from window memory into the colour texture, so that batches blend over
// the picture already there. Rows are not flipped: the first row of memory is row 0 of the
// framebuffer, as the vertex shader assumes. SetRectangle must have left a rectangle that is not
// empty.
void Upload(Window *w, DeviceWindow *d) {
    u8 *memory = WGetDrawBuffer(w);
    if (!memory) return;
    // Both corners belong to the rectangle, hence the one added: X0 = 10 and X1 = 19 are 10
    // columns.
    const u32 width = (u32)(d->X1 - d->X0 + 1), height = (u32)(d->Y1 - d->Y0 + 1);
    const bool is555 = w->PixelBytes == 2 && (SystemFlags & SF_SHOW_555);
    u8 *out = d->Rgba;
    for (u32 y = 0; y < height; ++y) {
        // The cast to size_t keeps the row offset from being computed in 32 bits.
        const u8 *row = memory + (size_t)(d->Y0 + y) * w->Pitch + (size_t)d->X0 * w->PixelBytes;
        for (u32 x = 0; x < width; ++x, out += 4) {
            u32 r, g, b;
            if (w->PixelBytes == 2) {
                // Read byte by byte, low byte first, so the row needs no particular alignment.
                const u32 p = row[2 * x] | row[2 * x + 1] << 8;
                if (is555)
                    r = Widen5(p >> 10 & 31), g = Widen5(p >> 5 & 31), b = Widen5(p & 31);
                else
                    r = Widen5(p >> 11), g = Widen6(p >> 5 & 63), b = Widen5(p & 31);
            } else {
                // Any pixel size other than 2 is handled as 4 bytes: blue, green, red and one
                // unused.
                b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
            }
            // Memory holds no alpha, so the picture goes up opaque; blend factors that use
            // destination alpha then start from 1.
            out[0] = (u8)r, out[1] = (u8)g, out[2] = (u8)b, out[3] = 255;
        }
    }
    gl.BindTexture(GL_TEXTURE_2D, d->Colour);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, d->X0, d->Y0, (GLsizei)width, (GLsizei)height, GL_RGBA,
                     GL_UNSIGNED_BYTE, d->Rgba);
}

// The reverse of Upload over the same rectangle, using the same Rgba block as staging.
// glReadPixels waits for the draws before it to finish, so this is done once at the end of a scene
// and not after each batch.
void ReadBack(Window *w, DeviceWindow *d) {
    u8 *memory = WGetDrawBuffer(w);
    if (!memory) return;
    const u32 width = (u32)(d->X1 - d->X0 + 1), height = (u32)(d->Y1 - d->Y0 + 1);
    // A batch for another window may have bound its own framebuffer since this one was drawn.
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->Framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(d->X0, d->Y0, (GLsizei)width, (GLsizei)height, GL_RGBA, GL_UNSIGNED_BYTE,
                  d->Rgba);
    const bool is555 = w->PixelBytes == 2 && (SystemFlags & SF_SHOW_555);
    const u8 *in = d->Rgba;
    for (u32 y = 0; y < height; ++y) {
        u8 *row = memory + (size_t)(d->Y0 + y) * w->Pitch + (size_t)d->X0 * w->PixelBytes;
        for (u32 x = 0; x < width; ++x, in += 4) {
            const u32 r = in[0], g = in[1], b = in[2];
            if (w->PixelBytes == 2) {
                // Low bits are cut and not rounded, which is what undoes Widen5 and Widen6. In
                // 565, red 255, green 134 and blue 0 give 31 << 11 | 33 << 5 = 0xFC20.
                const u32 p = is555 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                                    : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
                row[2 * x] = (u8)p, row[2 * x + 1] = (u8)(p >> 8);
            } else {
                // A pixel drawn is 0x00RRGGBB; one left alone keeps every byte.
                if (row[4 * x] != b || row[4 * x + 1] != g || row[4 * x + 2] != r)
                    row[4 * x] = (u8)b, row[4 * x + 1] = (u8)g, row[4 * x + 2] = (u8)r,
                    row[4 * x + 3] = 0;
            }
        }
    }
}

GLenum Factor(u32 f) {
    switch (f) {
    case FACTOR_ZERO: return GL_ZERO;
    case FACTOR_SRC_COLOUR: return GL_SRC_COLOR;
    case FACTOR_INV_SRC_COLOUR: return GL_ONE_MINUS_SRC_COLOR;
    case FACTOR_SRC_ALPHA: return GL_SRC_ALPHA;
    case FACTOR_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case FACTOR_DEST_ALPHA: return GL_DST_ALPHA;
    case FACTOR_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case FACTOR_DEST_COLOUR: return GL_DST_COLOR;
    // Values without a case above get a weight of one.
    default: return GL_ONE;
    }
}

// The batch's states as GL state and uniforms, just before a draw.
void Apply(const Decoding &k) {
    const u32 *v = k.s.values;
    // The texture handle is the GL texture name itself, and 0 means the batch draws untextured.
    const u32 handle = v[STATE_TEXTURE_HANDLE];
    gl.Uniform1i(C.uniforms[U_TEXTURED], handle ? 1 : 0);
    gl.Uniform1i(C.uniforms[U_KEYED], v[STATE_COLOUR_KEY_ENABLE] ? 1 : 0);
    // Every shade mode other than SHADE_FLAT is drawn smooth.
    gl.Uniform1i(C.uniforms[U_GOURAUD], v[STATE_SHADE_MODE] == SHADE_FLAT ? 0 : 1);
    gl.Uniform1i(C.uniforms[U_PERSPECTIVE], v[STATE_TEXTURE_PERSPECTIVE] ? 1 : 0);
    gl.Uniform1i(C.uniforms[U_FOG_ON], v[STATE_FOG_ENABLE] ? 1 : 0);
    // Alpha comes from the texel only when the texture format in force has an alpha mask;
    // otherwise the vertex alpha is used. ChooseTextureFormat may replace ColAMask when a window
    // opens.
    gl.Uniform1i(C.uniforms[U_ALPHA], ColAMask ? 1 : 0);
    // The colour is packed as 0xRRGGBB: 0xFF8000 becomes 1.0, 0.502, 0.0.
    const u32 fc = v[STATE_FOG_COLOUR];
    gl.Uniform4f(C.uniforms[U_FOG_COLOUR], (float)(fc >> 16 & 255) / 255.0f,
                 (float)(fc >> 8 & 255) / 255.0f, (float)(fc & 255) / 255.0f, 1.0f);
    if (handle) {
        gl.BindTexture(GL_TEXTURE_2D, handle);
        // GL keeps filters in the texture object and not in the context, so they are set again at
        // each draw in case the same texture was last used with others. Neither filter reads
        // mipmap levels.
        const GLint mag = v[STATE_TEXTURE_MAG] == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
        const GLint min = v[STATE_TEXTURE_MIN] == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    }
    if (v[STATE_ALPHA_BLEND_ENABLE]) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(Factor(v[STATE_SRC_BLEND]), Factor(v[STATE_DEST_BLEND]));
    } else {
        gl.Disable(GL_BLEND);
    }
    // With the depth test off GL writes no depth either, so the mask needs no setting in the other
    // branch.
    if (k.d->Z && v[STATE_ZENABLE]) {
        gl.Enable(GL_DEPTH_TEST);
        // Every comparison other than CMP_LESS_EQUAL is drawn as a strict less-than.
        gl.DepthFunc(v[STATE_ZFUNC] == CMP_LESS_EQUAL ? GL_LEQUAL : GL_LESS);
        gl.DepthMask(v[STATE_ZWRITE_ENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
}

// The batch's vertices, already copied and widened by the first pass.
void OnVertices(void *context, const ExecuteVertex *, u32 count) {
    // The pointer passed in is ignored on purpose: it leads to the vertices in the command buffer,
    // which are not widened, while k->d->Vertices holds the copy from GatherVertices.
    auto *k = (Decoding *)context;
    // GatherVertices turned down the same count and copied nothing, so the draws must not go ahead
    // with what Vertices held before.
    if (count > DeviceVertexCapacity()) {
        k->failed = true;
        return;
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)count * sizeof(ExecuteVertex),
                     k->d->Vertices);
}

// The engine's rasteriser draws a row from the column of its left edge to
// the column of its right edge, both included, and spreads the row's values
// over those columns and one more: a polygon is a column wider than GL's
// pixel-centre rule makes it. The device draws each polygon with the
// vertices of its right side moved one column right, which gives the same
// columns and the same texels on upright edges. A vertex is on the right
// side when no point of the outline on its row lies right of it (and some
// lies left). Positions are the whole pixels the shader takes.
struct Widening {
    DeviceWindow *d;
    u32 count;       // vertices copied
    u32 first, last; // the polygon being gathered; last < first when none
};

// Cuts towards zero, as trunc does in the shader: 3.9 gives 3 and -3.9 gives -3. The value must
// fit an i64, which WidenPolygon checks first.
inline float Whole(float f) {
    return f >= 0.0f ? (float)(i64)f : -(float)(i64)-f;
}

// Takes vertices first..last as the outline in order and moves its right side in place. For
// (10,0), (20,0), (10,10) only (20,0) moves, to 21: on its row the outline runs from 10 to 20. The
// tip (10,10) stays, because on row 10 the outline is a single point and nothing lies left of it.
void WidenPolygon(ExecuteVertex *v, u32 first, u32 last) {
    // Covers the start, when no polygon has been gathered yet, and runs of fewer than three
    // vertices.
    if (last < first || last - first < 2) return;
    const u32 n = last - first + 1;
    // One position that is not finite or is huge leaves the whole polygon as it is. Below 1e7 the
    // cast in Whole is in range, and whole numbers, including the one added, are exact in a float.
    for (u32 i = first; i <= last; ++i)
        if (!std::isfinite(v[i].sx) || !std::isfinite(v[i].sy) || std::fabs(v[i].sx) > 1e7f ||
            std::fabs(v[i].sy) > 1e7f)
            return;
    bool right[MAX_WIDENED];
    if (n > MAX_WIDENED) return;
    // Marks first and moves afterwards, because each test reads the outline before any vertex has
    // shifted.
    for (u32 i = 0; i < n; ++i) {
        const float x = Whole(v[first + i].sx), y = Whole(v[first + i].sy);
        float low = x, high = x;
        for (u32 j = 0; j < n; ++j) {
            const ExecuteVertex &a = v[first + j], &b = v[first + (j + 1) % n];
            const float ax = Whole(a.sx), ay = Whole(a.sy), bx = Whole(b.sx), by = Whole(b.sy);
            // A level edge counts with both its ends on its own row, and handling it apart keeps
            // by - ay from being zero below.
            if (ay == by) {
                if (ay != y) continue;
                low = std::min({low, ax, bx}), high = std::max({high, ax, bx});
            } else if ((y >= ay && y <= by) || (y >= by && y <= ay)) {
                // The column where the edge crosses this row: from (20,0) to (10,10), row 4 gives
                // 20 + 4 * -10 / 10 = 16.
                const float at = ax + (y - ay) * (bx - ax) / (by - ay);
                low = std::min(low, at), high = std::max(high, at);
            }
        }
        right[i] = x >= high && x > low;
    }
    // The fraction is dropped before the step, so 20.7 becomes 21.0 and stays on a whole pixel.
    for (u32 i = 0; i < n; ++i)
        if (right[i]) v[first + i].sx = Whole(v[first + i].sx) + 1.0f;
}

// Copies because widening changes positions: the command buffer keeps its own, and executing it
// again does not widen twice. A count over capacity leaves count at 0, which makes GatherTriangles
// pass over every triangle.
void GatherVertices(void *context, const ExecuteVertex *vertices, u32 count) {
    auto *w = (Widening *)context;
    if (count > DeviceVertexCapacity()) return;
    memcpy(w->d->Vertices, vertices, (size_t)count * sizeof(ExecuteVertex));
    w->count = count;
}

// A polygon's triangles share its first vertex: (b, b + i + 1, b + i + 2).
void GatherTriangles(void *context, const ExecuteTriangle *t, u32 count) {
    // Triangles (4,5,6) and (4,6,7) gather as the polygon 4..7, which is widened when the next one
    // begins. WExecute closes the last one, since no triangle follows it.
    auto *w = (Widening *)context;
    for (u32 i = 0; i < count; ++i) {
        const u32 top = std::max({t[i].v1, t[i].v2, t[i].v3});
        // A triangle naming a vertex that was not copied must not stretch the range WidenPolygon
        // reads and writes.
        if (top >= w->count) continue;
        // A new polygon begins at a start flag, at a different first vertex, or when none is open.
        if (t[i].flags == TRIANGLE_START || t[i].v1 != w->first || w->last < w->first) {
            WidenPolygon(w->d->Vertices, w->first, w->last);
            w->first = t[i].v1;
            w->last = top;
        } else if (top > w->last) {
            w->last = top;
        }
    }
}

void OnState(void *context, u32 state, u32 value) {
    auto *k = (Decoding *)context;
    // State numbers outside the table are ignored, which also keeps the write inside the array.
    if (state < STATE_COUNT) k->s.values[state] = value;
}

// Expects the caller to have written the indices at k->indexAt already. It sends just that run,
// draws it and moves indexAt past it.
void Draw(Decoding *k, GLenum mode, u32 indices) {
    Apply(*k);
    gl.Uniform1i(C.uniforms[U_LINES], mode == GL_LINES ? 1 : 0);
    // Each run goes behind the earlier ones of the batch, so indices that a queued draw may still
    // be reading are not overwritten.
    gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, (GLintptr)k->indexAt * 2, (GLsizeiptr)indices * 2,
                     k->d->Indices + k->indexAt);
    // With an index buffer bound the last argument is a byte offset: indexAt 6 is byte 12.
    gl.DrawElements(mode, (GLsizei)indices, GL_UNSIGNED_SHORT, (void *)((uintptr_t)k->indexAt * 2));
    k->indexAt += indices;
}

void OnTriangles(void *context, const ExecuteTriangle *t, u32 count) {
    auto *k = (Decoding *)context;
    // Checked before anything is written, so a run is drawn whole or not at all.
    if (k->failed || k->indexAt + 3 * count > k->d->IndexCapacity) return;
    u16 *out = k->d->Indices + k->indexAt;
    for (u32 i = 0; i < count; ++i) *out++ = t[i].v1, *out++ = t[i].v2, *out++ = t[i].v3;
    Draw(k, GL_TRIANGLES, 3 * count);
}

// Works as OnTriangles does with two indices a line. The first pass has no handler for lines, so
// widening comes from triangles alone.
void OnLines(void *context, const ExecuteLine *l, u32 count) {
    auto *k = (Decoding *)context;
    if (k->failed || k->indexAt + 2 * count > k->d->IndexCapacity) return;
    u16 *out = k->d->Indices + k->indexAt;
    for (u32 i = 0; i < count; ++i) *out++ = l[i].v1, *out++ = l[i].v2;
    Draw(k, GL_LINES, 2 * count);
}

// Sets up everything the second pass relies on. The program must be in use before its uniforms are
// set, and the vertex array bound before the index buffer, whose binding it stores.
void Bind(DeviceWindow *d) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->Framebuffer);
    gl.Viewport(0, 0, d->Width, d->Height);
    gl.Enable(GL_SCISSOR_TEST);
    // Keeps drawing inside the rectangle that was uploaded and will be read back. No flip is
    // needed, as row 0 is the top row here.
    gl.Scissor(d->X0, d->Y0, d->X1 - d->X0 + 1, d->Y1 - d->Y0 + 1);
    gl.UseProgram(C.program);
    gl.BindVertexArray(d->VertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->VertexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->IndexBuffer);
    gl.Uniform2f(C.uniforms[U_SIZE], (float)d->Width, (float)d->Height);
    gl.Uniform1i(C.uniforms[U_PICTURE], 0);
    gl.ActiveTexture(GL_TEXTURE0);
}

// The rectangle of a scene, cut to the window; false when nothing is left.
bool SetRectangle(DeviceWindow *d, i32 x0, i32 y0, i32 x1, i32 y1) {
    // At width 640, columns -5..700 become 0..639. The result is stored even when empty, so
    // callers must heed the return value.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= d->Width) x1 = d->Width - 1;
    if (y1 >= d->Height) y1 = d->Height - 1;
    d->X0 = x0, d->Y0 = y0, d->X1 = x1, d->Y1 = y1;
    return x0 <= x1 && y0 <= y1;
}

} // namespace

// A context that cannot be made is asked for once; the failure is reported
// once and every device window goes on without its device.
bool DeviceContextReady() {
    HostDriver *host = CurrentHost();
    // A failure asked for by the host takes the failure path even with a working context, and does
    // not use up the one real attempt.
    const bool injected = host->deviceFailures() & DEVICE_FAIL_CONTEXT;
    if (C.ready && !injected) return host->glMakeCurrent() == HOST_OK;
    if (!C.tried && !injected) {
        C.tried = 1;
        // The order matters: GL functions are looked up with the context current, and the shaders
        // need those functions.
        if (host->glMake() == HOST_OK && host->glMakeCurrent() == HOST_OK &&
            LoadGLFunctions(host->glProcAddress) && MakeProgram()) {
            // Vertices come already projected, so a depth outside 0..1 is clamped instead of
            // having the near or far plane cut the polygon.
            gl.Enable(GL_DEPTH_CLAMP);
            // Flat shading takes the colour of v1, the first index of each triangle or line; GL's
            // default is the last.
            gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
            C.ready = 1;
            ++C.made;
            return true;
        }
    }
    if (!C.reported) {
        C.reported = 1;
        if (SystemFlags & SF_CONSOLE)
            Printf("Failed to create Direct3d Device.\n");
        else
            WMessageBox("Failed to create Direct3d Device\n", "Error");
    }
    // This clears the device records, including the one the caller may be holding, so a caller
    // must stop using its DeviceWindow when false comes back.
    GoDeviceless();
    return false;
}

// A window's renderer may make its own context current between our calls.
bool DeviceContextCurrent() {
    return C.ready && CurrentHost()->glMakeCurrent() == HOST_OK;
}

void ResetDeviceContextReport() {
    // Only the report is forgotten. C.tried stays, so a context that failed is not asked for
    // again.
    C.reported = 0;
}

u32 DeviceContextsMade() {
    return C.made;
}

void FreeDeviceWindow(DeviceWindow *d) {
    // A freed record has InUse 0, so freeing it again does nothing.
    if (!d || !d->InUse) return;
    // GL names can be deleted only with the context current; without it they are dropped along
    // with the record.
    if (d->Ready && DeviceContextCurrent()) {
        gl.DeleteFramebuffers(1, &d->Framebuffer);
        gl.DeleteTextures(1, &d->Colour);
        if (d->Depth) gl.DeleteRenderbuffers(1, &d->Depth);
        gl.DeleteBuffers(1, &d->VertexBuffer);
        gl.DeleteBuffers(1, &d->IndexBuffer);
        gl.DeleteVertexArrays(1, &d->VertexArray);
    }
    // The memory blocks go whether or not GL was reached: Commands exists from the window's
    // opening, the others from its first batch.
    for (void *block : {(void *)d->Commands, (void *)d->Rgba, (void *)d->Indices,
                        (void *)d->Vertices})
        if (block) QFree(block);
    *d = DeviceWindow{};
}

// Hands out the window's own buffer, which stays valid until the window loses its device. The
// caller may pass null for size.
u8 *WLockExecuteBuffer(Window *window, u32 *size) {
    DeviceWindow *d = DeviceOf(window);
    if (!d || !d->Commands || (CurrentHost()->deviceFailures() & DEVICE_FAIL_LOCK)) return nullptr;
    if (size) *size = d->CommandBytes;
    return d->Commands;
}

i32 WSetExecuteData(Window *window, const ExecuteData &data) {
    DeviceWindow *d = DeviceOf(window);
    if (!d || (CurrentHost()->deviceFailures() & DEVICE_FAIL_EXECUTE_DATA)) return -1;
    // Summed in 64 bits: in 32, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and pass.
    if ((u64)data.instructionOffset + data.instructionLength > d->CommandBytes) return -1;
    d->Data = data;
    return 0;
}

i32 WBeginDeviceScene(Window *window, i32 x0, i32 y0, i32 x1, i32 y1) {
    DeviceWindow *d = DeviceOf(window);
    if (!d) return 0;
    d->InScene = SetRectangle(d, x0, y0, x1, y1) ? 1 : 0;
    // Memory may have been drawn to since the last scene, so the first batch must send the picture
    // up again.
    d->Uploaded = 0;
    return 0;
}

i32 WEndDeviceScene(Window *window) {
    DeviceWindow *d = DeviceOf(window);
    if (!d) return 0;
    // A scene in which no batch went up leaves memory as it is.
    if (d->InScene && d->Uploaded && DeviceContextCurrent()) ReadBack(window, d);
    d->InScene = d->Uploaded = 0;
    return 0;
}

// Reads the commands twice: the first pass copies the vertices and widens the polygons, the second
// sets states and draws. Widening must finish first, because the vertices go up in one piece at
// the start of the second pass.
i32 WExecute(Window *window) {
    DeviceWindow *d = DeviceOf(window);
    if (!d) return -1;
    // A batch outside a scene is a scene of its own: it covers the whole window and is uploaded
    // and read back here.
    const bool alone = !d->InScene;
    if (alone && !SetRectangle(d, 0, 0, d->Width - 1, d->Height - 1)) return -1;
    if (!DeviceContextReady()) return -1;
    if (!MakeWindowObjects(d)) return -1;
    if (!d->Uploaded) {
        Upload(window, d);
        d->Uploaded = 1;
    }
    // first = 1 and last = 0 stand for no polygon gathered yet.
    Widening widening{d, 0, 1, 0};
    DecodeExecuteBuffer(d->Commands, d->CommandBytes, d->Data,
                        ExecuteSink{&widening, GatherVertices, nullptr, GatherTriangles, nullptr});
    WidenPolygon(d->Vertices, widening.first, widening.last);
    // Comes after MakeWindowObjects and Upload, which change GL bindings themselves.
    Bind(d);
    Decoding k{d, {}, 0, false};
    // Each batch starts with all states at zero except smooth shading; nothing carries over from
    // the batch before.
    k.s.values[STATE_SHADE_MODE] = SHADE_GOURAUD;
    const ExecuteSink sink{&k, OnVertices, OnState, OnTriangles, OnLines};
    const i32 result = DecodeExecuteBuffer(d->Commands, d->CommandBytes, d->Data, sink);
    // The scissor would otherwise also limit later clears, such as the first depth clear of
    // another window.
    gl.Disable(GL_SCISSOR_TEST);
    if (alone) {
        ReadBack(window, d);
        d->Uploaded = 0;
    }
    return result == 0 && !k.failed ? 0 : -1;
}

i32 WClearZBuffer(Window *window, i32 x0, i32 y0, i32 x1, i32 y1) {
    DeviceWindow *d = DeviceOf(window);
    // A window not drawn yet has a depth buffer still clear, or none at all.
    if (!d || !d->Z || !d->Ready || !DeviceContextCurrent()) return 0;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= d->Width) x1 = d->Width - 1;
    if (y1 >= d->Height) y1 = d->Height - 1;
    if (x0 > x1 || y0 > y1) return 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->Framebuffer);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    // A batch may have left depth writes off, and glClear would then change nothing.
    gl.DepthMask(GL_TRUE);
    gl.ClearDepth(1.0);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    return 0;
}
