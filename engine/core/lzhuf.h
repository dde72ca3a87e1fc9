// LZHUF coder: LZSS over a 4096-byte ring with adaptive Huffman symbols, memory to memory.
#pragma once
#include "engine/core/qtypes.h"

// Packs length bytes of source into destination, which holds capacity bytes.
// Returns the packed size, or 0xFFFFFFFF for a length of 0 or when the packed
// stream would not fit (nothing is written past capacity then either).
u32 PackBuffer(const void *source, void *destination, u32 length, u32 capacity);

// Unpacks exactly length bytes into destination (room for length bytes) from a
// packed stream of sourceSize bytes. Returns 0, or -1 for a length of 0 or a
// damaged stream: one that needs more bits than sourceSize holds, or whose last
// copy would run past length. Bits looked ahead past the source read as 0.
i32 UnpackBuffer(const void *source, void *destination, u32 length, u32 sourceSize);

// Clears the coder's counters and bit buffers.
i32 ResetLzhuf();
