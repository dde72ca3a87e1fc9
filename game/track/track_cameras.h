// Trackside cameras: fixed camera points found on the track model or read
// from "cameras.bin", and which of them watches each section.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

constexpr u16 MAXTRKCAMS = 71;
constexpr u16 CAMERA_SECTIONS = 1000;
constexpr u16 NO_CAMERA = 0xFFFF;
constexpr u16 AUTOMATIC_RANGE = 0xFFFF;

// Kept in memory exactly as "cameras.bin" holds it after its CRC.
struct TrackCameraSet {
    u16 Count;
    u8 Kind[MAXTRKCAMS];  // 0 pans after the car, else still: looks at its focus
    u8 Pad0[3];
    i32 Position[MAXTRKCAMS][4];
    i32 Focus[MAXTRKCAMS][4];
    u16 Home[MAXTRKCAMS];
    u16 SectionCamera[CAMERA_SECTIONS];
    u16 FirstSection[MAXTRKCAMS];  // AUTOMATIC_RANGE: grows from its home
    u16 LastSection[MAXTRKCAMS];
    u16 Pad1;
};
static_assert(sizeof(TrackCameraSet) == 4776);
static_assert(offsetof(TrackCameraSet, Kind) == 2);
static_assert(offsetof(TrackCameraSet, Position) == 76);
static_assert(offsetof(TrackCameraSet, Focus) == 1212);
static_assert(offsetof(TrackCameraSet, Home) == 2348);
static_assert(offsetof(TrackCameraSet, SectionCamera) == 2490);
static_assert(offsetof(TrackCameraSet, FirstSection) == 4490);
static_assert(offsetof(TrackCameraSet, LastSection) == 4632);

extern TrackCameraSet TrackCameras;

struct CameraControl;
struct CarControl;

// The cameras of the track's "camera" objects (those, "still" and "focus"
// objects destroyed), then "cameras.bin" over them when it exists, then the
// sections assigned: AssignCameraSections' result, or the load's without cameras.
i16 FindTrackCameras();
// Fixed ranges first, then every automatic camera grows from its home one
// section a pass each way until it meets a taken one; a lower index wins a tie.
i16 AssignCameraSections();
i16 AddTrackCamera(u16 home, const i32 position[4], const i32 focus[4]);
i16 DeleteTrackCamera(i16 n);
void SetCameraHome(i16 n);
u16 CameraOfSection(i16 section);
// The home section of the section's camera; 0xFFFF without one.
u16 SectionCameraHome(i16 section);
// The low byte of the car's section's entry: 255 for none.
u8 CarTrackCamera(const CarControl *car);
// The section's camera's position or focus; null without one.
i32 *SectionCameraPosition(i16 section);
i32 *SectionCameraFocus(i16 section);
u16 TrackCamerasPresent();
u16 NoTrackCameras();
// "<TrackDirectory>\cameras.bin" into a buffer of TRACK_PATH_BYTES.
void CamerasFileName(char *buffer);
u16 CamerasFileExists();
i16 SaveTrackCameras();
// 0; -1 when the file fails its size or CRC, or holds a set this track
// cannot use (the set then stays as it was).
i16 LoadTrackCameras();
// Puts the race camera at trackside camera n; n beyond the count changes nothing.
void UseTrackCamera(CameraControl *camera, u8 n);
void SetCameraPosition(CameraControl *camera, i32 x, i32 y, i32 z, u8 apply);
void SetCameraAim(CameraControl *camera, i32 x, i32 y, i32 z, u8 apply);
