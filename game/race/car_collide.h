// Cars kept apart and damaged: each car's box as a 64-direction edge table,
// the car-to-car push rounds, impacts, spins, part damage and the crash timer.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

constexpr u32 CAR_BOX_SECTORS = 64;

// Each car's collision box, built at load time: its width and length, and the
// distance to its edge and the edge's outward side in 64 directions.
struct CarBox {
    i32 Width, Length;
    u16 EdgeDistance[CAR_BOX_SECTORS];
    u16 EdgeSide[CAR_BOX_SECTORS];
};
static_assert(sizeof(CarBox) == 264);
extern CarBox CarBoxes[MAX_CARS];

// The contact tables of the frame.
struct CarContactState {
    u8 pair[MAX_CARS][MAX_CARS];  // bits of b's points inside a's box
    u8 bits[MAX_CARS];            // a car's contact bits with every car
    u32 mask[MAX_CARS];           // the cars it touches
    u16 pushDir[MAX_CARS];        // 0xFFFF: none
    i16 lateralPush[MAX_CARS];
    u8 hitFlag[MAX_CARS];
    u8 hitTimer[MAX_CARS];
};
static_assert(sizeof(CarContactState) == 840);
extern CarContactState CarContacts;

enum : u8 {
    CONTACT_FL = 0x01,
    CONTACT_FR = 0x02,
    CONTACT_RL = 0x04,
    CONTACT_RR = 0x08,
    CONTACT_CENTRE = 0x10,
    CONTACT_FRONT = 0x20,
    CONTACT_REAR = 0x40,
};

// Roll flags.
enum : u16 { ROLL_LEFT = 0x1, ROLL_RIGHT = 0x2, ROLL_SPIN = 0x4, ROLL_TRACK_MOVED = 0x20, ROLL_CAR_MOVED = 0x40 };

// The box of a width x length outline.
void BuildCarBox(CarBox *box, i32 width, i32 length);
i16 AllocCarBoxes();
void FreeCarBoxes();
bool DistanceToCarBox(u16 car, const i32 point[3], i32 *outDistance, u16 *outSide, bool aheadOnly);
void CarBoxEdgePoint(u16 car, i32 angle, i32 extra, i32 *outX, i32 *outZ);

void TestCarPair(u16 a, u16 b);
void TestAllCarPairs();
void DoCarCollisions();

// What a car touched in the last frame the cars stepped, for the headless
// trace: the contact bits it had with other cars before they were pushed
// apart, and its object-hit flag before the frame's end cleared it. Nothing in
// the race reads them; they are no part of the hashed or replayed state.
u8 FrameCarContactBits(u16 car);
u8 FrameObjectHitFlag(u16 car);

bool CarIsCrashing(const CarControl *c);
bool CarIsCrashing(u16 car);
void CarImpact(u16 car, u16 side, u16 kind, i32 speedDifference, u16 contactBits);
void StartCarSpin(u16 car, i32 direction, i32 angle);
void StartSideSpin(u16 car, u16 side, i32 amount);
// A kick of the heading (direction's sign), once per kick-timer run; and a
// spin of a size drawn from the speed, its way from the contact bits. Nothing
// in a race calls them.
void StartKickSpin(u16 car, i32 direction);
void StartContactSpin(u16 car, u16 bits);
void CarSpinStep(u16 car);
void CrashControls(u16 car);
void DamageCarParts(u16 car, i32 fl, i32 fr, i32 rl, i32 rr, i32 fw, i32 rw);
void StartCrashTimer(u16 car);
void CrashTimerStep(u16 car);
i32 CarCrashTimeOverrun(u16 car);
void HitTimersStep();
void KerbTyreDamage(u16 car);
void TrackCollisionResponse(u16 car);
void CarCollisionResponse(u16 car, bool reset);
// An impact's speed change (factor / 128) and turn-round; nothing in a race
// calls them.
void ImpactSpeedChange(u16 car, i32 factor, i32 threshold);
void ImpactReversal(u16 car);
