// The track list: the circuits the game knows, and every track file name built
// from the current entry (GameConfig.Track).
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 TRACK_LIST_ENTRIES = 18;
constexpr u32 TRACK_NAME_BYTES = 256;
constexpr u32 TRACK_FILE_NAME_BYTES = 12;
// Room of every track path this module builds (TrackDirectory's own buffer,
// TrackBasePath's out buffer).
constexpr u32 TRACK_PATH_BYTES = 512;

enum : u32 { TRACK_ENTRY_USED = 1 };

struct TrackListEntry {
    u32 Flags;  // TRACK_ENTRY_USED once any name or the icon was given
    char RealName[TRACK_NAME_BYTES];
    char FileName[TRACK_FILE_NAME_BYTES];  // base name of the track's files
    char DirName[TRACK_NAME_BYTES];        // carries its own trailing separator
    u16 Icon;                              // the first two characters of ICONCHAR
    i16 Championship;
    i16 Weekend;
};

extern TrackListEntry TrackList[TRACK_LIST_ENTRIES];

// Reads "z\OW\demotrks.txt" under the Z install path over the list; true.
bool ReadTrackList();
// That file's name, in a buffer each call rewrites.
const char *TrackListPath();
// Makes the used entry among 0..16 named GameConfig.TrackName (any case; the
// last match) the current track.
void ApplyForcedTrackName();
// TracksInstallPath then the current DIRNAME, in one buffer each call rewrites.
const char *TrackDirectory();
const char *TrackFileName();
// TrackDirectory, '\' and TrackFileName; buffer holds TRACK_PATH_BYTES.
char *TrackBasePath(char *buffer);
const char *TrackDirName(i32 track);
const char *TrackRealName(i32 track);
void PrintTrackEntry(const TrackListEntry *entry);
const char *GetZInstallPath();
// The text between the first two double quotes (to the end without a second);
// empty without a quote. -1 with out untouched when it needs more than
// capacity bytes, else its length.
i32 ExtractQuoted(const char *line, char *out, u32 capacity);
void StrUpper(char *text);
// The entry of a track number; an unused entry with empty names outside 0..17.
const TrackListEntry *TrackEntry(i32 track);
// The list holds the track with the base name of its files.
bool TrackIsListed(i32 track);
// The lowest such track; -1 while the list holds none (not read yet).
i32 FirstListedTrack();
