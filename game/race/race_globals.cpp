// The race's own globals.
#include "game/race/race_globals.h"

// Defines the race's shared variables; local players default to slots 8 and 9.
u16 MyCar = 8, MyCar2 = 9;
CarSetup PlayerSetUps[PLAYER_SLOTS];
i16 PlayerCar[2];
i16 NumCars;
i16 GridStartMode;
u16 SplitScreen;
u16 NetworkRace;
u16 HumanCarsOnly;
i16 ChaseTargetCar;
