// The race's particle layer: spray and thrown particles at the cars' rear
// wheels, short-lived animated objects in a table of slots, and the track's
// animating signs.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 EFFECT_SLOTS = 100;
constexpr u16 CAR_EFFECT_KINDS = 4;
constexpr u16 MAX_SIGNS = 48;
constexpr i16 MOVING_SPEED = 44;
constexpr u32 CF2_SPRAY = 0x8000;  // CarControl.Flags2: the model throws spray
// Bits of CarControl.WheelState that ask for effects.
constexpr u32 WS_SPRAY = 0x100000, WS_THROW = 0x20000, WS_THROW_SECOND = 0x40000,
              WS_THROW_HEAVY = 0x80000;

// A slot's kind and age are hashed with the race; the instance is reached by
// its handle.
struct EffectSlot {
    u8 Kind;  // 1..5, 0 free
    u8 Age;
    u8 Lifetime;
    u8 Pad;
    float x, y, z;
    u16 Handle;  // 0xFFFF none
    u16 Pad2;
};
static_assert(sizeof(EffectSlot) == 20);
extern EffectSlot EffectSlots[EFFECT_SLOTS];
extern u16 EffectTexturesA[1];
extern u16 EffectTexturesB[2];
// Per car slot (car x 2 + rear wheel), per kind: the engine effect, 0xFFFF none.
extern u16 CarEffectHandles[][CAR_EFFECT_KINDS];
extern u16 SignFrames[MAX_SIGNS];
extern u16 SignHandles[MAX_SIGNS];

void InitEffects();
void ResetEffects();
// The slots emptied without touching their objects: a replay's restored slots
// name objects its own reset already destroyed.
void ForgetEffectSlots();
void DestroyCarEffects();
void UpdateEffects();
void EmitCarEffects();
void UpdateCarEffect(u16 slot, u16 kind, float x, float y, float z, float dx, float dy, float dz,
                     float floorY, u8 on, u16 section, i16 variant);
u16 StartSprayEffect(float x, float y, float z, u16 tex);
i16 EmitCarEffect(i16 kind, const float position[3], u16 slot, u16 group);
void UpdateCarWheelEffects(u16 car);

// The wheel emitter of the game's own renderer, fed a car, one of its wheels
// (0..3, or EFFECT_BODY) and a world point (x, y, z); nothing draws it here,
// so the one installed at start does nothing and answers -1.
constexpr u16 EFFECT_BODY = 4;
using WheelEffectHook = i16 (*)(u16 car, u16 wheel, const i32 *point);
// Installs a hook (null: the one that does nothing); the previous one.
WheelEffectHook SetWheelEffectHook(WheelEffectHook hook);
// The car's position to the hook while its body-effect bit (Flags 0x100000,
// set while it is drawn in the first camera's window) is on: the hook's
// answer, else -1.
i16 EmitCarBodyEffect(u16 car);
// A wheel's point to the hook, as the wheel jitter feeds it (not for a wheel
// whose damage word is -1): the hook's answer, else -1.
i16 EmitWheelEffect(u16 car, u16 wheel);
// Each wheel so fed: how many were.
i16 EmitAllWheelEffects(u16 car);
bool CarIsMoving(u16 car);
// Live slots and per kind (index 1..5).
u16 LiveEffectCount();
u16 EffectKindCount(u16 kind);
