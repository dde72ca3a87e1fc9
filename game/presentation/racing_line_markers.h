// The racing-line markers laid ahead of a car, and the scanner's centre and
// scale over the racing line.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 RACING_LINE_MARKERS = 64;
constexpr u16 HIDDEN_MARKER_GROUP = 10000;

struct RacingLineMarkerSet {
    u16 Handles[RACING_LINE_MARKERS];
    u8 Created;
    u8 Hidden;
};
extern RacingLineMarkerSet RacingLineMarkers;

void CreateRacingLineMarkers();
void PlaceRacingLineMarkers(u16 car, u16 show);
void ForgetRacingLineMarkers();

struct ScannerSettings {
    i32 Centre[3];
    i32 Scale;  // world units per pixel
};
extern ScannerSettings Scanner;
void InitScanner(u16 width, u16 height);
