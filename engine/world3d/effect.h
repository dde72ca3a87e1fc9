// Particle effects: the effect and particle pools and the parameter block a new
// effect is made from.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Texture;
struct RamObject;
struct RomObject;
struct LightListNode;
struct ViewPort;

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

// Mask bits.
enum : u32 {
    EFM_LIFE_RANGE = 0x0001, // lifetime between LifeMin and LifeMax
    EFM_TRIANGLES = 0x0002,  // particles drawn as triangles, else quads
    EFM_BOUNCE = 0x0004,     // on the floor FloorY, by Bounce
    EFM_SWIRL = 0x0008,      // velocity turned 1/64 turn a step about the direction
    EFM_ACCELERATE = 0x0010,
    EFM_SIZE_CHANGES = 0x0020,
    EFM_FADE_CHANGES = 0x0040,
    EFM_RELATIVE = 0x0080, // particles kept relative to the emitter
    EFM_SPREAD_X = 0x0100,
    EFM_SPREAD_Y = 0x0200,
    EFM_SPREAD_Z = 0x0400,
    EFM_EVENTS = 0x0800,
    EFM_FLICKER = 0x1000,
    EFM_SPEED_RANGE = 0x2000, // start speed between SpeedMin and SpeedMax
    EFM_ASPECT = 0x4000,      // height = size x Aspect
    EFM_DURATION = 0x8000,    // emission stops once Duration old
};

// Timed event codes: 1..13 and 16 act on particles, 14, 15 and 17 on the effect.
enum : u8 {
    EFE_NONE = 0,
    EFE_ACCEL_OFF = 1,
    EFE_ACCEL_ON,
    EFE_ACCEL_NORMAL,
    EFE_ACCEL_REVERSED,
    EFE_SIZE_ON,
    EFE_SIZE_OFF,
    EFE_SIZE_SHRINKS,
    EFE_SIZE_GROWS,
    EFE_FADE_ON,
    EFE_FADE_OFF,
    EFE_FADE_FALLS,
    EFE_FADE_RISES,
    EFE_TEXTURE,
    EFE_RAMP_ON,
    EFE_RAMP_OFF,
    EFE_RESTART,
    EFE_RATE,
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
    RomObject *Shape;    // the shape made for it, which draws it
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

constexpr u16 NO_EFFECT = 0xFFFF;

// The pools emptied: made when there are none, otherwise every live effect
// destroyed and every record set free. 0, or -1 when the layer is closed or
// the pools cannot be made.
i16 OpenEffects();
// An effect made from the parameters, its instance at the head of the current
// object list and InitialBurst particles emitted: its index, or NO_EFFECT (no
// shape, record or particle run, no instance or list node).
u16 CreateEffect(const EffectParamBlock *params);
// Ends one effect at once: its particles and record free, its shape released
// and its instance destroyed through the list it was made in. 0, or -1 for a
// record that is free.
i16 DestroyEffectRecord(Effect *effect);
// By index: 0, or -1 outside 0..MaxEffects-1 or for an effect not in use.
i16 DestroyEffect(i16 effect);
// Every effect in use destroyed; with release, both pools given back too. 0.
i16 DestroyAllEffects(u16 release);
i16 CloseEffects();
// The record's particles back in the pool and the record free; its shape and
// instance untouched. 0, or -1 for none.
i16 FreeEffect(Effect *effect);
// The first free record, or null after "No more Effects - increase
// MaxEffects.".
Effect *AllocEffect();
// The first run of count free particles, taken: flags 0, positions
// (0, 0, 20 x index). Null for 0, more than MaxParticles, or no such run.
Particle *AllocParticles(i16 count);

// Per effect: 0, or -1 for an index outside the pool or an effect not in use.
i16 SetEffectPosition(i16 effect, float x, float y, float z);
i16 SetEffectDirection(i16 effect, float dx, float dy, float dz);
i16 SetEffectGroup(i16 effect, u16 group);
i16 SetEffectFloor(i16 effect, float y);
// Emission stops; the live particles run out and the effect then ends itself.
i16 StopEffectEmission(i16 effect);

// One step of every effect in use made in the list: particles moved, timed
// events fired, new ones emitted; an effect that has finished is destroyed. 0.
i16 StepEffects(u16 list);

// The draw routine of an effect's shape: each live particle a quad or
// triangle facing the camera, wholly inside the port and beyond Near, into
// the viewport's polygon list with the effect's one depth bias. 0.
i16 DrawEffect(RamObject *object, LightListNode *lights, ViewPort *viewport);

// The parameters every starter begins from.
void ResetEffectParams(EffectParamBlock *params);
// Presets made through EffectParams; tex is a texture handle (16 or more: no
// texture). The effect's index, or NO_EFFECT.
u16 StartFallingEffect(float x, float y, float z, float dx, float dy, float dz, float floorY,
                       u16 tex);
u16 StartRisingEffect(float x, float y, float z, u16 tex);
u16 StartSmallRisingEffect(float x, float y, float z, u16 tex);
u16 StartSlowRisingEffect(float x, float y, float z, u16 tex);
