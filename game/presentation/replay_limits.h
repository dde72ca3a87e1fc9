// What a replay file may put back into the loaded race: its settings, frames,
// inputs and snapshots, each value against what a race can hold.
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/replay.h"

struct GameConfigRecord;

// The settings a header brings are ones the race can be set up with.
bool ReplaySettingsFit(const GameConfigRecord &settings);
// The recorded frames below recorded: frame lengths a race steps by and a
// clock that advances by them.
bool ReplayFramesFit(const PBGlobal *frames, u32 recorded);
// A user car's recorded inputs below recorded: controls as a player gives them.
bool ReplayInputsFit(const PlayBackInput *inputs, u32 recorded);
// A snapshot of a car (CarControl) and, for a user car, of its handling model
// (its first REFRESH_MODEL_BYTES) can stand for the car as the race loaded it.
bool CarImageFits(i16 car, const u8 *image);
bool ModelImageFits(const u8 *image);
// The race's own state at the refresh (the replay form's image of its blocks).
bool RaceImageFits(const u8 *image, u32 bytes);
// What the reader last refused, as "<record> <word> <value>" for a value,
// until cleared.
const char *ReplayRefusal();
void ClearReplayRefusal();
void NoteReplayRefusal(const char *what);
// Test seam: true when the rules of each snapshot cover every byte it puts
// back exactly once.
bool ReplayRulesCoverTheRecords();
