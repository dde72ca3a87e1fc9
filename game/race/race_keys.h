// The in-race command keys: a row of command bytes built from the frame's
// buffered keys, carried out on the chosen player's camera and car; the demo
// key routine; the pause menu's own loop.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 RACE_COMMANDS = 46;
// Bit of the sync flag word that asks every machine to pause.
constexpr u16 SYNC_PAUSE = 0x4;

extern u8 RaceCommands[RACE_COMMANDS];
// Sent by the network exchange each frame.
extern u16 RaceSyncFlags;
// Whether the track's help was read.
extern u16 HelpAvailable;

struct CameraControl;

// The frame's command bytes from the key buffer (and the network's pause).
void BuildRaceCommands();
// 1 ends the race.
i16 HandleRaceKeys();
i16 DemoRaceKeys();
// 0 continue, 1 end; runs until a choice is made.
i16 InGameMenuLoop(u16 window);
// Tests run inside the menu's loop each pass, as input would arrive.
extern void (*InGameMenuHook)();
void ResetCameraSwing(CameraControl *camera, u16 swing);
bool TrackCamIsPanning(const CameraControl *camera);
// 0 when the camera watches the car, else -1 (player 2's camera without the
// split screen watches nothing).
i16 CheckCameraOnCar(u16 car, const CameraControl *camera);
// The view for a car: taken at once by a camera watching it (a helicopter
// view starting from its unswung place), else kept as the car's preferred
// view; and the same for both cameras.
void SetCarCameraView(u16 car, CameraControl *camera, u16 view);
void SetCarCamerasView(u16 car, u16 view);
// The first trackside view on a track with its cameras, else the first
// helicopter view; the car's cameras are set to it (view choice 2).
u16 StandardView();
void SetStandardView(u16 car);
