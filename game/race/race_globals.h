// The race's own globals: the event's car count and kind, the players and
// their set-ups, set by the shell and the race loader.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"

// Player slots: 0..7 the network players, MyCar and MyCar2 the local ones.
constexpr u16 PLAYER_SLOTS = 10;
extern u16 MyCar, MyCar2;
// The set-up of each player slot, copied into the car when the race opens.
extern CarSetup PlayerSetUps[PLAYER_SLOTS];
// The cars of local players 1 and 2.
extern i16 PlayerCar[2];

extern i16 NumCars;
extern i16 GridStartMode;  // RaceType: 0 practice, 1 qualifying, 2 race
extern u16 SplitScreen;
extern u16 NetworkRace;
extern u16 HumanCarsOnly;  // practice: only the human cars take part
extern i16 ChaseTargetCar;
