// Particle effects: the effect and particle pools and the parameter block a new
// effect is made from.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Texture;
struct RamObject;

constexpr u16 EFFECT_EVENTS = 8;
constexpr u16 EFFECT_TEXTURES = 4;

struct EffectEvent {
    float Time; // seconds; negative on a particle event: back from its lifetime
    u8 Code;
    u8 Argument;
    float Value;
};

// EffectParams: every field is copied into each new effect.
struct EffectParamBlock {
    FloatVector4 Position;  // of the emitter
    FloatVector4 Direction; // of the emission axis
    i16 ParticleCount;      // most particles alive at once
    i16 InitialBurst;
    float LifeMin, LifeMax; // seconds
    float SpeedMin;         // world units per second
    float Size;             // starting half-width
    float SizeRate;         // per second
    float Cone;             // opening as a fraction of pi
    FloatVector4 Accel;     // units per second squared
    Texture *Textures[EFFECT_TEXTURES];
    u32 Mask;
    float Rate, RateChange; // particles per second, and its change per second
    float Fade, FadeRate;
    float Spread;
    float SizeMax, SpeedMax;
    EffectEvent Events[EFFECT_EVENTS];
    float FloorY;
    float Bounce;
    u16 DepthBias;
    float Aspect; // particle height over width
    float Duration;
    float Linger;
    u16 Group;
};

// Effect flags.
enum : u16 {
    EFF_FREE = 0x01,
    EFF_STARTED = 0x02,
    EFF_RATE_RAMP = 0x04,
    EFF_STOPPED = 0x08,
};

struct Particle;

struct Effect : EffectParamBlock {
    Particle *Particles; // its run in the particle pool
    u16 ObjectList;
    i16 LiveCount;
    u16 Flags;
    RamObject *Object;
    Matrix Orientation; // built from the direction
    u32 StartTick;
    float LastAge; // seconds, at the last step
    float EmissionRemainder;
    float CurrentRate;
    u8 NextEvent;
};

// Particle flags.
enum : u16 {
    PTF_FREE = 0x01,
    PTF_LIVE = 0x02,
    PTF_ACCELERATE = 0x08,
    PTF_SIZE_CHANGES = 0x10,
    PTF_ACCEL_REVERSED = 0x20,
    PTF_SHRINKS = 0x40,
    PTF_FADE_CHANGES = 0x80,
    PTF_FADE_FALLS = 0x100,
    PTF_FLICKER = 0x200,
};

struct Particle {
    FloatVector4 Position;
    FloatVector4 Velocity;
    float Lifetime; // seconds
    float Size;
    u16 Flags;
    u32 BirthTick;
    u32 EventTick;
    float LastAge;
    float Fade;
    u8 TextureIndex;
    u8 NextEvent;
};

// Pools made by Open3d: MaxEffects and MaxParticles records.
extern Effect *Effects;
extern Particle *Particles;
extern EffectParamBlock EffectParams;

// Ends one effect at once: its particles and record free, its shape released and
// its instance taken out of the current object list.
i16 DestroyEffectRecord(Effect *effect);
