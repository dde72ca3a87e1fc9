// The debug text of the track tools that the race's probes write to.
#pragma once

struct CarControl;

// Appends a text shown for the car (null text empties it).
void AddDebugText(CarControl *car, const char *text);
