// The race cameras: one per human player, following a car through its game
// view, choosing the track window drawn and switching cars and views.
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/camera_control.h"

void AllocCameraControls();
void FreeCameraControls();
void InitCamera(CameraControl *camera, u16 player, u16 car, u16 withCar, u16 reopen);
void StepCamera(CameraControl *camera);
void UpdateRaceCamera(CameraControl *camera);
void SwingCamera(CameraControl *camera, u16 snap);
void SetCameraLookAt(CameraControl *camera);
void ApplyCameraView(CameraControl *camera);
// 1 while the car's view offset still glides toward the view's eye offset.
u16 GlideViewOffset(CameraControl *camera);
void SetCameraCar(CameraControl *camera, u16 car);
// Every camera watching car moves to car to (a crash left long enough).
void SwitchCamerasWatching(u16 car, u16 to);
void NextCameraView(CameraControl *camera);
void SetCameraView(CameraControl *camera, u16 view);
// Back to the standard view of its own car.
void ResetCameraView(CameraControl *camera);
// The section window for the camera's aim; the kind chosen (1..5, 7).
u16 ChooseSectionWindow(CameraControl *camera);
u16 LastSectionWindowKind();
// 1024 for a car along its section, down to 0 across it.
i16 CarHeadingToSection(u16 car);
void OpenFlyBySplines();
void CloseFlyBySplines();
extern u16 FlyBySplines[2];
// Camera choices draw from their own generator so that drawing never moves
// the race's random table.
void SeedCameraRandom(u32 seed);
u32 CameraRandom(u32 n);
// 16.16 trigonometry applied to a length, the product in 64 bits, toward zero.
i32 ScaleByTrig(i32 trig, i32 value);
// The HUD's per-car help step for a followed user car.
void CarHelpStep(CameraControl *camera);
void LayoutMessagesAndPanel(CameraControl *camera);
void LayoutPanel(CameraControl *camera);
// The status message shown when a camera takes up a car.
void ShowCarNameMessage(u16 car);
void ShowCarFinishedMessage(u16 car);
void ShowSessionOverMessage(u16 car);
