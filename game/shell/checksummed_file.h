// Checksummed binary files: a u32 CRC-32 of the data, then the data.
#pragma once
#include "engine/core/qtypes.h"

// 0 / -1. The file must be exactly length + 4 bytes and its CRC must match;
// data is written only then, so every failure leaves it as it was.
i16 LoadChecksummedFile(const char *fileName, void *data, u32 length);
// 0 / -1, written through a temporary that replaces the file only when whole.
i16 SaveChecksummedFile(const char *fileName, const void *data, u32 length);
