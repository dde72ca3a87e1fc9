// The ground under a point: the landscape pieces near the point's section are
// probed, the face nearest the reference height is chosen, and its texture
// name's four-letter tag tells what the ground is made of.
#include "game/track/ground.h"
#include <cstdint>
#include <cstring>
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "game/track/track_records.h"

u16 MapSectGroup = 0xFFFF;

namespace {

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

// The group's pieces in their order, each near enough the probe's section
// given the ground probe, which applies the exact rule: the group found
// (its section + 1), or 65535. Only the pieces near the section are called,
// so a car's probe does not pay for the whole lap.
u16 ProbePieces(const intptr_t args[4]) {
    const u16 slot = MapSectGroup;
    if (slot >= MAXRAMOBJECTGROUPS) return 65535;
    const RamObjectGroup &g = RamObjectGroups[slot];
    if ((g.Flags & GRPF_FREE) || !g.Members) return 65535;
    const i16 probe = *(const i16 *)args[1], count = *(const i16 *)args[2], most = *(const i16 *)args[3];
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
