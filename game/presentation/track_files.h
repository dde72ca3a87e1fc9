// The three small per-track files: the help zones (".hlp"), the best lap of
// each track (".lap", kept across runs under a CRC-32) and the raw dump of the
// section table (".sct").
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 HELP_ZONES = 50;
constexpr u16 HELP_TEXT_CHARS = 40;

struct HelpZone {
    u16 StartSection;  // 0 = no zone (ends the list)
    char Text[HELP_TEXT_CHARS + 1];
};
extern HelpZone HelpZones[HELP_ZONES];
extern bool HelpZonesOn;

// 0 with the zones on, -1 with them off (no file, or a line refused).
i16 ReadHelp();
// The last zone whose start s has s <= section <= s + 10, or null.
const HelpZone *FindHelpZone(i32 section);

// A track's best lap as its ".lap" file holds it.
struct BestLapRecord {
    u8 Used;  // bit 0: a lap is recorded
    u8 Model, Difficulty, Track;
    u32 LapClocks;
    u32 Splits[4];  // the lap time again, then the second to fourth splits
    char Name[48];
    u32 Crc;  // of the 72 bytes before it
};
static_assert(sizeof(BestLapRecord) == 76);
constexpr u32 BEST_LAP_TRACKS = 17;
extern BestLapRecord TrackBestLaps[BEST_LAP_TRACKS];

// The time at each of a car's four timing points of the lap.
extern u32 CarSplitTimes[24][4];
// Qualifying and practice: the splits of each car's best lap.
extern u32 CarBestSplits[24][4];

// Every used track's record read from its file (cleared when refused).
void LoadBestLaps();
// The current track's record, when it holds a lap; kept safe on failure.
void SaveBestLaps();
void RecordBestLap(i32 track, u16 car);
// The no-time caption, or the lap's time with " " and the driver's name after
// it when one is stored; out holds 80 bytes.
void FormatBestLapEntry(char *out, i32 track);
// 0, or -1 when the file cannot be written.
i16 SaveSectionData(const char *name);
// One key of a developer's text field: 0xFFFF when the text is already longer
// than lengthLimit, 1 on Enter, else 0.
u16 EditTextKey(char *text, const char *allowed, u16 font, u16 pixelLimit, u16 lengthLimit);
