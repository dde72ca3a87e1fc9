// The small per-track files beside the section file: racing line, speeds,
// extra collision masks and view sections; and the speed editing helpers.
#pragma once
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"

constexpr u8 DEFAULT_EXTRA_COLLISION_MASK = 0x0B;
constexpr u32 VIEW_SECTION_ROW_ENTRIES = 32;

struct ViewSectionRow {
    u16 Sections[VIEW_SECTION_ROW_ENTRIES];  // 0xFFFF ends the list
};
static_assert(sizeof(ViewSectionRow) == 64);

extern u8 ExtraCollisionMasks[MAX_TRACK_SECTIONS];
extern ViewSectionRow ViewSectionList[MAX_TRACK_SECTIONS];

// Names in a buffer of TRACK_PATH_BYTES.
void RacingLineFileName(char *name);
bool RacingLineFileExists();
// To the given path, or RacingLineFileName's without one; the saver's result.
i16 SaveRacingLineFile(const char *path);
// 0, or -1 (sections unchanged) for a missing, damaged or wrongly sized file.
i16 LoadRacingLineFile();

bool SpeedFileExists();
// Writes a new "cars.spd" (an existing one is never overwritten); 0, or -1
// after "Could not save speed file". lapTime 0 names no time.
i16 SaveSpeedFile(i32 lapTime);
// 0; 0xFFFF without the file; -1 at the first missing or unreadable line
// (earlier sections keep their new speeds).
i32 LoadSpeedFile();

void ResetExtraCollisionMasks();
// 0; -1 silently without the file; -1 at the first unreadable line.
i32 LoadExtraCollisionFile();
i16 SaveExtraCollisionFile();
u8 ExtraCollisionMask(i16 section);
void SetExtraCollisionMask(i16 section, u8 mask);

// Empties every row, then reads all 1000 rows: 0, 0xFFFF missing, -1 damaged.
i32 LoadViewSections();
i16 SaveViewSections();

// Key 13 held adds 44 speed units, key 12 takes 44 (both when both); kept in
// 0..32767. The new speed in mph.
i32 AdjustSectionSpeed(i16 section);
// Takes from + k (to - from) / count from section first + k, k < count; the
// last amount taken, or count when it is below 1.
i32 SlopeSectionSpeeds(i32 ignored, i16 firstSection, i32 count, i32 from, i32 to);

u8 PackFlags8(const u8 flags[8]);
void UnpackFlags8(u8 byte, u8 flags[8]);
