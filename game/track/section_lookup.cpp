// Nearest section and reversed index.
#include "game/track/section_lookup.h"
#include "game/track/track_records.h"

// Finds the section whose centre point is nearest in x and z, ignoring height, by adding the two
// absolute differences rather than taking the straight-line distance. The lowest index wins a tie,
// and -1 means there are no sections.
i32 NearestSectionXYZ(i32 x, i32, i32 z) {
    if (!TrackSections || NumSections() < 1) return -1;
    i32 best = -1;
    u64 bestDistance = 0;
    for (i32 i = 0; i < NumSections(); ++i) {
        i64 dx = (i64)x - TrackSections[i].CentrePoint.X;
        i64 dz = (i64)z - TrackSections[i].CentrePoint.Z;
        u64 d = (u64)(dx < 0 ? -dx : dx) + (u64)(dz < 0 ? -dz : dz);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

i32 NearestSection(const i32 point[3]) { return NearestSectionXYZ(point[0], point[1], point[2]); }

// On a reversed track of 10 sections, 0 becomes 9 and 9 becomes 0, so applying it twice gives the
// section back.
i32 ReversedSectionIndex(i32 section) {
    return CurrentTrackInformation.Reversed ? NumSections() - 1 - section : section;
}
