// Sound buffers in 64 slots and CD audio through command strings.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 MAXSOUNDS = 64;

// Opens the sound device with every slot empty: 0, or -1 when there is none.
i32 WOpenSound();
// Loads a PCM .wav file into the lowest free slot: the slot, or -1.
i32 WLoadSound(const char *name);
// 1 when the slot's buffer was made from the samples, else 0 (the slot stays empty).
i32 WCreateSoundBuffer(i32 slot, u16 channels, u32 rate, u16 bits, const u8 *samples, u32 length);
// On a slot outside 0..63 or an empty one these answer -1 (WIsSoundPlaying 0).
// Frequency in samples per second, volume in hundredths of a decibel (0 full),
// pan -10000..10000; loop -1 plays the sample over and over.
i32 WSetSoundFrequency(i32 slot, u32 frequency);
i32 WSetSoundVolume(i32 slot, i32 volume);
i32 WSetSoundPan(i32 slot, i32 pan);
i32 WPlaySound(i32 slot, i32 loop);
i32 WStopSound(i32 slot);
i32 WResumeSound(i32 slot);
i32 WIsSoundPlaying(i32 slot);

// CD audio; each answers the result of its last command string (0 success).
u32 WOpenCDAudio();
u32 WCloseCDAudio();
u32 WPlayCDTracks(i32 from, i32 to, i32 ignored);
u32 WPauseCDAudio();
u32 WStopCDAudio();
// -1 when no position was saved by a pause.
i32 WResumeCDAudio();
// buffer: 64 bytes.
u32 WGetCDPosition(char *buffer);
u32 WSetCDVolume(i32 left, i32 right);
i32 WIsCDPlaying();
