// The handling model's scratch of one step, shared by its files. Nothing in
// it outlives a call of StepCarModel: each step starts from zero.
#pragma once
#include "engine/core/qtypes.h"

struct ModelWork {
    i32 throttle, brake, steer;  // inputs after the driver rules
    i32 forward, lateral;        // car-frame speeds
    i16 surface[4];
    i32 subSteps;
    i32 latForce[4], longForce[4];
    i32 frontRadius, rearRadius;
    i32 latTotal, longTotal;
    i32 tableA[13], tableB[13];
    i16 tablePair[13][2];
    // Sub-step values handed between the chassis stages.
    i32 estimate;  // the forward-speed estimate from the car's speed word
    i32 F, Gf, Gr;
    i32 accLat, accLong;
    i32 steering;  // after the limit, the push and camber
    i32 wheelSin, wheelCos;
    i32 gripLoad[4], wheelGrip[4];
    i32 bodyDrag, frontWingDrag, rearWingDrag;
    i32 torque;
    u8 skid[4];
};
extern ModelWork MW;

// Chassis stages of UpdateCarModel, in order.
struct CarControl;
struct CarModel;
void SpinTurnStep(CarControl *car, CarModel *model);
void ChassisSubStep(CarControl *car, CarModel *model);
void EngineSubStep(CarControl *car, CarModel *model);
void FuelSubStep(CarControl *car, CarModel *model);
void EngineRpmFromWheels(CarModel *model);
void JumpStartCheck(CarControl *car, CarModel *model);
void EngineFaults(CarControl *car, CarModel *model);
// Surface tables take any word: outside 0..3 reads as road.
u32 SurfaceIndex(i16 surface);
