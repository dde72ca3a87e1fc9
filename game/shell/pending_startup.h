// Routines and records of other parts of the game that the shell's start-up,
// race event and screen modes call, each named with the work that brings it.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/controls.h"

// Present 2: the slides.
void ShowDemoPictures(u16 window, u16 intro);
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"

// Present 3: sound effects.


// Tools 1: a marker object placed in the world.
void PlaceMarkerObject(const char *name, u16 number, i32 x, i32 y, i32 z);

// What the stand-ins above were asked to do, in order, comma-separated
// ("ClearMessageTimers,ReloadHudFonts,..."), for the tests of their callers.
void NotePendingCall(const char *call);
const char *PendingShellCalls();
void ClearPendingShellCalls();
