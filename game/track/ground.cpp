// The ground under a point: the landscape pieces near the point's section are
// probed, the face nearest the reference height is chosen, and its texture
// name's four-letter tag tells what the ground is made of.
#include "game/track/ground.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/track/track_records.h"

u16 MapSectGroup = 0xFFFF;

namespace {

// The landscape group's members sorted by their group number (and by their
// place in the group within one number), so a probe finds the few pieces
// near its section without testing every piece of the lap. It stands for the
// group it was built from only while that group's slot, member table and
// count are unchanged; otherwise the probe walks the whole group.
// Each member's box in x and z round its ground facets' points, scaled as the
// probe scales them: a point outside it lies in none of its triangles, so the
// probe would find nothing there (an empty box has min above max).
struct PieceBox {
    float minX, maxX, minZ, maxZ;
};

struct GroundIndexState {
    u16 slot = 0xFFFF;
    u16 count = 0;
    RamObject **members = nullptr;
    u32 *entries = nullptr;  // group number << 16 | member index, ascending
    PieceBox *boxes = nullptr;  // by member index
};
GroundIndexState G;

// At most this many pieces are gathered for one probe; more walk the group.
constexpr u32 MAX_NEAR_PIECES = 256;

struct SurfaceTag {
    char tag[4];
    u32 surface;
};
constexpr SurfaceTag SURFACE_TAGS[] = {
    {{'P', 'I', 'T', 'R'}, 0x112800}, {{'r', 'o', 'a', 'd'}, 0x112800}, {{'R', 'O', 'A', 'D'}, 0x112800},
    {{'k', 'e', 'r', 'b'}, 0x116103}, {{'K', 'E', 'R', 'B'}, 0x116103}, {{'g', 'r', 'a', 's'}, 0x5c201},
    {{'G', 'R', 'A', 'S'}, 0x5c201},  {{'m', 'u', 'd', 'd'}, 0x9c201},  {{'M', 'U', 'D', 'D'}, 0x9c201},
    {{'c', 'o', 'n', 'c'}, 0x112803}, {{'C', 'O', 'N', 'C'}, 0x112803}, {{'p', 'a', 'v', 'e'}, 0x117000},
    {{'P', 'A', 'V', 'E'}, 0x117000}, {{'g', 'r', 'a', 'v'}, 0x3c202},  {{'G', 'R', 'A', 'V'}, 0x3c202},
};
static_assert(sizeof SURFACE_TAGS / sizeof SURFACE_TAGS[0] == 15);

// A tag is never read past the end of a shorter text.
void TagBytes(const char *tag, char out[4]) {
    memset(out, 0, 4);
    for (u32 k = 0; k < 4 && tag[k]; ++k) out[k] = tag[k];
}

u32 SurfaceOfTexture(const Texture *texture) { return texture ? SurfaceTypeOfTag(texture->Name) : 0; }

// Whether a piece of group own may lie within `most` groups of the probe's
// group on a track of count groups: true for every piece the ground probe
// itself would accept (it wraps by count or count + 1) and a few beside.
bool MayBeNear(i32 probe, i32 own, i32 count, i32 most) {
    if (most + 1 >= count / 2) return true;
    const i32 d = probe - own;
    auto within = [most](i32 v) { return v >= -(most + 1) && v <= most + 1; };
    return within(d) || within(d + count) || within(d - count);
}

bool IndexStandsFor(u16 slot, const RamObjectGroup &g) {
    return G.entries && G.slot == slot && G.members == g.Members && G.count == g.Count;
}

// Whether the point may lie in one of the piece's ground triangles: false only
// where the probe itself would find none, taking the point to the piece's
// whole units exactly as the probe does.
bool MayHold(const PieceBox &box, const RamObject &o, const float *at) {
    const float fx = at[0] - o.Position.X, fz = at[2] - o.Position.Z;
    if (!(fx > -32769.0f && fx < 32768.0f && fz > -32769.0f && fz < 32768.0f)) return false;
    const float x = (float)(i32)fx, z = (float)(i32)fz;
    return x >= box.minX && x <= box.maxX && z >= box.minZ && z <= box.maxZ;
}

PieceBox BoxOf(const RamObject *o) {
    PieceBox box{1, 0, 1, 0};
    const RomObject *shape = o ? o->Shape : nullptr;
    if (!shape || !shape->Facets || !shape->Coords) return box;
    const float scale = std::ldexp(1.0f, shape->ScaleExponent);
    bool any = false;
    for (u16 i = 0; i < shape->FacetCount; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
        if (!(f.Flags & FF_GROUND) || points < 3) continue;
        bool indexed = true;
        for (u16 k = 0; k < points; ++k) indexed = indexed && f.Points[k] < shape->PointCount;
        if (!indexed) continue;
        for (u16 k = 0; k < points; ++k) {
            const RomCoord &c = shape->Coords[f.Points[k]];
            const float x = c.X * scale, z = c.Z * scale;
            if (!any) box = PieceBox{x, x, z, z};
            any = true;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minZ = std::min(box.minZ, z);
            box.maxZ = std::max(box.maxZ, z);
        }
    }
    return box;
}

// The indexed members whose group number lies in lo..hi, appended to out.
u32 Gather(i32 lo, i32 hi, u16 *out, u32 n) {
    if (hi < (i32)(G.entries[0] >> 16) || lo > (i32)(G.entries[G.count - 1] >> 16)) return n;
    if (lo < 0) lo = 0;
    if (hi > 0xFFFF) hi = 0xFFFF;
    u32 first = 0, last = G.count;
    const u32 key = (u32)lo << 16;
    while (first < last) {
        const u32 mid = (first + last) / 2;
        if (G.entries[mid] < key) first = mid + 1;
        else last = mid;
    }
    for (u32 k = first; k < G.count && (i32)(G.entries[k] >> 16) <= hi; ++k) {
        if (n == MAX_NEAR_PIECES) return MAX_NEAR_PIECES + 1;
        out[n++] = (u16)G.entries[k];
    }
    return n;
}

// The pieces MayBeNear accepts, in their order in the group: the three
// windows of group numbers it allows (as they are and a lap either side).
// More than the list holds: MAX_NEAR_PIECES + 1.
u32 NearPieces(i32 probe, i32 count, i32 most, u16 *out) {
    u32 n = 0;
    for (i32 shift : {0, count, -count}) {
        n = Gather(probe + shift - (most + 1), probe + shift + most + 1, out, n);
        if (n > MAX_NEAR_PIECES) return n;
    }
    // Groups made in section order and listed last-made first come out
    // wholly descending: turned round, they are in order.
    bool descending = true;
    for (u32 k = 1; k < n && descending; ++k) descending = out[k - 1] > out[k];
    if (descending) {
        for (u32 k = 0; k < n / 2; ++k) {
            const u16 t = out[k];
            out[k] = out[n - 1 - k];
            out[n - 1 - k] = t;
        }
        return n;
    }
    for (u32 k = 1; k < n; ++k)
        for (u32 j = k; j > 0 && out[j - 1] > out[j]; --j) {
            const u16 t = out[j];
            out[j] = out[j - 1];
            out[j - 1] = t;
        }
    return n;
}

// The group's pieces in their order, each near enough the probe's section
// given the ground probe, which applies the exact rule: the group found
// (its section + 1), or 65535. Only the pieces near the section are called,
// so a car's probe does not pay for the whole lap; the index hands the same
// pieces in the same order as the walk, so the first hit is the same.
u16 ProbePieces(const intptr_t args[4]) {
    const u16 slot = MapSectGroup;
    if (slot >= MAXRAMOBJECTGROUPS) return 65535;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members) return 65535;
    const i16 probe = *(const i16 *)args[1], count = *(const i16 *)args[2], most = *(const i16 *)args[3];
    u16 near[MAX_NEAR_PIECES];
    const u32 n = most + 1 < count / 2 && IndexStandsFor(slot, g) ? NearPieces(probe, count, most, near)
                                                                 : MAX_NEAR_PIECES + 1;
    if (n <= MAX_NEAR_PIECES) {
        const float *at = (const float *)args[0];
        for (u32 k = 0; k < n; ++k) {
            RamObject *o = g.Members[near[k]];
            if (!o || !MayHold(G.boxes[near[k]], *o, at)) continue;
            if (FindGroundHits(o, args[0], args[1], args[2], args[3]) == 0) return o->Group;
        }
        GroundHits.Count = 0;
        return 65535;
    }
    for (u16 i = 0; i < g.Count; ++i) {
        RamObject *o = g.Members[i];
        if (!o || !MayBeNear(probe, o->Group, count, most)) continue;
        if (FindGroundHits(o, args[0], args[1], args[2], args[3]) == 0) return o->Group;
    }
    GroundHits.Count = 0;
    return 65535;
}

i32 Gap(i32 height, i32 reference) {
    const i64 d = (i64)height - reference;
    return d < 0 ? (d < -INT32_MAX ? INT32_MAX : (i32)-d) : (d > INT32_MAX ? INT32_MAX : (i32)d);
}

} // namespace

u32 SurfaceTypeOfTag(const char *tag) {
    if (!tag) return 0;
    char bytes[4];
    TagBytes(tag, bytes);
    for (const SurfaceTag &row : SURFACE_TAGS)
        if (memcmp(row.tag, bytes, 4) == 0) return row.surface;
    return 0;
}

bool SurfaceTagText(char *out, const char *tag) {
    out[0] = 0;
    if (!tag) return false;
    TagBytes(tag, out);
    out[4] = 0;
    return true;
}

i32 FindGroundUnder(i32, const i32 point[3], i16 *section, i32 referenceY, i16 wantSurface,
                    u32 *surfaceOut, u16 objectMask, i32 *brightnessOut) {
    if (wantSurface && surfaceOut) *surfaceOut = 0;
    const float at[3] = {(float)point[0], (float)point[1], (float)point[2]};
    const i16 group = (i16)(*section + 1), count = (i16)NumSections(), most = (i16)objectMask;
    const intptr_t args[4] = {(intptr_t)at, (intptr_t)&group, (intptr_t)&count, (intptr_t)&most};
    const u16 found = ProbePieces(args);
    if (found == 65535) return GROUND_NOT_FOUND;
    *section = (i16)(found - 1);
    const i32 hits = GroundHits.Count < (i32)MAXGROUNDHITS ? GroundHits.Count : (i32)MAXGROUNDHITS;
    i32 chosen = -1, nearest = 0;
    u32 surface = 0;
    for (i32 n = 0; n < hits; ++n) {
        const u32 both = SurfaceOfTexture(GroundHits.Front[n]) | SurfaceOfTexture(GroundHits.Back[n]);
        if (wantSurface && !(both & SURFACE_GROUND)) continue;
        const i32 gap = Gap(GroundHits.Heights[n], referenceY);
        if (chosen < 0 ? gap < 1000 : gap < nearest) {
            chosen = n;
            nearest = gap;
            surface = both;
        }
    }
    if (chosen < 0) return GROUND_NONE;
    if (wantSurface && surfaceOut) *surfaceOut = surface;
    if (brightnessOut) *brightnessOut = GroundHits.Brightness[chosen];
    return GroundHits.Heights[chosen];
}

i32 IndexGroundPieces() {
    FreeGroundIndex();
    const u16 slot = MapSectGroup;
    if (slot >= MAXRAMOBJECTGROUPS) return -1;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members || !g.Count) return -1;
    G.entries = (u32 *)QMalloc((u32)g.Count * sizeof(u32), "ground piece index");
    G.boxes = (PieceBox *)QMalloc((u32)g.Count * sizeof(PieceBox), "ground piece boxes");
    if (!G.entries || !G.boxes) {
        FreeGroundIndex();
        return -1;
    }
    for (u16 i = 0; i < g.Count; ++i) {
        // An empty member is never probed: a number past every window keeps
        // it out of each.
        const u32 group = g.Members[i] ? g.Members[i]->Group : 0xFFFFu;
        G.entries[i] = group << 16 | i;
        G.boxes[i] = BoxOf(g.Members[i]);
    }
    std::sort(G.entries, G.entries + g.Count);
    G.slot = slot;
    G.count = g.Count;
    G.members = g.Members;
    return 0;
}

void FreeGroundIndex() {
    if (G.entries) QFree(G.entries);
    if (G.boxes) QFree(G.boxes);
    G = GroundIndexState{};
}
