// Direct writes to 8-bit screen memory, kept from an earlier display layer. This
// display has no directly addressed screen (frames are presented by DumpWindow),
// so they find no screen memory and copy nothing.
#pragma once
#include "engine/core/qtypes.h"

void CopyLinesToScreen(const u8 *source, i32 x, i32 y, u32 sourceLineBytes, i32 width, i32 height,
                       const u8 *lineOn);
void CopyLineToScreen(const u8 *source, i32 x, i32 y, u32 sourceLineBytes, i32 count);
void FillScreenRect8(i32 x, i32 y, i32 width, i32 height, u8 colour);
i16 LoadScreenRaw(const char *name);
