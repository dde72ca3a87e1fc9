// The two debug text buffers the race display shows, filled by the probes and
// tools of one car at a time.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

constexpr u32 DEBUG_TEXT_A_BYTES = 1024;
constexpr u32 DEBUG_TEXT_B_BYTES = 2048;

extern char DebugTextA[DEBUG_TEXT_A_BYTES];
extern char DebugTextB[DEBUG_TEXT_B_BYTES];

// A car's text is taken only from player 1's camera car while the all-cars
// debug mode is on (a null car always); a null text empties the buffer; a
// text that would not leave room for the end byte is dropped whole.
void AddDebugText(CarControl *car, const char *text);
void AddDebugTextB(CarControl *car, const char *text);
