// One race event loaded, run and unloaded: the track and its loading screen,
// the cars, the cameras, the race loop, and the results written back.
#pragma once
#include "engine/core/qtypes.h"

struct GameConfigRecord;
struct EventResultRecord;

constexpr u32 REPLAY_NAME_BYTES = 64;
// A u16 count, then that many 64-byte names.
struct ReplayList {
    u16 count;
    char names[1][REPLAY_NAME_BYTES];
};

// SetRaceDefaults, then the replays of the list or one live event. 0, or -1
// when a replay of the list failed.
i16 RunGame(GameConfigRecord *config, const ReplayList *replays, EventResultRecord *results);
// Each replay in turn; the first failure stops the list with -1. Empty: 0.
i16 RunReplayList(GameConfigRecord *config, const ReplayList *list, EventResultRecord *results);
// SetRaceDefaults, then the one replay file at path (a whole file name, not
// one under BasePath). 0, or -1 when it failed.
i16 RunReplayFile(GameConfigRecord *config, const char *path, EventResultRecord *results);
// 0 when the race ran; 1 when a loading step failed (GameConfig.Flags then
// has 0x4). Everything opened is closed again either way.
i16 LoadGame(GameConfigRecord *config, u16 replayMode, EventResultRecord *results,
             const char *replayFile);
// LoadGame in its two parts, for a run that keeps one circuit for many races.
// The track: the event's words, the circuit, its splines and road data; 0, or
// 1 when a loading step failed.
i16 OpenRaceTrack(GameConfigRecord *config, u16 replayMode);
// The cars over the open track from the settings as they now are, the race
// run (not when skipRace) and everything the cars' opening made closed again,
// leaving the track as OpenRaceTrack left it. 0, or 1 when a step failed.
i16 RaceOnTrack(GameConfigRecord *config, EventResultRecord *results, const char *replayFile, bool skipRace);
// Closes the track and unloads the rest of the event.
void CloseRaceTrack();
// -1 when the track's information file could not be read, else 0.
i16 OpenTrack(GameConfigRecord *config, u16 full);
void UnloadGame();
// The replay file's path under BasePath from its 64-byte name (a name is read
// to its NUL, at most 63 characters); false when the path does not fit.
bool ReplayPath(const char *name, char *out, u32 bytes);
// The loading picture's caption lines as the last load composed them: 0 the
// event's title, 1 the track's best lap (empty without one), upper case.
const char *LoadingCaption(u16 line);

// The settings' view-section word that keeps the draw distance for a player
// count and track: -1 outside 1..2 players and tracks 0..16.
i16 DrawDistanceSlot(i16 players, i16 track);
// The draw distance written back into the settings (nothing when 0).
void StoreDrawDistance(GameConfigRecord *config);

// Handles and words the load keeps for the race.
constexpr u16 TRACK_BITMAPS = 5;
extern u16 TrackBitmaps[TRACK_BITMAPS];
// Closes each of the five that is open and forgets it.
void CloseTrackBitmaps();
extern i16 DrawDistance;
// The frames the last RaceLoop ran.
extern i32 RaceFramesRun;
