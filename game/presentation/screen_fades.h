// Palette fades around picture screens and pauses: a fade runs only when its
// direction differs from the last one, so a second fade-out in a row is not
// seen twice. The game clock stands still while a fade waits for the display.
#pragma once
#include "engine/core/qtypes.h"

// Negative speeds fade out.
void StartFade(i16 speed);
void FadeScreenOut(i16 speed);
void FadeScreenIn(i16 speed);
// A fade stepped once a frame by StepFade.
void StartPaletteFade(i16 speed);
void StepFade();
bool FadeRunning();
bool FadeFinished();
// The current palette handed over whole, without waiting (taken as faded in;
// a stepped fade still running ends).
void ShowPaletteAtOnce();
// No fade runs and the direction is forgotten (a new screen): the next fade
// runs whichever way it goes.
void ResetFades();
