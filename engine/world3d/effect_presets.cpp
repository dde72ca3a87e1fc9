// The parameter block's defaults and the preset effects the game starts by a
// position and a texture handle: sparks falling on a floor and three smokes.
#include "engine/world3d/effect.h"
#include "engine/world3d/texture.h"

namespace {

// Turns four constant tables into running effects through one shared path. A starter passes its
// table, position, direction and texture handle to the common routine, which resets the global
// EffectParams, overwrites it from the table and hands it to CreateEffect. Since the block is
// shared by every start, the reset has to come first, or values of the previous start would carry
// over. Anything a caller put in EffectParams beforehand is lost, apart from the few fields
// neither step writes.
constexpr u16 PRESET_EVENTS = 4;

// What the presets set besides the position, direction and texture.
struct Preset {
    // Initialisers must name these members in declaration order, so moving one here means moving
    // it in all four tables.
    u32 Mask;
    float Accel; // vertical
    float Rate, RateChange;
    float Cone, Spread;
    // Enough for a steady stream: rate times longest life gives 30 x 1.5 = 45 for FALLING and 10 x
    // 3.5 = 35 for SMALL_RISING, exactly their counts. Raising a rate or a lifetime calls for a
    // larger count, taken from the particle pool as one run.
    i16 ParticleCount, InitialBurst;
    float LifeMin, LifeMax;
    float SpeedMin, SpeedMax;
    float Size, SizeMax, SizeRate;
    float Fade, FadeRate;
    EffectEvent Events[PRESET_EVENTS]; // the rest stay empty
};

// The field is unsigned, so -2000 is written as 65536 - 2000.
constexpr u16 PRESET_DEPTH_BIAS = 63536; // 2000 nearer
// Matters to FALLING alone, the one table whose mask holds EFM_BOUNCE.
constexpr float PRESET_BOUNCE = 0.5f;
constexpr float PRESET_ASPECT = 2.0f;
constexpr float PRESET_DURATION = 1.0f;
constexpr float PRESET_LINGER = 0.5f;

// The mask gives triangles, bounce, acceleration, a speed range, events and spread in X and Z.
// Size changes start switched off; the event half a second before the end of the 1.5 second life,
// at age 1.0, turns them on, and the particle shrinks from 3 towards 3 - 4 x 0.5 = 1.
constexpr Preset FALLING = {.Mask = 0x2d17,
                            .Accel = -980.0f,
                            .Rate = 30.0f,
                            .RateChange = -1.0f,
                            .Cone = 0.05f,
                            .Spread = 10.0f,
                            .ParticleCount = 45,
                            .InitialBurst = 0,
                            .LifeMin = 1.5f,
                            .LifeMax = 1.5f,
                            .SpeedMin = 300.0f,
                            .SpeedMax = 500.0f,
                            .Size = 3.0f,
                            .SizeMax = 35.0f,
                            .SizeRate = -4.0f,
                            .Fade = 1.0f,
                            .FadeRate = -2.0f,
                            .Events = {{-0.5f, EFE_SIZE_ON, 0, 0.0f}}};
// Fade climbs from 0.2 to 0.2 + 0.75 = 0.95 and size from 20 to 20 + 50 x 0.75 = 57.5, then both
// hold. In the last 0.75 seconds the fade falls back towards 0.2. The direction is reversed before
// the fade is switched on again, so it does not rise first.
constexpr Preset RISING = {.Mask = 0xd61,
                           .Accel = 980.0f,
                           .Rate = 15.0f,
                           .RateChange = -1.0f,
                           .Cone = 0.1f,
                           .Spread = 25.0f,
                           .ParticleCount = 40,
                           .InitialBurst = 0,
                           .LifeMin = 2.0f,
                           .LifeMax = 2.5f,
                           .SpeedMin = 160.0f,
                           .SpeedMax = 150.0f,
                           .Size = 20.0f,
                           .SizeMax = 100.0f,
                           .SizeRate = 50.0f,
                           .Fade = 0.2f,
                           .FadeRate = 1.0f,
                           .Events = {{0.75f, EFE_FADE_OFF, 0, 0.0f},
                                      {0.75f, EFE_SIZE_OFF, 0, 0.0f},
                                      {-0.75f, EFE_FADE_FALLS, 0, 0.0f},
                                      {-0.75f, EFE_FADE_ON, 0, 0.0f}}};
// Same mask and event pattern as RISING with one-second ramps: fade goes 0 to 1, holds, and
// returns to 0 as the life ends, while size grows from 5 to 10. The shortest life, 2.5 seconds,
// still leaves half a second between the ramps.
constexpr Preset SMALL_RISING = {.Mask = 0xd61,
                                 .Accel = 980.0f,
                                 .Rate = 10.0f,
                                 .RateChange = -1.0f,
                                 .Cone = 0.08f,
                                 .Spread = 5.0f,
                                 .ParticleCount = 35,
                                 .InitialBurst = 0,
                                 .LifeMin = 2.5f,
                                 .LifeMax = 3.5f,
                                 .SpeedMin = 30.0f,
                                 .SpeedMax = 50.0f,
                                 .Size = 5.0f,
                                 .SizeMax = 10.0f,
                                 .SizeRate = 5.0f,
                                 .Fade = 0.0f,
                                 .FadeRate = 1.0f,
                                 .Events = {{1.0f, EFE_FADE_OFF, 0, 0.0f},
                                            {1.0f, EFE_SIZE_OFF, 0, 0.0f},
                                            {-1.0f, EFE_FADE_FALLS, 0, 0.0f},
                                            {-1.0f, EFE_FADE_ON, 0, 0.0f}}};
// Neither events nor fade changes are in the mask, so fade stays at 1 while size grows by 5 a
// second throughout.
constexpr Preset SLOW_RISING = {.Mask = 0x521,
                                .Accel = 980.0f,
                                .Rate = 2.0f,
                                .RateChange = -1.0f,
                                .Cone = 0.1f,
                                .Spread = 5.0f,
                                .ParticleCount = 50,
                                .InitialBurst = 0,
                                .LifeMin = 2.0f,
                                .LifeMax = 2.5f,
                                .SpeedMin = 60.0f,
                                .SpeedMax = 50.0f,
                                .Size = 20.0f,
                                .SizeMax = 10.0f,
                                .SizeRate = 5.0f,
                                .Fade = 1.0f,
                                .FadeRate = 1.0f,
                                .Events = {}};

// EffectParams reset, the preset laid over it, the texture of the handle in
// slot 0, and the effect made.
u16 Start(const Preset &p, float x, float y, float z, float dx, float dy, float dz, float floorY,
          u16 tex) {
    EffectParamBlock &e = EffectParams;
    ResetEffectParams(&e);
    e.Position.X = x, e.Position.Y = y, e.Position.Z = z;
    e.Direction.X = dx, e.Direction.Y = dy, e.Direction.Z = dz;
    // The reset left the mask at 0, so this amounts to an assignment.
    e.Mask |= p.Mask;
    e.Accel.X = 0.0f, e.Accel.Y = p.Accel, e.Accel.Z = 0.0f;
    e.Rate = p.Rate, e.RateChange = p.RateChange;
    e.Cone = p.Cone, e.Spread = p.Spread;
    e.ParticleCount = p.ParticleCount, e.InitialBurst = p.InitialBurst;
    e.LifeMin = p.LifeMin, e.LifeMax = p.LifeMax;
    e.SpeedMin = p.SpeedMin, e.SpeedMax = p.SpeedMax;
    e.Size = p.Size, e.SizeMax = p.SizeMax, e.SizeRate = p.SizeRate;
    e.Fade = p.Fade, e.FadeRate = p.FadeRate;
    e.FloorY = floorY, e.Bounce = PRESET_BOUNCE;
    e.DepthBias = PRESET_DEPTH_BIAS, e.Aspect = PRESET_ASPECT;
    e.Duration = PRESET_DURATION, e.Linger = PRESET_LINGER;
    // Entries a table leaves out are zero, which is EFE_NONE; slots 4 to 7 keep the empty state
    // from the reset.
    for (u16 k = 0; k < PRESET_EVENTS; ++k) {
        e.Events[k].Time = p.Events[k].Time;
        e.Events[k].Code = p.Events[k].Code;
    }
    // An out-of-range handle still makes an effect, but DrawEffect skips particles whose texture
    // is null.
    e.Textures[0] = tex < MAXTEXTUREHANDLES ? TextureHandles[tex] : nullptr;
    return CreateEffect(&e);
}

} // namespace

// Null is ignored. LifeMax and each event's Argument and Value are not written and keep what they
// held; the presets set LifeMax themselves.
void ResetEffectParams(EffectParamBlock *params) {
    if (!params) return;
    EffectParamBlock &e = *params;
    e.Position.X = e.Position.Y = e.Position.Z = 0.0f;
    e.Direction.X = e.Direction.Y = e.Direction.Z = 0.0f;
    e.ParticleCount = 1;
    e.InitialBurst = 1;
    e.LifeMin = 1.0f;
    e.SpeedMin = 1.0f;
    e.Size = 10.0f;
    e.SizeRate = 0.0f;
    e.Cone = 0.5f;
    e.Accel.X = 0.0f, e.Accel.Y = -1000.0f, e.Accel.Z = 0.0f;
    for (Texture *&t : e.Textures) t = nullptr;
    e.Mask = 0;
    e.Rate = 1.0f;
    e.RateChange = 0.0f;
    e.Fade = 1.0f;
    e.FadeRate = 0.0f;
    e.Spread = 0.0f;
    // Follows the assignments of Size and SpeedMin, since it copies them. With equal ends a range
    // has no width: flicker in DrawEffect, for one, adds SizeMax - Size = 0.
    e.SizeMax = e.Size;
    e.SpeedMax = e.SpeedMin;
    for (EffectEvent &ev : e.Events) {
        ev.Time = 0.0f;
        ev.Code = EFE_NONE;
    }
    e.FloorY = 0.0f;
    e.Bounce = 0.75f;
    e.DepthBias = 0;
    e.Aspect = 1.0f;
    e.Duration = 5.0f;
    e.Linger = 0.5f;
    e.Group = 0;
}

u16 StartFallingEffect(float x, float y, float z, float dx, float dy, float dz, float floorY,
                       u16 tex) {
    return Start(FALLING, x, y, z, dx, dy, dz, floorY, tex);
}

// Emits along +Y. The floor height of 0 has no bearing here, as the mask lacks EFM_BOUNCE; the
// same holds for the two starters below.
u16 StartRisingEffect(float x, float y, float z, u16 tex) {
    return Start(RISING, x, y, z, 0.0f, 1.0f, 0.0f, 0.0f, tex);
}

u16 StartSmallRisingEffect(float x, float y, float z, u16 tex) {
    return Start(SMALL_RISING, x, y, z, 0.0f, 1.0f, 0.0f, 0.0f, tex);
}

u16 StartSlowRisingEffect(float x, float y, float z, u16 tex) {
    return Start(SLOW_RISING, x, y, z, 0.0f, 1.0f, 0.0f, 0.0f, tex);
}
