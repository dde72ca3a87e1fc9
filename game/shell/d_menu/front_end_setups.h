// The two set-ups the workshop edits and the tracks the front end offers.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"

// The player's set-up being edited, brought up to date with the player's model
// and set-up track (the old one written to its file when it was edited, the
// new one read and held within the model's tables); with save an edited one is
// also written to its file and to its racing copy. A set-up that still equals
// what its file held is never written. A player outside 0..1 is reported and
// 0 is used.
CarSetup *UpdateActiveCarSetup(i16 player, i16 save);
// "<front-end path>setups\<track>.<model>" into out (SHELL_NAME_BYTES); -1 when
// it does not fit.
i16 DCarSetupFileName(i16 track, i16 model, char *out);

// The track-list entries before the first one not flagged as used.
i16 DCountUsableTracks();
// Makes the track current: its information loaded and its name in the settings;
// 0 / -1 (reported).
i16 DSelectTrack(i16 track);
