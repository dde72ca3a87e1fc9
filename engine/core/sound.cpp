// Sound and CD audio call-throughs, gated on the sound-available flag the
// platform sets when its sound device opens.
#include "engine/core/sound.h"
#include "engine/core/system.h"
#include "platform/sound.h"

namespace {

// Each call tests the sound bit of SystemFlags afresh, then either hands its arguments unchanged
// to the platform or answers -1. No slot or playing state is kept here, so a change of the flag
// takes effect at the next call.
bool SoundAvailable() {
    return (SystemFlags & SF_SOUND) != 0;
}

} // namespace

// Without a device the name is not looked at, so -1 does not tell a bad file from missing sound.
i32 LoadSound(const char *name) {
    return SoundAvailable() ? WLoadSound(name) : -1;
}

i32 SetSoundFrequency(i32 slot, u32 frequency) {
    return SoundAvailable() ? WSetSoundFrequency(slot, frequency) : -1;
}

i32 SetSoundVolume(i32 slot, i32 volume) {
    return SoundAvailable() ? WSetSoundVolume(slot, volume) : -1;
}

i32 SetSoundPan(i32 slot, i32 pan) {
    return SoundAvailable() ? WSetSoundPan(slot, pan) : -1;
}

i32 StartSound(i32 slot, i32 loop) {
    return SoundAvailable() ? WPlaySound(slot, loop) : -1;
}

i32 StopSound(i32 slot) {
    return SoundAvailable() ? WStopSound(slot) : -1;
}

i32 ResumeSound(i32 slot) {
    return SoundAvailable() ? WResumeSound(slot) : -1;
}

// Compare the answer with 1: the -1 given without a device is non-zero too.
i32 IsSoundPlaying(i32 slot) {
    return SoundAvailable() ? WIsSoundPlaying(slot) : -1;
}

i32 OpenCDAudio() {
    return SoundAvailable() ? (i32)WOpenCDAudio() : -1;
}

i32 CloseCDAudio() {
    return SoundAvailable() ? (i32)WCloseCDAudio() : -1;
}

i32 PlayCDTracks(i32 from, i32 to, i32 ignored) {
    return SoundAvailable() ? (i32)WPlayCDTracks(from, to, ignored) : -1;
}

i32 PauseCDAudio() {
    return SoundAvailable() ? (i32)WPauseCDAudio() : -1;
}

i32 StopCDAudio() {
    return SoundAvailable() ? (i32)WStopCDAudio() : -1;
}

i32 ResumeCDAudio() {
    return SoundAvailable() ? WResumeCDAudio() : -1;
}

// As with IsSoundPlaying, -1 is possible, so test for 1.
i32 IsCDPlaying() {
    return SoundAvailable() ? WIsCDPlaying() : -1;
}
