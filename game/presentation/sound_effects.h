// The game's sound effects: a fixed table of samples played by small ids, and
// the timer hook that smooths the engine layers between frames.
#pragma once
#include <atomic>
#include "engine/core/qtypes.h"

constexpr u16 SFX_IDS = 40;
constexpr u16 SFX_MAX_ROWS = 40;
constexpr i16 SFX_END_ID = 12345;
constexpr u16 SFX_NO_ROW = 0xFFFF;

struct SfxTableRow {
    char File[256];
    i16 Id;
};
// The game's own table, ending with the SFX_END_ID row.
extern const SfxTableRow SfxTable[];

// Per engine id: what the car sound step asks for and the hook's smoothed
// values. Both threads touch them, so every field is a relaxed atomic.
struct SfxEngineValues {
    std::atomic<i32> Frequency, TargetFrequency, Kick;
    std::atomic<i16> Volume, TargetVolume;
    std::atomic<u16> VolumeBase;
};
extern SfxEngineValues SfxEngine[SFX_IDS];
// The echo of the surroundings, averaged into the second engine layer.
extern std::atomic<i32> SfxEchoValue;

// 0, or -1 with sound left off.
i16 InitSfx(u16 enable);
i16 LoadSfx(const SfxTableRow *table);
void CloseSfx();
// Sound on (0) or off (0xFF); the running flag lets the hook work.
u8 SfxSoundState();
u16 SfxRunning();
void SetSfxRunning(u16 running);

// loop -1 repeats the effect, anything else plays it once.
void PlaySfx(u16 id, i16 loop);
void StopSfx(u16 id);
void ResumeSfx(u16 id);
bool SfxIsPlaying(u16 id);
// volume 0..127 (more counts as 127, -1 only answers); the volume kept.
i16 SetSfxVolume(u16 id, i16 volume);
void SetSfxFrequency(u16 id, i32 hertz);
// 0 fully left, 64 centre, 128 fully right.
void SetSfxPan(u16 id, i16 position);
// Keeps a looping effect playing while on and volume are non-zero.
void UCSfx(u16 id, u16 on, i16 volume);
void PauseAllSfx();
void ResumeAllSfx();
void SfxCalibrationTest(u16 window);
void SfxInterrupt();
// The sound slot an id plays on, or -1: tests read the device by it.
i32 SfxSlot(u16 id);
