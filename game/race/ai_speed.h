// Computer drivers' speeds: the spread of the field at the start, the target
// speed from the track and the car's state, and the speed, gear and engine
// speed that follow the target frame by frame.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

// Bits of CarControl.AIFlags.
enum : u32 {
    AIF_OVERTAKING = 0x2,
    AIF_FIRST_CORNER = 0x8,
    AIF_STOP = 0x20,
    AIF_START_PHASE = 0x80,
    AIF_CAP_4424 = 0x100,
    AIF_FINISH_OVERTAKE = 0x200,
    AIF_BLOCKED = 0x400,
    AIF_FAST_STRAIGHT = 0x800,
    AIF_HEAD_FOR = 0x1000,
    AIF_BAD_START = 0x4000,
    AIF_RACE_PACE = 0x10000,
    AIF_START_LANE = 0x20000,
};

constexpr i32 AI_SPEED_FACTOR_ONE = 6553600;  // 100.0 in 16.16

// Per-car words of the driver that live beside the records.
struct AISpeedState {
    u32 StartDelay[MAX_CARS];
    i32 SpeedFactor[MAX_CARS];  // 16.16
    u16 DamageEffects;
    i16 Spread;
    u16 LowFactor, HighFactor;
};
static_assert(sizeof(AISpeedState) == 200);
extern AISpeedState AISpeed;
// The speed factor the command switch sets (16.16; 0: none).
extern i32 AICornerFactor;

struct GearBand {
    i16 upper, lower, factor;
};
extern GearBand AIGearBands[6];
// Built from the track's gearbox by CalcAIGearBands; the race keeps AIGearBands.
extern GearBand AICalcGearBands[6];

void ResetAISpeedState();
void SetAIMaxSpeeds();
i32 AIAutoRate(u16 car);
void CalcAICornerSpeed(u16 car);
i32 CalcCarTargetSpeed(u16 car);
void UpdateAICarSpeed(u16 car);
i32 ChaseTargetSpeed(u16 car, i32 speed);
void CalcAIGearBands();
// The pit-lane limit of a computer car in the lane (never below the box's 446).
i32 AIPitLaneLimit();
