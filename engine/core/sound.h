// The engine's sound samples and CD audio: call-throughs to the platform that
// answer -1, without calling it, while no sound device is open.
#pragma once
#include "engine/core/qtypes.h"

// A .wav file into the lowest free sound slot: the slot, or -1.
i32 LoadSound(const char *name);
// Frequency in samples per second, volume in hundredths of a decibel (0 full,
// negative quieter), pan -10000 (left) .. 10000 (right); 0, or -1.
i32 SetSoundFrequency(i32 slot, u32 frequency);
i32 SetSoundVolume(i32 slot, i32 volume);
i32 SetSoundPan(i32 slot, i32 pan);
// From the start; loop -1 plays it over and over.
i32 StartSound(i32 slot, i32 loop);
// Stops where it is; resuming goes on from there, looping as it was started.
i32 StopSound(i32 slot);
i32 ResumeSound(i32 slot);
// 1 while the slot's sound plays, else 0.
i32 IsSoundPlaying(i32 slot);

// CD audio: each answers the platform's result for its last command string (0
// success), or -1.
i32 OpenCDAudio();
i32 CloseCDAudio();
// Tracks from .. to; the third argument is passed on and not used.
i32 PlayCDTracks(i32 from, i32 to, i32 ignored = 0);
// Pausing keeps the position; resuming plays from it to the last track asked for.
i32 PauseCDAudio();
i32 StopCDAudio();
i32 ResumeCDAudio();
// 1 while the CD plays, else 0.
i32 IsCDPlaying();
