// Routines of the cameras that the cars call before they arrive (Present 1).
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/game_views.h"
#include "game/shell/shell_utilities.h"

// Every camera watching car moves to car to (the crash timer's switch).
void SwitchCamerasWatching(u16 car, u16 to);
extern u16 StandInCameraSwitches;
