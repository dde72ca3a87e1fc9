// The per-track help, best-lap and section files.
#include "game/presentation/track_files.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "game/presentation/messages.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/safe_save.h"
#include "game/shell/text_numbers.h"
#include "game/track/time_format.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

HelpZone HelpZones[HELP_ZONES];
bool HelpZonesOn;
BestLapRecord TrackBestLaps[BEST_LAP_TRACKS];
u32 CarSplitTimes[24][4];

namespace {

constexpr u32 HELP_LINE_BYTES = 256;
// The checksum covers everything before Crc, so Crc has to stay the last field.
constexpr u32 CRC_BYTES = offsetof(BestLapRecord, Crc);
// The record is written to disk as it lies in memory; these offsets pin the file layout against a
// moved or resized field.
static_assert(offsetof(BestLapRecord, Splits) == 8 && offsetof(BestLapRecord, Name) == 24 && CRC_BYTES == 72);

// A decimal 1..65535 and nothing else.
bool ParseStartSection(const char *field, u16 *out) {
    // Five digits give at most 99999, so the sum below cannot overflow and one range test at the
    // end is enough.
    if (!*field || strlen(field) > 5) return false;
    u32 value = 0;
    for (const char *c = field; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (u32)(*c - '0');
    }
    // Zero is refused because a StartSection of 0 ends the zone list.
    if (value < 1 || value > 0xFFFF) return false;
    *out = (u16)value;
    return true;
}

// The next blank-separated field of line at *at, cut to capacity; false when
// there is none.
bool NextField(const char **at, char *out, u32 capacity, bool *cut) {
    const char *p = *at;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (!*p) return false;
    u32 n = 0;
    *cut = false;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
        // One byte is kept for the terminator. Surplus characters are still consumed, so they do
        // not turn up as the next field: with capacity 8, "123456789" stores "1234567" and sets
        // cut.
        if (n + 1 < capacity) out[n++] = *p;
        else *cut = true;
        ++p;
    }
    out[n] = 0;
    *at = p;
    return true;
}

void BestLapFileName(char *out, u32 capacity, i32 track) {
    snprintf(out, capacity, "%s%s.lap", BasePath, TrackDirName(track));
}

void LoadBestLap(i32 track) {
    BestLapRecord &record = TrackBestLaps[track];
    // Clearing first means that every early return below leaves an empty record.
    record = {};
    char name[600];
    BestLapFileName(name, sizeof name, track);
    if (!FileExists(name)) return;
    if (FileSize(name) != sizeof(BestLapRecord)) {
        Error(ERR_MINOR, 0, "Best lap file error C\n");
        return;
    }
    // Read into a local, so a refused file never reaches the table.
    BestLapRecord read{};
    if (!LoadFile(name, &read, "rb", sizeof read)) return;
    if (Crc32(&read, CRC_BYTES) != read.Crc) {
        Error(ERR_MINOR, 0, "Best lap file error A\n");
        return;
    }
    // A file made for another track can have a good checksum; its stored track number gives it
    // away.
    if (read.Track != track) return;
    record = read;
}

}  // namespace

i16 ReadHelp() {
    // The zeroed entries also supply the StartSection 0 that ends a partly filled list.
    memset(HelpZones, 0, sizeof HelpZones);
    HelpZonesOn = false;
    char name[600];
    snprintf(name, sizeof name, "%s%s.hlp", GameText(TEXT_HELP_PATH), TrackDirName(GameConfig.Track));
    if (!FileExists(name)) return -1;
    const u16 handle = FileOpen(name, "r");
    if (handle == 0xFFFF) return -1;
    char line[HELP_LINE_BYTES];
    u16 zones = 0;
    i16 result = 0;
    while (FileReadLine(handle, line, 0, (i16)sizeof line) == 0) {
        const char *at = line;
        // Text has room for 41 characters, one over the limit, so a text of 41 is caught by its
        // length and a longer one by textCut.
        char first[8], text[HELP_TEXT_CHARS + 2];
        bool firstCut = false, textCut = false;
        u16 start = 0;
        if (!NextField(&at, first, sizeof first, &firstCut) || !NextField(&at, text, sizeof text, &textCut))
            continue;
        if (firstCut || !ParseStartSection(first, &start)) continue;  // not a section number
        // An overlong text or a 51st zone refuses the whole file, not just its line. The loop is
        // left by break so that the handle is still closed.
        if (textCut || strlen(text) > HELP_TEXT_CHARS || zones == HELP_ZONES) {
            result = -1;
            break;
        }
        // Fields end at blanks, so the file writes a blank inside a text as an underscore:
        // "SHARP_LEFT" becomes "SHARP LEFT".
        for (char *c = text; *c; ++c)
            if (*c == '_') *c = ' ';
        HelpZones[zones].StartSection = start;
        memcpy(HelpZones[zones].Text, text, strlen(text) + 1);
        ++zones;
    }
    FileClose(handle);
    if (result != 0) {
        memset(HelpZones, 0, sizeof HelpZones);
        return -1;
    }
    HelpZonesOn = true;
    return 0;
}

const HelpZone *FindHelpZone(i32 section) {
    if (!HelpZonesOn) return nullptr;
    const HelpZone *found = nullptr;
    for (const HelpZone &zone : HelpZones) {
        if (zone.StartSection == 0) break;
        // The search goes on after a match, so a later entry wins: with zones at 20 and 25,
        // section 27 gets the one at 25.
        if (zone.StartSection <= section && section <= zone.StartSection + 10) found = &zone;
    }
    return found;
}

void LoadBestLaps() {
    // The list has to be read first, as its flags decide which tracks are loaded.
    ReadTrackList();
    for (i32 track = 0; track < (i32)BEST_LAP_TRACKS; ++track) {
        TrackBestLaps[track] = {};
        if (TrackList[track].Flags & TRACK_ENTRY_USED) LoadBestLap(track);
    }
}

void SaveBestLaps() {
    const i32 track = GameConfig.Track;
    if (track < 0 || track >= (i32)BEST_LAP_TRACKS || !(TrackBestLaps[track].Used & 1)) return;
    char name[600];
    BestLapFileName(name, sizeof name, track);
    SafeSave save;
    // The write and the close run only after a successful open, and the close's result decides
    // whether the error is reported.
    if (SafeSaveOpen(&save, name, "wb") != 0 ||
        (SafeSaveWrite(&save, &TrackBestLaps[track], sizeof(BestLapRecord)), SafeSaveClose(&save) != 0))
        Error(ERR_MINOR, 0, "Best lap file %s not saved\n", name);
}

// There is no comparison with the old record here; the caller must already know that this lap is
// the better one.
void RecordBestLap(i32 track, u16 car) {
    if (track < 0 || track >= (i32)BEST_LAP_TRACKS || !CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    if (c->Flags2 & CF2_LAP) return;
    ShowTrackBestLapMessage(car);
    BestLapRecord &r = TrackBestLaps[track];
    // Clearing the whole record makes the bytes after the name zero, and the checksum covers those
    // too.
    r = {};
    r.Used = 1;
    r.Model = (u8)c->ModelNum;
    r.LapClocks = (u32)c->LastLapClocks;
    snprintf(r.Name, sizeof r.Name, "%s", PlayerDisplayName(car));
    // In mode 2 the stored splits are race-clock readings, and RaceClock - LapClocks is the lap's
    // start. With RaceClock 9000 and a lap of 2000, a reading of 7500 becomes 500.
    for (u32 k = 0; k < 4; ++k)
        r.Splits[k] = GridStartMode == 2 ? CarSplitTimes[car][k] + r.LapClocks - RaceClock : CarSplitTimes[car][k];
    r.Splits[0] = r.LapClocks;
    r.Difficulty = (u8)GameConfig.Difficulty;
    r.Track = (u8)track;
    // Computed last, since a later change to a field would make the file fail its check on
    // loading.
    r.Crc = Crc32(&r, CRC_BYTES);
}

void FormatBestLapEntry(char *out, i32 track) {
    if (track < 0 || track >= (i32)BEST_LAP_TRACKS || !(TrackBestLaps[track].Used & 1)) {
        snprintf(out, 80, "%s", GameText(TEXT_NO_TIME));
        return;
    }
    const BestLapRecord &r = TrackBestLaps[track];
    char time[16];
    FormatTime(time, (i32)r.LapClocks);
    // The name field need not be terminated in a file.
    if (r.Name[0]) snprintf(out, 80, "%s %.48s", time, r.Name);
    else snprintf(out, 80, "%s", time);
}

i16 SaveSectionData(const char *name) {
    char file[600];
    snprintf(file, sizeof file, "%s.sct", name);
    // Through a safe save: a failed open is the caller's report, not the end.
    SafeSave save;
    // Without a section table zero bytes are written, and that still counts as success.
    const u32 bytes = TrackSections ? CurrentTrackInfo.NumSections * (u32)sizeof(TrackSection) : 0;
    if (SafeSaveOpen(&save, file, "wb") != 0 ||
        (SafeSaveWrite(&save, TrackSections, bytes), SafeSaveClose(&save) != 0)) {
        Printf("\nError can't open %s file to record Section data\n", name);
        ReportWaitKey();
        return -1;
    }
    Printf("\nSaved %s.\n", name);
    ReportWaitKey();
    return 0;
}

// Handles at most one waiting key per call. The buffer behind text needs lengthLimit + 1 bytes.
u16 EditTextKey(char *text, const char *allowed, u16 font, u16 pixelLimit, u16 lengthLimit) {
    size_t length = strlen(text);
    if (length > lengthLimit) return 0xFFFF;
    if (!KeyHit()) return 0;
    const u16 scan = GetKey() & 0xFF;
    if (scan == 28) return 1;
    if (scan == 14) {
        if (length) text[length - 1] = 0;
        return 0;
    }
    const char ch = (char)ScanToChar[scan];
    // The test for a zero character must come first, because strchr would find it at the
    // terminator of allowed.
    if (!ch || !strchr(allowed, ch) || length >= lengthLimit) return 0;
    text[length] = ch;
    text[length + 1] = 0;
    // The width is that of the whole string, so the character is added first and taken off again
    // if it does not fit. Font 0xFFFF means no pixel limit.
    if (font != 0xFFFF && StringWidth(text, font) > pixelLimit) text[length] = 0;
    return 0;
}
