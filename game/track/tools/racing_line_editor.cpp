// The racing-line editor.
#include "game/track/tools/racing_line_editor.h"
#include <cstdio>
#include "engine/core/trig.h"
#include "engine/world3d/collision.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/prompts.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/ai_decide.h"
#include "game/race/cars.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_geometry.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

// Edits the track's tables in memory while a race runs, driven by the mouse and keys that
// ReadToolInput leaves in ToolKeys, so that call must come first in a frame. RacingLineEditMode
// checks the camera's car once and hands the frame to one mode by EditorMode. Line mode changes
// section and road rows and reopens the splines when a point moves; scanner mode changes only the
// map's centre and scale; collision mode steers TestRay, casts it and marks the result. ProbeAtCar
// is a separate cast from a car's own position.
CollisionTestRay TestRay = {{0, 0, 0}, 1000, 0, 0, 255, 0};
i16 SpineSections[MAX_SPINE_EDITS];
i32 SpineSectionCount;

namespace {

enum : u8 {
    SC_BARRIER_LEFT = 9, SC_BARRIER_RIGHT = 10, SC_H = 35, SC_LSHIFT = 42, SC_Z = 44, SC_C = 46, SC_N = 49,
    SC_M = 50, SC_PAD_MINUS = 74, SC_PAD_PLUS = 78, SC_INSERT = 210,
};
constexpr i32 PROBE_LENGTH = 1000;
// Sections taken on each side of the chosen one, so a cast covers at most 17.
constexpr i16 RAY_SECTION_WINDOW = 8;

// All three numbers are passed whatever the format uses, since snprintf ignores surplus arguments;
// each conversion must take an int. Text past 95 characters is cut.
void Tell(u16 car, const char *format, i32 a = 0, i32 b = 0, i32 c = 0) {
    char text[96];
    snprintf(text, sizeof text, format, a, b, c);
    ShowMessage(car, text);
}

bool Editable(i16 s) { return TrackSections && s >= 0 && s < NumSections(); }

// A moved centre point reopens both splines; a moved racing point needs only the second.
void ReopenCentreLine() {
    OpenCentreLineSpline();
    OpenRacingLineSpline(0);
}

void ScannerMode(u16 car) {
    const i32 dx = ToolKeys.Dx, dy = ToolKeys.Dy;
    if (!ToolKeys.Buttons) {
        AddDebugText(nullptr, "MOVE / SCALE SCANNER\n");
        return;
    }
    if (ToolKeys.Buttons & 1) {
        // The drag is multiplied by the scale so the map keeps pace with the mouse: at scale 64 a
        // dx of 10 lowers the centre by 640, which shifts every plotted point 10 pixels right.
        Scanner.Centre[0] = (i32)((i64)Scanner.Centre[0] - (i64)dx * Scanner.Scale);
        Scanner.Centre[2] = (i32)((i64)Scanner.Centre[2] + (i64)dy * Scanner.Scale);
        if (dx || dy) Tell(car, "SCANNER MOVED BY %d %d", dx, dy);
    }
    if (ToolKeys.Buttons & 2) {
        i32 scale = Scanner.Scale + dx;
        // The scale is the divisor in ScannerPos, so it must stay at 1 or more.
        scale = scale < SCANNER_SCALE_MIN ? SCANNER_SCALE_MIN : scale > SCANNER_SCALE_MAX ? SCANNER_SCALE_MAX : scale;
        Scanner.Scale = scale;
        if (dx) Tell(car, "SCANNER SCALE %d %d", scale, dx);
    }
}

// Taken is set only once a real section has supplied the start, so CollisionMode tries again each
// frame until then and afterwards leaves a start moved by hand alone.
void TakeRayStart() {
    if (!Editable(EditSection)) return;
    const SplinePoint &c = TrackSections[EditSection].CentrePoint;
    TestRay.Start[0] = c.X;
    TestRay.Start[1] = c.Y;
    TestRay.Start[2] = c.Z;
    TestRay.Taken = 1;
}

void CollisionMode() {
    if (!TestRay.Taken || ToolKeyPressed(SC_H)) TakeRayStart();
    if (ToolKeyPressed(SC_M)) {
        // Each press drops the top bit: 255, 127, 63 and so on down to 1, then 0, and from 0 back
        // to 255.
        TestRay.Mask = (u8)(TestRay.Mask ? TestRay.Mask / 2 : 255);
        char text[16];
        snprintf(text, sizeof text, "mask=%x\n", TestRay.Mask);
        AddDebugText(nullptr, text);
    }
    const i32 dx = ToolKeys.Dx, dy = ToolKeys.Dy;
    if (ToolKeys.Buttons & 1) {
        TestRay.Length += dx;
        TestRay.Height -= dy;
    } else if (ToolKeys.Buttons & 2) {
        // A turn is 4096 units and the mask wraps both ways: 4090 + 10 gives 4, and 5 - 10 gives
        // 4091.
        TestRay.Angle = (u16)((TestRay.Angle + dx) & 4095);
    } else {
        // Added as unsigned so that running past the i32 range wraps instead of being undefined
        // signed overflow.
        TestRay.Start[0] = (i32)((u32)TestRay.Start[0] + (u32)dx);
        TestRay.Start[2] = (i32)((u32)TestRay.Start[2] - (u32)dy);
    }
    i32 end[3];
    TestRayEnd(end);
    PlaceMarkerObject("ARROWGREY", MARKER_RAY_START, TestRay.Start[0], TestRay.Start[1], TestRay.Start[2]);
    PlaceMarkerObject("ARROWGREY", MARKER_RAY_END, end[0], end[1], end[2]);
    // This divides in the lambda below, so a ray dragged down to length 0 must not reach it as 0.
    const i32 length = TestRay.Length < 1 ? 1 : TestRay.Length;
    i32 farthest = -1;
    const i32 d = MaskedRayDistance(EditSection, TestRay.Start, end, TestRay.Mask, &farthest);
    // A ray that runs clear shows a bright green arrow at its end.
    if (d < 0) {
        PlaceMarkerObject("ARROWGREENF", MARKER_RAY_FAR, end[0], end[1], end[2]);
        return;
    }
    // The point distance/length of the way from start to end: 250 on a level ray of 1000 is a
    // quarter of the way. The product is taken in 64 bits before dividing.
    auto at = [&](i32 distance, i32 out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = (i32)(TestRay.Start[k] + ((i64)end[k] - TestRay.Start[k]) * distance / length);
    };
    i32 hit[3];
    at(d, hit);
    PlaceMarkerObject("ARROWRED", MARKER_RAY_HIT, hit[0], hit[1], hit[2]);
    // The last face the ray crosses, bright red: past a first hit on a thin
    // box the ray may still meet the wall behind it.
    at(farthest, hit);
    PlaceMarkerObject("ARROWREDF", MARKER_RAY_FAR, hit[0], hit[1], hit[2]);
}

// Turns the mouse step by the section's heading, so the point slides across the road and not along
// the world's X axis. The height is kept.
void MoveRacingPointAcross(i16 s, i32 dx) {
    TrackSection &row = TrackSections[s];
    i32 x = dx, z = 0;
    RotateXZ(row.Heading, &x, &z);
    row.RacingPoint.X = (i32)((u32)row.RacingPoint.X + (u32)x);
    row.RacingPoint.Z = (i32)((u32)row.RacingPoint.Z + (u32)z);
    OpenRacingLineSpline(0);
}

// A repeated section or a full list is ignored. From the second section on, each addition runs the
// rebuild again over the whole list so far, in the order the sections were picked.
void AddSpineSection(i16 s) {
    for (i32 k = 0; k < SpineSectionCount; ++k)
        if (SpineSections[k] == s) return;
    if (SpineSectionCount >= MAX_SPINE_EDITS) return;
    SpineSections[SpineSectionCount++] = s;
    if (SpineSectionCount >= 2) ChangeRacingSpine(SpineSections, SpineSectionCount);
}

void LineMode(u16 car) {
    const i32 step = (ToolKeyPressed(SC_PAD_PLUS) ? 1 : 0) - (ToolKeyPressed(SC_PAD_MINUS) ? 1 : 0);
    if (step) {
        EditSection = WrapSection((i16)(EditSection + step));
        Tell(car, "SCANNER SECTION %d", EditSection);
    }
    // Read after the step above, so the edits below act on the newly chosen section in the same
    // frame.
    const i16 s = EditSection;
    if (!Editable(s)) return;
    TrackSection &row = TrackSections[s];
    const CarControl *c = CarTable[car];
    const i32 dx = ToolKeys.Dx, dy = ToolKeys.Dy;
    bool acted = step != 0;
    if (ToolKeyPressed(SC_C)) {
        row.Heading = (u16)(c->angleY & 4095);
        Tell(car, "CENTRE ANGLE %d DEGREES", AngleToDegrees(row.Heading));
        acted = true;
    }
    if (ToolKeyPressed(SC_Z) && ToolKeyDown(SC_LSHIFT)) {
        row.CentrePoint.X = c->xp;
        row.CentrePoint.Z = c->zp;
        ReopenCentreLine();
        Tell(car, "CENTRE POINT MOVED TO CAR POS %d,%d,%d", row.CentrePoint.X, row.CentrePoint.Y, row.CentrePoint.Z);
        acted = true;
    }
    if (ToolKeyDown(SC_M) && (dx || dy)) {
        row.CentrePoint.X = (i32)((u32)row.CentrePoint.X + (u32)dx);
        // Z falls as the mouse moves down, matching the map, where larger Z is higher.
        row.CentrePoint.Z = (i32)((u32)row.CentrePoint.Z - (u32)dy);
        ReopenCentreLine();
        Tell(car, "CENTRE POINT MOVED TO %d,%d,%d", row.CentrePoint.X, row.CentrePoint.Y, row.CentrePoint.Z);
        acted = true;
    }
    if (ToolKeyPressed(SC_N)) {
        if (AskYesNo("Normalise racing line ?")) {
            NormaliseRacingLine();
            ShowMessage(car, "Racing line normalised");
        }
        acted = true;
    }
    if (ToolKeyDown(SC_BARRIER_LEFT)) RoadEdges[s].LeftBarrier = (i16)(RoadEdges[s].LeftBarrier + dx), acted = true;
    if (ToolKeyDown(SC_BARRIER_RIGHT)) RoadEdges[s].RightBarrier = (i16)(RoadEdges[s].RightBarrier + dx), acted = true;
    // M is excluded because it already spends the same dx on the centre point.
    if (ToolKeys.Buttons && dx && !ToolKeyDown(SC_M)) {
        MoveRacingPointAcross(s, dx);
        acted = true;
    }
    if (ToolKeyPressed(SC_INSERT)) {
        AddSpineSection(s);
        acted = true;
    }
    if (!acted && !ToolKeys.Buttons) AddDebugText(nullptr, "EDIT RACE LINE / SELECT SECTION\n");
}

}  // namespace

// Sin and Cos are 16.16, so the 64-bit product is shifted back by 16. With length 1000, angle 0
// ends 1000 further along Z and angle 1024 ends 1000 further along X; Height is simply added to Y.
void TestRayEnd(i32 out[3]) {
    out[0] = (i32)(TestRay.Start[0] + (((i64)Sin(TestRay.Angle) * TestRay.Length) >> 16));
    out[1] = (i32)((i64)TestRay.Start[1] + TestRay.Height);
    out[2] = (i32)(TestRay.Start[2] + (((i64)Cos(TestRay.Angle) * TestRay.Length) >> 16));
}

i32 MaskedRayDistance(i16 section, const i32 from[3], const i32 to[3], u16 mask, i32 *farthest) {
    // Set before the early returns, so the caller finds -1 there on every path without a hit.
    if (farthest) *farthest = -1;
    const i16 n = (i16)NumSections();
    if (n < 1 || TrackCollisionHandle == NO_HANDLE) return -1;
    const FloatVector start{(float)from[0], (float)from[1], (float)from[2]};
    const FloatVector end{(float)to[0], (float)to[1], (float)to[2]};
    i16 first = 0, last = (i16)(n - 1);
    // A short track is tested whole, since the window would overlap itself. On a longer one first
    // may exceed last: with 100 sections, section 3 gives 95 to 11, and n - 1 is passed along as
    // the highest section.
    if (n > 2 * RAY_SECTION_WINDOW + 1) {
        first = WrapSection((i16)(section - RAY_SECTION_WINDOW));
        last = WrapSection((i16)(section + RAY_SECTION_WINDOW));
    }
    const u16 hits =
        TestCollision((i16)TrackCollisionHandle, &start, &end, first, last, (i16)(n - 1), TRACK_RAY_SLOT, mask);
    if (hits == 65535 || hits == 0) return -1;
    i32 nearest = -1;
    // At most eight hits are read back, so nearest and farthest are chosen among those.
    for (u16 k = 0; k < hits && k < 8; ++k) {
        float distance = 0.0f;
        if (GetCollisionHit(TRACK_RAY_SLOT, (i16)k, nullptr, &distance, nullptr, nullptr, nullptr) == 65535) continue;
        // Written as a negated range so that NaN is rejected too; the upper bound keeps the casts
        // to i32 in range.
        if (!(distance >= 0.0f && distance < 1.0e9f)) continue;
        if (nearest < 0 || (i32)distance < nearest) nearest = (i32)distance;
        if (farthest && (i32)distance > *farthest) *farthest = (i32)distance;
    }
    return nearest;
}

void NormaliseRacingLine() {
    if (!TrackSections) return;
    for (i32 s = 0; s < NumSections(); ++s) {
        TrackSection &row = TrackSections[s];
        // The across direction of the centre heading, 16.16.
        const i64 ax = Cos(row.Heading), az = Sin(row.Heading);
        const i64 ox = (i64)row.RacingPoint.X - row.CentrePoint.X, oz = (i64)row.RacingPoint.Z - row.CentrePoint.Z;
        // The dot product keeps only the part of the offset that lies across the road. With
        // heading 0 an offset of (300, 40) gives across 300, and the point lands at the centre
        // plus (300, 0).
        const i64 across = (ox * ax + oz * az) >> 16;
        row.RacingPoint.X = (i32)(row.CentrePoint.X + ((across * ax) >> 16));
        row.RacingPoint.Z = (i32)(row.CentrePoint.Z + ((across * az) >> 16));
    }
    // One reopening after the loop serves all the moved points.
    OpenRacingLineSpline(0);
}

i32 ProbeAtCar(u16 car) {
    if (!CarIsValid((i16)car)) return -1;
    const CarControl *c = CarTable[car];
    const u16 heading = (u16)(c->angleY & 4095);
    const i32 from[3] = {c->xp, c->yp, c->zp};
    // A level ray along the car's heading, on which X falls with the sine, unlike TestRayEnd.
    const i32 to[3] = {(i32)(c->xp - (((i64)Sin(heading) * PROBE_LENGTH) >> 16)), c->yp,
                       (i32)(c->zp + (((i64)Cos(heading) * PROBE_LENGTH) >> 16))};
    PlaceMarkerObject("ARROWRED", MARKER_PROBE_END, to[0], to[1], to[2]);
    const i32 d = CollisionRayDistance(c->TrackSection, from, to);
    char text[96];
    snprintf(text, sizeof text, "x%d z%d => %d\n", to[0], to[2], d);
    AddDebugText(nullptr, text);
    if (d >= 0) {
        i32 hit[3];
        // The ray is level and PROBE_LENGTH long, so d over that length is the fraction travelled:
        // 400 lies two fifths of the way. Changing the constant must change both uses together.
        for (int k = 0; k < 3; ++k) hit[k] = (i32)(from[k] + ((i64)to[k] - from[k]) * d / PROBE_LENGTH);
        PlaceMarkerObject("ARROWGREY", MARKER_PROBE_HIT, hit[0], hit[1], hit[2]);
    }
    const i16 s = c->TrackSection;
    if (s >= 0 && s < NumSections() && s < (i32)MAX_TRACK_SECTIONS) {
        const RoadEdgeRow &r = RoadEdges[s];
        snprintf(text, sizeof text, "kerbs %d %d [%d] barriers %d %d\n", r.LeftEdge, r.RightEdge, r.RacingOffset,
                 r.LeftBarrier, r.RightBarrier);
        AddDebugText(nullptr, text);
    }
    return d;
}

void RacingLineEditMode(CameraControl *camera) {
    // The modes index CarTable without a check of their own and rely on this one.
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    const u16 car = camera->FollowedCar;
    switch (EditorMode) {
    case EDITOR_MOVE_SCANNER: ScannerMode(car); break;
    case EDITOR_TEST_COLLISION: CollisionMode(); break;
    // Every other EditorMode value lands here, EDITOR_OFF included, so the caller decides when the
    // editor runs at all.
    default: LineMode(car); break;
    }
}
