// The scanner: a map of the track, its cars and cameras drawn over the race
// view in the race port, with the editors' marks.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

enum : u8 {
    SCANNER_TRACK_COLOUR = 7,
    SCANNER_RACING_COLOUR = 10,
    SCANNER_CAR_COLOUR = 12,
    SCANNER_PLAYER_COLOUR = 14,
    SCANNER_CAMERA_COLOUR = 11,
    SCANNER_CHOSEN_COLOUR = 13,
    SCANNER_TEXT_COLOUR = 15,
};

// The map's size in pixels (the race view's unless set).
void SetScannerWindow(i32 width, i32 height);
void ScannerPos(const i32 point[3], i32 *sx, i32 *sy);

void PlotScannerPoint(i32 x, i32 y, u32 colour);
void DrawSmallCross(i32 x, i32 y, u32 colour);
void DrawPlus(i32 x, i32 y, u32 colour);
void DrawSmallBox(i32 x, i32 y, u32 colour);
void DrawAngleLine(i32 x, i32 y, i32 length, u32 colour, u16 angle);
void DrawCarChevron(i32 x, i32 y, u16 car, u32 colour);
void DrawRotatedCross(i32 x, i32 y, u16 angle, i32 size, u32 colour);

// Samples of a spline from one section behind to two ahead.
void PlotSplineOnScanner(u16 spline, i16 section, u32 colour);
void DrawScannerCar(u16 car, u32 colour);
void DrawScannerCamera(u16 n, u32 colour);
void DrawScannerCameras(const u8 *visibleSections);
void ShowAnimOnScanner(i16 animation);
void DrawSectionNumbers(const i16 *sections, i32 count);
// The whole map for the camera's car (every section with whole-track
// scanning, else the camera's window).
void DrawScanner(const CameraControl *camera);
i32 ElapsedScannerTicks(u32 time);
extern u32 ScannerReference;
