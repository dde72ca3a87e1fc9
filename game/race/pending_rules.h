// Routines of later work that the race's rules, clocks and keys call before
// they arrive: the messages and the lap-time display (Present 2), the replay
// (Present 3) and the computer drivers (Race 5).
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/hud.h"
#include "game/presentation/messages.h"

struct CameraControl;

// Present 2: the race's posted messages, the display panel, the overlay menu.
// 1 yes, 0 no.
i16 AskYesNo(const char *question);

// The cameras, the session-over message and the bonus chase's unlocking.
#include "game/presentation/race_camera.h"
#include "game/shell/shell_utilities.h"

// Present 3: the replay.
void StartPlayBack(u16 mode, i16 car);
void ResetPlayBack();
void SetReplayCameras(u32 flags);

// Race 5: the computer drivers.

// The start sequence over (a line crossed before it jumped the start).
#include "game/track/start_lights.h"
