// The championship record and the race results record, text structure files
// under the base path.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

// "champion.txt". CheckSum is the CRC-32 of every byte after it, the two
// trailing zeros included. Flags bit 0x1: a championship is in progress.
struct ChampionshipRecord {
    u32 CheckSum;
    u32 Flags;
    i16 CurrentRound;
    i16 RaceResults[16][24];  // rows RaceResultsA .. RaceResultsP: one per round
    i16 TotalScores[24];
    i16 WhosInPosition[24];
    u8 TrailingZeros[2];  // not in the file; zeroed before each CRC
};
static_assert(sizeof(ChampionshipRecord) == 876);

// "results.txt": finishing times and each car's lap times (rows TimeA .. TimeZ,
// Time0 .. Time5 of 75 values each: 100 laps for each of 24 cars).
struct RaceResultsRecord {
    u32 RaceFinishTime[24];
    u32 Times[32][75];
    u16 FinalPositions[24];
    u16 TotalLaps[24];
};
static_assert(sizeof(RaceResultsRecord) == 9792);

constexpr u32 CHAMPIONSHIP_ROWS = 21, RACE_RESULTS_ROWS = 35;
extern const FieldRow ChampionshipFields[CHAMPIONSHIP_ROWS + 1];
extern const FieldRow RaceResultsFields[RACE_RESULTS_ROWS + 1];

// The CRC-32 that CheckSum holds for the record (its trailing bytes are zeroed).
u32 ChampionshipCrc(ChampionshipRecord *record);
// 0, or -1 (reported) when the CheckSum does not match what was read: the
// championship then starts again at round 0.
i16 LoadChampionship(const char *basePath, ChampionshipRecord *record);
// Stores the CheckSum and writes the file; 0 / -1 (old file kept).
i16 SaveChampionship(const char *basePath, ChampionshipRecord *record);
// 0, or -1 when the file is missing or cannot be read (the record unchanged).
i16 LoadRaceResults(const char *basePath, RaceResultsRecord *record);
i16 SaveRaceResultsFile(const char *basePath, const RaceResultsRecord *record);
