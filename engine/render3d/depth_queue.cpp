// Depth-queue zones: set, added, reset and mapped on the current viewport.
#include "engine/render3d/depth_queue.h"
#include "engine/core/error.h"
#include "engine/render3d/viewport.h"

namespace {

// Edits the depth-queue fields of whichever viewport is current: parallel arrays of distance,
// level and kind, with ZoneCount telling how many entries are in use. The queued draw routines
// step the zone index downward as polygons come nearer, so distances need to rise with the index.
// Type maps are kept apart from the zones, and those routines pick a map by a zone's kind, not by
// its position.
constexpr u16 NEW_TYPES = 32; // a zone never draws a type as TEX_LAST

void ResetMaps(ViewPort *vp) {
    for (u16 z = 0; z < DEPTH_ZONES; ++z)
        for (u16 t = 0; t < ZONE_MAP_TYPES; ++t) vp->ZoneMap[z][t] = t;
}

} // namespace

i16 EnableDepthQueue() {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags |= VPF_DEPTH_QUEUE;
    return 0;
}

i16 DisableDepthQueue() {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags &= (u16)~VPF_DEPTH_QUEUE;
    return 0;
}

// Levels step in 16.16 from level0 and a half, so each is rounded to the
// nearest; steps and products are 64-bit, so no level or distance range
// overflows.
i16 SetDepthQueue(i16 level0, i16 level1, i32 distance0, i32 distance1, i32, u16 count, u16 kind) {
    ViewPort *vp = CurrentViewPort;
    if (!vp || count == 0) return -1;
    if (count > DEPTH_ZONES) {
        ErrorMessage("Too many zones for depth queue.", "Increase MAXZONES.", ERR_SERIOUS, 7);
        return -1;
    }
    const i64 n = count - 1;
    // With one zone n is 0 and both steps stay 0, so it takes level0 and distance0. The division
    // truncates, so the last zone can fall short of distance1: 0 to 100 over four zones gives 0,
    // 33, 66, 99.
    const i64 distanceStep = n ? ((i64)distance1 - distance0) / n : 0;
    const i64 levelStep = n ? (((i64)level1 - level0) * 65536) / n : 0;
    const i64 level = (i64)level0 * 65536 + 0x8000;
    for (u16 i = 0; i < count; ++i) {
        vp->ZoneDistance[i] = (i32)(distance0 + i * distanceStep);
        // Levels 0 to 10 over four zones come out as 0, 3, 7 and 10.
        vp->ZoneLevel[i] = (u16)((level + i * levelStep) >> 16);
        vp->ZoneKind[i] = kind;
    }
    vp->ZoneCount = count;
    return 0;
}

i16 AddDepthQueueZone(i32 distance, i16 level, u16 kind) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    const u16 count = vp->ZoneCount < DEPTH_ZONES ? vp->ZoneCount : DEPTH_ZONES;
    if (count == DEPTH_ZONES) return -1;
    u16 at = 0;
    while (at < count && vp->ZoneDistance[at] < distance) ++at;
    // Shifting from the end copies each entry before it is overwritten. Adding 200 to 100, 200,
    // 300 stops at index 1, ahead of the equal one.
    for (u16 i = count; i > at; --i) {
        vp->ZoneDistance[i] = vp->ZoneDistance[i - 1];
        vp->ZoneLevel[i] = vp->ZoneLevel[i - 1];
        vp->ZoneKind[i] = vp->ZoneKind[i - 1];
    }
    vp->ZoneDistance[at] = distance;
    vp->ZoneLevel[at] = (u16)level;
    vp->ZoneKind[at] = kind;
    vp->ZoneCount = (u16)(count + 1);
    return 0;
}

i16 ResetDepthQueue() {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    vp->ZoneCount = 0;
    ResetMaps(vp);
    return 0;
}

i16 SetDepthQueueMap(u16 zone, u16 type, u16 newType) {
    ViewPort *vp = CurrentViewPort;
    if (!vp || zone >= DEPTH_ZONES || type >= ZONE_MAP_TYPES || newType >= NEW_TYPES) return -1;
    vp->ZoneMap[zone][type] = newType;
    return 0;
}
