// One batch of the hard-polygon list written into the device's command buffer
// (vertices already transformed and lit, the frame's fixed states, then per
// polygon the states that changed and its primitives) and executed; and the
// scene bracket on the port being updated.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "platform/device3d.h"
#include "platform/platform.h"

i32 (*HardExecute)(Window *window) = WExecute;

namespace {

constexpr u32 SHINY_SPECULAR = 0x0200; // type flags: the shine is added as specular
constexpr u32 BLENDED = 0x1000;        // type flags: the blended class
constexpr u32 SELECTIVE_KEY = 0x2000;  // type flags: keyed under selective keying
constexpr u16 TEXTURE_UNKEYED = 0x200; // texture flags
constexpr u16 TEXTURE_LINEAR = 0x8000; // texture flags
constexpr u32 NO_STATE = 0xFFFFFFFF;   // a value no polygon has

// Entry i holds i in all four bytes: an intensity as a grey.
struct ByteRepeat {
    u32 table[256];
    constexpr ByteRepeat() : table{} {
        for (u32 i = 0; i < 256; ++i) table[i] = i * 0x01010101u;
    }
};
constexpr ByteRepeat ByteRepeat4Table;

// What a polygon needs of the device's state.
struct PolygonState {
    u32 lines, textured, handle, linear, key, blend, mode;
};
bool operator!=(const PolygonState &a, const PolygonState &b) {
    return memcmp(&a, &b, sizeof a) != 0;
}

struct Writer {
    u8 *base;
    u32 at;
    u32 open; // offset of the open primitive instruction's header, 0 when none
    u16 openCount;

    void Header(u8 opcode, u8 size, u16 count) {
        const ExecuteInstruction i{opcode, size, count};
        memcpy(base + at, &i, sizeof i);
        at += sizeof i;
    }
    void States(std::initializer_list<ExecuteState> states) {
        Header(OP_STATE, sizeof(ExecuteState), (u16)states.size());
        for (const ExecuteState &s : states) {
            memcpy(base + at, &s, sizeof s);
            at += sizeof s;
        }
    }
    void Close() {
        if (!open) return;
        ExecuteInstruction i;
        memcpy(&i, base + open, sizeof i);
        i.count = openCount;
        memcpy(base + open, &i, sizeof i);
        open = 0;
    }
    void Open(u8 opcode, u8 size) {
        open = at;
        openCount = 0;
        Header(opcode, size, 0);
    }
    template <class Record> void Add(const Record &r) {
        memcpy(base + at, &r, sizeof r);
        at += sizeof r;
        ++openCount;
    }
};

// The fog factor of a depth: FogValue (a byte) before FogStart, falling to 0
// at FogEnd; with FogEnd not beyond FogStart, a step at FogStart.
u32 FogFactor(float z) {
    const i32 value = FogValue < 0 ? 0 : FogValue > 255 ? 255 : FogValue;
    if (z < FogStart) return (u32)value;
    if (FogEnd <= FogStart || z >= FogEnd) return 0;
    const float scale = (float)value / (FogEnd - FogStart);
    const i32 f = TruncateToInt((FogEnd - z) * scale);
    return (u32)(f < 0 ? 0 : f > 255 ? 255 : f);
}

// Full light is the colour itself (the scaling table's top row is not).
u32 Scaled(const Texture *t, u8 intensity) {
    if (!t || !ComponentScaleTable) return 0;
    if (intensity == 255) return (u32)t->Red << 16 | (u32)t->Green << 8 | t->Blue;
    const u8 *row = ComponentScaleTable + (size_t)intensity * 256;
    return (u32)row[t->Red] << 16 | (u32)row[t->Green] << 8 | row[t->Blue];
}

u32 Unscaled(const Texture *t) {
    return t ? (u32)t->Red << 16 | (u32)t->Green << 8 | t->Blue : 0;
}

u32 OutlineRgb() {
    const u8 *rgb = CurrentPalette ? CurrentPalette->Rgb : nullptr;
    const u16 c = RasterViewPort ? RasterViewPort->OutlineColour & 255 : 0;
    return rgb ? (u32)rgb[3 * c] << 16 | (u32)rgb[3 * c + 1] << 8 | rgb[3 * c + 2] : 0;
}

enum ColourRule { GREY_MAPPED, SCALED_MAPPED, FILTER_ALPHA, UNSCALED, SCALED };
ColourRule RuleOf(u16 material) {
    switch (material) {
    case TEX_MAP1: case TEX_MAP2: case TEX_MAP1I: case TEX_MAP1G: case TEX_MAP3:
    case TEX_MAPFLOOR: case TEX_MAP4: case TEX_MAPV: case TEX_FLOOR: case TEX_MAPFILTER:
    case TEX_MAPFLOOR1: case TEX_MAPWALL: case TEX_MAPWALLT: case TEX_MAPVT: case TEX_MAPP:
    case TEX_MAPSHINY:
        return GREY_MAPPED;
    case TEX_MAPCOLOURED: case TEX_MAPCOLOUREDFILTER:
        return SCALED_MAPPED;
    case TEX_FILTER:
        return FILTER_ALPHA;
    case TEX_WIREFRAME:
        return UNSCALED;
    default:
        return SCALED;
    }
}

// The light a vertex is drawn at, as the engine's rasteriser lights the
// type: per vertex times the polygon's shade for the shaded kinds, the shade
// alone for the flat-lit ones, full for the rest. A screen vertex's own byte
// is only set where the type is lit per vertex.
u8 LightOf(const PolygonNode *n, const ScreenVertex &v, u16 material) {
    switch (material) {
    case TEX_INTERP: case TEX_INTERPL: case TEX_GOURAUD: case TEX_GOURAUD2: case TEX_SHINY:
    case TEX_MAP1I: case TEX_MAP1IL: case TEX_MAP1G: case TEX_MAPSHINY:
        return (u8)(((u32)v.Intensity * n->Shade) >> 8);
    case TEX_FLATL: case TEX_MAP1L:
        return n->Shade;
    default:
        return 255;
    }
}

// The highlight a shiny vertex adds, through the shiny curve at the texture's
// offset and strength as the engine's shiny fillers read it.
u8 HighlightOf(const PolygonNode *n, const ScreenVertex &v) {
    const Texture *t = n->Texture;
    if (!ShinyTable || !t) return v.Shine;
    const u32 h = (((u32)v.Shine * n->Shade) >> 8) << 8;
    const u32 index = (u32)(128 + (i8)t->Filter[2]) + ((h * t->Filter[0]) >> 15);
    return ShinyTable[index < 511 ? index : 511];
}

// Writes the polygon's vertices; false when it cannot be drawn (a depth at or
// behind the eye, or a coordinate that is not finite).
bool WriteVertices(const HardPolygon &e, ExecuteVertex *out, const Window *w, u16 outline,
                   bool *fogged) {
    const PolygonNode *n = e.Node;
    const Texture *t = n->Texture;
    const u16 material = e.Material;
    const ColourRule rule = RuleOf(material);
    const u32 typeFlags = TextureTypeFlags(material);
    const bool fog = Fogging && (w->Flags & WF_VERTEX_FOG);
    bool drawable = true;
    *fogged = false;
    for (u16 i = 0; i < n->VertexCount; ++i) {
        const ScreenVertex &v = n->Vertices[i];
        ExecuteVertex &o = out[i];
        o = ExecuteVertex{};
        if (!(v.Z > 0.0f) || !std::isfinite(v.Z) || !std::isfinite(v.X) || !std::isfinite(v.Y)) {
            drawable = false;
            continue;
        }
        o.sx = v.X;
        o.sy = v.Y;
        o.sz = v.Z * 0.000005f;
        o.rhw = 1.0f / v.Z;
        const bool mapped = rule == GREY_MAPPED || rule == SCALED_MAPPED;
        const u8 light = LightOf(n, v, material);
        switch (rule) {
        case GREY_MAPPED: o.colour = ByteRepeat4Table.table[light] & 0xFFFFFF; break;
        case SCALED_MAPPED: case SCALED: o.colour = Scaled(t, light); break;
        case UNSCALED: o.colour = Unscaled(t); break;
        case FILTER_ALPHA: {
            i32 p = t ? (i8)t->Filter[0] : 0;
            p = p < -16 ? -16 : p > 15 ? 15 : p;
            o.colour = (u32)(15 - p) << 27;
            break;
        }
        }
        if (outline) o.colour = OutlineRgb();
        const u32 f = fog ? FogFactor(v.Z) : 255;
        if (f < 128) *fogged = true;
        o.specular = f << 24;
        if (typeFlags & SHINY_SPECULAR)
            o.specular |= ByteRepeat4Table.table[HighlightOf(n, v)] & 0xFFFFFF;
        if (mapped && n->TCoords) {
            o.tu = n->TCoords[i].U;
            o.tv = n->TCoords[i].V;
        }
    }
    if (!(typeFlags & BLENDED)) *fogged = false;
    return drawable;
}

PolygonState StateOf(const HardPolygon &e, u16 outline) {
    const PolygonNode *n = e.Node;
    const Texture *t = n->Texture;
    const u32 typeFlags = TextureTypeFlags(e.Material);
    const u16 tf = t ? t->Flags : 0;
    PolygonState s{};
    s.lines = outline || n->VertexCount == 2 || e.Material == TEX_WIREFRAME;
    s.textured = (typeFlags & TTF_MAPPED) && !outline;
    if (s.textured) {
        Bitmap *b = t ? BitmapPointer((u16)t->Bitmap) : nullptr;
        s.handle = t && t->Bitmap >= 0 ? WTextureForDrawing(b) : NO_TEXTURE;
        if (s.handle == NO_TEXTURE) s.handle = 0;
    }
    s.linear = (tf & TEXTURE_LINEAR) ? 1 : 0;
    s.key = !ColourKeying || (tf & TEXTURE_UNKEYED) ? 0
            : !SelectiveColourKeying                ? 1
                                                    : (typeFlags & SELECTIVE_KEY ? 1 : 0);
    s.blend = typeFlags & BLENDED ? 1 : 0;
    s.mode = (tf & 0x10 ? 1u : 0u) + (tf & 0x100 ? 2u : 0u) + (tf & 0x400 ? 4u : 0u);
    return s;
}

bool BlendFactors(u32 value, u32 *src, u32 *dest) {
    switch (value) {
    case 0: case 6: *src = FACTOR_ONE, *dest = FACTOR_INV_SRC_ALPHA; return true;
    case 1: case 4: case 5: *src = FACTOR_ONE, *dest = FACTOR_ONE; return true;
    case 2: *src = FACTOR_ZERO, *dest = FACTOR_INV_SRC_COLOUR; return true;
    case 3: *src = FACTOR_DEST_COLOUR, *dest = FACTOR_SRC_COLOUR; return true;
    case 7: *src = FACTOR_SRC_ALPHA, *dest = FACTOR_INV_SRC_ALPHA; return true;
    default: return false;
    }
}

void WriteStates(Writer &out, const PolygonState &s, const PolygonState &prev) {
    if (s.key != prev.key) out.States({{STATE_COLOUR_KEY_ENABLE, s.key}});
    if (Blurring && s.linear != prev.linear) {
        const u32 f = s.linear ? FILTER_LINEAR : FILTER_NEAREST;
        out.States({{STATE_TEXTURE_MAG, f}, {STATE_TEXTURE_MIN, f}});
    }
    if (s.blend != prev.blend) out.States({{STATE_ALPHA_BLEND_ENABLE, s.blend}});
    u32 src, dest;
    if (s.blend && s.mode != prev.mode && BlendFactors(FilterTable[s.mode & 7], &src, &dest))
        out.States({{STATE_SRC_BLEND, src}, {STATE_DEST_BLEND, dest}});
    if (!s.textured)
        out.States({{STATE_TEXTURE_HANDLE, 0}});
    else if (s.handle != prev.handle)
        out.States({{STATE_TEXTURE_HANDLE, s.handle}});
}

bool SamePoint(const ScreenVertex &a, const ScreenVertex &b) {
    return a.X == b.X && a.Y == b.Y;
}

// The most bytes a polygon's instructions may take: a full state block, the
// pad, its primitive instruction and its primitives.
constexpr u32 STATE_BLOCK_BYTES = 5 * sizeof(ExecuteInstruction) + 7 * sizeof(ExecuteState);
u32 PolygonBytes(u32 n) {
    const u32 triangles = n >= 2 ? (n - 2) * (u32)sizeof(ExecuteTriangle) : 0;
    const u32 lines = n * (u32)sizeof(ExecuteLine);
    return n * (u32)sizeof(ExecuteVertex) + STATE_BLOCK_BYTES + 2 * sizeof(ExecuteInstruction) +
           (triangles > lines ? triangles : lines);
}

} // namespace

i32 WDrawHardPolygons(u16 window, HardPolygon *first, u32 count, u16 outline) {
    Window *w = WindowPointer(window);
    if (!w || !WindowHasDevice(w) || !first) return 0;
    u32 capacity = DeviceVertexCapacity();
    if (capacity > 65535) capacity = 65535;
    u32 size = 0;
    u8 *buffer = WLockExecuteBuffer(w, &size);
    if (!buffer) return 0;
    const bool z = (w->Flags & WF_ZBUFFER) != 0;
    const u32 fixed = sizeof(ExecuteInstruction) + sizeof(ExecuteProcessVertices) +
                      sizeof(ExecuteInstruction) + 15 * sizeof(ExecuteState) +
                      (z ? sizeof(ExecuteInstruction) + 3 * sizeof(ExecuteState) : 0) +
                      sizeof(ExecuteInstruction);
    if (count > HARD_POLYGON_BATCH) count = HARD_POLYGON_BATCH;

    // Vertex pass: polygons are taken while their vertices fit the capacity
    // and their whole stream fits the buffer.
    PolygonState states[HARD_POLYGON_BATCH];
    u32 vertices = 0, taken = 0;
    u64 bytes = fixed;
    for (; taken < count; ++taken) {
        HardPolygon &e = first[taken];
        const u32 n = e.Node ? e.Node->VertexCount : 0;
        if (vertices + n > capacity || bytes + PolygonBytes(n) > size) break;
        bytes += PolygonBytes(n);
        bool fogged = false;
        const bool drawable = e.Node && n >= 2 &&
                              WriteVertices(e, (ExecuteVertex *)buffer + vertices, w, outline,
                                            &fogged);
        if (!drawable || fogged) e.Skip |= 1;
        states[taken] = e.Node ? StateOf(e, outline) : PolygonState{};
        vertices += n;
    }
    if (!taken) return 0;

    Writer out{buffer, vertices * (u32)sizeof(ExecuteVertex), 0, 0};
    const u32 instructions = out.at;
    out.Header(OP_PROCESS_VERTICES, sizeof(ExecuteProcessVertices), 1);
    const ExecuteProcessVertices process{PROCESS_COPY, 0, 0, vertices, 0};
    memcpy(buffer + out.at, &process, sizeof process);
    out.at += sizeof process;
    out.States({{STATE_FOG_COLOUR, FogColour},
                {STATE_SHADE_MODE, Gouraud ? SHADE_GOURAUD : SHADE_FLAT},
                {STATE_FOG_ENABLE, Fogging && (w->Flags & WF_VERTEX_FOG) ? 1u : 0u},
                {STATE_SUBPIXEL, w->Flags & WF_SUBPIXEL ? 1u : 0u},
                {STATE_TEXTURE_MAP_BLEND, TEXTURE_BLEND_MODULATE},
                {STATE_DITHER_ENABLE, Dithering && (w->Flags & WF_DITHER) ? 1u : 0u},
                {STATE_TEXTURE_ADDRESS_U, ADDRESS_CLAMP},
                {STATE_TEXTURE_ADDRESS_V, ADDRESS_CLAMP},
                {STATE_TEXTURE_MAG, FILTER_NEAREST},
                {STATE_TEXTURE_MIN, FILTER_NEAREST},
                {STATE_WRAP_U, 0},
                {STATE_WRAP_V, 0},
                {STATE_COLOUR_KEY_ENABLE, (u32)ColourKeying},
                {STATE_CULL_MODE, CULL_NONE},
                {STATE_TEXTURE_PERSPECTIVE, (u32)Perspective}});
    if (z)
        out.States({{STATE_ZENABLE, 1}, {STATE_ZWRITE_ENABLE, 1}, {STATE_ZFUNC, CMP_LESS_EQUAL}});

    // Primitive pass.
    PolygonState prev{NO_STATE, NO_STATE, NO_STATE, NO_STATE, NO_STATE, NO_STATE, NO_STATE};
    u32 base = 0;
    for (u32 i = 0; i < taken; ++i) {
        const HardPolygon &e = first[i];
        const PolygonState &s = states[i];
        const u32 n = e.Node ? e.Node->VertexCount : 0;
        if (s != prev) {
            out.Close();
            WriteStates(out, s, prev);
            if (out.at % 8 == 0) out.Header(OP_TRIANGLE, sizeof(ExecuteTriangle), 0);
            if (s.lines)
                out.Open(OP_LINE, sizeof(ExecuteLine));
            else
                out.Open(OP_TRIANGLE, sizeof(ExecuteTriangle));
            prev = s;
        }
        if (!(e.Skip & 1)) {
            const ScreenVertex *v = e.Node->Vertices;
            if (!s.lines) {
                for (u32 k = 0; k + 2 < n; ++k)
                    out.Add(ExecuteTriangle{(u16)base, (u16)(base + k + 1), (u16)(base + k + 2),
                                            k ? TRIANGLE_EVEN : TRIANGLE_START});
            } else {
                for (u32 k = 0; k + 1 < n; ++k)
                    if (!SamePoint(v[k], v[k + 1]))
                        out.Add(ExecuteLine{(u16)(base + k), (u16)(base + k + 1)});
                if (n > 2 && !SamePoint(v[n - 1], v[0]))
                    out.Add(ExecuteLine{(u16)(base + n - 1), (u16)base});
            }
        }
        base += n;
    }
    out.Close();
    out.Header(OP_EXIT, 0, 0);
    const ExecuteData data{vertices, instructions, out.at - instructions};
    if (WSetExecuteData(w, data) != 0) return 0;
    HardExecute(w);
    return (i32)taken;
}

// The scene is on the window of the port being updated.
i32 WBeginScene() {
    const Port *p = RasterViewPort ? RasterViewPort->Port : nullptr;
    if (!p || p->Window < 0) return 0;
    Window *w = WindowPointer((u16)p->Window);
    if (!w || !WindowHasDevice(w)) return 0;
    return WBeginDeviceScene(w, p->X0, p->Y0, p->X1, p->Y1);
}

i32 WEndScene() {
    const Port *p = RasterViewPort ? RasterViewPort->Port : nullptr;
    if (!p || p->Window < 0) return 0;
    Window *w = WindowPointer((u16)p->Window);
    if (!w || !WindowHasDevice(w)) return 0;
    return WEndDeviceScene(w);
}
