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
    i16 usableTracks;
    i16 shownTrack;          // the track screen's track before it is taken
    i16 trackBeforeChampionship; // restored when game type 3 is left; -1 none
};

// A local player's set-up being edited, with the model and track it belongs to
// (-1 when none has been read yet).
struct EditedSetup {
    CarSetup setup;
    i16 model;
    i16 track;
};

enum : i16 { FRONT_END_LEAVE = 0, FRONT_END_RACE = 1 };

struct FrontEndStateRecord {
    u8 inRace;     // the menus run as the in-race menu
    u8 quit;       // a quit item asked the loop to end
    i16 result;    // FRONT_END_LEAVE or FRONT_END_RACE
    ChampionshipRecord championship;
    RaceResultsRecord results;   // the last race's results
    StoredResultsValidity resultsValid;
    RaceResultsRecord grid;      // the grid, kept as a qualifying result
    StoredResultsValidity gridValid;
    TrackSelection tracks;
    EditedSetup setups[2];       // local players 0 and 1
};
extern FrontEndStateRecord FrontEnd;

// Back to nothing stored: no results, no grid, no set-ups read, round 0.
void ResetFrontEndState();
