// Routines and records of other parts of the game that the shell's start-up,
// race event and screen modes call, each named with the work that brings it.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;
struct GameConfigRecord;

// Race 2: the race screen, its window, port and cameras; the race event.
extern u16 RaceWindow, RacePort;
extern i16 RaceScreenWidth, RaceScreenHeight, RaceViewWidth, RaceViewHeight;
extern CameraControl *PlayerCameras[2];
void ClearMessageTimers();
void InitCamera(CameraControl *camera, u16 player, i16 car, u16 withCar, u16 reopen);
void ApplyDetailLevel();
void InitScanner();
i16 RunGame(GameConfigRecord *config, const void *replayList, void *results);
// Called at the end of every race loop pass with whether the world stepped; a
// non-zero result ends the race with it.
extern i32 (*RaceLoopHook)(u32 stepped);

// Present 2: the race's fonts and panel.
void ReloadHudFonts();
void ResetPanelTitle();
void ShowDemoPictures(u16 window, u16 intro);
u16 LoadLocalFont(const char *name);
extern u16 Font4x7;

// Present 3: sound effects.
void InitSfx(u16 soundOn);
void CloseSfx();

// Race 4: controls and joystick calibration.
struct JoystickCalibration {
    i32 Values[8]; // x minimum, maximum, centre low, centre high, then y
};
static_assert(sizeof(JoystickCalibration) == 32);
extern JoystickCalibration JoyCalibration1, JoyCalibration2;
extern i16 LiveControls[2][32];
void SetDefaultControls();
void StoreJoystickCalibration();

// Tools 1: a marker object placed in the world.
void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z);

// What the stand-ins above were asked to do, in order, comma-separated
// ("ClearMessageTimers,InitCamera 1 reopen,..."), for the tests of their callers.
void NotePendingCall(const char *call);
const char *PendingShellCalls();
void ClearPendingShellCalls();

// Track 2: the renderer prepared for the chosen colour depth.
void SetUpRender();
