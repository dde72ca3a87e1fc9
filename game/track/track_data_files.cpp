// Racing line, speed, extra collision and view section files.
#include "game/track/track_data_files.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/paths.h"
#include "game/shell/checksummed_file.h"
#include "game/shell/safe_save.h"
#include "game/shell/structure_file.h"
#include "game/shell/units.h"
#include "game/track/time_format.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_splines.h"

// Moves per-section values between the loaded TrackSections, or the two tables here, and small
// files in the track's directory. The racing line and view sections go through the
// checksummed-file helpers as binary blocks, while speeds and collision masks are text with one
// line per section in section order. Work that walks TrackSections first asks Loaded(), whereas
// the view section table has a fixed size and is read and written whole without a loaded track.
// The speed editors change only TargetSpeed in memory, so SaveSpeedFile has to run for the edits
// to reach a file.
u8 ExtraCollisionMasks[MAX_TRACK_SECTIONS];
ViewSectionRow ViewSectionList[MAX_TRACK_SECTIONS];

namespace {

constexpr u32 LINE_BYTES = 256;
// Just under one mph by LoadSpeedFile's conversion, where 1 mph is 160900 / 3600 = 44.69 units.
constexpr i32 SPEED_STEP = 44;

// The upper bound matters as much as the null test: the loops below run to NumSections() and index
// ExtraCollisionMasks, which has MAX_TRACK_SECTIONS entries.
bool Loaded() { return TrackSections && NumSections() >= 1 && NumSections() <= (i32)MAX_TRACK_SECTIONS; }

// Guards an index that comes from a caller; a negative section or one equal to the count is
// refused.
bool HasSection(i16 section) { return Loaded() && section >= 0 && section < NumSections(); }

// The buffer must hold TRACK_PATH_BYTES, since that bound and not the caller's real size limits
// the write; a longer path is cut off.
void TrackFile(char *name, const char *file) {
    snprintf(name, TRACK_PATH_BYTES, "%s%c%s", TrackDirectory(), '\\', file);
}

// Takes 64 bits so that the caller's sum cannot wrap before it is limited: 32760 + 44 gives 32767,
// and 20 - 44 gives 0.
i16 ClampSpeed(i64 speed) { return (i16)(speed < 0 ? 0 : speed > 32767 ? 32767 : speed); }

} // namespace

void RacingLineFileName(char *name) { TrackFile(name, "raceline.bin"); }

bool RacingLineFileExists() {
    char name[TRACK_PATH_BYTES];
    RacingLineFileName(name);
    return FileExists(name) != 0;
}

// Uses SplinePointBuffer as scratch space, so whatever that buffer held before the call is lost.
i16 SaveRacingLineFile(const char *path) {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    if (path)
        snprintf(name, sizeof name, "%s", path);
    else
        RacingLineFileName(name);
    // Each racing point sits inside a larger section record, so the points are gathered into one
    // contiguous block, which is the file's layout.
    for (i32 i = 0; i < NumSections(); ++i) SplinePointBuffer[i] = TrackSections[i].RacingPoint;
    return SaveChecksummedFile(name, SplinePointBuffer, (u32)NumSections() * sizeof(SplinePoint));
}

// Reads into SplinePointBuffer first and copies to the sections only after the whole load has
// succeeded, so a failure can spoil the buffer but not the racing line.
i16 LoadRacingLineFile() {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    RacingLineFileName(name);
    if (!FileExists(name)) return -1;
    // The expected size comes from the current section count, so the sections must be loaded
    // before their racing line.
    if (LoadChecksummedFile(name, SplinePointBuffer, (u32)NumSections() * sizeof(SplinePoint)) != 0) return -1;
    for (i32 i = 0; i < NumSections(); ++i) TrackSections[i].RacingPoint = SplinePointBuffer[i];
    return 0;
}

bool SpeedFileExists() {
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "cars.spd");
    return FileExists(name) != 0;
}

i16 SaveSpeedFile(i32 lapTime) {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "cars.spd");
    SafeSave save;
    // The order of the two tests matters: the file is opened only once a unique name has been
    // obtained, which keeps earlier speed files intact.
    if (MakeUniqueFileName(name, SHELL_NAME_BYTES) != 0 || SafeSaveOpen(&save, name, "wt") != 0) {
        Error(ERR_MINOR, EC_FILES, "Could not save speed file \"%s\"", name);
        return -1;
    }
    char line[LINE_BYTES], time[16];
    // LoadSpeedFile has no step of its own to skip this line, so reading the file back depends on
    // how ReadConfigLine treats a line that starts with a semicolon.
    snprintf(line, sizeof line, "; Lap Time %s\n", lapTime ? FormatTime(time, lapTime) : "N/A");
    SafeSaveWrite(&save, line, (u32)strlen(line));
    for (i32 i = 0; i < NumSections(); ++i) {
        i32 mph = SpeedToMph(TrackSections[i].TargetSpeed);
        i32 n = snprintf(line, sizeof line, "%03d ;", mph);
        // Draws a bar of one mark per 8 mph, so 120 mph gives "120 ;" and 15 marks. The limit on n
        // leaves room for the newline, and the loader's scan stops after the number, so the bar is
        // only for people reading the file.
        for (i32 k = 0; k < mph / 8 && n < (i32)sizeof line - 2; ++k) line[n++] = '@';
        line[n++] = '\n';
        SafeSaveWrite(&save, line, (u32)n);
    }
    // The single writes are not checked one by one; the result of the close decides whether the
    // save counts as done.
    if (SafeSaveClose(&save) != 0) {
        Error(ERR_MINOR, EC_FILES, "Could not save speed file \"%s\"", name);
        return -1;
    }
    return 0;
}

// Stores each speed as soon as its line is read, without a staging buffer like the one
// LoadRacingLineFile uses.
i32 LoadSpeedFile() {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "cars.spd");
    if (!FileExists(name)) return NO_HANDLE;
    u16 handle = FileOpen(name, "rt");
    if (handle == NO_HANDLE) return NO_HANDLE;
    char line[LINE_BYTES];
    for (i32 i = 0; i < NumSections(); ++i) {
        i32 mph = 0;
        // A line whose number does not scan is as good as a missing one.
        if (ReadConfigLine(handle, line, FRL_CONFIG, (i16)sizeof line) != 0 || sscanf(line, "%d", &mph) != 1) {
            Error(ERR_MINOR, EC_FILES, "Error reading speed file line %d\n", i);
            FileClose(handle);
            return -1;
        }
        // This only reports: a speed below 1 is still converted and stored, and reading goes on
        // with the next section.
        if (mph < 1) Error(ERR_MINOR, EC_FILES, "Error reading speed file line %d, (invalid data %d)\n", i, mph);
        // The product is formed in 64 bits because the number in the file may be anything an int
        // holds. 100 mph becomes 4469 units; 734 mph would be 32805 and is stored as 32767.
        i64 speed = (i64)mph * 160900 / 3600;
        TrackSections[i].TargetSpeed = (i16)(speed < -32768 ? -32768 : speed > 32767 ? 32767 : speed);
    }
    FileClose(handle);
    return 0;
}

// Fills all MAX_TRACK_SECTIONS entries, not just those of the loaded track; memset fits because
// each mask is a single byte.
void ResetExtraCollisionMasks() { memset(ExtraCollisionMasks, DEFAULT_EXTRA_COLLISION_MASK, sizeof ExtraCollisionMasks); }

// Writes straight into the table and does not reset it first: entries past the section count, or
// after a failing line, keep their old masks. Call ResetExtraCollisionMasks beforehand when
// defaults are wanted there.
i32 LoadExtraCollisionFile() {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "extracol.dat");
    if (!FileExists(name)) return -1;
    u16 handle = FileOpen(name, "rt");
    if (handle == NO_HANDLE) return NO_HANDLE;
    char line[LINE_BYTES];
    for (i32 i = 0; i < NumSections(); ++i) {
        u32 mask = 0;
        if (ReadConfigLine(handle, line, FRL_CONFIG, (i16)sizeof line) != 0 || sscanf(line, "%x", &mask) != 1) {
            Error(ERR_MINOR, EC_FILES, "Error reading extra collision file line %d\n", i);
            FileClose(handle);
            return -1;
        }
        // Masks are scanned as hexadecimal and only the low byte is kept, so "1ff" is stored as
        // 0xFF.
        ExtraCollisionMasks[i] = (u8)mask;
    }
    FileClose(handle);
    return 0;
}

// Writes to the fixed name, unlike SaveSpeedFile, which looks for an unused one. A failed open and
// a failed close end in the same report.
i16 SaveExtraCollisionFile() {
    if (!Loaded()) return -1;
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "extracol.dat");
    SafeSave save;
    bool ok = SafeSaveOpen(&save, name, "wt") == 0;
    if (ok) {
        char line[LINE_BYTES];
        SafeSaveWrite(&save, ";mask\n", 6);
        for (i32 i = 0; i < NumSections(); ++i) {
            // The number after the semicolon is the section index, there for the reader of the
            // file; the loader takes only the first number. Mask 0x0B of section 12 is written as
            // "0b ; 12".
            i32 n = snprintf(line, sizeof line, "%02x ; %d\n", ExtraCollisionMasks[i], i);
            SafeSaveWrite(&save, line, (u32)n);
        }
        ok = SafeSaveClose(&save) == 0;
    }
    if (!ok) {
        Error(ERR_MINOR, EC_FILES, "Could not save extra collision file \"%s\"", name);
        return -1;
    }
    return 0;
}

// Checks against the table's size and not the track's section count, so it works without a loaded
// track; a section outside the table has mask 0.
u8 ExtraCollisionMask(i16 section) {
    return section >= 0 && section < (i32)MAX_TRACK_SECTIONS ? ExtraCollisionMasks[section] : 0;
}

// A section outside the table is ignored without a report.
void SetExtraCollisionMask(i16 section, u8 mask) {
    if (section >= 0 && section < (i32)MAX_TRACK_SECTIONS) ExtraCollisionMasks[section] = mask;
}

i32 LoadViewSections() {
    // An end mark in the first entry is enough to empty a row; the entries behind it keep old
    // values, so readers must stop at 0xFFFF. Doing this first leaves all rows empty when the file
    // is missing.
    for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "viewsect.dat");
    if (!FileExists(name)) return NO_HANDLE;
    return LoadChecksummedFile(name, ViewSectionList, sizeof ViewSectionList);
}

// Writes the whole table whatever the section count, which is the size LoadViewSections asks for.
i16 SaveViewSections() {
    char name[TRACK_PATH_BYTES];
    TrackFile(name, "viewsect.dat");
    return SaveChecksummedFile(name, ViewSectionList, sizeof ViewSectionList);
}

i32 AdjustSectionSpeed(i16 section) {
    if (!HasSection(section)) return 0;
    i16 &speed = TrackSections[section].TargetSpeed;
    i32 change = 0;
    if (KeyDown(13)) change += SPEED_STEP;
    if (KeyDown(12)) change -= SPEED_STEP;
    // Runs even with neither key held, so merely calling this on a section with a negative speed
    // raises it to 0.
    speed = ClampSpeed((i64)speed + change);
    return SpeedToMph(speed);
}

i32 SlopeSectionSpeeds(i32, i16 firstSection, i32 count, i32 from, i32 to) {
    if (count < 1) return count;
    i32 amount = 0;
    for (i32 k = 0; k < count; ++k) {
        // Dividing by count and not count - 1 means the end value is never reached: from 0 to 100
        // over 4 sections takes 0, 25, 50 and 75, and 75 is returned. The product is 64-bit so
        // that wide ranges do not overflow.
        amount = (i32)(from + (i64)k * ((i64)to - from) / count);
        // Lets the stretch run across the finish: with 100 sections, a start at 98 and k = 3
        // reaches section 1.
        i16 section = WrapSection((i16)(firstSection + k));
        if (HasSection(section))
            TrackSections[section].TargetSpeed = (i16)(TrackSections[section].TargetSpeed - amount);
    }
    return amount;
}

// Flag i becomes bit i, and any nonzero flag counts as set: flags 0 and 2 give 5.
u8 PackFlags8(const u8 flags[8]) {
    u8 byte = 0;
    for (int i = 0; i < 8; ++i)
        if (flags[i]) byte |= (u8)(1u << i);
    return byte;
}

// Yields exactly 0 or 1, so a flag of 7 sent through PackFlags8 comes back as 1.
void UnpackFlags8(u8 byte, u8 flags[8]) {
    for (int i = 0; i < 8; ++i) flags[i] = (byte >> i) & 1;
}
