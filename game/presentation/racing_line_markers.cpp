// Racing-line markers: 64 arrows made once per run, laid four a section from
// just behind the car; and the scanner's framing of the racing line.
#include "game/presentation/racing_line_markers.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/spline.h"
#include "game/race/cars.h"
#include "game/track/temp_objects.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

// Keeps a pool of marker objects that are moved, not remade, as the car travels.
// CreateRacingLineMarkers fills the handles, PlaceRacingLineMarkers moves them along a spline or
// parks them, and ForgetRacingLineMarkers drops them so that a later create can run. The Created
// and Hidden flags carry this state between calls. InitScanner stands apart and walks the racing
// line for a centre and a scale.
RacingLineMarkerSet RacingLineMarkers;
ScannerSettings Scanner;

namespace {
constexpr u16 MARKERS_PER_SECTION = 4;
constexpr i32 MARKER_SPACING = 320;
}  // namespace

void CreateRacingLineMarkers() {
    if (RacingLineMarkers.Created) return;
    for (u16 &h : RacingLineMarkers.Handles) h = CreateTempRamObject(0, 0, 0, "RACELINE", 1, 0);
    RacingLineMarkers.Created = 1;
    // New markers count as hidden, so a first call with show 0 returns at once.
    RacingLineMarkers.Hidden = 1;
}

void PlaceRacingLineMarkers(u16 car, u16 show) {
    if (!RacingLineMarkers.Created) return;
    if (!show) {
        if (RacingLineMarkers.Hidden) return;
        for (u16 h : RacingLineMarkers.Handles)
            if (h != 0xFFFF) MoveTempRamObject((i16)h, 0, 0, 0, HIDDEN_MARKER_GROUP);
        RacingLineMarkers.Hidden = 1;
        return;
    }
    if (!CarIsValid((i16)car) || !TrackSections || NumSections() <= 0) return;
    RacingLineMarkers.Hidden = 0;
    const CarControl *c = CarTable[car];
    const bool pit = c->InPitLane || (c->Flags2 & CF2_PIT_LANE);
    const u16 spline = pit ? PitLineSpline : RacingLineSpline;
    const u8 reversed = CurrentTrackInformation.Reversed;
    for (u16 i = 0; i < RACING_LINE_MARKERS; ++i) {
        const u16 h = RacingLineMarkers.Handles[i];
        if (h == 0xFFFF) continue;
        // The run starts one section behind the car, and the wrap carries it across the lap's
        // start. Marker 6 lands in the car's own section at distance 640.
        const i16 section = WrapSection((i16)(c->TrackSection - 1 + i / MARKERS_PER_SECTION));
        const i32 distance = (i % MARKERS_PER_SECTION) * MARKER_SPACING;
        i32 at[3] = {0, 0, 0};
        SplinePointAt(spline, section, distance, at);
        MoveTempRamObject((i16)h, at[0], at[1], at[2], (u16)(section + 1));
        const u16 heading = SplineAngleAt(spline, section, distance, nullptr);
        const u16 turn = TrackSections[section].IndicatorTurn;
        const u16 extra = reversed ? (u16)(4096 - turn) : turn;
        // A full turn is 4096. Heading 3500 plus turn 1024 is 4524, masked to 428; on a reversed
        // track that turn becomes 3072.
        SetRamObjectAngles(nullptr, 0, (u16)((heading + extra) & 4095), 0, h);
    }
}

// The instances go with the world; the next race makes them again.
void ForgetRacingLineMarkers() {
    RacingLineMarkers.Created = 0;
    RacingLineMarkers.Hidden = 0;
    for (u16 &h : RacingLineMarkers.Handles) h = 0xFFFF;
}

void InitScanner(u16 width, u16 height) {
    const i32 n = NumSections();
    i32 low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (i32 s = 0; s < n; ++s) {
        i32 p[3] = {0, 0, 0};
        RacingLinePointAt((i16)s, 0, p);
        for (int k = 0; k < 3; ++k) {
            // The first section seeds both bounds; starting from 0 would stretch the box to the
            // origin.
            if (s == 0 || p[k] < low[k]) low[k] = p[k];
            if (s == 0 || p[k] > high[k]) high[k] = p[k];
        }
    }
    for (int k = 0; k < 3; ++k) Scanner.Centre[k] = (i32)(((i64)low[k] + high[k]) / 2);
    // A window of 16 pixels or less, or a track smaller than the window,
    // must still give a scale to divide by.
    const i32 w = (i32)width - 16 > 1 ? (i32)width - 16 : 1;
    const i32 h = (i32)height - 16 > 1 ? (i32)height - 16 : 1;
    const i64 sx = ((i64)high[0] - low[0]) / w, sz = ((i64)high[2] - low[2]) / h;
    const i64 scale = sx > sz ? sx : sz;
    Scanner.Scale = scale < 1 ? 1 : (i32)(scale > 0x7FFFFFFF ? 0x7FFFFFFF : scale);
}
