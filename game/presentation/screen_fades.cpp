// Palette fades around picture screens and pauses.
#include "game/presentation/screen_fades.h"
#include "engine/display2d/screen_palette.h"
#include "platform/platform.h"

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

// A fade's vertical-blank waits are the display's time, not the game's: the
// game clock stands still through them. A race frame that steps a fade is then
// as long for the race as one that does not, and the race's frame lengths never
// hang on how a wait of one display frame falls against the clock's ticks.
// A clock already held (a fade inside the pause menu) stays held after it.
struct GameClockHeld {
    bool held = !WGameTimePaused();
    GameClockHeld() {
        if (held) WPauseGameTime();
    }
    ~GameClockHeld() {
        if (held) WResumeGameTime();
    }
};
}  // namespace

void StartFade(i16 speed) {
    if (!Turn(speed)) return;
    GameClockHeld held;
    FadePalette(speed);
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
    {
        GameClockHeld held;
        StepPaletteFade();
    }
    if (!PaletteFadeRunning()) Fades.running = false;
}

bool FadeRunning() { return Fades.running; }
bool FadeFinished() { return !Fades.running; }

void ResetFades() {
    Fades = {};
    ResetPaletteFade();
}

void ShowPaletteAtOnce() {
    ResetPaletteFade();
    Fades.direction = 1;
    Fades.running = false;
    SetPalette();
}
