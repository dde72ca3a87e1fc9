// Stand-in until the track loader arrives (Track 2): the ".inf" and ".sct"
// files and the small per-section files; no landscape is read.
#include "game/track/pending_track2.h"
#include <cstdio>
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_splines.h"

i16 ReadTrackFiles(u16, u16) {
    char base[TRACK_PATH_BYTES], name[TRACK_PATH_BYTES + 8];
    TrackBasePath(base);
    snprintf(name, sizeof name, "%s.inf", base);
    if (ReadTrkInfo(name) != 0) return -1;
    snprintf(name, sizeof name, "%s.sct", base);
    if (ReadSections(name) != 1) return -1;
    LoadRacingLineFile();
    LoadSpeedFile();
    ResetExtraCollisionMasks();
    LoadExtraCollisionFile();
    LoadViewSections();
    return 0;
}

void FreeTrackFiles() {
    CloseTrackSplines();
    ReleaseTrackSections();
}
