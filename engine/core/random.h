// The engine's pseudo-random generator: two 64-word XOR-feedback tables.
#pragma once
#include "engine/core/qtypes.h"

void SeedRandomNumber(u32 seed);
// 0..n-1 (unsigned remainder); n = 0 gives the whole 32-bit value.
u32 RandomNumber(u32 n);
// Rotates the 64-bit value held as two words, low word first, left by one bit.
void RotatePair(u32 pair[2]);
u32 DefaultRandomSeed();
