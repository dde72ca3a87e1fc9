// The race's random numbers: one table filled from the settings' seed, drawn
// in order from an index that every frame restarts from the race clock, so
// network machines and replays draw the same numbers in the same frames.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 RACE_RANDOM_ENTRIES = 1024;

// Seeds the engine generator and fills the table in order; the index starts
// at 0, so the first draw is entry 1. Answers 1.
i16 InitRandom(u32 seed);
// 0..n-1: the index moves on first, then entry mod n (unsigned). n <= 0 gives
// 0 and still moves the index. Before InitRandom a reported 0.
u32 Random(i32 n);
void SetRandomIndex(u32 value);
// Random(100) < percent.
bool PercentChance(i32 percent);

// The table and the index, for the tests and the race hash.
u32 RandomEntry(u32 index);
u16 RandomIndex();
// The table's CRC-32 as InitRandom left it (0 before).
u32 RandomTableCrc();
// Back to "not set up" (the state before the first race of the run).
void ResetRandom();
