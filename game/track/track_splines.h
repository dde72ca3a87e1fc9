// The four track splines (centre line, racing line, pit lane, speed) through
// the sections' points, and sampling them at a place on the track.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/spline.h"
#include "game/track/track_records.h"

// Scratch points shared by every opener and the racing-line file routines.
extern SplinePoint SplinePointBuffer[MAX_TRACK_SECTIONS];
extern u16 CentreLineSpline, RacingLineSpline, PitLineSpline, SpeedDataSpline;

// 0, or -1 after the fatal report (no sections, or the spline would not open).
i16 OpenCentreLineSpline();
i16 OpenPitLineSpline();
// Also reports every section whose target speed is 0.
i16 OpenSpeedDataSpline();
// fixHeights: puts each racing point on the ground first (the race loader);
// 0 rebuilds an open spline after its points changed (the editors). Then the
// road data's racing-line offsets are recomputed.
i16 OpenRacingLineSpline(i16 fixHeights);
void CloseCentreLineSpline();
void ClosePitLineSpline();
void CloseSpeedDataSpline();
void CloseRacingLineSpline();
void CloseTrackSplines();

// The open racing or pit line's points (x, z pairs) at each TrackPos that is
// a multiple of TRACKPOS_PER_SECTION / SPLINE_SAMPLES_PER_SECTION, from 0 on,
// as CalcSplinePosition gives them; null (count 0) for any other spline.
constexpr i32 SPLINE_SAMPLES_PER_SECTION = 16;
const i32 *SplineSamples(u16 spline, i32 *count);

// section 0xFFFF takes distance as a TrackPos.
i32 TrackSpeedAt(i16 section, i32 distance);
// Points at (section, distance in 1280 units a section); the spline's result.
i16 RacingLinePointAt(i16 section, i32 distance, i32 out[3]);
i16 CentreLinePointAt(i16 section, i32 distance, i32 out[3]);
i16 SplinePointAt(u16 spline, i16 section, i32 distance, i32 out[3]);
// Headings of the tangent; direction (16.16 unit vector) when not null.
u16 RacingLineAngleAt(i16 section, i32 distance, i32 *direction);
u16 SplineAngleAt(u16 spline, i16 section, i32 distance, i32 *direction);
u16 CentreLineAngleAt(i16 section, i32 distance, i32 *direction);
