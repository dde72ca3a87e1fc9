// Routines of the menu screens that the network game calls before they arrive
// (Shell 3).
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"

// The race's laps as the menus show them.
i16 GetNumberOfRaceLaps();
// Pumps the front end's window messages (waits while the application is inactive).
void PlenWindowsMaintenance(u16 *state);
// The set-up being edited for local player 0 or 1, brought up to date.
CarSetup *UpdateActiveCarSetup(i16 player, i16 save);
// The font the front end writes its status lines in.
u16 FrontEndTextFont();
