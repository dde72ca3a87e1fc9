// Stand-ins until the race cameras arrive (Present 1): each call is only
// counted, with the camera it was given.
#include "game/track/pending_present1.h"

PendingCameraCalls PendingCameraCallLog;

void SetCameraLookAt(CameraControl *camera) {
    ++PendingCameraCallLog.lookAt;
    PendingCameraCallLog.lastLookAt = camera;
}

void ApplyCameraView(CameraControl *camera) {
    ++PendingCameraCallLog.apply;
    PendingCameraCallLog.lastApply = camera;
}
