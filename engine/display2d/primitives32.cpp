// The blit members of 32-bit targets: 8-bit sources through the current bitmap
// palette, 16-bit sources widened from 5-6-5.
#include "engine/display2d/primitives_wide.h"
#include "engine/display2d/wide_blits.h"

// Forwards 32-bit target blits to the same wide templates, instantiated for u32 pixels. Source
// depth is reduced to 16 or 8, so any sourceBits other than 16 reads as 8-bit.
void BlitRect32(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
                u16 sourceBits) {
    wide::BlitRect<u32>(mode, x, y, width, height, source, colour, sourceBits == 16 ? 16 : 8,
                        nullptr);
}

void ScaleBlit32(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                 const u8 *source, const u8 *, u32 flags, u16 sourceBits) {
    wide::ScaleBlit<u32>(mode, x, y, width, height, sourceWidth, sourceHeight, source, flags,
                         sourceBits == 16 ? 16 : 8);
}

void RemapBlit32(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour) {
    // Remapping always reads 8-bit sources; with no current table, or in a mode IsRemapMode
    // rejects, nothing is drawn.
    if (!CurrentRemapTable || !wide::IsRemapMode(mode)) return;
    wide::BlitRect<u32>(mode, x, y, width, height, source, colour, 8, CurrentRemapTable);
}
