// The front end's state between the menu loop, its handlers and the program
// around them (which opens the front end, runs races and stores their results):
// one record, so a race run from the menus and the in-race menu see the same.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"
#include "game/shell/championship.h"

// What a stored results record holds and for which event: kind is the
// RaceType of the session that wrote it (1 qualifying: the grid, 2 race).
struct StoredResultsValidity {
    i16 kind;
    i16 track;
    i16 cars;
    i16 valid;  // non-zero when the record may be shown and used
};

// The tracks the front end offers: the track-list entries before the first one
// not flagged as used.
struct TrackSelection {
    i16 usableTracks = 0;
    i16 shownTrack = 0;          // the track screen's track before it is taken
    i16 trackBeforeChampionship = -1; // restored when game type 3 is left; -1 none
};

// A local player's set-up being edited, with the model and track it belongs to
// (-1 when none has been read yet), and the set-up as its file last held it:
// only a set-up that differs from it was edited, and only an edited one is
// written, so a copy the player never touched cannot overwrite the file.
struct EditedSetup {
    CarSetup setup{};
    CarSetup asFiled{};
    i16 model = -1;
    i16 track = -1;
};

enum : i16 { FRONT_END_LEAVE = 0, FRONT_END_RACE = 1 };

// Its initial values are the state the program starts with.
struct FrontEndStateRecord {
    u8 inRace = 0;     // the menus run as the in-race menu
    u8 quit = 0;       // a quit item asked the loop to end
    i16 result = 0;    // FRONT_END_LEAVE or FRONT_END_RACE
    ChampionshipRecord championship{};
    RaceResultsRecord results{};   // the last race's results
    StoredResultsValidity resultsValid{};
    RaceResultsRecord grid{};      // the grid, kept as a qualifying result
    StoredResultsValidity gridValid{};
    TrackSelection tracks{};
    EditedSetup setups[2]{};       // local players 0 and 1
};
extern FrontEndStateRecord FrontEnd;

// Back to the state the program starts with (for a process that runs the
// front end more than once, such as a test run): nothing stored, no set-ups
// read, round 0.
void ResetFrontEndState();
