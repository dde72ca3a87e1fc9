// The HUD's readings as text: the clock, speed, distance, race position, laps
// and the gear letter, in the player's language and units.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

constexpr u32 HUD_TEXT_BYTES = 64;

// "%01d:%02d:%02d" of minutes, seconds and hundredths; out holds 16 bytes.
void FormatClock(char *out, i32 time);
// Whether the chosen language shows kilometres.
bool LanguageUsesKm();
// "%3d %s": miles per hour, or kilometres per hour in a language that uses
// them, of the speed's magnitude.
void FormatSpeedText(char *out, u32 capacity, i32 speed);
// "%2.1fK %s": thousandths of value with the unit text after them.
void FormatDistance(char *out, u32 capacity, i32 value, const char *unit);
// "1ST", "2ND", "11TH", "21ST" as the suffix texts give them.
void FormatOrdinal(char *out, u32 capacity, i32 number);
// "%s %s %d": the car's place, the "of" text and the field; in qualifying
// before two laps are done, the text that says so.
void FormatPositionLine(char *out, u32 capacity, u16 car);
// "LAP 3/5", "LAP -/5" before the first lap, the finished text after the last.
void FormatLapsLine(char *out, u32 capacity, i16 lap, i32 laps);
// The gear as the race's numbers text letters it; '?' for a gear it lacks.
char GearLetter(u16 car);
// Laps the car has completed.
i32 LapsDone(const CarControl *c);
