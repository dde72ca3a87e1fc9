// Reading the track list and building track file names from its current entry.
#include "game/track/track_list.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/strings.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/structure_file.h"

// Parses the track text file into a fixed table of entries and joins the current entry's directory
// and base name into the paths that other track code opens. ReadTrackList fills the table,
// ApplyForcedTrackName can then move GameConfig.Track to the entry with a given display name, and
// the path builders read that number afresh on each call. The accessors go through TrackEntry,
// which turns a number outside the table into an empty entry. Before the file is read the table is
// all zero, so no track counts as listed.
TrackListEntry TrackList[TRACK_LIST_ENTRIES];

namespace {

constexpr u32 LINE_BYTES = 1024;

// Pointers into these buffers are handed out, so a returned path holds only until the next call
// that writes the same buffer. The directory and the list path are kept apart, so building one
// leaves the other intact.
struct TrackListState {
    char directory[TRACK_PATH_BYTES];
    char path[TRACK_PATH_BYTES];
    TrackListEntry unused;  // stands for any track number outside the list
};
TrackListState L;

// Copies the quoted text of the line into a field of capacity bytes; an
// over-long text is reported and leaves the field as it was.
void SetQuotedField(const char *line, char *field, u32 capacity, i32 track) {
    if (ExtractQuoted(line, field, capacity) < 0)
        Error(ERR_MINOR, EC_FILES, "Error in track information file, text too long in track %d\n", track);
}

} // namespace

const TrackListEntry *TrackEntry(i32 track) {
    if (track < 0 || track >= (i32)TRACK_LIST_ENTRIES) {
        // Zeroed on each miss, so the names read as empty strings and the flags as unused.
        memset(&L.unused, 0, sizeof L.unused);
        return &L.unused;
    }
    return &TrackList[track];
}

bool TrackIsListed(i32 track) {
    const TrackListEntry *entry = TrackEntry(track);
    // Both tests are needed: REALNAME or ICONCHAR alone sets the used flag but leaves FileName
    // empty, and such an entry cannot lead to any file.
    return (entry->Flags & TRACK_ENTRY_USED) && entry->FileName[0];
}

i32 FirstListedTrack() {
    for (i32 track = 0; track < (i32)TRACK_LIST_ENTRIES; ++track)
        if (TrackIsListed(track)) return track;
    return -1;
}

i32 ExtractQuoted(const char *line, char *out, u32 capacity) {
    const char *open = strchr(line, '"');
    u32 length = 0;
    const char *start = open ? open + 1 : line;
    if (open)
        while (start[length] && start[length] != '"') ++length;
    // The extra byte is the terminator: in the 12-byte FileName 11 characters fit, while 12 give
    // 12 + 1 > 12 and are refused.
    if (length + 1 > capacity) return -1;
    memcpy(out, start, length);
    out[length] = 0;
    return (i32)length;
}

// Works in place and changes plain a to z alone, whatever the locale.
void StrUpper(char *text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = (char)(*text - 'a' + 'A');
}

const char *TrackListPath() {
    // The install path runs straight into the "z" folder name, so it must bring its own trailing
    // separator.
    snprintf(L.path, sizeof L.path, "%sz%c%s%cdemotrks.txt", GetZInstallPath(), '\\', "OW", '\\');
    return L.path;
}

// The result is true on every path, even when the file cannot be opened; FirstListedTrack giving
// -1 shows that no usable entry exists. Entries are not cleared first, so a second read writes
// over the earlier values.
bool ReadTrackList() {
    const char *path = TrackListPath();
    if (!FileExists(path)) {
        Error(ERR_FATAL, EC_FILES, "Tracks.txt file does not exist \"%s\"\n", path);
        return true;  // the report was dropped
    }
    u16 handle = FileOpen(path, "rt");
    if (handle == NO_HANDLE) return true;
    char line[LINE_BYTES], key[LINE_BYTES], value[LINE_BYTES];
    i32 current = 0, highest = -1;
    while (ReadConfigLine(handle, line, FRL_CONFIG, (i16)sizeof line) == 0) {
        // sscanf leaves value untouched on a line with a key alone; clearing it makes atoi give 0
        // instead of the previous line's number.
        key[0] = value[0] = 0;
        // The width 1023 leaves one byte of each buffer for the terminator, so it must change
        // together with LINE_BYTES.
        if (sscanf(line, "%1023s %1023s", key, value) < 1) continue;
        // Field lines belong to current, which starts at 0 and moves only on a legal TRACK line.
        TrackListEntry *entry = &TrackList[current];
        if (CompareNoCase(key, "TRACK") == 0) {
            i32 n = 0;
            if (sscanf(value, "%d", &n) != 1 || n < 0 || n >= (i32)TRACK_LIST_ENTRIES) {
                Error(ERR_MINOR, EC_FILES, "Error in track information file, illegal track number %d\n", n);
                continue;
            }
            current = n;
            if (n > highest) highest = n;
        } else if (CompareNoCase(key, "REALNAME") == 0) {
            // The whole line is passed because value ends at the first space and would cut a
            // quoted name of several words.
            SetQuotedField(line, entry->RealName, sizeof entry->RealName, current);
            entry->Flags |= TRACK_ENTRY_USED;
        } else if (CompareNoCase(key, "FILENAME") == 0) {
            SetQuotedField(line, entry->FileName, sizeof entry->FileName, current);
            entry->Flags |= TRACK_ENTRY_USED;
        } else if (CompareNoCase(key, "DIRNAME") == 0) {
            SetQuotedField(line, entry->DirName, sizeof entry->DirName, current);
            entry->Flags |= TRACK_ENTRY_USED;
        } else if (CompareNoCase(key, "ICONCHAR") == 0) {
            char icon[LINE_BYTES];
            // icon is as large as line, so the quoted text fits and the result needs no check.
            ExtractQuoted(line, icon, sizeof icon);
            // The first character is the low byte: "AB" gives 0x41 | 0x42 << 8 = 0x4241. The inner
            // test avoids icon[1] after an empty text, where it was never set.
            entry->Icon = (u16)((u8)icon[0] | (icon[0] ? (u8)icon[1] << 8 : 0));
            entry->Flags |= TRACK_ENTRY_USED;
        } else if (CompareNoCase(key, "CHAMPIONSHIP") == 0) {
            // Neither this key nor WEEKEND sets the used flag, so an entry with nothing else still
            // counts as unused.
            entry->Championship = (i16)atoi(value);
        } else if (CompareNoCase(key, "WEEKEND") == 0) {
            entry->Weekend = (i16)atoi(value);
        }
    }
    FileClose(handle);
    // With tracks 0, 1 and 3 described, the gap is reported as 2/4. Without any legal TRACK line
    // highest is still -1 and the loop does not run.
    for (i32 n = 0; n <= highest; ++n)
        if (!(TrackList[n].Flags & TRACK_ENTRY_USED))
            Error(ERR_MINOR, EC_FILES, "Error in track information file. Track %d/%d not used\n", n, highest + 1);
    return true;
}

void ApplyForcedTrackName() {
    if (!GameConfig.TrackName[0]) return;
    char name[sizeof GameConfig.TrackName + 1];
    memcpy(name, GameConfig.TrackName, sizeof GameConfig.TrackName);
    name[sizeof GameConfig.TrackName] = 0;  // the settings file may fill the field
    i32 found = -1;
    for (i32 n = 0; n < (i32)TRACK_LIST_ENTRIES - 1; ++n)
        if ((TrackList[n].Flags & TRACK_ENTRY_USED) && CompareNoCase(TrackList[n].RealName, name) == 0)
            found = n;
    // An unknown name leaves the current track as it was.
    if (found < 0) return;
    GameConfig.Track = (i16)found;
    if (GameConfig.Debug) Printf("ForcedTrackName %s, %d. used\n", name, found);
}

const char *TrackDirectory() {
    snprintf(L.directory, sizeof L.directory, "%s%s", GameCfg.TracksInstallPath,
             TrackEntry(GameConfig.Track)->DirName);
    return L.directory;
}

const char *TrackFileName() { return TrackEntry(GameConfig.Track)->FileName; }

// snprintf returns the length the full text needs even when it cuts it, so a result of 512 or more
// reveals a lost end.
char *TrackBasePath(char *buffer) {
    // A path that does not fit names no file at all rather than a shorter one.
    if (snprintf(buffer, TRACK_PATH_BYTES, "%s%c%s", TrackDirectory(), '\\', TrackFileName()) >=
        (i32)TRACK_PATH_BYTES)
        buffer[0] = 0;
    return buffer;
}

const char *TrackDirName(i32 track) { return TrackEntry(track)->DirName; }

const char *TrackRealName(i32 track) { return TrackEntry(track)->RealName; }

void PrintTrackEntry(const TrackListEntry *entry) {
    Printf("\"%s\" \"%s\"\n", entry->RealName, entry->FileName);
}

const char *GetZInstallPath() { return GameCfg.ZInstallPath; }
