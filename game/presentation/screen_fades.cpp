// Palette fades around picture screens and pauses.
#include "game/presentation/screen_fades.h"
#include "engine/display2d/screen_palette.h"

namespace {
struct FadeState {
    i16 direction;  // -1 out, 1 in, 0 none yet
    bool running;
};
FadeState Fades;

// True when the direction changed (and is now taken).
bool Turn(i16 speed) {
    const i16 direction = speed < 0 ? -1 : 1;
    if (direction == Fades.direction) return false;
    Fades.direction = direction;
    return true;
}
}  // namespace

void StartFade(i16 speed) {
    if (Turn(speed)) FadePalette(speed);
}

void FadeScreenOut(i16 speed) { StartFade((i16)-speed); }
void FadeScreenIn(i16 speed) { StartFade(speed); }

void StartPaletteFade(i16 speed) {
    if (!Turn(speed)) return;
    BeginPaletteFade(speed);
    Fades.running = true;
}

void StepFade() {
    if (!Fades.running) return;
    StepPaletteFade();
    if (!PaletteFadeRunning()) Fades.running = false;
}

bool FadeRunning() { return Fades.running; }
bool FadeFinished() { return !Fades.running; }
void ResetFades() { Fades = {}; }

void ShowPaletteAtOnce() {
    Fades.direction = 1;
    Fades.running = false;
    SetPalette();
}
