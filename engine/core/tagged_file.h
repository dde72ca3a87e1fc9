// Tagged data files: the keyed line scrambling behind ReadTaggedLine.
#pragma once
#include <cstdio>
#include "engine/core/qtypes.h"

// The key the reader uses for files of the second tagged kind.
void SetTaggedReaderKey(u32 key);
// The stream behind an engine handle (null when the handle is not open).
FILE *FileStreamOf(u16 handle);
// Marks a handle being written as tagged (bit 0) and keyed (bit 1).
void SetFileTagBits(u16 handle, u8 bits);
