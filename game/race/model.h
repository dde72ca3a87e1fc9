// The handling model of a human car: controls to forces through the engine,
// gears, tyres and brakes, once per frame, and its start values.
#pragma once
#include <cstdio>
#include "engine/core/qtypes.h"
#include "game/race/car_model.h"

struct CarControl;
struct CarSetup;

// The grip demand table of a car: rows by 57 speed units, columns by 10
// steering units.
constexpr u32 GRIP_ROWS = 200;
constexpr u32 GRIP_COLUMNS = 210;
constexpr u32 GRIP_USED_COLUMNS = 205;
constexpr u32 GRIP_TABLE_BYTES = GRIP_ROWS * GRIP_COLUMNS * 4;

// Wheel surfaces.
enum : i16 { SURF_ROAD = 0, SURF_GRASS = 2, SURF_NONE = 4 };
// Gear word of reverse.
constexpr u16 GEAR_REVERSE = 0xFFFF;

// The per-frame entry for a human car.
void StepCarModel(u16 car, CarModel *model);
// The car's speed word of a model forward speed: kv x 49 / 64, toward zero.
i16 CarSpeedWord(i32 kv);
i16 ProcessCarControls(CarControl *car, CarModel *model);
void UpdateCarModel(CarControl *car, CarModel *model);
void UpdateCarModelSimple(CarControl *car, CarModel *model);
void FinishCarModel(CarControl *car, CarModel *model);
void ResetCarModelWork();
// Lookups of the step's three 13-entry tables (nothing fills them).
i32 ModelTableA(i32 index);
i32 ModelTableB(i32 index);
i16 ModelTablePair(i32 index, i32 half);

// Drive train.
i16 CalcGearRatio(i32 gear, i32 finalDrive, i32 alternate);
i32 FinalDriveRatioX1000(i32 index);
i32 CalcGearTopSpeed(i32 gear, i32 finalDrive, i32 alternate);
void CalcGearChangeSpeeds(CarModel *model);
i32 CalcEngineTorque(i32 forward, i32 throttle, CarModel *model, CarControl *car);
// The per-frame gear step; forward is the car-frame forward speed.
void GearChangeStep(CarControl *car, CarModel *model, i32 forward, i32 throttle, i32 stepTicks);
// The gear step once at rest: gr_sel and the hand brake settled at opening.
void ApplyGearMode(u16 car);

// Chassis.
i32 BrakeForce(i32 speed, i32 input, const CarModel *model, i32 share);
i32 ImpactEffects(CarControl *car, CarModel *model, i32 angle, i32 speed, u32 mask);
void BarrierHitResponse(u16 car, u16 side, u16 kind, i32 amount);
i32 TyreCurveForce(i32 a, i32 b, const CarModel *model);
double SteerResponseCurve(double x, double blend, i32 mode);
double SteerResponseCurveEx(double x, double blend, i32 mode);
// A wing or wheel counts as lost at a damage word of 100 or more.
bool CarPartLost(const CarControl *car, u16 part);
// Per-wheel grip of the last sub-step (for TyreCurveForce).
i32 ModelWheelGrip(u16 wheel);

// Start values.
void InitCarModel(CarModel *model, CarSetup *setup);
void BuildSteerTable(CarModel *model, const CarSetup *setup);
void BuildGripTable(CarModel *model);
void ResetTyres(CarModel *model);
// The car's steering table entry (angle 16384 per turn, cosine) and grip table.
struct SteerEntry {
    i16 angle, cosine;
};
SteerEntry *CarSteerTable(u16 car);
i32 *CarGripTable(u16 car);

// Diagnostics: a line per field.
void DumpCarModel(FILE *file, const CarModel *model);
void DumpCarState(FILE *file, const CarControl *car);
// The name of the first field at which two model images differ, or null.
const char *FirstModelDifference(const CarModel *a, const CarModel *b);

// Damage pairs of CarControl.PartDamage.
enum : u16 { DAMAGE_FRONT_WING = 0, DAMAGE_REAR_WING = 1, DAMAGE_WHEEL0 = 2 };
