// The hardware palette of 8-bit screens: handing the current palette over,
// blocking and stepped fades, and the colour map of an IFF picture.
#pragma once
#include "engine/core/qtypes.h"

// SystemFlags bit: a stepped palette fade is running.
constexpr u32 SF_PALETTE_FADE = 0x800;

// The current palette's colours as last handed over, and the faded copy handed
// to the platform (the two 768-byte blocks OpenSystem makes).
extern u8 *&PaletteCopy;
extern u8 *&FadeBuffer;

// The stepped fade: 16.16 levels.
extern i32 FadeStep, FadeStart, FadeCount;
extern u32 FadeIndex;

i16 SetPalette();
void SetHardwarePalette(const u8 *rgb);
void FadePalette(i16 steps);
i16 BeginPaletteFade(i16 steps);
i16 StepPaletteFade();
i16 StepPaletteFadeRange(i16 first, i16 last, i16 keepFirst, i16 keepLast);
u32 PaletteFadeRunning();
i16 LoadIffPalette(const char *name);
void PaletteTo6Bit(u8 *rgb);
void PaletteTo8Bit(u8 *rgb);

// No fade running, its state words 0.
void ResetPaletteFade();
