// The track makers' editors of the trackside cameras and the track edit mode.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

// The camera editor, run once a frame for player 1's race camera.
void EditTrackCameras(CameraControl *camera);
// Scanner lock, the section's camera home, and stepping the edited camera.
void TrackEditMode(CameraControl *camera);
// The edited camera, taken from the car's section when there is none.
u8 CurrentEditedCamera(u16 car);
