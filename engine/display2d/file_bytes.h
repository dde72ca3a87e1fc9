// Byte readers on engine file handles: big-endian words for the IFF reader,
// little-endian words and single bytes.
#pragma once
#include "engine/core/qtypes.h"

u32 FileReadLongBE(u16 handle);
u16 FileReadWordBE(u16 handle);
u16 FileReadWord(u16 handle);
// One byte as an unsigned value; 0xFFFF when none is left.
u16 FileReadByte(u16 handle);
