// The standard CRC-32 (reflected, polynomial 0xEDB88320) of checksummed data.
#pragma once
#include "engine/core/qtypes.h"

// Length 0 gives 0.
u32 Crc32(const void *buffer, u32 length);
// The CRC-32 of a longer run whose earlier bytes gave crc (0 to start): blocks
// chained this way give the CRC of their concatenation.
u32 Crc32Continue(u32 crc, const void *buffer, u32 length);
