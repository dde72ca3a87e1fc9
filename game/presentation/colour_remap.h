// Colour remap tables built from ranges: each range of a palette spread over
// another span of colours.
#pragma once
#include "engine/core/qtypes.h"

struct RemapRange {
    u16 count;  // 0 ends a list
    u8 start;   // the first entry changed
    u8 span;    // the colours the range is spread over
    u8 base;    // the first of them
};

// table starts as the identity; for each range before the one of count 0,
// entry start + i becomes base + span x i / count (indices wrap at 256).
void BuildColourRemap(u8 table[256], const RemapRange *ranges);
// count entries from start take value, value + 1, ... (both wrapping at 256).
void FillColourRemap(u8 table[256], u8 start, u16 count, u8 value);
