// Camera routines of the race presentation that the trackside cameras call.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

// The camera's look-at follows its car.
void SetCameraLookAt(CameraControl *camera);
// The camera's eye, target and angles handed to its viewport.
void ApplyCameraView(CameraControl *camera);

// What the stand-ins were asked, for the tests.
struct PendingCameraCalls {
    u32 lookAt, apply;
    CameraControl *lastLookAt, *lastApply;
};
extern PendingCameraCalls PendingCameraCallLog;
