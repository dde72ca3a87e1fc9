// Scaled blits for one byte per pixel: each source row is sampled once into the
// scratch line (as runs for the keyed modes) and drawn for every destination
// line that repeats it.
#include <cstring>
#include "engine/display2d/blit_area.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"

alignas(16) u8 ScaleLineBuffer[SCALE_LINE_BYTES];

namespace {

struct Plain {
    u8 operator()(u8 s) const { return s; }
};
struct Remapped {
    const u8 *table;
    u8 operator()(u8 s) const { return table[s]; }
};
// Light-map values pick one of the palette's 32 remap tables.
struct LightLevel {
    u8 operator()(u8 s) const { return s < PALETTE_REMAP_TABLES ? s : PALETTE_REMAP_TABLES - 1; }
};

struct ScalePlan {
    BlitArea area;
    i64 stepX, stepY;
    i64 sx0, sy0; // 16.16 sample positions of the first pixel drawn
    bool mirror;
};

bool PlanScale(i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight, bool mirror,
               ScalePlan *p) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return false;
    if (!PlaceBlitArea(x, y, width, height, &p->area)) return false;
    p->stepX = ((i64)sourceWidth << 16) / width;
    p->stepY = ((i64)sourceHeight << 16) / height;
    p->sy0 = p->area.skipY * p->stepY + p->stepY / 2;
    p->mirror = mirror;
    if (mirror) {
        p->sx0 = (width - p->area.skipX) * p->stepX - p->stepX / 2;
        // A step under one unit has no half step to pull the start inside.
        i64 last = ((i64)sourceWidth << 16) - 1;
        if (p->sx0 > last) p->sx0 = last;
    } else {
        p->sx0 = p->area.skipX * p->stepX + p->stepX / 2;
    }
    return true;
}

// Sampled line as plain pixels.
template <class Map> struct LinePixels {
    Map map;
    void operator()(const u8 *row, i64 sx, i64 step, i32 n, u8 *out) const {
        for (i32 i = 0; i < n; ++i, sx += step) out[i] = map(row[sx >> 16]);
    }
};

// Sampled line as runs: a count byte n > 0 and n pixels, or -n for n
// transparent pixels; 0 ends the line.
template <class Map> struct LineRuns {
    Map map;
    void operator()(const u8 *row, i64 sx, i64 step, i32 n, u8 *out) const {
        i32 i = 0;
        while (i < n) {
            i32 k = 0;
            if (row[sx >> 16] == 0) {
                for (; i < n && k < 128 && row[sx >> 16] == 0; ++i, ++k, sx += step) {
                }
                *out++ = (u8)-k;
            } else {
                u8 *count = out++;
                for (u8 s; i < n && k < 127 && (s = row[sx >> 16]) != 0; ++i, ++k, sx += step)
                    *out++ = map(s);
                *count = (u8)k;
            }
        }
        *out = 0;
    }
};

struct DrawPixels {
    void operator()(u8 *d, const u8 *line, i32 n) const { memcpy(d, line, (size_t)n); }
};

template <class Op> struct DrawRuns {
    Op op;
    void operator()(u8 *d, const u8 *runs, i32) const {
        for (;;) {
            i32 c = (i8)*runs++;
            if (c == 0) return;
            if (c < 0) {
                d -= c;
                continue;
            }
            op(d, runs, c);
            runs += c;
            d += c;
        }
    }
};

// Runs are mostly short: fixed-size pieces stay inline where a library call
// for a few bytes would cost more than the copy.
struct CopyOp {
    void operator()(u8 *d, const u8 *s, i32 n) const {
        for (; n >= 8; n -= 8, d += 8, s += 8) memcpy(d, s, 8);
        if (n >= 4) memcpy(d, s, 4), n -= 4, d += 4, s += 4;
        if (n >= 2) memcpy(d, s, 2), n -= 2, d += 2, s += 2;
        if (n) *d = *s;
    }
};
struct LightOp {
    const u8 *const *tables;
    void operator()(u8 *d, const u8 *s, i32 n) const {
        for (i32 i = 0; i < n; ++i) d[i] = tables[s[i]][d[i]];
    }
};
struct BlendOp {
    const u8 *blend;
    void operator()(u8 *d, const u8 *s, i32 n) const {
        for (i32 i = 0; i < n; ++i) d[i] = blend[(u32)s[i] << 8 | d[i]];
    }
};

// Strips of at most one scratch line; within a strip a source row is sampled
// only when it differs from the previous line's.
template <class Build, class Draw>
void ScaleRows(const ScalePlan &p, const u8 *source, i32 sourceWidth, Build build, Draw draw) {
    const BlitArea &a = p.area;
    i64 step = p.mirror ? -p.stepX : p.stepX;
    for (i32 strip = 0; strip < a.width; strip += (i32)SCALE_LINE_PIXELS) {
        i32 n = a.width - strip;
        if (n > (i32)SCALE_LINE_PIXELS) n = SCALE_LINE_PIXELS;
        i64 sx = p.sx0 + strip * step;
        i64 sy = p.sy0;
        i64 built = -1;
        u8 *d = a.dest + strip;
        for (i32 y = 0; y < a.height; ++y, d += LineBytes, sy += p.stepY) {
            i64 row = sy >> 16;
            if (row != built) {
                build(source + row * sourceWidth, sx, step, n, ScaleLineBuffer);
                built = row;
            }
            draw(d, ScaleLineBuffer, n);
        }
    }
}

} // namespace

void ScaleBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                const u8 *source, const u8 *, u32 flags, u16) {
    if (!source) return;
    bool mirror = (flags & SCALE_MIRROR) && (mode == BLIT_SCALE || mode == BLIT_SCALE_KEYED);
    ScalePlan p;
    if (!PlanScale(x, y, width, height, sourceWidth, sourceHeight, mirror, &p)) return;
    switch (mode) {
    case BLIT_SCALE:
        ScaleRows(p, source, sourceWidth, LinePixels<Plain>{}, DrawPixels{});
        break;
    case BLIT_SCALE_KEYED:
        ScaleRows(p, source, sourceWidth, LineRuns<Plain>{}, DrawRuns<CopyOp>{});
        break;
    case BLIT_SCALE_REMAP: {
        if (!CurrentPalette) return;
        // A missing table leaves its pixels as they are.
        const u8 *tables[PALETTE_REMAP_TABLES];
        for (u32 i = 0; i < PALETTE_REMAP_TABLES; ++i)
            tables[i] = CurrentPalette->Remap[i] ? CurrentPalette->Remap[i] : IdentityTable;
        ScaleRows(p, source, sourceWidth, LineRuns<LightLevel>{}, DrawRuns<LightOp>{{tables}});
        break;
    }
    case BLIT_SCALE_BLEND:
        if (!CurrentPalette || !CurrentPalette->Blend) return;
        ScaleRows(p, source, sourceWidth, LineRuns<Plain>{},
                  DrawRuns<BlendOp>{{CurrentPalette->Blend}});
        break;
    default:
        break;
    }
}

void RemapScaleBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth,
                     i32 sourceHeight, const u8 *source, const u8 *, u32 flags, u16) {
    if (!source || !CurrentRemapTable) return;
    if (mode != BLIT_SCALE && mode != BLIT_SCALE_KEYED) return;
    ScalePlan p;
    bool mirror = flags & SCALE_MIRROR;
    if (!PlanScale(x, y, width, height, sourceWidth, sourceHeight, mirror, &p)) return;
    Remapped map{CurrentRemapTable};
    if (mode == BLIT_SCALE)
        ScaleRows(p, source, sourceWidth, LinePixels<Remapped>{map}, DrawPixels{});
    else
        ScaleRows(p, source, sourceWidth, LineRuns<Remapped>{map}, DrawRuns<CopyOp>{});
}
