// Trackside cameras: found on the track model or read from "cameras.bin",
// assigned to sections, and put to use by a race camera.
#include "game/track/track_cameras.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/world3d/camera_setters.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_control.h"
#include "game/shell/checksummed_file.h"
#include "game/presentation/race_camera.h"
#include "game/track/section_lookup.h"
#include "game/track/temp_objects.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

// Keeps one table of trackside cameras and answers which of them covers a given track section.
// Cameras are taken from marker objects on the track model, or from a saved set that replaces
// them, and AssignCameraSections then spreads them over the sections. Lookups by section go
// through CameraIndex, so that table must be rebuilt after cameras or their ranges change.
// UseTrackCamera copies a chosen entry into a race camera and applies the view.
TrackCameraSet TrackCameras;

namespace {

// The sections the table covers for this track.
i32 CoveredSections() {
    // A negative count becomes 0 and a large one is cut to CAMERA_SECTIONS, so loops bounded by
    // this stay inside SectionCamera.
    const i32 n = NumSections();
    return n < 0 ? 0 : n > (i32)CAMERA_SECTIONS ? (i32)CAMERA_SECTIONS : n;
}

// The second modulo brings negative remainders back into range: with n = 10, s = -1 gives -1, then
// 9, then 9. n must not be 0.
i32 WrapIn(i32 s, i32 n) { return ((s % n) + n) % n; }

void DestroyAllNamed(const char *prefix) {
    // The search restarts at 0 each time, so a failed destroy has to end the loop or the same
    // object would be found again.
    while (RamObject *o = FindRamObjectByName(prefix, 0))
        if (DestroyRamObjectInList(o, CurrentObjectList) != 0) return;
}

// The camera of a section, or NO_CAMERA for one outside the track or a
// camera that does not exist.
u16 CameraIndex(i16 section) {
    if (section < 0 || section >= CoveredSections()) return NO_CAMERA;
    const u16 n = TrackCameras.SectionCamera[section];
    return n < TrackCameras.Count ? n : NO_CAMERA;
}

// A set read from a file is used only when everything in it names a camera
// and a section this track has: a range that never meets its end, or an entry
// past the cameras, would otherwise run or read out of bounds.
bool UsableSet(const TrackCameraSet &set) {
    const i32 n = CoveredSections();
    // Checked first because Count bounds the loop over the per-camera arrays below.
    if (set.Count > MAXTRKCAMS) return false;
    for (u16 k = 0; k < set.Count; ++k) {
        if (set.Home[k] >= n) return false;
        // LastSection is not looked at for an automatic camera, whose reach is worked out from
        // Home alone.
        if (set.FirstSection[k] != AUTOMATIC_RANGE && (set.FirstSection[k] >= n || set.LastSection[k] >= n))
            return false;
    }
    for (i32 s = 0; s < n; ++s)
        if (set.SectionCamera[s] != NO_CAMERA && set.SectionCamera[s] >= set.Count) return false;
    return true;
}

} // namespace

i16 FindTrackCameras() {
    TrackCameras.Count = 0;
    while (RamObject *o = FindRamObjectByName("camera", 0)) {
        if (TrackCameras.Count < MAXTRKCAMS) {
            const u16 k = TrackCameras.Count++;
            const float at[3] = {o->Position.X, o->Position.Y, o->Position.Z};
            FloatToIntVector(at, TrackCameras.Position[k]);
            TrackCameras.Position[k][3] = 0;
            TrackCameras.Kind[k] = 0;
            // Group counts from 1 here while sections count from 0, so group 5 gives home section
            // 4.
            TrackCameras.Home[k] = (u16)(o->Group - 1);
        } else {
            Printf("Extra camera found. Increase MAXTRKCAMS.\n");
        }
        // Objects beyond the table's room are destroyed as well, otherwise the search would keep
        // returning them.
        if (DestroyRamObjectInList(o, CurrentObjectList) != 0) break;
    }
    DestroyAllNamed("still");
    DestroyAllNamed("focus");
    if (TrackCameras.Count == 0) Error(ERR_MINOR, EC_TABLES, "No cameras in track\n");
    // Finds something only if the first loop broke off at a failed destroy.
    while (RamObject *o = FindRamObjectByName("camera", 0)) {
        Error(ERR_MINOR, EC_TABLES, "Destroying extra camera called [%s]\n", o->Name);
        if (DestroyRamObjectInList(o, CurrentObjectList) != 0) break;
    }
    // Done before the load, so that ranges read from the file survive while cameras found on the
    // model stay automatic.
    for (u16 k = 0; k < MAXTRKCAMS; ++k) TrackCameras.FirstSection[k] = AUTOMATIC_RANGE;
    i16 result = 0;
    if (CamerasFileExists()) result = LoadTrackCameras();
    if (TrackCameras.Count > 0) result = AssignCameraSections();
    return result;
}

// Fills SectionCamera in two passes: fixed ranges first, then automatic cameras growing outwards
// from their homes into what is still free. With no sections it changes nothing.
i16 AssignCameraSections() {
    TrackCameraSet &t = TrackCameras;
    const i32 n = CoveredSections();
    if (n == 0) return 0;
    const u16 count = t.Count < MAXTRKCAMS ? t.Count : MAXTRKCAMS;
    for (i32 s = 0; s < n; ++s) t.SectionCamera[s] = NO_CAMERA;
    for (u16 k = 0; k < count; ++k) {
        if (t.FirstSection[k] == AUTOMATIC_RANGE) continue;
        i32 s = WrapIn(t.FirstSection[k], n);
        // A range may run over the end of the lap: first 8, last 1 with n = 10 covers 8, 9, 0 and
        // 1. The walked limit ends it after one lap at most, and where ranges overlap the later
        // camera wins.
        for (i32 walked = 0; walked < n; ++walked, s = WrapIn(s + 1, n)) {
            t.SectionCamera[s] = k;
            if (s == t.LastSection[k]) break;
        }
    }
    bool forward[MAXTRKCAMS], backward[MAXTRKCAMS];
    memset(forward, 1, sizeof forward);
    memset(backward, 1, sizeof backward);
    bool given = true;
    // Each round reaches one section further both ways, and a direction closes for good at the
    // first taken section. With n = 10 and homes 2 and 7, round 0 gives 2 and 7, round 1 gives 3,
    // 1 and 8, 6, round 2 gives 4, 0 and 9, 5; round 3 finds nothing free and ends the loop. On a
    // tie the lower index wins.
    for (i32 r = 0; given && r <= n; ++r) {
        given = false;
        for (u16 k = 0; k < count; ++k) {
            if (t.FirstSection[k] != AUTOMATIC_RANGE) continue;
            if (forward[k]) {
                u16 &entry = t.SectionCamera[WrapIn(t.Home[k] + r, n)];
                if (entry == NO_CAMERA) {
                    entry = k;
                    given = true;
                } else {
                    forward[k] = false;
                }
            }
            // Round 0 is the home section itself, already handled by the forward step.
            if (r > 0 && backward[k]) {
                u16 &entry = t.SectionCamera[WrapIn(t.Home[k] - r, n)];
                if (entry == NO_CAMERA) {
                    entry = k;
                    given = true;
                } else {
                    backward[k] = false;
                }
            }
        }
    }
    return 0;
}

// Appends an automatic camera and reassigns the sections; returns -1 with nothing changed when the
// table is full.
i16 AddTrackCamera(u16 home, const i32 position[4], const i32 focus[4]) {
    TrackCameraSet &t = TrackCameras;
    if (t.Count >= MAXTRKCAMS) return -1;
    const u16 k = t.Count++;
    t.Kind[k] = 0;
    memcpy(t.Position[k], position, sizeof t.Position[k]);
    memcpy(t.Focus[k], focus, sizeof t.Focus[k]);
    t.Home[k] = home;
    t.FirstSection[k] = AUTOMATIC_RANGE;
    t.LastSection[k] = 0;
    AssignCameraSections();
    return 0;
}

i16 DeleteTrackCamera(i16 n) {
    TrackCameraSet &t = TrackCameras;
    if (n < 0 || n >= (i16)t.Count) return -1;
    // Later cameras move down one slot, so their indices change. SectionCamera still holds the old
    // indices until the reassignment below.
    for (u16 k = (u16)n; k + 1 < t.Count; ++k) {
        t.Kind[k] = t.Kind[k + 1];
        memcpy(t.Position[k], t.Position[k + 1], sizeof t.Position[k]);
        memcpy(t.Focus[k], t.Focus[k + 1], sizeof t.Focus[k]);
        t.Home[k] = t.Home[k + 1];
        t.FirstSection[k] = t.FirstSection[k + 1];
        t.LastSection[k] = t.LastSection[k + 1];
    }
    --t.Count;
    AssignCameraSections();
    return 0;
}

// Changes Home only; sections keep their present cameras until AssignCameraSections runs again.
void SetCameraHome(i16 n) {
    if (n < 0 || n >= (i16)TrackCameras.Count) return;
    TrackCameras.Home[n] = (u16)NearestSection(TrackCameras.Position[n]);
}

u16 CameraOfSection(i16 section) { return CameraIndex(section); }

u16 SectionCameraHome(i16 section) {
    const u16 n = CameraIndex(section);
    return n == NO_CAMERA ? NO_CAMERA : TrackCameras.Home[n];
}

u8 CarTrackCamera(const CarControl *car) { return (u8)CameraIndex(car->TrackSection); }

// The pointer leads into the table itself, so writing through it moves the camera.
i32 *SectionCameraPosition(i16 section) {
    const u16 n = CameraIndex(section);
    return n == NO_CAMERA ? nullptr : TrackCameras.Position[n];
}

i32 *SectionCameraFocus(i16 section) {
    const u16 n = CameraIndex(section);
    return n == NO_CAMERA ? nullptr : TrackCameras.Focus[n];
}

u16 TrackCamerasPresent() { return TrackCameras.Count > 0 ? 1 : 0; }
u16 NoTrackCameras() { return TrackCameras.Count == 0 ? 1 : 0; }

// The buffer must hold TRACK_PATH_BYTES; a longer path is cut short.
void CamerasFileName(char *buffer) {
    snprintf(buffer, TRACK_PATH_BYTES, "%s%ccameras.bin", TrackDirectory(), '\\');
}

u16 CamerasFileExists() {
    char name[TRACK_PATH_BYTES];
    CamerasFileName(name);
    return FileExists(name) ? 1 : 0;
}

// The whole struct is handed over as it lies in memory, so changing its layout changes the file's
// format.
i16 SaveTrackCameras() {
    char name[TRACK_PATH_BYTES];
    CamerasFileName(name);
    return SaveChecksummedFile(name, &TrackCameras, sizeof TrackCameras);
}

i16 LoadTrackCameras() {
    // Read into a separate set, so a failed load or an unusable file leaves the current cameras
    // untouched.
    static TrackCameraSet read;
    char name[TRACK_PATH_BYTES];
    CamerasFileName(name);
    if (LoadChecksummedFile(name, &read, sizeof read) != 0 || !UsableSet(read)) return -1;
    TrackCameras = read;
    return 0;
}

void UseTrackCamera(CameraControl *camera, u8 n) {
    if (!camera || n >= TrackCameras.Count) return;
    const i32 *p = TrackCameras.Position[n];
    // Points at the slot rather than a copy, so it sees later changes to entry n.
    camera->TrackCameraPosition = TrackCameras.Position[n];
    // Passing 0 only stores the eye; the view is applied once at the end, after the aim is set
    // too.
    SetCameraPosition(camera, p[0], p[1], p[2], 0);
    // Focus is used only for a kind other than 0.
    if (TrackCameras.Kind[n] == 0) {
        SetCameraLookAt(camera);
    } else {
        const i32 *f = TrackCameras.Focus[n];
        SetCameraAim(camera, f[0], f[1], f[2], 0);
    }
    ApplyCameraView(camera);
}

void SetCameraPosition(CameraControl *camera, i32 x, i32 y, i32 z, u8 apply) {
    camera->Eye[0] = x;
    camera->Eye[1] = y;
    camera->Eye[2] = z;
    if (apply) SetViewPortEye((float)x, (float)y, (float)z);
}

void SetCameraAim(CameraControl *camera, i32 x, i32 y, i32 z, u8 apply) {
    camera->LookAt[0] = x;
    camera->LookAt[1] = y;
    camera->LookAt[2] = z;
    if (apply) SetViewPortTarget((float)x, (float)y, (float)z);
}
