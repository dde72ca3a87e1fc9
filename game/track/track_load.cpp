// The track loader: every per-track file in the order the race world needs
// them, and the release of what it kept.
#include <cstring>
#include "game/track/track_load.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/race/pit_paths.h"
#include "game/track/loading_bar.h"
#include "game/track/temp_objects.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"

u8 TrackHasCollisionFile;
u16 TrackCollisionHandle = 0xFFFF;
u16 TrackReady;

namespace {

// The effects the track keeps beside its files; none need freeing yet.
void FreeTrackEffects() {}

void Path(char *out, const char *base, const char *extension) {
    // A path past the buffer is left empty; the file then fails to open and is reported.
    const size_t b = strlen(base), e = strlen(extension);
    out[0] = 0;
    if (b + e >= TRACK_PATH_BYTES) return;
    memcpy(out, base, b);
    memcpy(out + b, extension, e + 1);
}

} // namespace

i16 ReadTrackFiles(i32, u16 *objectList) {
    // A track still loaded would leak its sections and its collision handle.
    FreeTrackFiles();
    char base[TRACK_PATH_BYTES], path[TRACK_PATH_BYTES];
    TrackBasePath(base);

    Path(path, base, ".obs");
    if (ReadRom(path) != 0) return -1;
    StepLoadingBar();

    Path(path, base, ".trk");
    const i16 list = ReadRamObjects(path, *objectList == 0xFFFF ? -1 : (i16)*objectList);
    if (list < 0) return -1;
    *objectList = (u16)list;

    Path(path, base, ".inf");
    if (ReadTrkInfo(path) != 0) {
        Error(ERR_FATAL, EC_FILES, "Error in ReadTrkInfo() file %s\n", path);
        return -1;
    }
    Path(path, base, ".sct");
    if (ReadSections(path) == -1) {
        Error(ERR_FATAL, EC_FILES, "Error in ReadSections() file %s\n", path);
        return -1;
    }

    ResetExtraCollisionMasks();
    LoadExtraCollisionFile();
    if (SpeedFileExists()) LoadSpeedFile();
    if (RacingLineFileExists() && LoadRacingLineFile() == -1)
        Error(ERR_MINOR, EC_FILES, "Error loading racing line file for %s\n", base);

    Path(path, base, ".cdf");
    TrackHasCollisionFile = 0;
    if (FileExists(path)) {
        const u16 handle = ReadCollisions(path, 0);
        if (handle > 65534) {
            Error(ERR_FATAL, EC_FILES, "Collision handle error\n");
            return -1;
        }
        TrackHasCollisionFile = 1;
        TrackCollisionHandle = handle;
    }

    TrackReady = 1;
    CurrentObjectList = *objectList;
    FindTrackCameras();
    LoadTrackSound();
    CalcPitPaths();
    RemoveAnimatingFlags();
    return 0;
}

void FreeTrackFiles() {
    ReleaseTrackSections();
    if (TrackHasCollisionFile) FreeCollisions(TrackCollisionHandle);
    TrackHasCollisionFile = 0;
    TrackCollisionHandle = 0xFFFF;
    FreeTrackEffects();
}
