// Colour remap tables from ranges.
#include "game/presentation/colour_remap.h"

// Fills 256-entry colour tables by range: a count of 4 with span 8 and base 16 yields 16, 18, 20
// and 22.
void BuildColourRemap(u8 table[256], const RemapRange *ranges) {
    // Colours outside every range keep their own value, and a null list leaves just this identity.
    for (u32 k = 0; k < 256; ++k) table[k] = (u8)k;
    for (const RemapRange *r = ranges; r && r->count; ++r)
        for (u32 i = 0; i < r->count; ++i)
            table[(u8)(r->start + i)] = (u8)(r->base + r->span * i / r->count);
}

void FillColourRemap(u8 table[256], u8 start, u16 count, u8 value) {
    for (u32 i = 0; i < count; ++i) table[(u8)(start + i)] = (u8)(value + i);
}
