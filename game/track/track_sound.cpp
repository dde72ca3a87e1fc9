// The track sound map and sound levels.
#include "game/track/track_sound.h"
#include <cstdio>
#include <cstring>
#include "engine/core/file.h"
#include "game/shell/checksummed_file.h"
#include "game/track/section_lookup.h"
#include "game/track/track_list.h"

// Keeps sixteen sound bits for each track section and loads and saves them as a checksummed file
// in the track's directory. Access by section goes through SoundRow, which checks the range and
// mirrors the index on a reversed track, while loading and saving move the rows in stored order.
// The section count comes from the track records, so those must be read first.
u16 TrackSoundFlags[MAX_TRACK_SECTIONS];
i16 TrackSoundLevels[16];

namespace {

// Entry k names bit k, so the order must match the TRACK_SOUND_ values: entry 2, TUNNEL, goes with
// 1 << 2 = 0x004.
const char SOUND_FLAG_NAMES[16][SOUND_FLAG_NAME_BYTES] = {
    "CROWD", "RCROWD", "TUNNEL", "TUNNEL2", "HELICOPTER", "RHELICOPTER", "WATER", "RWATER",
    "GROUP", "RGROUP", "SPEAKERPA", "RSPEAKERPA", "", "", "", ""};

void SoundFileName(char *name) { snprintf(name, TRACK_PATH_BYTES, "%s%csound.dat", TrackDirectory(), '\\'); }

// The upper limit keeps loading and saving inside the 1000-row table; the lower one refuses the 0
// that stands before any track is read.
bool CountFits() { return NumSections() >= 1 && NumSections() <= (i32)MAX_TRACK_SECTIONS; }

// The table row of a section, mirrored on a reversed track; -1 outside the track.
i32 SoundRow(i16 section) {
    if (section < 0 || section >= NumSections() || !CountFits()) return -1;
    return ReversedSectionIndex(section);
}

} // namespace

void SetTrackSoundLevels(const i16 levels[16]) {
    for (int k = 0; k < 16; ++k) TrackSoundLevels[k] = levels[k] ? levels[k] : 127;
}

i16 LoadTrackSound() {
    // Cleared ahead of the early returns, so a track without the file does not keep the previous
    // track's bits.
    memset(TrackSoundFlags, 0, sizeof TrackSoundFlags);
    char name[TRACK_PATH_BYTES];
    SoundFileName(name);
    if (!FileExists(name)) return 0;
    if (!CountFits()) return -1;
    return LoadChecksummedFile(name, TrackSoundFlags, (u32)NumSections() * sizeof(u16));
}

i16 SaveTrackSound() {
    if (!CountFits()) return -1;
    char name[TRACK_PATH_BYTES];
    SoundFileName(name);
    return SaveChecksummedFile(name, TrackSoundFlags, (u32)NumSections() * sizeof(u16));
}

u16 SectionSoundFlags(i16 section) {
    i32 row = SoundRow(section);
    return row < 0 ? 0 : TrackSoundFlags[row];
}

void SetSectionSoundFlags(i16 section, u16 bits) {
    i32 row = SoundRow(section);
    if (row >= 0) TrackSoundFlags[row] = bits;
}

char *SoundFlagNames(u16 bits, char *text) {
    text[0] = 0;
    // Bits 0x005 give "CROWDTUNNEL", with no separator.
    for (int k = 0; k < 16; ++k)
        if (bits & (1u << k)) strcat(text, SOUND_FLAG_NAMES[k]);
    return text;
}
