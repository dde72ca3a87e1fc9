// What the player hears of the race each frame: the followed car's engine in
// two layers, grid revs, kerbs, gravel, skids, gears, pits, the track's
// surroundings and the cars passing by, and the race's CD music.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

// Bits of a car's sound request word (EffectBlock[0]), cleared each frame.
enum : u16 {
    SOUND_REQUEST_BUMP = 0x1,
    SOUND_REQUEST_LANDING_LOW = 0x4,
    SOUND_REQUEST_BUMP_LOW = 0x8,
    SOUND_REQUEST_BUMP_FULL = 0x10,
    SOUND_REQUEST_LANDING_FULL = 0x20,
};

void UpdateCarSounds();
void UpdateCarSound(CameraControl *camera, bool first);
// The step's second form: nothing calls it here. It smooths the engine within
// the frame instead of the timer hook and always uses the second camera's ids.
void UpdateCarSoundInFrame(CameraControl *camera, bool first);
void UpdatePassBySounds(CameraControl *camera);
// The car sounds back to their state before a race (the first frame to come).
void ResetCarSounds();
// The sound-only generator: sound variation never draws the race's numbers.
void SeedSoundRandom(u32 seed);
u32 SoundRandom(u32 n);

// Read-outs for tests: the camera's effects volume and the loudness the
// surroundings asked of an effect id in the last step.
i32 CarSoundEffectsVolume(u16 camera);
i32 SurroundingsLoudness(u16 id);
// What the steps last set, for tests: frequencies by id, pass-by cooldowns
// and pan sweeps, camera 1's kerb flags, gravel volume and grid build-up.
struct CarSoundProbe {
    i32 frequency[40];
    u16 cooldown[24];
    i32 sweep[3];
    u8 kerbLeft, kerbRight;
    i32 gravelVolume, buildUp;
};
CarSoundProbe CarSoundProbeNow();
// The whole square root of a 64-bit value.
u32 SquareRoot64(u64 value);
