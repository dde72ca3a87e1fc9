// The race's developer readouts: the per-car readout texts of the overlay,
// the character-set table, the memory report, the set-up dump, the console
// lines and the small helpers the readouts share.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;
struct CarSetup;

constexpr u32 READOUT_BYTES = 512;
// The readout number the per-car table leaves free shows the memory report.
constexpr u16 MEMORY_READOUT = 13;

// Readout n (0..14) of the car watched by the camera into out (the memory
// report's overlay form for MEMORY_READOUT, with or without a car); an empty
// text for a number without a readout.
void FormatReadout(u16 number, const CameraControl *camera, char *out, u32 bytes);
// The overlay's line for a mode: its own text, or "Mode %d".
void FormatOverlayLine(i16 mode, char *out, u32 bytes);
// Whether the mode's tool is running (mode 1: the readout display).
bool OverlayModeEnabled(i16 mode);

// Codes first..last as "%d \"%c\"," (every eighth line ending), drawn in the
// font, presented, then Esc is waited for.
void ShowCharacterSet(u16 window, u16 font, u16 first, u16 last);
// The text of ShowCharacterSet into out.
void FormatCharacterSet(u16 first, u16 last, char *out, u32 bytes);
// The engine's counts; overlay adds the texture-coordinate line.
void FormatMemoryUsage(bool overlay, char *out, u32 bytes);
void ShowMemoryUsage();
void FormatCarState(const CarSetup *setup, char *out, u32 bytes);
void ShowCarState(u16 font, const CarSetup *setup);
// The console's car line, car box label and allocator line.
void FormatCarLine(u16 car, char *out, u32 bytes);
void FormatCarBoxLabel(u16 car, char *out, u32 bytes);
void FormatAllocatorLine(i32 index, i32 bytesUsed, char *out, u32 bytes);

// The draw distance follows the frame rate: up by one to 64 above 12
// frames a second, down by one to 12 below.
void AutomaticDrawDistance(i32 frameRate);
// Used entries of the placed-object handle table.
i32 UsedObjectHandles();
// a x 100 / b / max(1, mph of b - c): 0 when c < 1, 0x7FFFFFFF when b < 1.
i32 DebugRatio(i32 a, i32 b, i32 c);
u8 ByteNot(u8 value);
// The text up to its first '%' followed by the number, cut to the buffer.
void NumberIntoText(const char *text, i32 number, char *out, u32 bytes);
// Every other pixel of the area plotted through the scanner's point.
void ScreenCheckerboard(i32 width, i32 height, u32 colour);
// A car's box outline as 64 points, 16 a side, round (x, y) at size plus a
// pulse of 0..7 that follows the race clock.
void DrawCarBoxOutline(i32 x, i32 y, i32 size, u32 colour);
