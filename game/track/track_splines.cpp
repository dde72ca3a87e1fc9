// Opening the track splines and sampling them.
#include "game/track/track_splines.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/trig.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"

// Builds four closed splines through the track sections' points and answers position, speed and
// heading queries on them. An opener copies the chosen points into the shared buffer, opens a
// spline from them and, for the racing and pit lines, also samples it into a table. Queries turn a
// section and a distance into a place on the spline and evaluate it there. The sections must be
// loaded before an opener runs, and later changes to their points show only after reopening.
SplinePoint SplinePointBuffer[MAX_TRACK_SECTIONS];
u16 CentreLineSpline = NO_HANDLE, RacingLineSpline = NO_HANDLE, PitLineSpline = NO_HANDLE,
    SpeedDataSpline = NO_HANDLE;

namespace {

enum PointKind { CENTRE, RACING, PIT, SPEED };

// The racing and pit lines at every sixteenth of a section, x then z: every
// computer car searches its nearest place on the line every frame, and the
// table gives the same points without working the spline out again. Bound
// to the spline it was made from; made when it opens, freed when it closes.
struct SampleTable {
    u16 spline = NO_HANDLE;
    i32 count = 0;
    i32 *xz = nullptr;
};
// Index 0 is the racing line and 1 the pit line, as Open chooses with kind == PIT.
SampleTable Samples[2];

void DropSamples(u16 spline) {
    for (SampleTable &t : Samples) {
        // Unbound tables carry NO_HANDLE too, so closing a handle that was not open must match
        // none of them.
        if (t.spline != spline || spline == NO_HANDLE) continue;
        if (t.xz) QFree(t.xz);
        t = SampleTable{};
    }
}

void TakeSamples(SampleTable &t, u16 spline) {
    // Releases what this slot still holds, which would otherwise leak when t.xz is overwritten.
    DropSamples(t.spline);
    const i32 count = NumSections() * SPLINE_SAMPLES_PER_SECTION;
    if (spline == NO_HANDLE || count <= 0) return;
    t.xz = (i32 *)QMalloc((u32)count * 2 * sizeof(i32), "track spline samples");
    // Running out of memory does not fail the opening: the table stays unbound, SplineSamples
    // gives null and its caller must work from the spline.
    if (!t.xz) return;
    for (i32 n = 0; n < count; ++n) {
        i32 at[3];
        // The step is 256 / 16 = 16 places, so sample 20 lies at 320, a quarter of the way into
        // section 1. The height at[1] is not kept.
        CalcSplinePosition(spline, n * (TRACKPOS_PER_SECTION / SPLINE_SAMPLES_PER_SECTION), at);
        t.xz[2 * n] = at[0];
        t.xz[2 * n + 1] = at[2];
    }
    t.spline = spline;
    t.count = count;
}

// Fills the buffer from the sections; false while there are none to fill it from.
bool FillBuffer(PointKind kind) {
    // More than 1000 sections would run past SplinePointBuffer.
    if (!TrackSections || NumSections() < 2 || NumSections() > (i32)MAX_TRACK_SECTIONS) return false;
    for (i32 i = 0; i < NumSections(); ++i) {
        const TrackSection &s = TrackSections[i];
        switch (kind) {
        case CENTRE:
            SplinePointBuffer[i] = s.CentrePoint;
            break;
        case PIT:
            SplinePointBuffer[i] = s.PitPoint;
            break;
        case RACING:
            SplinePointBuffer[i] = s.RacingPoint;
            break;
        case SPEED:
            SplinePointBuffer[i] = s.RacingPoint;
            // The speed rides in the height channel: X and Z follow the racing line, and
            // TrackSpeedAt reads the value between sections back from out[1].
            SplinePointBuffer[i].Y = s.TargetSpeed;
            break;
        }
    }
    return true;
}

i16 Open(u16 *handle, PointKind kind, const char *failure) {
    // When the buffer cannot be filled, *handle keeps its old value, so callers must Close it
    // first; a stale handle would otherwise pass the test below as a success.
    if (FillBuffer(kind))
        *handle = OpenSpline(SplinePointBuffer, (i16)NumSections(), TRACKPOS_PER_SECTION,
                             SPLINE_CATMULL_ROM, SPLF_CLOSED);
    if (*handle == NO_HANDLE) {
        Error(ERR_FATAL, EC_TABLES, failure);
        return -1;
    }
    if (kind == RACING || kind == PIT) TakeSamples(Samples[kind == PIT], *handle);
    return 0;
}

// Drops the samples while the handle still identifies them, then resets it. On NO_HANDLE nothing
// is freed or closed, so a second call has no effect.
void Close(u16 *handle) {
    DropSamples(*handle);
    if (*handle < NO_HANDLE) CloseSpline((i16)*handle);
    *handle = NO_HANDLE;
}

// A section is 1280 world units and 256 places, so one place is 5 units. Wrapping suits the closed
// splines, where the end of the track runs on into its start.
i32 PlaceOf(i16 section, i32 distance) { return WrapTrackPos(TrackPosFromSection(section, distance)); }

u16 HeadingOf(u16 spline, i32 pos, i32 *direction) {
    // Starts at zero so the angle is worked out from defined values even if the spline call writes
    // none.
    i32 d[3] = {0, 0, 0};
    CalcSplineDirection((i16)spline, pos, d);
    if (direction)
        for (int k = 0; k < 3; ++k) direction[k] = d[k];
    // Uses x and the negated z; the slope in d[1] does not affect the heading.
    return ArcTan2(d[0], -d[2]);
}

} // namespace

i16 OpenCentreLineSpline() {
    Close(&CentreLineSpline);
    return Open(&CentreLineSpline, CENTRE, "Error opening centre line spline\n");
}

i16 OpenPitLineSpline() {
    Close(&PitLineSpline);
    return Open(&PitLineSpline, PIT, "Error opening pit line spline\n");
}

i16 OpenSpeedDataSpline() {
    Close(&SpeedDataSpline);
    // These are minor reports: the spline is still opened with the zero speeds in it.
    if (TrackSections)
        for (i32 i = 0; i < NumSections(); ++i)
            if (TrackSections[i].TargetSpeed == 0)
                Error(ERR_MINOR, EC_TABLES, "Error 0mph found at section %d in speed data\n", i);
    return Open(&SpeedDataSpline, SPEED, "Error opening speed data spline.\n");
}

i16 OpenRacingLineSpline(i16 fixHeights) {
    if (fixHeights && TrackSections) {
        // The found heights are written into the sections themselves, so the spline opened below
        // and later readers of the sections see them. Where no ground is found, the point keeps
        // its old height.
        for (i32 i = 0; i < NumSections(); ++i) {
            TrackSection &s = TrackSections[i];
            const i32 point[3] = {s.RacingPoint.X, s.RacingPoint.Y, s.RacingPoint.Z};
            // A copy, because the search takes the section by address and the loop index must stay
            // out of its reach.
            i16 section = (i16)i;
            i32 y = FindGroundUnder(0, point, &section, s.CentrePoint.Y, 0, nullptr, 4, nullptr);
            if (y == GROUND_NONE)
                Error(ERR_MINOR, EC_TABLES, "Error finding height of racing line at section %d (height)\n", i);
            else if (y == GROUND_NOT_FOUND)
                Error(ERR_MINOR, EC_TABLES, "Error finding height of racing line at section %d (not found)\n", i);
            else
                s.RacingPoint.Y = y;
        }
    }
    // Reopening replaces the spline in every case, so a handle is never lost.
    Close(&RacingLineSpline);
    if (Open(&RacingLineSpline, RACING, "Error re-opening racing line spline\n") != 0) return -1;
    // Done after the new spline is open, so the offsets belong to the line as it now runs; a
    // failed opening leaves the old ones in place.
    for (i32 i = 0; i < NumSections(); ++i) RoadEdges[i].RacingOffset = (i16)RacingLineOffset((i16)i);
    return 0;
}

void CloseCentreLineSpline() { Close(&CentreLineSpline); }
void ClosePitLineSpline() { Close(&PitLineSpline); }
void CloseSpeedDataSpline() { Close(&SpeedDataSpline); }
void CloseRacingLineSpline() { Close(&RacingLineSpline); }

void CloseTrackSplines() {
    CloseCentreLineSpline();
    CloseRacingLineSpline();
    ClosePitLineSpline();
    CloseSpeedDataSpline();
}

const i32 *SplineSamples(u16 spline, i32 *count) {
    for (const SampleTable &t : Samples)
        if (t.xz && t.spline == spline && spline != NO_HANDLE) {
            *count = t.count;
            return t.xz;
        }
    *count = 0;
    return nullptr;
}

i32 TrackSpeedAt(i16 section, i32 distance) {
    // section is signed, so 0xFFFF arrives as -1 and matches only through the cast. The distance
    // then goes to the spline as it stands, without wrapping.
    i32 pos = (u16)section == 0xFFFF ? distance : PlaceOf(section, distance);
    i32 out[3] = {0, 0, 0};
    // If the spline call writes nothing, the speed comes out as 0.
    CalcSplinePosition(SpeedDataSpline, pos, out);
    return out[1];
}

i16 SplinePointAt(u16 spline, i16 section, i32 distance, i32 out[3]) {
    return CalcSplinePosition(spline, PlaceOf(section, distance), out);
}

i16 RacingLinePointAt(i16 section, i32 distance, i32 out[3]) {
    return SplinePointAt(RacingLineSpline, section, distance, out);
}

i16 CentreLinePointAt(i16 section, i32 distance, i32 out[3]) {
    return SplinePointAt(CentreLineSpline, section, distance, out);
}

u16 SplineAngleAt(u16 spline, i16 section, i32 distance, i32 *direction) {
    // Adjusts the by-value parameters, so the caller's section and distance do not change.
    NormaliseSectionDist(&section, &distance);
    return HeadingOf(spline, PlaceOf(section, distance), direction);
}

u16 RacingLineAngleAt(i16 section, i32 distance, i32 *direction) {
    return SplineAngleAt(RacingLineSpline, section, distance, direction);
}

u16 CentreLineAngleAt(i16 section, i32 distance, i32 *direction) {
    // Skips the normalising step of SplineAngleAt and relies on PlaceOf alone to bring the
    // distance onto the track.
    return HeadingOf(CentreLineSpline, PlaceOf(section, distance), direction);
}
