// Numbers of the front end's message texts (module 1, "d\OW\text\<language>1.mss",
// counted from 0 without the empty lines): the names of the menu's choices, its
// fixed captions and formats, the lobby's texts and the credits.
#pragma once
#include "engine/core/qtypes.h"

enum : u16 {
    FT_YES = 0,               // a toggle that is on
    FT_NO = 1,                // a toggle that is off
    FT_UNNAMED_KEY = 2,       // every key name before the language's names
    FT_QUIT_QUESTION = 3,     // the confirmation of a quit
    FT_PRESS_CONTROL = 4,     // a binding waiting for its input
    FT_RACE_DISTANCE = 5,     // the laps choice 666
    FT_RIDER_NAME_FORMAT = 6, // a driver name left empty, signature "d"
    FT_TEAM_NAME_FORMAT = 7,  // a team name left empty, signature "d"
    FT_ONE_PLAYER = 8,
    FT_TWO_PLAYERS = 9,
    FT_DIFFICULTY_0 = 10,     // to 15
    FT_GAME_TYPE_0 = 16,      // to 19
    FT_CONTROLLER_0 = 20,     // to 25
    FT_DETAIL_0 = 26,         // to 28
    FT_COLOUR_DEPTH_0 = 29,   // to 31
    FT_FOG_0 = 32,            // off, on, by the track's chance
    FT_OPTIMISATION_0 = 35,   // to 40
    FT_TYRE_0 = 41,           // to 44
    FT_DEVICE_0 = 45,         // none, mouse, key, joystick, gamepad
    FT_LOBBY_TITLE_0 = 50,    // inactive, connected, joining, hosting, joined,
                              // searching, enquired, started, bad status
    FT_LOBBY_HOST = 59,
    FT_LOBBY_START = 60,
    FT_LOBBY_LEAVE = 61,
    FT_LOBBY_JOIN = 62,
    FT_ROUND = 63,            // the championship race caption before its number
    FT_EVENT_TITLE = 64,      // the title line before the track's name
    FT_LOBBY_GAME = 65,       // "%s %d laps": the host's track name and laps
    FT_LOBBY_NO_GAME = 66,    // "No game information"
    FT_LOBBY_PLAYERS = 67,    // "%d players"
    FT_LOBBY_ABANDONED = 68,  // the last game's settings exchange did not finish
    FT_ALL_CARS = 69,         // the cars drawn setting 0: every car
    FT_NO_FINISH = 70,        // a results row of a car that did not finish
    FT_ROUND_OF = 71,         // the championship round and the rounds, "dd"
    FT_NEW_CHAMPIONSHIP = 72, // the confirmation of a new championship
    FT_RESULTS_TITLE = 73,    // the results pages' titles and column headings
    FT_GRID_TITLE = 74,
    FT_LEAGUE_TITLE = 75,
    FT_HEAD_POSITION = 76,
    FT_HEAD_DRIVER = 77,
    FT_HEAD_TIME = 78,
    FT_HEAD_BEST_LAP = 79,
    FT_HEAD_POINTS = 80,
    FT_NO_LAP_TIME = 81,      // a grid row of a car that set no lap time
    FT_CREDITS_FIRST = 100,   // pairs of lines up to an empty pair
};
constexpr u16 FT_DIFFICULTIES = 6, FT_GAME_TYPES = 4, FT_CONTROLLERS = 6;

// Reads module 1 unless it is already read (the key names and the menus both
// need it; the first to open reads it, CloseGame frees it).
void EnsureFrontTexts();
