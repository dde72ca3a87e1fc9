// The software mixer every backend's sound device plays: 64 voices (one per
// sound slot) and the CD music stream, mixed into interleaved 16-bit stereo.
//
// The voice routines have the host table's signatures so a backend can point its
// members at them; they answer HOST_UNAVAILABLE (or nothing) while the mixer is
// closed. Every routine may be called from any thread.
#pragma once
#include <memory>
#include <vector>
#include "platform/host/host.h"

constexpr u32 MIXER_VOICES = 64;

namespace mixer {

void Open(u32 outputRate);
// Releases every voice and the music.
void Close();
bool IsOpen();
u32 OutputRate();
// Adds the next frames of every playing voice and the music into out (2 x frames
// samples, overwritten) and advances them.
void Render(i16 *out, u32 frames);

HostStatus VoiceCreate(u32 slot, const HostSoundFormat *format, const u8 *data, u32 length);
void VoiceRelease(u32 slot);
void VoiceSetFrequency(u32 slot, u32 frequency);
void VoiceSetVolume(u32 slot, i32 volume);
void VoiceSetPan(u32 slot, i32 pan);
void VoicePlay(u32 slot, i32 restart, i32 looping);
void VoiceStop(u32 slot);
i32 VoicePlaying(u32 slot);

// CD music: stretches of tracks held as interleaved 16-bit stereo, played in
// order. The mixer shares the frames, so a track stays alive while it plays.
struct MusicPiece {
    std::shared_ptr<const std::vector<i16>> frames;
    u32 rate;
    u32 first, end; // frames first..end (exclusive)
    u32 track;      // the caller's name for it, handed back by MusicPosition
};
HostStatus MusicPlay(const std::vector<MusicPiece> &pieces);
void MusicStop();
// 1 while playing; the track and frame reached (where it stopped afterwards).
i32 MusicPosition(u32 *track, u32 *frame);
void MusicSetVolume(u32 left, u32 right); // 0..1000 each

} // namespace mixer
