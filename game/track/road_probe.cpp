// Road edges and barriers measured from the loaded world: rays across the
// section against its collision boxes, and ground probes stepping outwards
// until the surface is no longer road.
#include "game/track/road_probe.h"
#include <cstdio>
#include "engine/world3d/collision.h"
#include "game/presentation/camera_control.h"
#include "game/track/ground.h"
#include "game/track/tools/debug_text.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"

namespace {

// Measures a section sideways from its centre point, at right angles to its heading.
// ProbeRoadEdges first casts one ray to each side for the barriers, then steps ground probes
// outwards for the road edges, and finally holds each edge within its barrier. BuildRoadData
// repeats this for the sections and stores the results in RoadEdges, in memory only. TrackSections
// and the collision boxes must be loaded before it runs.
constexpr i32 FIRST_PROBE = 300, LAST_PROBE = 3900, PROBE_STEP = 100;
constexpr i32 ROAD_PAST_PROBES = 4000;
constexpr u16 ROAD_PROBE_MASK = 4;
constexpr i16 SECTION_WINDOW = 8;

// Turns a sideways offset s by the heading and adds it to the base, keeping the base's height;
// negative s is the left side.
void Across(const i32 base[3], i32 heading, i32 s, i32 out[3]) {
    i32 x = s, z = 0;
    RotateXZ(heading, &x, &z);
    out[0] = (i32)((u32)base[0] + (u32)x);
    out[1] = base[1];
    out[2] = (i32)((u32)base[2] + (u32)z);
}

CarControl *DebugCar() { return CameraControls[0] ? CameraControls[0]->FollowedCarRecord : nullptr; }

// Road under the point at the base's height, starting from the section.
bool IsRoad(i16 section, const i32 point[3], i32 referenceY) {
    u32 surface = 0;
    // The lookup gets the address of this function's own copy of section, so a change it makes
    // there does not carry into the next probe.
    const i32 height = FindGroundUnder(0, point, &section, referenceY, 1, &surface, ROAD_PROBE_MASK, nullptr);
    return height < GROUND_NONE && (surface & SURFACE_ROAD);
}

} // namespace

i32 CollisionRayDistance(i16 section, const i32 from[3], const i32 to[3]) {
    const i16 n = (i16)NumSections();
    if (n < 1) return -1;
    const FloatVector start{(float)from[0], (float)from[1], (float)from[2]};
    const FloatVector end{(float)to[0], (float)to[1], (float)to[2]};
    i16 first = 0, last = (i16)(n - 1);
    // A window as wide as the track would start past its own end.
    if (n > 2 * SECTION_WINDOW + 1) {
        // Eight sections either side, 17 in all, wrapped so that the window can span the end of
        // the track.
        first = WrapSection((i16)(section - SECTION_WINDOW));
        last = WrapSection((i16)(section + SECTION_WINDOW));
    }
    const u16 hits = TestCollision((i16)TrackCollisionHandle, &start, &end, first, last, (i16)(n - 1),
                                   TRACK_RAY_SLOT, 15);
    // A failed test and a clear ray both give -1, which ProbeRoadEdges takes as a barrier at the
    // full ray length.
    if (hits == 65535 || hits == 0) return -1;
    i32 nearest = -1;
    for (u16 k = 0; k < hits; ++k) {
        u16 volume = 0, id = 0, other = 0;
        float distance = 0.0f;
        if (GetCollisionHit(TRACK_RAY_SLOT, (i16)k, &volume, &distance, nullptr, nullptr, nullptr) == 65535)
            continue;
        if (!(distance >= 0.0f && distance < 1.0e9f)) continue;  // a box of broken planes
        const i32 whole = (i32)distance;
        // Negative means no hit yet, so a box at distance 0 still counts. Fractions are cut off:
        // 650.9 becomes 650.
        if (nearest < 0 || whole < nearest) nearest = whole;
        GetCollisionVolumeIds((i16)volume, &id, &other);
        char line[128];
        snprintf(line, sizeof line, "Coll %d/%d. r = %d dist = %f, id %d oid %d\n", (i32)k, (i32)hits, whole,
                 (double)distance, (i32)id, (i32)other);
        AddDebugText(DebugCar(), line);
    }
    return nearest;
}

void ProbeRoadEdges(i16 section, i16 *left, i16 *right, i16 *barrierLeft, i16 *barrierRight) {
    if (!TrackSections || section < 0 || section >= NumSections()) {
        *left = *right = *barrierLeft = *barrierRight = 0;
        return;
    }
    const TrackSection &row = TrackSections[section];
    const i32 base[3] = {row.CentrePoint.X, row.CentrePoint.Y, row.CentrePoint.Z};
    const i32 heading = row.Heading;
    i32 barrier[2];
    for (i32 side = 0; side < 2; ++side) {
        i32 to[3];
        Across(base, heading, side ? BARRIER_RAY_LENGTH : -BARRIER_RAY_LENGTH, to);
        const i32 d = CollisionRayDistance(section, base, to);
        barrier[side] = d < 0 ? BARRIER_RAY_LENGTH : d;
    }
    // The ray gives a plain distance; the left side is stored negative.
    barrier[0] = -barrier[0];
    i32 edge[2] = {0, 0};
    bool open[2] = {true, true};
    for (i32 o = FIRST_PROBE; o <= LAST_PROBE && (open[0] || open[1]); o += PROBE_STEP)
        for (i32 side = 0; side < 2; ++side) {
            if (!open[side]) continue;
            i32 p[3];
            Across(base, heading, side ? o : -o, p);
            if (!IsRoad(section, p, base[1])) {
                // A side ends at its first probe off the road, and that probe's offset is the
                // edge: road at 300 to 700 but not at 800 gives 800. Road beyond a gap is not
                // looked for, and no road at the first probe gives 300.
                open[side] = false;
                edge[side] = side ? o : -o;
            }
        }
    // Road beyond the last probe is road as far as the barrier allows.
    if (open[0]) edge[0] = -ROAD_PAST_PROBES;
    if (open[1]) edge[1] = ROAD_PAST_PROBES;
    // On the left both values are negative, so the smaller one lies further out: an edge of -800
    // with a barrier at -650 becomes -650.
    if (edge[0] < barrier[0]) edge[0] = barrier[0];
    if (edge[1] > barrier[1]) edge[1] = barrier[1];
    *left = (i16)edge[0];
    *right = (i16)edge[1];
    *barrierLeft = (i16)barrier[0];
    *barrierRight = (i16)barrier[1];
}

void BuildRoadData() {
    if (!TrackSections) return;
    // Held to the size of RoadEdges; rows past the track's last section keep their contents.
    const i32 n = NumSections() < (i32)MAX_TRACK_SECTIONS ? NumSections() : (i32)MAX_TRACK_SECTIONS;
    for (i32 s = 0; s < n; ++s) {
        RoadEdgeRow &r = RoadEdges[s];
        r.RacingOffset = (i16)RacingLineOffset((i16)s);
        ProbeRoadEdges((i16)s, &r.LeftEdge, &r.RightEdge, &r.LeftBarrier, &r.RightBarrier);
    }
}
