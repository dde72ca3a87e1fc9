// The scanner map and its drawing primitives.
#include "game/track/tools/scanner.h"
#include <cstdio>
#include <cstring>
#include "engine/core/trig.h"
#include "engine/display2d/font.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/track/text_lines.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_animations.h"
#include "game/track/track_cameras.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"

// Draws a top-down map of the track in screen pixels. ScannerPos is the one place where world X
// and Z become pixels, using the shared Scanner centre and scale and the window size; the cars,
// cameras, splines and edit marks all pass through it. DrawScanner runs the whole map: it
// recentres on the car if locked, works out which sections to show, then draws the road, the
// cameras homed on those sections, every valid car and the marks of the active editor. The small
// shapes take pixel positions and know nothing of the track.
u32 ScannerReference;

namespace {

struct ScannerWindow {
    i32 width, height;  // 0: the race view's
};
ScannerWindow window;

i32 Width() { return window.width > 0 ? window.width : RaceViewWidth; }
i32 Height() { return window.height > 0 ? window.height : RaceViewHeight; }
// ScannerPos divides by this, so a scale below 1 is read as 1.
i32 Scale() { return Scanner.Scale < 1 ? 1 : Scanner.Scale; }

void Label(const char *text, i32 x, i32 y) {
    // 0xFFFF means there is no font, and the map is then drawn without text.
    if (Font4x7 != 0xFFFF) DrawString(text, x, y, Font4x7, SCANNER_TEXT_COLOUR);
}

void PointOf(const SplinePoint &p, i32 out[3]) {
    out[0] = p.X;
    out[1] = p.Y;
    out[2] = p.Z;
}

// Sections first..first+count-1 of the track, drawn as a line of centre points
// and a dotted racing line.
void DrawTrackStretch(i16 first, i32 count) {
    i32 px = 0, py = 0;
    // Runs one past count because count lines need count + 1 centre points. When count is the
    // whole track, the extra point wraps to the first section and closes the lap.
    for (i32 k = 0; k <= count; ++k) {
        const i16 s = WrapSection((i16)(first + k));
        i32 p[3], x, y;
        PointOf(TrackSections[s].CentrePoint, p);
        ScannerPos(p, &x, &y);
        if (k > 0) DrawLine(px, py, x, y, SCANNER_TRACK_COLOUR);
        px = x;
        py = y;
        // The end section only finishes the last line; on a closed lap it is the first section
        // again, whose racing dot is already drawn.
        if (k == count) break;
        PointOf(TrackSections[s].RacingPoint, p);
        ScannerPos(p, &x, &y);
        PlotScannerPoint(x, y, SCANNER_RACING_COLOUR);
    }
}

void EditMarks() {
    const i16 s = EditSection;
    if (s < 0 || s >= NumSections()) return;
    const TrackSection &row = TrackSections[s];
    i32 p[3], x, y;
    PointOf(row.RacingPoint, p);
    ScannerPos(p, &x, &y);
    char text[160];
    if (EditorMode == EDITOR_RACING_LINE) {
        DrawSmallBox(x, y, SCANNER_CHOSEN_COLOUR);
        // Shows the section and the racing point's offset from its centre point, not its world
        // position.
        snprintf(text, sizeof text, "<--- ADJUSTING R.L. (%3d,%3d,%3d)", s, row.RacingPoint.X - row.CentrePoint.X,
                 row.RacingPoint.Z - row.CentrePoint.Z);
        Label(text, x + 4, y - 10);
    }
    // Independent of the editor mode, so both labels can appear at once; one sits above the point
    // and the other below.
    if (ToolSwitches.SoundEdit) {
        char names[16 * 12 + 1];
        SoundFlagNames(SectionSoundFlags(s), names);
        snprintf(text, sizeof text, ">>> \"%s\"", names);
        DrawSmallCross(x, y, SCANNER_CHOSEN_COLOUR);
        Label(text, x + 4, y + 2);
    }
}

}  // namespace

// Each size of 0 or less falls back to the race view's own, separately for width and height.
void SetScannerWindow(i32 width, i32 height) {
    window.width = width;
    window.height = height;
}

// Height is ignored, and larger Z is higher on the screen. With scale 10, a width of 320 and
// centre X 1000, a point at X 1500 lands at 500 / 10 + 160 = 210. Differences are taken in 64
// bits, and the result may lie outside the window.
void ScannerPos(const i32 point[3], i32 *sx, i32 *sy) {
    const i32 scale = Scale();
    *sx = (i32)(((i64)point[0] - Scanner.Centre[0]) / scale + Width() / 2);
    *sy = (i32)(Height() / 2 - ((i64)point[2] - Scanner.Centre[2]) / scale);
}

void PlotScannerPoint(i32 x, i32 y, u32 colour) { DrawFilledBox(x, y, 1, 1, colour); }

void DrawSmallCross(i32 x, i32 y, u32 colour) {
    DrawLine(x - 2, y - 2, x + 2, y + 2, colour);
    DrawLine(x - 2, y + 2, x + 2, y - 2, colour);
}

void DrawPlus(i32 x, i32 y, u32 colour) {
    DrawLine(x - 2, y, x + 2, y, colour);
    DrawLine(x, y - 2, x, y + 2, colour);
}

void DrawSmallBox(i32 x, i32 y, u32 colour) { DrawBox(x - 2, y - 2, 5, 5, colour); }

// Angle 0 points up the screen and 1024, a quarter turn, points right. The cosine is subtracted
// because screen Y grows downwards.
void DrawAngleLine(i32 x, i32 y, i32 length, u32 colour, u16 angle) {
    const i32 ex = x + (i32)(((i64)length * Sin(angle & 4095)) >> 16);
    const i32 ey = y - (i32)(((i64)length * Cos(angle & 4095)) >> 16);
    DrawLine(x, y, ex, ey, colour);
}

// Two 6-pixel strokes leave the car's point at half a turn from angleY, 256 units (22.5 degrees)
// to either side. At angleY 0 both run down the screen. DrawAngleLine wraps the sums.
void DrawCarChevron(i32 x, i32 y, u16 car, u32 colour) {
    if (!CarIsValid((i16)car)) return;
    const u16 heading = (u16)CarTable[car]->angleY;
    DrawAngleLine(x, y, 6, colour, (u16)(heading + 2048 + 256));
    DrawAngleLine(x, y, 6, colour, (u16)(heading + 2048 - 256));
}

void DrawRotatedCross(i32 x, i32 y, u16 angle, i32 size, u32 colour) {
    for (u16 k = 0; k < 4; ++k) DrawAngleLine(x, y, size, colour, (u16)(angle + k * 1024));
}

// A section is 1280 spline units, so steps of 160 give 24 dots over three sections.
void PlotSplineOnScanner(u16 spline, i16 section, u32 colour) {
    for (i32 d = -1280; d < 2 * 1280; d += 160) {
        i32 p[3] = {0, 0, 0}, x, y;
        // Negative d is handled apart because C++ division rounds towards zero: -160 / 1280 is 0,
        // yet the sample belongs to the section before, at 1120. A d of 1440 is 160 into the next
        // section.
        SplinePointAt(spline, WrapSection((i16)(section + (d < 0 ? -1 : d / 1280))), d < 0 ? d + 1280 : d % 1280, p);
        ScannerPos(p, &x, &y);
        PlotScannerPoint(x, y, colour);
    }
}

void DrawScannerCar(u16 car, u32 colour) {
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    const i32 p[3] = {c->xp, c->yp, c->zp};
    i32 x, y;
    ScannerPos(p, &x, &y);
    DrawCarChevron(x, y, car, colour);
}

void DrawScannerCamera(u16 n, u32 colour) {
    if (n >= TrackCameras.Count) return;
    i32 x, y;
    ScannerPos(TrackCameras.Position[n], &x, &y);
    DrawSmallBox(x, y, colour);
    char text[32];
    snprintf(text, sizeof text, TrackCameras.Kind[n] ? "Still Camera %d" : "Panning Camera %d", n);
    Label(text, x + 4, y - 3);
}

void DrawScannerCameras(const u8 *visibleSections) {
    for (u16 n = 0; n < TrackCameras.Count && n < MAXTRKCAMS; ++n) {
        const u16 home = TrackCameras.Home[n];
        // A null table shows every camera. The home section is checked against the table's size
        // before it is used as an index.
        if (visibleSections && (home >= MAX_TRACK_SECTIONS || !visibleSections[home])) continue;
        DrawScannerCamera(n, n == EditedCamera ? SCANNER_CHOSEN_COLOUR : SCANNER_CAMERA_COLOUR);
    }
}

void ShowAnimOnScanner(i16 animation) {
    if (animation < 0 || animation >= NumAnimObjects) return;
    const AnimObject &a = AnimObjects[animation];
    static const char *const ARROWS[3] = {"ARROW0", "ARROW1", "ARROW2"};
    // The count is held within the points array before it drives the loop.
    const i32 points = a.pointCount < 0 ? 0 : a.pointCount > ANIM_POINTS ? ANIM_POINTS : a.pointCount;
    for (i32 k = 0; k < points; ++k) {
        const i32 p[3] = {a.points[k].x, a.points[k].y, a.points[k].z};
        i32 x, y;
        ScannerPos(p, &x, &y);
        DrawPlus(x, y, SCANNER_CHOSEN_COLOUR);
        char text[24];
        snprintf(text, sizeof text, "%d(%d)", k, a.pointSection[k]);
        Label(text, x + 3, y + 3);
        // There are three arrow shapes, so only the first three points also get a marker in the
        // world.
        if (k < 3) PlaceMarkerObject(ARROWS[k], (u16)(MARKER_ANIMATION + k), p[0], p[1], p[2]);
    }
}

void DrawSectionNumbers(const i16 *sections, i32 count) {
    Label("Section numbers", 0, 16);
    for (i32 k = 0; k < count; ++k) {
        char text[16];
        snprintf(text, sizeof text, "%d", sections[k]);
        Label(text, 0, 24 + 8 * k);
    }
}

void DrawScanner(const CameraControl *camera) {
    if (!TrackSections || NumSections() <= 0 || !camera) return;
    const u16 car = camera->FollowedCar;
    // While the lock is on, this overwrites any panning done in scanner mode.
    if (ScannerLockToCar && CarIsValid((i16)car)) {
        Scanner.Centre[0] = CarTable[car]->xp;
        Scanner.Centre[2] = CarTable[car]->zp;
    }
    static u8 visible[MAX_TRACK_SECTIONS];
    const i32 n = NumSections() < (i32)MAX_TRACK_SECTIONS ? NumSections() : (i32)MAX_TRACK_SECTIONS;
    i16 first = 0;
    i32 count = n;
    if (!ToolSwitches.WholeTrack && CarIsValid((i16)car)) {
        // The camera's own window of sections (behind is negative).
        const i16 s = CarTable[car]->TrackSection;
        const i32 ahead = camera->SectionWindow[0], behind = camera->SectionWindow[1];
        // With ahead 10 and behind -4 the span is 15 sections; from section 2 of 100 it starts at
        // 98. The count is then held between 1 and the whole track.
        const i32 span = ahead - behind + 1;
        count = span < 1 ? 1 : span < n ? span : n;
        first = WrapSection((i16)(s + behind));
    }
    memset(visible, 0, sizeof visible);
    for (i32 k = 0; k < count; ++k) visible[WrapSection((i16)(first + k))] = 1;
    // A whole lap takes n lines so that it closes; a window of count sections takes only count -
    // 1, or it would reach a section outside itself.
    DrawTrackStretch(first, count == n ? n : count - 1);
    DrawScannerCameras(visible);
    for (i16 k = 0; k < NumCars; ++k)
        if (CarIsValid(k)) DrawScannerCar((u16)k, k == (i16)car ? SCANNER_PLAYER_COLOUR : SCANNER_CAR_COLOUR);
    EditMarks();
    if (EditorMode == EDITOR_ANIMATION) ShowAnimOnScanner(EditedAnimation);
}

// Unsigned subtraction keeps the difference right when the time has wrapped past zero. 450 units
// after the reference gives 2.
i32 ElapsedScannerTicks(u32 time) { return (i32)((time - ScannerReference) / 200); }
