// Routines of the menu screens that the network game calls before they arrive
// (Shell 3).
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"

// The race's laps as the menus show them.
i16 GetNumberOfRaceLaps();
// Window upkeep of each pass: 1 while the program is in the background.
i16 PlenWindowsMaintenance(i16 state);
// The set-up being edited for local player 0 or 1, brought up to date.
CarSetup *UpdateActiveCarSetup(i16 player, i16 save);
// The engine's font of a front-end font slot; DF_TEXT is the plain text's.
constexpr u16 DF_TEXT = 4;
u16 DFont(u16 slot);
