// Fixed-point trigonometry: 4096 angle units per turn, 16.16 results.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 SINE_TABLE_ENTRIES = 1025;

// Quarter wave, entry i = sin(i * 2pi / 4096) in 16.16, truncated; built by
// OpenSystem through OpenSineTable. Sin and Cos must not be called before.
extern i32 *SineTable;

i16 OpenSineTable();
// The same entries into a table of the caller's (tools that run without the engine).
void FillSineTable(i32 *table);
void CloseSineTable();

i32 Sin(i32 angle);
i32 Cos(i32 angle);
// The angle a (0..4095) along which (x, y) points as (-Sin a, -Cos a); (0, 0) gives 0.
u16 ArcTan2(i32 x, i32 y);
