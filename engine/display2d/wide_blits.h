// The blits of 16- and 32-bit targets, written once over the pixel type: 8-bit
// sources are turned into pixels through the current bitmap palette, 16-bit
// sources are copied (16-bit targets) or widened (32-bit targets).
#pragma once
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/blit_area.h"
#include "engine/display2d/primitives.h"

namespace wide {

// Draws filled, copied, blended, run-length and scaled rectangles into 16- or 32-bit target
// memory, with the pixel type as P. BlitRect and ScaleBlit have PlaceBlitArea work out the visible
// part, then turn 8-bit indices into pixels through a 256-entry table from BuildColours, or 16-bit
// pixels through FromSource16. BlitRect passes run-length modes to RunBlit, which gives RunRows
// one action for literal runs and one for negative runs. Arithmetic that depends on the pixel
// layout sits in Pixels<P>. The palette, ColourKey, LineBytes, SystemFlags and ScaleLineBuffer are
// shared global state.
template <class P> inline P Load(const u8 *p) {
    P v;
    memcpy(&v, p, sizeof v);
    return v;
}
// Copies bytes instead of assigning through a P pointer, so p needs no particular alignment.
template <class P> inline void Store(u8 *p, P v) {
    memcpy(p, &v, sizeof v);
}

// The modes RemapBlit has.
inline bool IsRemapMode(u16 mode) {
    // BLIT_BLEND and BLIT_RUNS_BLEND are left out: BlitRect draws nothing for them when a remap
    // table is given.
    return mode == BLIT_FILL || mode == BLIT_COPY || mode == BLIT_KEYED || mode == BLIT_RUNS ||
           mode == BLIT_RUNS_KEYED || mode == BLIT_SHADE;
}

// What differs between the two target sizes.
template <class P> struct Pixels;

template <> struct Pixels<u16> {
    // The shift drops each component's low bit into the top of its right neighbour, and the mask
    // clears those places: 0xFFFF becomes 0x7FFF, then 0x7BEF, which is 15, 31, 15.
    static u16 Halve(u16 d) { return (u16)((d >> 1) & 0x7BEF); }
    // Halving before adding keeps a component from carrying into the next one, at the cost of the
    // low bits: red 31 with red 31 gives 15 + 15 = 30.
    static u16 Average(u16 s, u16 d) { return (u16)(((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF)); }
    static u16 FromSource16(u16 p) { return p; }
    // Each component times s / 256, through the colour scaling tables.
    static u16 Light(u16 d, u8 s) {
        return ColourTableRed[d >> 11][s] | ColourTableGreen[(d >> 5) & 63][s] |
               ColourTableBlue[d & 31][s];
    }
    static bool CanLight() { return true; }
    // The colour of palette planes entry i at full level.
    static u16 Colour(const u8 (*planes)[256], u32 i) {
        u32 r = planes[0][i], g = planes[1][i], b = planes[2][i];
        // With SF_RGB565 set the planes already hold 5- and 6-bit values; otherwise they hold
        // 8-bit ones, and 255 is cut to 31, 63 and 31 to index the tables.
        if (!(SystemFlags & SF_RGB565)) r >>= 3, g >>= 2, b >>= 3;
        return ColourTableRed[r & 31][255] | ColourTableGreen[g & 63][255] |
               ColourTableBlue[b & 31][255];
    }
    // A negative run of mode 6 repeats the pixel last written by a literal run.
    static constexpr bool RUNS_REPEAT_LAST = true;
};

template <> struct Pixels<u32> {
    static u32 Halve(u32 d) { return (d >> 1) & 0x7F7F7F; }
    // The low bit of each byte is masked off before the shift so that it can't slip into the byte
    // below.
    static u32 Average(u32 s, u32 d) { return ((s & 0xFEFEFE) >> 1) + ((d & 0xFEFEFE) >> 1); }
    // 5-6-5 widened to 0x00RRGGBB.
    static u32 FromSource16(u16 p) {
        // The low bits are left at 0 and not filled by repetition, so 0xFFFF becomes 0xF8FCF8.
        return ((u32)p >> 8 & 0xF8) << 16 | ((u32)p >> 3 & 0xFC) << 8 | ((u32)p << 3 & 0xF8);
    }
    static u32 Light(u32 d, u8 s) {
        // The table has a row of 256 bytes for each level s, indexed by the component: level 2 and
        // component 10 read byte 522.
        const u8 *t = ComponentScaleTable + (u32)s * 256;
        return (u32)t[d >> 16 & 255] << 16 | (u32)t[d >> 8 & 255] << 8 | t[d & 255];
    }
    // ScaleBlit must ask this before it calls Light, which would otherwise index from a null
    // table.
    static bool CanLight() { return ComponentScaleTable != nullptr; }
    static u32 Colour(const u8 (*planes)[256], u32 i) {
        u32 r = planes[0][i], g = planes[1][i], b = planes[2][i];
        if (SystemFlags & SF_RGB565) r = r << 3 & 0xF8, g = g << 2 & 0xFC, b = b << 3 & 0xF8;
        return r << 16 | g << 8 | b;
    }
    // Negative runs of BLIT_RUNS then always write colours[0], the value RunBlit starts with.
    static constexpr bool RUNS_REPEAT_LAST = false;
};

// The 256 colours of the current bitmap palette, each index first passed
// through remap when one is given.
template <class P> void BuildColours(P *out, const u8 *remap) {
    for (u32 i = 0; i < 256; ++i)
        out[i] = Pixels<P>::Colour(CurrentBitmapPalette, remap ? remap[i] : i);
}

// Calls op with the start of each target row and its number within the visible area; rows are
// LineBytes apart, whatever the blit's width.
template <class P, class Op> void ForRows(const BlitArea &a, Op op) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes) op(d, y);
}

// Runs are cut to the rest of the row and the blit stops after its rows.
template <class P, class Literal, class Negative>
void RunRows(const BlitArea &a, const u8 *src, Literal literal, Negative negative) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes) {
        i32 x = 0;
        for (;;) {
            // The count byte is signed: 5 means five index bytes follow, -5 is a run of five with
            // no data, and 0 ends the row.
            i32 c = (i8)*src++;
            if (c == 0) break;
            i32 n = c > 0 ? c : -c;
            // With width 10 and x at 8, a run of 5 draws only 2 pixels. Once the row is full k is
            // 0, but reading goes on to the 0 byte so that the next row starts in the right place.
            i32 k = n < a.width - x ? n : a.width - x;
            if (c > 0) {
                literal(d + (size_t)x * sizeof(P), src, k);
                // The source moves by the full run, not by the cut length k, or the undrawn
                // indices would be read as counts.
                src += n;
            } else {
                negative(d + (size_t)x * sizeof(P), k);
            }
            x += k;
        }
    }
}

template <class P> void RunBlit(u16 mode, const BlitArea &a, const u8 *source, const P *colours) {
    if (a.cut) return; // run-length sources are drawn whole or not at all
    using T = Pixels<P>;
    auto copy = [colours](u8 *d, const u8 *s, i32 n) {
        for (i32 i = 0; i < n; ++i) Store<P>(d + i * sizeof(P), colours[s[i]]);
    };
    auto skip = [](u8 *, i32) {};
    if (mode == BLIT_RUNS) {
        // Declared outside the row loop, so the repeated pixel carries over from one row to the
        // next.
        P last = colours[0];
        auto literal = [&](u8 *d, const u8 *s, i32 n) {
            copy(d, s, n);
            // A literal run cut to nothing has no last pixel, hence the test on n.
            if (T::RUNS_REPEAT_LAST && n > 0) last = colours[s[n - 1]];
        };
        auto negative = [&](u8 *d, i32 n) {
            for (i32 i = 0; i < n; ++i) Store<P>(d + i * sizeof(P), last);
        };
        RunRows<P>(a, source, literal, negative);
    } else if (mode == BLIT_RUNS_KEYED) {
        RunRows<P>(a, source, copy, skip);
    } else {
        // Literal pixels are averaged with what the target holds; negative runs leave the target
        // as it is.
        auto blend = [colours](u8 *d, const u8 *s, i32 n) {
            for (i32 i = 0; i < n; ++i) {
                u8 *p = d + i * sizeof(P);
                Store<P>(p, T::Average(colours[s[i]], Load<P>(p)));
            }
        };
        RunRows<P>(a, source, blend, skip);
    }
}

// BlitRect and RemapBlit of a wide target. sourceBits 16 takes 16-bit pixels
// in modes 2 and 3; every other mode reads 8-bit indices.
template <class P>
void BlitRect(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
              u16 sourceBits, const u8 *remap) {
    using T = Pixels<P>;
    // Filling and shading read no source, so only they may come without one.
    if (!source && mode != BLIT_FILL && mode != BLIT_SHADE) return;
    BlitArea a;
    if (!PlaceBlitArea(x, y, width, height, &a)) return;
    bool direct = sourceBits == 16 && (mode == BLIT_COPY || mode == BLIT_KEYED);
    u32 bytes = direct ? 2 : 1;
    // Moves to the first visible source pixel. With width 100, skipY 2 and skipX 5, that is pixel
    // 205, or byte 410 for 16-bit pixels.
    const u8 *src = source ? source + ((i64)a.skipY * width + a.skipX) * bytes : nullptr;
    // Source rows are as long as the requested width, not the clipped a.width.
    size_t pitch = (size_t)width * bytes;
    if (mode == BLIT_SHADE) {
        ForRows<P>(a, [&](u8 *d, i32) {
            for (i32 i = 0; i < a.width; ++i)
                Store<P>(d + i * sizeof(P), T::Halve(Load<P>(d + i * sizeof(P))));
        });
        return;
    }
    if (direct) {
        // The key is compared with the raw 16-bit source pixel, before any widening. The remap
        // table plays no part in direct blits.
        const u16 key = ColourKey;
        bool keyed = mode == BLIT_KEYED;
        ForRows<P>(a, [&](u8 *d, i32 row) {
            const u8 *s = src + row * pitch;
            for (i32 i = 0; i < a.width; ++i) {
                u16 p = Load<u16>(s + 2 * i);
                if (!keyed || p != key) Store<P>(d + i * sizeof(P), T::FromSource16(p));
            }
        });
        return;
    }
    P colours[256];
    if (mode == BLIT_FILL) {
        P c = T::Colour(CurrentBitmapPalette, remap ? remap[colour & 255] : colour & 255);
        ForRows<P>(a, [&](u8 *d, i32) {
            for (i32 i = 0; i < a.width; ++i) Store<P>(d + i * sizeof(P), c);
        });
        return;
    }
    BuildColours(colours, remap);
    switch (mode) {
    case BLIT_COPY:
        ForRows<P>(a, [&](u8 *d, i32 row) {
            const u8 *s = src + row * pitch;
            for (i32 i = 0; i < a.width; ++i) Store<P>(d + i * sizeof(P), colours[s[i]]);
        });
        break;
    case BLIT_KEYED:
        // Index 0 is the transparent one, and it is tested before remapping: an index that remap
        // turns into 0 is still drawn.
        ForRows<P>(a, [&](u8 *d, i32 row) {
            const u8 *s = src + row * pitch;
            for (i32 i = 0; i < a.width; ++i)
                if (s[i]) Store<P>(d + i * sizeof(P), colours[s[i]]);
        });
        break;
    case BLIT_BLEND:
        if (remap) break;
        ForRows<P>(a, [&](u8 *d, i32 row) {
            const u8 *s = src + row * pitch;
            for (i32 i = 0; i < a.width; ++i) {
                if (!s[i]) continue;
                u8 *p = d + i * sizeof(P);
                Store<P>(p, T::Average(colours[s[i]], Load<P>(p)));
            }
        });
        break;
    case BLIT_RUNS:
    case BLIT_RUNS_KEYED:
        // Takes source and not the advanced src, because run-length data can't be entered in the
        // middle; RunBlit refuses cut areas.
        RunBlit<P>(mode, a, source, colours);
        break;
    case BLIT_RUNS_BLEND:
        if (!remap) RunBlit<P>(mode, a, source, colours);
        break;
    default:
        break;
    }
}

// Scaled blits: each source row is sampled once into the scratch line (pixels,
// and beside them the value that says whether and how each one is drawn) and
// drawn for every destination line that repeats it.
template <class P>
void ScaleBlit(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
               const u8 *source, u32 flags, u16 sourceBits) {
    using T = Pixels<P>;
    if (!source || sourceWidth <= 0 || sourceHeight <= 0) return;
    bool direct = sourceBits == 16;
    if (direct && mode != BLIT_SCALE && mode != BLIT_SCALE_KEYED) return;
    if (mode < BLIT_SCALE ||
        (mode > BLIT_SCALE_KEYED && mode != BLIT_SCALE_REMAP && mode != BLIT_SCALE_BLEND))
        return;
    if (mode == BLIT_SCALE_REMAP && !T::CanLight()) return;
    BlitArea a;
    if (!PlaceBlitArea(x, y, width, height, &a)) return;
    // Steps are 16.16 fixed point: 2 source pixels over a width of 4 give a step of 32768, half a
    // pixel.
    i64 stepX = ((i64)sourceWidth << 16) / width, stepY = ((i64)sourceHeight << 16) / height;
    bool mirror = (flags & SCALE_MIRROR) && mode != BLIT_SCALE_REMAP && mode != BLIT_SCALE_BLEND;
    // Starting half a step in samples the middle of each target pixel. In the case above the
    // positions shift down to source pixels 0, 0, 1, 1.
    i64 sx0 = a.skipX * stepX + stepX / 2;
    if (mirror) {
        // Mirroring starts at the far end and steps back: 4 * 32768 - 16384 = 114688, giving
        // pixels 1, 1, 0, 0.
        sx0 = (width - a.skipX) * stepX - stepX / 2;
        i64 last = ((i64)sourceWidth << 16) - 1;
        // A step of 1 has a half of 0, so the start can land exactly one pixel past the row; this
        // pulls it back.
        if (sx0 > last) sx0 = last;
    }
    i64 step = mirror ? -stepX : stepX;
    P colours[256];
    if (!direct) BuildColours<P>(colours, nullptr);
    // The scratch line holds a strip's pixels and then one byte per pixel.
    constexpr i32 STRIP = (i32)(SCALE_LINE_BYTES / (sizeof(P) + 1));
    u8 *linePixels = ScaleLineBuffer;
    u8 *lineValues = ScaleLineBuffer + (size_t)STRIP * sizeof(P);
    const u16 key = ColourKey;
    size_t bytes = direct ? 2 : 1;
    // Areas wider than the scratch line are drawn in vertical strips, each over the full height.
    for (i32 strip = 0; strip < a.width; strip += STRIP) {
        i32 n = a.width - strip < STRIP ? a.width - strip : STRIP;
        // No row matches -1, so every strip samples its own first row instead of reusing the line
        // left by the strip before.
        i64 built = -1;
        i64 sy = a.skipY * stepY + stepY / 2;
        u8 *d = a.dest + (size_t)strip * sizeof(P);
        for (i32 line = 0; line < a.height; ++line, d += LineBytes, sy += stepY) {
            i64 row = sy >> 16;
            // When enlarging, neighbouring lines often share a source row and skip the sampling;
            // at double height each row is built once and drawn twice.
            if (row != built) {
                const u8 *r = source + (size_t)row * sourceWidth * bytes;
                i64 sx = sx0 + strip * step;
                for (i32 i = 0; i < n; ++i, sx += step) {
                    P pixel;
                    u8 value;
                    if (direct) {
                        u16 p = Load<u16>(r + 2 * (sx >> 16));
                        pixel = T::FromSource16(p);
                        value = p != key || mode == BLIT_SCALE;
                    } else {
                        u8 s = r[sx >> 16];
                        pixel = colours[s];
                        // For the 8-bit modes other than BLIT_SCALE the value is the index itself,
                        // so index 0 is skipped when drawing.
                        value = mode == BLIT_SCALE ? 1 : s;
                    }
                    Store<P>(linePixels + i * sizeof(P), pixel);
                    lineValues[i] = value;
                }
                built = row;
            }
            switch (mode) {
            case BLIT_SCALE:
                memcpy(d, linePixels, (size_t)n * sizeof(P));
                break;
            case BLIT_SCALE_KEYED:
                for (i32 i = 0; i < n; ++i)
                    if (lineValues[i])
                        memcpy(d + i * sizeof(P), linePixels + i * sizeof(P), sizeof(P));
                break;
            case BLIT_SCALE_REMAP:
                // Here the source index is a light level and not a colour: the target pixel is
                // scaled by it, and the sampled pixel goes unused.
                for (i32 i = 0; i < n; ++i)
                    if (u8 s = lineValues[i]) {
                        u8 *p = d + i * sizeof(P);
                        Store<P>(p, T::Light(Load<P>(p), s));
                    }
                break;
            default: // BLIT_SCALE_BLEND
                for (i32 i = 0; i < n; ++i)
                    if (lineValues[i]) {
                        u8 *p = d + i * sizeof(P);
                        Store<P>(p, T::Average(Load<P>(linePixels + i * sizeof(P)), Load<P>(p)));
                    }
                break;
            }
        }
    }
}

} // namespace wide
