// What each viewport shows before it is drawn: the track sections inside the
// camera's window, the racing-line markers, and the cars in view nearest
// first, whole or reduced by rank and by the parts they have lost.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

void SelectViewSections(CameraControl *camera, u16 alternate = 0);
// Listed: per car number, whether the car is inside the camera's window.
void ShowAndHideCars(CameraControl *camera, const u8 *listed);
void DrawCarModel(u16 car, CameraControl *camera, u16 rank);
void HideCarModel(u16 car);
// The part rules on a shown car; camera may be null.
void ApplyCarPartRules(u16 car, const CameraControl *camera);
// The car with the rules and no camera; hidden again when viewFlags hide it.
void ShowCarWithRules(u16 car);
void ShowCarUnlessHidden(u16 car, u32 viewFlags);
void ShowAllCarParts(u16 car, bool show);
// The rank each car was drawn at in the last selection (0xFFFF: hidden).
extern u16 CarDrawRank[24];
// A window size grown for tall windows and camera 1's zoom.
i32 WindowSizeScale(i32 size);
// The skid ring's step count along a line of the given length.
u16 SkidTrailSteps(i32 length, u16 *ringIndex);
void ApplyDetailLevel();
void CycleDetailMode();
