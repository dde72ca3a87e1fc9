// Rectangle blits, pixel plot and pixel read for one byte per pixel. The mode is
// chosen once per call; each mode has its own loop with no test of the mode inside.
#include <cstring>
#include "engine/display2d/blit_area.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"

// Indexed by source colour. While it is null, RemapBlit8 draws nothing in any mode.
const u8 *CurrentRemapTable;
// Indexed by the colour already on the destination; while it is null, BLIT_SHADE leaves the
// picture as it is.
const u8 *CurrentShadeTable;

namespace {

// How a source colour becomes the written colour.
struct Plain {
    // Tested at compile time, so that unmapped copies and literal runs become a memcpy instead of
    // a loop over pixels.
    static constexpr bool identity = true;
    u8 operator()(u8 s) const { return s; }
};
// The table needs 256 entries, since any byte may be looked up.
struct Remapped {
    static constexpr bool identity = false;
    const u8 *table;
    u8 operator()(u8 s) const { return table[s]; }
};

void FillRows(const BlitArea &a, u8 colour) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes) memset(d, colour, (size_t)a.width);
}

// The two sides step differently: the destination by LineBytes, the source by pitch, which is the
// full width of the source picture even when clipping has made a.width smaller.
template <class Map> void CopyRows(const BlitArea &a, const u8 *src, i32 pitch, Map map) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes, src += pitch) {
        if constexpr (Map::identity) {
            memcpy(d, src, (size_t)a.width);
        } else {
            for (i32 x = 0; x < a.width; ++x) d[x] = map(src[x]);
        }
    }
}

// Transparency is decided on the source colour before mapping. A 0 stays transparent whatever the
// table holds for it, and another colour that maps to 0 is still written.
template <class Map> void KeyedRows(const BlitArea &a, const u8 *src, i32 pitch, Map map) {
    u8 *d = a.dest;
    const i32 width = a.width;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes, src += pitch) {
        // The restrict promise means source and destination rows must not overlap.
        u8 *__restrict dl = d;
        const u8 *__restrict sl = src;
        // A mask instead of a branch: scattered transparent pixels cost no
        // mispredictions, and the plain copy runs a whole vector at a time.
        for (i32 x = 0; x < width; ++x) {
            u8 s = sl[x];
            // For s = 0 keep is 0xFF and the old pixel is written back; for s = 5 it is 0 and the
            // mapped colour replaces it.
            u8 keep = (u8)((s == 0) * 0xFF);
            dl[x] = (u8)((map(s) & ~keep) | (dl[x] & keep));
        }
    }
}

void ShadeRows(const BlitArea &a, const u8 *table) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes)
        for (i32 x = 0; x < a.width; ++x) d[x] = table[d[x]];
}

void BlendRows(const BlitArea &a, const u8 *src, i32 pitch, const u8 *blend) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes, src += pitch)
        for (i32 x = 0; x < a.width; ++x)
            if (u32 s = src[x]) d[x] = blend[s << 8 | d[x]];
}

// What a run-length blit does with a literal run and with a negative run.
template <class Map> struct OpaqueRuns {
    Map map;
    void Literal(u8 *d, const u8 *s, i32 n) const {
        if constexpr (Map::identity) {
            memcpy(d, s, (size_t)n);
        } else {
            for (i32 i = 0; i < n; ++i) d[i] = map(s[i]);
        }
    }
    // The gap is filled with colour 0 after mapping, so a remapped blit may fill it with another
    // colour.
    void Negative(u8 *d, i32 n) const { memset(d, map(0), (size_t)n); }
};
// Only negative runs are transparent here; a 0 inside a literal run is written, unlike in
// KeyedRows.
template <class Map> struct KeyedRuns {
    Map map;
    void Literal(u8 *d, const u8 *s, i32 n) const { OpaqueRuns<Map>{map}.Literal(d, s, n); }
    void Negative(u8 *, i32) const {}
};
struct BlendRuns {
    const u8 *blend;
    void Literal(u8 *d, const u8 *s, i32 n) const {
        // Zeros in a literal run go through the table too, whereas BlendRows skips them.
        for (i32 i = 0; i < n; ++i) d[i] = blend[(u32)s[i] << 8 | d[i]];
    }
    void Negative(u8 *, i32) const {}
};

// Runs are cut to the rest of the row and the blit stops after its rows, so a
// damaged stream cannot write outside the rectangle.
template <class Runs> void RunRows(const BlitArea &a, const u8 *src, Runs runs) {
    u8 *d = a.dest;
    for (i32 y = 0; y < a.height; ++y, d += LineBytes) {
        i32 x = 0;
        for (;;) {
            // The count is a signed byte: 3 means three literal pixels follow, 0xFE is a gap of
            // two, and 0 ends the row. A row that ends early leaves its remaining pixels
            // untouched.
            i32 c = (i8)*src++;
            if (c == 0) break;
            i32 n = c > 0 ? c : -c;
            i32 room = a.width - x;
            i32 k = n < room ? n : room;
            if (c > 0) {
                runs.Literal(d + x, src, k);
                // Advances by the full run, not the cut one, to stay in step with the stream. With
                // width 10 and x = 8, a run of 5 draws 2 pixels but still passes 5 bytes.
                src += n;
            } else {
                runs.Negative(d + x, k);
            }
            // As k never exceeds the room left, x stops at the width and later runs in the row
            // draw nothing.
            x += k;
        }
    }
}

bool NeedsSource(u16 mode) {
    return mode != BLIT_FILL && mode != BLIT_SHADE;
}

} // namespace

void PlotPixel8(i32 x, i32 y, u32 colour) {
    // The sums are made in 64 bits so that extreme coordinates cannot wrap round into the clip
    // rectangle.
    i64 px = (i64)x + PortOffsetX + PortLeft, py = (i64)y + PortOffsetY + PortTop;
    if (px < ClipLeft() || px > ClipRight || py < ClipTop() || py > ClipBottom) return;
    *TargetPixel((i32)px, (i32)py) = (u8)colour;
}

u16 GetPixel8(i32 x, i32 y) {
    i64 px = (i64)x + PortOffsetX + PortLeft, py = (i64)y + PortOffsetY + PortTop;
    // 0xFFFF cannot be mistaken for a pixel, which is at most 255 here.
    if (px < ClipLeft() || px > ClipRight || py < ClipTop() || py > ClipBottom) return 0xFFFF;
    return *TargetPixel((i32)px, (i32)py);
}

void BlitRect8(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour, u16) {
    if (!source && NeedsSource(mode)) return;
    BlitArea a;
    if (!PlaceBlitArea(x, y, width, height, &a)) return;
    // Finds the first visible source pixel: width 100 with skipY 2 and skipX 3 starts at byte 203.
    // The multiplication is done in 64 bits.
    const u8 *src = source ? source + (i64)a.skipY * width + a.skipX : nullptr;
    const u8 *blend = CurrentPalette ? CurrentPalette->Blend : nullptr;
    switch (mode) {
    case BLIT_FILL:
        FillRows(a, (u8)colour);
        break;
    case BLIT_COPY:
        CopyRows(a, src, width, Plain{});
        break;
    case BLIT_KEYED:
        KeyedRows(a, src, width, Plain{});
        break;
    case BLIT_RUNS:
        // Run-length modes start from source, not src, because encoded rows have no fixed length
        // to skip by. An area marked cut is therefore not drawn at all.
        if (!a.cut) RunRows(a, source, OpaqueRuns<Plain>{Plain{}});
        break;
    case BLIT_RUNS_KEYED:
        if (!a.cut) RunRows(a, source, KeyedRuns<Plain>{Plain{}});
        break;
    case BLIT_SHADE:
        if (CurrentShadeTable) ShadeRows(a, CurrentShadeTable);
        break;
    case BLIT_BLEND:
        // The blend table belongs to the current palette; without a palette the blend modes draw
        // nothing.
        if (blend) BlendRows(a, src, width, blend);
        break;
    case BLIT_RUNS_BLEND:
        if (blend && !a.cut) RunRows(a, source, BlendRuns{blend});
        break;
    default:
        break;
    }
}

// Mode 8 recolours the destination, which is no source colour: it goes through
// the shade table only, as in BlitRect8.
void RemapBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour) {
    if (!CurrentRemapTable) return;
    if (!source && NeedsSource(mode)) return;
    BlitArea a;
    if (!PlaceBlitArea(x, y, width, height, &a)) return;
    const u8 *src = source ? source + (i64)a.skipY * width + a.skipX : nullptr;
    Remapped map{CurrentRemapTable};
    switch (mode) {
    case BLIT_FILL:
        // The fill colour is mapped once, before the rows are filled.
        FillRows(a, map((u8)colour));
        break;
    case BLIT_COPY:
        CopyRows(a, src, width, map);
        break;
    case BLIT_KEYED:
        KeyedRows(a, src, width, map);
        break;
    case BLIT_RUNS:
        if (!a.cut) RunRows(a, source, OpaqueRuns<Remapped>{map});
        break;
    case BLIT_RUNS_KEYED:
        if (!a.cut) RunRows(a, source, KeyedRuns<Remapped>{map});
        break;
    case BLIT_SHADE:
        if (CurrentShadeTable) ShadeRows(a, CurrentShadeTable);
        break;
    default:
        break;
    }
}

// Walks the stream as RunRows does but draws nothing, and returns the bytes that height rows
// occupy. One row of 3, three pixels, -2, 0 takes 6 bytes.
i32 RunLengthSize(const u8 *source, i32 height, u32 limit) {
    if (!source) return -1;
    u64 at = 0;
    for (i32 y = 0; y < height; ++y) {
        for (;;) {
            // Checked before every count byte, so a literal run that jumps past the limit is
            // caught before anything beyond it is read.
            if (at >= limit) return -1;
            i32 c = (i8)source[at++];
            if (c == 0) break;
            // A negative run has no pixel bytes after its count, so only literal runs move the
            // position further.
            if (c > 0) at += (u32)c;
        }
    }
    if (at > limit) return -1;
    return (i32)at;
}
