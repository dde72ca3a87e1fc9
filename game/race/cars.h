// The cars of a race: their records allocated, opened and closed, the tests
// every loop over cars uses, and the players that drive them.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

struct CarModel;
struct CarSetup;

// Kind 1 (human) also takes the model, both set-ups and the steering table,
// linked in CarLinks[car]; null (all given back) when any allocation fails.
CarControl *AllocCarControl(u16 car, u16 kind);
// The record zeroed; for kind 1 the model and both set-ups too, the model's
// Owner kept as the car number.
void ClearCarControl(u16 car, u16 kind);
// 1, or 0 (reported) without a record.
i16 OpenUserCar(u16 car, u16 allocate);
i16 OpenAutoCar(u16 car, const char *name, u16 allocate);
// A computer car's record words and driver data: 0.
i16 PrepareAutoCar(u16 car);
void StartUserCar(u16 car, u16 view);
void OpenCars(const char *carNames, u16 allocate);
// Every record and what it owns given back, the table and links emptied, the
// families destroyed.
void CloseCars();

// Whether the car takes part: outside 0..NumCars-1 or without a record it
// does not (unreported); before OpenCars it is reported.
u16 CarIsValid(i16 car);
u16 CarIsRacing(i16 car);

// The player slot driving the car (8/9 locally, the network number in a
// network race), or -1; a demo run has none unless direct.
i16 CarPlayerSlot(i16 car, bool direct);
// The slot's low three bits, 0xFFFF for none.
u16 CarPlayerNumber(i16 car);
i16 GetPlayerCar(i16 player);
i16 CarTeamIndex(i16 car);
// The other car of the team, or -1.
i16 FindTeamMate(i16 car);
// The car's model type: ModelTypes of the car, model 0 outside 0..15.
u16 CarModelType(i16 car);
