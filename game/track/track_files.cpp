// The ".inf" and ".sct" loaders and saver, and the track information loader.
#include "game/track/track_files.h"
#include <cstdio>
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/safe_save.h"
#include "game/shell/structure_file.h"
#include "game/track/track_list.h"
#include "game/track/track_sound.h"

namespace {

// The fixed per-section tables have room for this many; a closed spline
// needs two points.
constexpr u32 MIN_TRACK_SECTIONS = 2;

// Depends on CurrentTrackInfo, so ReadTrkInfo has to succeed before sections are read or written.
u32 SectionBytes() { return CurrentTrackInfo.NumSections * (u32)sizeof(TrackSection); }

} // namespace

// Reads into a local record and publishes it only after the last check, so a bad file leaves the
// previous track's information in place. An empty file counts as missing, because FileSize gives 0
// for both.
i16 ReadTrkInfo(const char *path) {
    u32 size = FileSize(path);
    if (size == 0) {
        Error(ERR_MINOR, EC_TABLES, "Cant find Info file %s\n", path);
        return -1;
    }
    if (size != sizeof(TrackInfo)) {
        Error(ERR_FATAL, EC_FILES, "Error in Info file %s [ %d(%d) bytes ].\n", path, (i32)size,
              (i32)sizeof(TrackInfo));
        return -1;
    }
    u16 handle = FileOpen(path, "rb");
    if (handle == NO_HANDLE) {
        Error(ERR_FATAL, EC_FILES, "Cant open Info file %s\n", path);
        return -1;
    }
    FileSeek(handle, 0, 0);  // the open looks for a tag word at the start
    TrackInfo info;
    bool whole = FileRead(handle, &info, sizeof info) == sizeof info;
    FileClose(handle);
    if (!whole) {
        Error(ERR_FATAL, EC_FILES, "Error reading Info file %s\n", path);
        return -1;
    }
    // Later code sizes allocations and indexes fixed tables by this count, so it must be bounded
    // before the record is accepted.
    if (info.NumSections < MIN_TRACK_SECTIONS || info.NumSections > MAX_TRACK_SECTIONS) {
        Error(ERR_FATAL, EC_FILES, "Error in Info file %s [ %d sections, 2..1000 allowed ].\n", path,
              (i32)info.NumSections);
        return -1;
    }
    CurrentTrackInfo = info;
    return 0;
}

// Works on X and Z alone, so height differences do not count towards the spacing. Distances are
// compared as squares, which avoids a root.
bool SectionsMakeALap() {
    const i32 n = NumSections();
    if (!TrackSections || n < (i32)MIN_TRACK_SECTIONS) return false;
    const i64 least = SECTION_LENGTH / 2, most = 2 * (i64)SECTION_LENGTH;
    for (i32 i = 0; i < n; ++i) {
        // The remainder pairs the last section with section 0, so the closing gap is tested like
        // the others.
        const SplinePoint &a = TrackSections[i].CentrePoint, &b = TrackSections[(i + 1) % n].CentrePoint;
        const i64 dx = (i64)b.X - a.X, dz = (i64)b.Z - a.Z;
        // Far apart on either axis is out before the squares could overflow.
        if (dx > most || dx < -most || dz > most || dz < -most) return false;
        const i64 square = dx * dx + dz * dz;
        if (square < least * least || square > most * most) return false;
    }
    return true;
}

// Clearing the pointer makes a second call harmless and lets the null tests elsewhere see that no
// sections are loaded.
void ReleaseTrackSections() {
    if (TrackSections) QFree(TrackSections);
    TrackSections = nullptr;
}

// The size and open checks come before the old sections are released, so failing one of them keeps
// the old block. A failure after that point leaves TrackSections null.
i16 ReadSections(const char *path) {
    u32 size = FileSize(path);
    if (size == 0) {
        ErrorMessage("Can't find sections file.", "", ERR_FATAL, EC_FILES);
        return -1;
    }
    u32 expected = SectionBytes();
    // Only a file that is too big is refused here, as it has more rows than the block will hold; a
    // shorter one is accepted and reported at the end.
    if (size > expected) {
        ErrorMessage("Trackline file too big. ", "", ERR_FATAL, EC_FILES);
        return -1;
    }
    u16 handle = FileOpen(path, "rb");
    if (handle == NO_HANDLE) {
        ErrorMessage("Can't open sections file.", "", ERR_FATAL, EC_FILES);
        return -1;
    }
    FileSeek(handle, 0, 0);
    ReleaseTrackSections();
    TrackSections = (TrackSection *)QMalloc(expected, "Space for track section data.");
    if (!TrackSections) {
        FileClose(handle);
        ErrorMessage("Error in Sections malloc", "", ERR_FATAL, EC_FILES);
        return -1;
    }
    // Rows a short file leaves out would otherwise become spline points of
    // whatever the block held.
    memset(TrackSections, 0, expected);
    // Reads the file's own size and not the expected one, otherwise a short file would look like a
    // failed read.
    bool whole = FileRead(handle, TrackSections, size) == size;
    FileClose(handle);
    // A partly filled block is dropped so that no caller can take it for a loaded track.
    if (!whole) {
        ReleaseTrackSections();
        return -1;
    }
    if (size != expected) Error(ERR_MINOR, EC_TABLES, "Track not same length as Trackpoints!\n");
    return 1;
}

// Writes as many rows as CurrentTrackInfo counts, so that count must still be the one the block
// was allocated with. A track read from a short file is therefore saved at full length, zero rows
// included.
i16 WriteTrackSections(const char *path) {
    if (!TrackSections) return -1;
    SafeSave save;
    if (SafeSaveOpen(&save, path, "wb") != 0) return -1;
    SafeSaveWrite(&save, TrackSections, SectionBytes());
    return SafeSaveClose(&save);
}

i16 SaveTrackSections() {
    char path[TRACK_PATH_BYTES];
    snprintf(path, sizeof path, "%s%c%s.sct", TrackDirectory(), '\\', TrackFileName());
    return WriteTrackSections(path);
}

// No separator is put between BasePath and "info", so BasePath must already end with one.
void TrackInformationFileName(char *buffer) {
    snprintf(buffer, TRACK_PATH_BYTES, "%sinfo%c%s%cinfo.cfg", BasePath, '\\',
             TrackDirName(GameConfig.Track), '\\');
}

// Starts just behind CheckSum, so that field must stay the first member of the record. The sum
// covers the rest of the record's bytes as they lie in memory.
u32 TrackInformationCrc(const TrackInformation *record) {
    return Crc32((const u8 *)record + sizeof record->CheckSum,
                 sizeof(TrackInformation) - sizeof record->CheckSum);
}

i16 LoadTrackInformation() {
    char path[TRACK_PATH_BYTES];
    TrackInformationFileName(path);
    TrackInformation &info = CurrentTrackInformation;
    // Clearing first keeps values of the previous track out of the record, where they would also
    // change the CRC.
    ClearTextStructure(TrackInformationFields, &info);
    u8 result = ReadTextStructure(TrackInformationFields, &info, path);
    // Must come before the terminators below are written: a name filling its array would lose its
    // last byte and the sum would no longer match.
    bool intact = TrackInformationCrc(&info) == info.CheckSum;
    // Names a file may fill to the last byte are still read as texts.
    info.StartLightName[sizeof info.StartLightName - 1] = 0;
    info.AnimatingFlagBaseName[sizeof info.AnimatingFlagBaseName - 1] = 0;
    // Applied before the CRC verdict is acted on, so the sound levels follow the record even when
    // -1 is returned.
    SetTrackSoundLevels(info.TrackSoundVolumes);
    if (!intact) {
        Error(ERR_MINOR, EC_TABLES, "CRC error %s\n", path);
        return -1;
    }
    return result;
}
