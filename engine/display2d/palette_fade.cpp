// Palette fades of 8-bit screens: a blocking fade over a number of frames, and a
// stepped one the caller advances once per frame.
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/platform.h"

// Fades by scaling a copy of the current palette into FadeBuffer and handing that buffer to the
// display. FadePalette shows all its frames before returning. BeginPaletteFade shows nothing: it
// sets up the shared counters and SF_PALETTE_FADE, and each later step call shows one frame until
// the last clears the flag. Positive step counts fade in, negative ones out. The steps read the
// copy, not CurrentPalette.
i32 FadeStep, FadeStart, FadeCount;
u32 FadeIndex;

namespace {

constexpr i32 FULL_LEVEL = 0x10000;

// Full level returns a component unchanged (200 * 0x10000 >> 16 is 200) and 0x8000 halves it;
// cutting at full level keeps the scaled result within a byte.
i32 CutLevel(i32 level) {
    return level < 0 ? 0 : level > FULL_LEVEL ? FULL_LEVEL : level;
}

// Scales the entries first..last of PaletteCopy into FadeBuffer, leaving the
// entries keepFirst..keepLast as they are.
void ScaleEntries(i32 level, i32 first, i32 last, i32 keepFirst, i32 keepLast) {
    u32 l = (u32)CutLevel(level);
    for (i32 i = first; i <= last; ++i) {
        if (i >= keepFirst && i <= keepLast) continue;
        for (i32 c = 0; c < 3; ++c)
            FadeBuffer[i * 3 + c] = (u8)((PaletteCopy[i * 3 + c] * l) >> 16);
    }
}

// The fade's last frame: the palette itself (fading in) or black (fading out).
void EndEntries(bool fadeIn, i32 first, i32 last, i32 keepFirst, i32 keepLast) {
    for (i32 i = first; i <= last; ++i) {
        if (i >= keepFirst && i <= keepLast) continue;
        for (i32 c = 0; c < 3; ++c) FadeBuffer[i * 3 + c] = fadeIn ? PaletteCopy[i * 3 + c] : 0;
    }
}

void ShowFadeBuffer() {
    WWaitVerticalBlank();
    WSetPalette(CurrentWindow, FadeBuffer);
}

bool CopyCurrentPalette() {
    if (!CurrentPalette || !CurrentPalette->Rgb || !PaletteCopy || !FadeBuffer) return false;
    for (u32 i = 0; i < PALETTE_RGB_BYTES; ++i) PaletteCopy[i] = CurrentPalette->Rgb[i];
    return true;
}

// Widened before negating, so -32768 gives 32768.
i32 Magnitude(i16 steps) {
    return steps < 0 ? -(i32)steps : steps;
}

// Returns 0 while frames remain, and -1 both on the final frame and when no fade is running, so a
// caller can loop until -1.
i16 StepRange(i32 first, i32 last, i32 keepFirst, i32 keepLast) {
    if (!(SystemFlags & SF_PALETTE_FADE) || !PaletteCopy || !FadeBuffer) return -1;
    if (first < 0) first = 0;
    if (last > 255) last = 255;
    ++FadeIndex;
    // The index has already moved on, so a fade of one step goes straight to its end frame.
    if (FadeIndex != (u32)FadeCount) {
        ScaleEntries(FadeStep * (i32)FadeIndex + FadeStart, first, last, keepFirst, keepLast);
        ShowFadeBuffer();
        return 0;
    }
    EndEntries(FadeStep >= 0, first, last, keepFirst, keepLast);
    ShowFadeBuffer();
    SystemFlags &= ~SF_PALETTE_FADE;
    return -1;
}

} // namespace

void FadePalette(i16 steps) {
    if (!CopyCurrentPalette()) return;
    // No steps at all: the whole palette at once.
    if (steps == 0) {
        // A keep range of 256..256 lies past the last entry, so nothing is left out.
        EndEntries(true, 0, 255, 256, 256);
        ShowFadeBuffer();
        return;
    }
    i32 step = FULL_LEVEL / steps;
    i32 start = steps > 0 ? step / 2 : FULL_LEVEL - step / 2;
    i32 frames = Magnitude(steps);
    // With 4 steps, step is 16384 and start 8192: the loop shows levels 8192, 24576 and 40960, and
    // EndEntries makes the fourth frame exact, free of rounding.
    for (i32 k = 0; k < frames - 1; ++k) {
        ScaleEntries(start + k * step, 0, 255, 256, 256);
        ShowFadeBuffer();
    }
    EndEntries(step >= 0, 0, 255, 256, 256);
    ShowFadeBuffer();
}

i16 BeginPaletteFade(i16 steps) {
    if (steps == 0) return -1;
    if (!CopyCurrentPalette()) return -1;
    FadeStep = FULL_LEVEL / steps;
    FadeStart = steps < 0 ? FULL_LEVEL - FadeStep / 2 : FadeStep / 2;
    FadeCount = Magnitude(steps);
    FadeIndex = 0;
    SystemFlags |= SF_PALETTE_FADE;
    return 0;
}

i16 StepPaletteFade() {
    return StepRange(0, 255, 256, 256);
}

i16 StepPaletteFadeRange(i16 first, i16 last, i16 keepFirst, i16 keepLast) {
    return StepRange(first, last, keepFirst, keepLast);
}

u32 PaletteFadeRunning() {
    return SystemFlags & SF_PALETTE_FADE;
}

void ResetPaletteFade() {
    FadeStep = FadeStart = FadeCount = 0;
    FadeIndex = 0;
    SystemFlags &= ~SF_PALETTE_FADE;
}
