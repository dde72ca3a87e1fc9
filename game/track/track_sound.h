// The track's sound map (sound bits per section, "sound.dat") and its sound
// levels.
#pragma once
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"

enum : u16 {
    TRACK_SOUND_CROWD = 0x001,
    TRACK_SOUND_RCROWD = 0x002,
    TRACK_SOUND_TUNNEL = 0x004,
    TRACK_SOUND_TUNNEL2 = 0x008,
    TRACK_SOUND_HELICOPTER = 0x010,
    TRACK_SOUND_RHELICOPTER = 0x020,
    TRACK_SOUND_WATER = 0x040,
    TRACK_SOUND_RWATER = 0x080,
    TRACK_SOUND_GROUP = 0x100,
    TRACK_SOUND_RGROUP = 0x200,
    TRACK_SOUND_SPEAKERPA = 0x400,
    TRACK_SOUND_RSPEAKERPA = 0x800,
};
constexpr u32 SOUND_FLAG_NAME_BYTES = 260;

extern u16 TrackSoundFlags[MAX_TRACK_SECTIONS];
// The track's 16 sound levels, 0 in the settings read as 127.
extern i16 TrackSoundLevels[16];

void SetTrackSoundLevels(const i16 levels[16]);
// Clears the map, then reads "sound.dat" when it exists: 0 without the file,
// else the loader's result.
i16 LoadTrackSound();
i16 SaveTrackSound();
// Both look the section up mirrored on a reversed track.
u16 SectionSoundFlags(i16 section);
void SetSectionSoundFlags(i16 section, u16 bits);
// The names of the set bits, lowest first, run together; text holds
// 16 x SOUND_FLAG_NAME_BYTES.
char *SoundFlagNames(u16 bits, char *text);
