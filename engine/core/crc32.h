// The standard CRC-32 (reflected, polynomial 0xEDB88320) of checksummed data.
#pragma once
#include "engine/core/qtypes.h"

// Length 0 gives 0.
u32 Crc32(const void *buffer, u32 length);
