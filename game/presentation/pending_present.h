// Routines of the race presentation that the race calls before the messages,
// HUD and replays arrive (Present 2 and 3), and the cameras' own headers.
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/camera_control.h"

#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/faring_window.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"

#include "game/presentation/lap_time_text.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/sound_effects.h"
#include "game/presentation/track_files.h"

// Present 2: the HUD, help, fades and the loading display.
// The timing-point message of a car passing quarter point 0..3 of the lap.
void ShowSplitTime(u16 car, i16 point);
// The loading picture's path, and the picture shown with the race's captions.
void LoadingPicPath(char *out);
void ShowCaptionedPicture(const char *path, u16 window);
// Locks and unlocks the window's surface once.
void RelockPortSurface(u16 window);
// The mirror viewport of each camera (NO_HANDLE: none open).
extern u16 MirrorViewPorts[2];
void StartLoadingDisplay();
void StopLoadingDisplay();

// Present 3: replays and sounds.
extern u16 PlayBackActive;
extern u16 PlayBackPlaying;
// Non-zero while a replay is driven by a command (held, stepped).
extern u16 PlayBackCommand;
i16 AllocPlayBack();
void FreePlayBack();
i16 LoadPlayBackFile(const char *name);
i16 ReadPlayBackHeader(const char *name, struct GameConfigRecord *config);
// Plays one replay frame for the car; 1 when that ended the replay. The
// stand-in plays nothing: a test's callback, when set, plays in its place.
i16 PlayBackFrame(u16 car);
extern i16 (*PlayBackFrameHook)(u16 car);
void RecordPlayBackFrame(u16 car);
#include "game/presentation/car_sounds.h"
