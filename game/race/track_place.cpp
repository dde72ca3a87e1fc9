// Track places and world points.
#include "game/race/track_place.h"
#include <algorithm>
#include <cstdlib>
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

namespace {

i64 Abs64(i64 v) { return v < 0 ? -v : v; }

// (s, t) of a point in the section's frame: the inverse turn, then the
// offsets round it, nearest first, searched for one that turns exactly onto
// the point, so that the place found gives the point back. (Turns truncate:
// two offsets a unit apart may give one point.)
void LocalOffset(i16 section, const i32 point[3], i32 *s, i32 *t) {
    const TrackSection &row = TrackSections[section];
    const i32 dx = (i32)((i64)point[0] - row.CentrePoint.X);
    const i32 dz = (i32)((i64)point[2] - row.CentrePoint.Z);
    i32 ls = dx, lt = dz;
    RotateXZ(-(i32)row.Heading, &ls, &lt);
    *s = ls;
    *t = lt;
    bool exact = false;
    for (i32 ring = 0; ring <= 2; ++ring)
        for (i32 a = -ring; a <= ring; ++a)
            for (i32 b = -ring; b <= ring; ++b) {
                if (std::max(std::abs(a), std::abs(b)) != ring) continue;
                i32 x = ls + a, z = lt + b;
                RotateXZ(row.Heading, &x, &z);
                if (x != dx || z != dz) continue;
                // Of the offsets that give the point, one along the section wins.
                const bool along = lt + b >= 0 && lt + b < 1280;
                if (!exact || along) {
                    *s = ls + a;
                    *t = lt + b;
                    exact = true;
                    if (along) return;
                }
            }
}

} // namespace

void SectionPoint(i16 section, i32 s, i32 t, i32 out[3]) {
    const TrackSection &row = TrackSections[WrapSection(section)];
    RotateXZ(row.Heading, &s, &t);
    out[0] = (i32)((i64)row.CentrePoint.X + s);
    out[1] = row.CentrePoint.Y;
    out[2] = (i32)((i64)row.CentrePoint.Z + t);
}

i16 NearestSection3(const i32 point[3]) {
    const i32 n = NumSections();
    if (n <= 0 || !TrackSections) return -1;
    i16 best = 0;
    i64 bestDistance = -1;
    for (i32 i = 0; i < n; ++i) {
        const SplinePoint &c = TrackSections[i].CentrePoint;
        const i64 d = Abs64((i64)point[0] - c.X) + Abs64((i64)point[1] - c.Y) +
                      Abs64((i64)point[2] - c.Z);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = (i16)i;
        }
    }
    return best;
}

bool TrackPlaceOfPoint(const i32 point[3], i16 *section, i32 *dist, i32 *lateral) {
    i16 at = NearestSection3(point);
    if (at < 0) return false;
    i32 s = 0, t = 0;
    LocalOffset(at, point, &s, &t);
    // A point behind its nearest centre point belongs to the section before,
    // one a whole section ahead to the next; a few steps settle either.
    for (u32 k = 0; k < 4 && (t < 0 || t >= 1280); ++k) {
        at = WrapSection((i16)(at + (t < 0 ? -1 : 1)));
        LocalOffset(at, point, &s, &t);
    }
    *section = at;
    *dist = t;
    *lateral = s;
    return true;
}
