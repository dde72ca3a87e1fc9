// Bitmap groups: the pictures of one archive loaded under one tag and closed together.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXBITMAPGROUPS = 8;
enum : u16 { BG_FREE = 0x1, BG_OWNS_BLOCK = 0x2 };

struct BitmapGroup {
    u16 Tag;
    u16 Flags;         // BG_FREE, BG_OWNS_BLOCK
    u8 *GraphicsBlock; // the block the archive's pictures were unpacked into, or null
    u32 Size;
};

i16 InitBitmapGroups();
// Loads every picture of the archive with the tag (0..127); the group 0..7, or -1.
i16 OpenBitmapGroup(const char *archive, i16 tag, u16 flags);
// Closes the group's pictures, then releases its block; -1 for a group that is
// outside 0..7 or not open.
i16 CloseBitmapGroup(i16 group);
i16 CloseAllBitmapGroups();
