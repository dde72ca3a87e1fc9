// The edited set-ups: one per local player, kept in a file per track and model
// under the front-end path, and the track selection they depend on.
#include "game/shell/d_menu/front_end_setups.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/structure_file.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"

namespace {

const char *TrackSetupName(i16 track) {
    if (track < 0 || track >= (i16)TRACK_LIST_ENTRIES || !(TrackList[track].Flags & TRACK_ENTRY_USED) ||
        !TrackList[track].FileName[0])
        return "Standard";
    return TrackList[track].FileName;
}

} // namespace

i16 DCarSetupFileName(i16 track, i16 model, char *out) {
    return MakeShellFileName(out, "%ssetups\\%s.%d", FrontEndHdPath, TrackSetupName(track), model);
}

namespace {

bool Edited(const EditedSetup &e) { return e.model >= 0 && memcmp(&e.setup, &e.asFiled, sizeof e.setup) != 0; }

// An edited set-up into its file (and with racingCopy into the model's
// racing copy); the file then holds it.
void WriteEdited(EditedSetup &e, bool racingCopy) {
    if (!Edited(e)) return;
    char name[SHELL_NAME_BYTES];
    if (DCarSetupFileName(e.track, e.model, name) == 0) WriteCarSetup(name, &e.setup);
    if (racingCopy && GetPlayerCarSetupName(e.model, TrackSetupName(e.track), name) == 0)
        WriteCarSetup(name, &e.setup);
    e.asFiled = e.setup;
    // The other player's untouched copy of the same file reads what it now holds.
    for (EditedSetup &other : FrontEnd.setups)
        if (&other != &e && other.model == e.model && other.track == e.track && !Edited(other))
            other.setup = other.asFiled = e.setup;
}

} // namespace

CarSetup *UpdateActiveCarSetup(i16 player, i16 save) {
    if (player < 0 || player > 1) {
        Printf("Error: UpdateActiveCarSetup called with player=%d\n", player);
        player = 0;
    }
    EditedSetup &e = FrontEnd.setups[player];
    i16 model = CarModelType((u16)player);
    i16 track = GameConfig.BikeSetUpTrack[player];
    if (model != e.model || track != e.track) {
        WriteEdited(e, false);
        SetDefaultCarSetup(&e.setup);
        char name[SHELL_NAME_BYTES];
        if (DCarSetupFileName(track, model, name) == 0) ReadCarSetup(name, &e.setup);
        // A set-up file is outside data: its values index the model's tables.
        ClampCarSetup(&e.setup);
        e.asFiled = e.setup;
        e.model = model;
        e.track = track;
    }
    if (save) WriteEdited(e, true);
    return &e.setup;
}

i16 DCountUsableTracks() {
    i16 n = 0;
    while (n < (i16)TRACK_LIST_ENTRIES && (TrackList[n].Flags & TRACK_ENTRY_USED)) ++n;
    FrontEnd.tracks.usableTracks = n;
    return n;
}

i16 DSelectTrack(i16 track) {
    GameConfig.Track = track;
    if (LoadTrackInformation() != 0) {
        Printf("Error: could not LoadTrackInformation for track %d\n", track);
        return -1;
    }
    if (track >= 0 && track < (i16)TRACK_LIST_ENTRIES)
    {
        const char *real = TrackList[track].RealName;
        size_t n = strnlen(real, sizeof GameConfig.TrackName - 1);
        memcpy(GameConfig.TrackName, real, n);
        GameConfig.TrackName[n] = 0;
    }
    return 0;
}
