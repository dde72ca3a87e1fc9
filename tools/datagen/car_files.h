// The car class's files of the generated data set, below "z/OW" (and the bike
// shapes alone below "z/bike"), the model tables and the circuit's set-up.
// The tables here are what the readers must give back.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "game/race/car_offsets.h"
#include "game/race/car_setup.h"
#include "game/race/model_files.h"

// Model 0 the open-wheel car, model 1 the motorbike with its rider.
constexpr u16 GENERATED_CAR_MODELS = 2;
// The part table "z\OW\ofs\car<model>.ofs" holds (part 0, the parent, empty).
const CarPartOffset *GeneratedCarOffsets(u16 model);
constexpr i32 GENERATED_DETAIL_DISTANCES[4] = {1000, 2000, 4000, 8000};
// Every shape of "z\OW\obs\kx.obs", in file order.
const std::vector<std::string> &GeneratedVehicleShapeNames();
// The bike's shapes, also alone in "z\bike\obs\all.obs".
const std::vector<std::string> &GeneratedBikeShapeNames();
// "z\OW\model\torque.raw" read back, and the two tables of "acctab.dat" and
// "dcctab.dat"; the computer cars gain what the circuit's set-up does at
// full throttle (units a second squared at a speed).
u16 GeneratedTorquePoint(u32 row);
i32 GeneratedCarAcceleration(i32 speed);
// What the circuit's set-up holds in a steady turn at a speed, units a
// second squared: the speed file takes the bends at it.
i32 GeneratedCarGrip(i32 speed);
i16 GeneratedAccEntry(u32 i);
i16 GeneratedDccEntry(u32 i);
// "setups\<track file name>.0": the default set-up with its wings, final drive
// and fuel changed; the file has no AutoGear line.
CarSetup GeneratedCircuitSetup();
constexpr const char *GENERATED_SETUP_TRACK = "circuit";

bool WriteCarFiles(const std::string &directory);
