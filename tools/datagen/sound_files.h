// PCM .wav files: the generator's sound samples and CD music tracks, and the
// file builder tests use for their own samples.
//
// Layout of the data set:
//   sfx\klaxon.wav, sfx\bump.wav         sound samples (8-bit mono 11,025 Hz and
//                                        16-bit mono 22,050 Hz)
//   sfx\incar.wav                        1 s of a 441 Hz sine, looping cleanly
//   sfx\*.wav                            the other effects: 16-bit mono tones
//                                        or noise under 0.5 s
//   cdaudio\track02.wav .. track05.wav   the music tracks of the CD (16-bit
//                                        stereo 22,050 Hz, a few seconds each;
//                                        track 1 is the disc's data track)
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// A canonical file: "RIFF", "WAVE", a 16-byte PCM "fmt " chunk and "data".
std::string MakeWav(u16 channels, u32 rate, u16 bits, const std::vector<u8> &samples);

// The music track the generator writes for a track number (2..5): its 16-bit
// stereo samples, little-endian.
std::vector<u8> MusicTrackSamples(u32 track);
constexpr u32 MUSIC_RATE = 22050;
constexpr u32 FIRST_MUSIC_TRACK = 2;
constexpr u32 LAST_MUSIC_TRACK = 5;
