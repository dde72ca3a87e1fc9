// The camera editor. One edited camera serves this editor and the track edit
// mode and lasts between frames, so stepping it and adding a camera stick.
#include "game/track/tools/camera_editor.h"
#include <cstdio>
#include "engine/core/trig.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/prompts.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

namespace {

// Edits the track cameras with keys and mouse, or the look-at offset when the view is not a
// trackside one. EditedCamera says which camera is meant; it is settled first, may be changed by
// adding or stepping, and only then used as an index. Changes to ranges, kinds or ground position
// end with AssignCameraSections, which keeps the section assignment in step with the camera table.
enum : u8 {
    SC_BACKSPACE = 14, SC_LBRACKET = 26, SC_RBRACKET = 27, SC_A = 30, SC_S = 31, SC_H = 35, SC_L = 38,
    SC_LSHIFT = 42, SC_Z = 44, SC_PAD_MINUS = 74, SC_PAD_PLUS = 78,
};
constexpr i32 FAST_MOUSE = 32;
constexpr i32 ADDED_CAMERA_OFFSET = 500;

// The look-at offset edit of a non-trackside view.
struct LookAtEdit {
    u16 angle;
    i32 height, distance;
};
// One edit state serves all views. A drag writes all three offsets from it, so the first drag in
// another view replaces that view's own offset.
LookAtEdit look;

void Tell(u16 car, const char *text) { ShowMessage(car, text); }

void TellNumber(u16 car, const char *format, i32 a, i32 b = 0) {
    char text[64];
    snprintf(text, sizeof text, format, a, b);
    Tell(car, text);
}

// Guards every use of EditedCamera as an index; the marker for no camera and an index left over
// from a deletion have to fail here.
bool HaveCamera() { return TrackCameras.Count > 0 && EditedCamera < TrackCameras.Count; }

void StepCamera(u16 car) {
    const i32 count = TrackCameras.Count;
    if (!HaveCamera()) return;
    i32 n = EditedCamera;
    if (ToolKeyPressed(SC_PAD_PLUS)) n = (n + 1) % count;
    // Adding count before the subtraction keeps the value positive: from camera 0 of 4 it gives 3.
    if (ToolKeyPressed(SC_PAD_MINUS)) n = (n + count - 1) % count;
    if (n != EditedCamera) {
        EditedCamera = (u8)n;
        TellNumber(car, "EDITTING CAMERA %d", n);
    }
}

void EditLookAt(CameraControl *camera, i32 dx, i32 dy) {
    const u16 buttons = ToolKeys.Buttons;
    // The mask keeps the angle within a turn of 4096 steps, also below zero: 10 with dx -20
    // becomes 4086.
    if (buttons & 1) look.angle = (u16)((look.angle + dx) & 4095);
    if (buttons & 2) {
        look.height -= dy;
        look.distance += dx;
    }
    if (!buttons || camera->View >= NUM_GAME_VIEWS) return;
    GameView &v = GameViews[camera->View];
    // The product is formed in 64 bits, and the shift takes out the sine's 16 fraction bits.
    v.LookAt[0] = (i16)(((i64)Sin(look.angle) * look.distance) >> 16);
    v.LookAt[1] = (i16)look.height;
    v.LookAt[2] = (i16)(((i64)Cos(look.angle) * look.distance) >> 16);
}

// Kind 0 is a panning camera and 1 a still one. A still camera looks at the car's present place
// and covers one section either side of it, wrapped at the ends of the track. A panning camera
// goes back to an automatic range, marked in FirstSection alone.
void ChangeKind(u16 car, u8 n) {
    const bool panning = TrackCameras.Kind[n] == 0;
    if (!AskYesNo(panning ? "CHANGE CAMERA TO STILL CAMERA ?" : "CHANGE CAMERA TO PANNING CAMERA ?")) return;
    const CarControl *c = CarTable[car];
    if (panning) {
        TrackCameras.Focus[n][0] = c->xp;
        TrackCameras.Focus[n][1] = c->yp;
        TrackCameras.Focus[n][2] = c->zp;
        TrackCameras.Kind[n] = 1;
        TrackCameras.FirstSection[n] = (u16)WrapSection((i16)(c->TrackSection - 1));
        TrackCameras.LastSection[n] = (u16)WrapSection((i16)(c->TrackSection + 1));
        AssignCameraSections();
        Tell(car, "CAMERA CHANGED TO STILL CAMERA");
    } else {
        TrackCameras.Kind[n] = 0;
        TrackCameras.FirstSection[n] = AUTOMATIC_RANGE;
        AssignCameraSections();
        Tell(car, "CAMERA CHANGED TO PANNING CAMERA");
    }
}

void AddCamera(u16 car) {
    if (!AskYesNo("ADD CAMERA HERE ?")) return;
    const CarControl *c = CarTable[car];
    // The camera is put 500 along x from the car and aimed at the car, so that position and focus
    // differ. The unsigned sum wraps instead of overflowing.
    const i32 position[4] = {(i32)((u32)c->xp + ADDED_CAMERA_OFFSET), c->yp, c->zp, 0};
    const i32 focus[4] = {c->xp, c->yp, c->zp, 0};
    const u16 home = c->TrackSection < 0 ? 0 : (u16)c->TrackSection;
    if (AddTrackCamera(home, position, focus) != 0) {
        Tell(car, "FAILED TO ADD CAMERA");
        return;
    }
    EditedCamera = (u8)(TrackCameras.Count - 1);
    Tell(car, "ADDED CAMERA");
}

// EditedCamera is left alone here. If it now lies past the end, CurrentEditedCamera chooses
// another one on the next frame.
void DeleteCamera(u16 car) {
    if (!AskYesNo("DELETE THIS TRACK CAMERA ?")) return;
    Tell(car, DeleteTrackCamera((i16)EditedCamera) == 0 ? "DELETED TRACK CAMERA" : "FAILED TO DELETE TRACK CAMERA");
}

void ShowRangeArrows(u8 n) {
    if (TrackCameras.FirstSection[n] == AUTOMATIC_RANGE || !TrackSections) return;
    const i16 first = WrapSection((i16)TrackCameras.FirstSection[n]);
    const i16 last = WrapSection((i16)TrackCameras.LastSection[n]);
    const SplinePoint &a = TrackSections[first].CentrePoint, &b = TrackSections[last].CentrePoint;
    PlaceMarkerObject("ARROWGREY", MARKER_CAMERA_FIRST, a.X, a.Y, a.Z);
    PlaceMarkerObject("ARROWRED", MARKER_CAMERA_LAST, b.X, b.Y, b.Z);
}

// The bracket keys move an end of a fixed range; true when they were held.
bool MoveRangeEnds(u16 car, u8 n, i32 dx) {
    const bool first = ToolKeyDown(SC_LBRACKET), last = ToolKeyDown(SC_RBRACKET);
    // Holding a bracket key claims the mouse: the result is true even for an automatic range, so
    // that the drag does not move the camera as well.
    if (!first && !last) return false;
    // An automatic camera has no range to move.
    if (TrackCameras.FirstSection[n] == AUTOMATIC_RANGE) return true;
    // Only the direction counts, so a dx of 40 still moves the end by one section in a frame.
    const i16 step = (i16)(dx > 0 ? 1 : dx < 0 ? -1 : 0);
    // With both keys held the first section is the one that moves.
    u16 &end = first ? TrackCameras.FirstSection[n] : TrackCameras.LastSection[n];
    if (step) {
        end = (u16)WrapSection((i16)(end + step));
        AssignCameraSections();
    }
    TellNumber(car, "THIS CAMERA ACTIVE FOR SECTS %d TO %d", TrackCameras.FirstSection[n], TrackCameras.LastSection[n]);
    return true;
}

// Shift selects the focus instead of the position. The first button moves along the ground, the
// second changes the height. Sums are unsigned, so a long drag wraps rather than overflows.
void MoveCamera(u8 n, i32 dx, i32 dy) {
    const bool focus = ToolKeyDown(SC_LSHIFT);
    i32 *p = focus ? TrackCameras.Focus[n] : TrackCameras.Position[n];
    const u16 buttons = ToolKeys.Buttons;
    if (buttons & 1) {
        p[0] = (i32)((u32)p[0] + (u32)dx);
        p[2] = (i32)((u32)p[2] - (u32)dy);
        // The home depends on the position, not the focus, and is set before the sections are
        // assigned again.
        if (!focus) SetCameraHome((i16)n);
        AssignCameraSections();
    }
    if (buttons & 2) p[1] = (i32)((u32)p[1] - (u32)dy);
}

}  // namespace

// Keeps the chosen camera while its index is valid, otherwise takes the one serving the car's
// section. The result can still be out of range, so callers check before indexing.
u8 CurrentEditedCamera(u16 car) {
    if ((EditedCamera == NO_EDITED_CAMERA || EditedCamera >= TrackCameras.Count) && CarIsValid((i16)car))
        EditedCamera = CarTrackCamera(CarTable[car]);
    return EditedCamera;
}

void EditTrackCameras(CameraControl *camera) {
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    const u16 car = camera->FollowedCar;
    const i32 scale = ToolKeyDown(SC_Z) ? FAST_MOUSE : 1;
    const i32 dx = ToolKeys.Dx * scale, dy = ToolKeys.Dy * scale;
    if (!ViewIsTrackCam(camera->View)) {
        EditLookAt(camera, dx, dy);
        return;
    }
    CurrentEditedCamera(car);
    // Adding comes before the check below, so that a track without cameras can get its first one.
    if (ToolKeyPressed(SC_A)) AddCamera(car);
    // Without a camera for the section only adding has something to act on.
    if (!HaveCamera()) return;
    StepCamera(car);
    const u8 n = EditedCamera;
    if (ToolKeyPressed(SC_S) && ToolKeyDown(SC_LSHIFT)) ChangeKind(car, n);
    if (ToolKeyPressed(SC_BACKSPACE)) {
        DeleteCamera(car);
        // After a deletion n may stand for another camera or none, so the rest of the frame is
        // skipped.
        return;
    }
    ShowRangeArrows(n);
    if (MoveRangeEnds(car, n, dx)) return;
    MoveCamera(n, dx, dy);
}

void TrackEditMode(CameraControl *camera) {
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    const u16 car = camera->FollowedCar;
    if (ToolKeyPressed(SC_L)) {
        ScannerLockToCar ^= 1;
        char text[48];
        snprintf(text, sizeof text, "SCANNER LOCK TO CAR MODE %s", ScannerLockToCar ? "ON" : "OFF");
        Tell(car, text);
    }
    if (ToolKeyPressed(SC_H)) TellNumber(car, "HOME SECTION %d", (i16)SectionCameraHome(CarTable[car]->TrackSection));
    CurrentEditedCamera(car);
    // No check is needed before this call, since StepCamera does nothing without a valid camera.
    StepCamera(car);
}
