// Handing the current palette to the hardware, the 6-bit/8-bit component
// conversions, and reading an IFF picture's colour map into the current palette.
#include <cstring>
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

u8 *&PaletteCopy = ColourPaletteBlock;
u8 *&FadeBuffer = FadePaletteBlock;

namespace {

constexpr u32 BLOCK_BYTES = 768;
constexpr u32 TAG_BYTES = 4;
constexpr u32 LENGTH_BYTES = 4;

// Offset of "CMAP" in the bytes, or -1.
i32 FindTag(const u8 *bytes, u32 count) {
    for (u32 i = 0; i + TAG_BYTES <= count; ++i)
        if (memcmp(bytes + i, "CMAP", TAG_BYTES) == 0) return (i32)i;
    return -1;
}

// Reads the 768 colour bytes of the colour map whose tag starts at offset `at` of
// the scratch bytes (count of them valid); the rest comes from the file.
bool ReadColourMap(u16 handle, const u8 *scratch, u32 count, u32 at, u8 *colours) {
    u8 body[LENGTH_BYTES + PALETTE_RGB_BYTES];
    u32 have = count - (at + TAG_BYTES);
    if (have > sizeof body) have = sizeof body;
    memcpy(body, scratch + at + TAG_BYTES, have);
    u32 want = sizeof body - have;
    if (want && FileRead(handle, body + have, want) != want) return false;
    memcpy(colours, body + LENGTH_BYTES, PALETTE_RGB_BYTES);
    return true;
}

} // namespace

i16 SetPalette() {
    if (!CurrentPalette || !CurrentPalette->Rgb || !PaletteCopy) return -1;
    memcpy(PaletteCopy, CurrentPalette->Rgb, PALETTE_RGB_BYTES);
    WSetPalette(CurrentWindow, PaletteCopy);
    return 0;
}

void SetHardwarePalette(const u8 *rgb) {
    if (rgb) WSetPalette(CurrentWindow, rgb);
}

void PaletteTo6Bit(u8 *rgb) {
    for (u32 i = 0; i < PALETTE_RGB_BYTES; ++i) rgb[i] >>= 2;
}

void PaletteTo8Bit(u8 *rgb) {
    for (u32 i = 0; i < PALETTE_RGB_BYTES; ++i) rgb[i] = (u8)(rgb[i] * 4);
}

// The search runs over a scratch block; a tag that straddles two blocks is found
// because the last three bytes of each block are kept in front of the next one.
// The palette changes only when a whole colour map was read.
i16 LoadIffPalette(const char *name) {
    if (!CurrentPalette || !CurrentPalette->Rgb) return -1;
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return -1;
    u8 scratch[TAG_BYTES - 1 + BLOCK_BYTES];
    u32 kept = 0;
    u8 colours[PALETTE_RGB_BYTES];
    bool found = false;
    for (;;) {
        u32 got = FileRead(handle, scratch + kept, BLOCK_BYTES);
        u32 count = kept + got;
        i32 at = FindTag(scratch, count);
        if (at >= 0) {
            found = ReadColourMap(handle, scratch, count, (u32)at, colours);
            break;
        }
        if (got < BLOCK_BYTES) break;
        kept = count < TAG_BYTES - 1 ? count : TAG_BYTES - 1;
        memmove(scratch, scratch + count - kept, kept);
    }
    FileClose(handle);
    if (!found) return -1;
    if (SystemFlags & SF_RGB565) {
        for (u32 i = 0; i < PALETTE_RGB_BYTES; i += 3) {
            colours[i] >>= 3;
            colours[i + 1] >>= 2;
            colours[i + 2] >>= 3;
        }
    }
    memcpy(CurrentPalette->Rgb, colours, PALETTE_RGB_BYTES);
    return 0;
}
