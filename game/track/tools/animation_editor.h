// The in-race editor of the track's animated objects.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

void AnimationEditMode(CameraControl *camera);
