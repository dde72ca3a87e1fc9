// Stand-ins until the race keys arrive (Race 4): the helicopter swing reset
// as the keys will do it, and no trackside camera pans.
#include "game/presentation/race_camera.h"

void ResetCameraSwing(CameraControl *camera, u16 apply) {
    if (!camera) return;
    camera->SwingRadius = 800;
    camera->SwingOffset = 0;
    camera->SwingHeight = 500;
    camera->SwingHeading = 0xFFFF;
    camera->SwingSpeed = -50;
    if (apply) SwingCamera(camera, 1);
}

u16 TrackCamIsPanning(i16) { return 0; }
