// Numbers of the front end's message texts (module 1, "d\OW\text\<language>1.mss",
// counted from 0 without the empty lines): the network lobby's.
#pragma once
#include "engine/core/qtypes.h"

enum : u16 {
    FT_LOBBY_TITLE_0 = 50,    // inactive, connected, joining, hosting, joined,
                              // searching, enquired, started, bad status
    FT_LOBBY_HOST = 59,
    FT_LOBBY_START = 60,
    FT_LOBBY_LEAVE = 61,
    FT_LOBBY_JOIN = 62,
    FT_LOBBY_GAME = 65,       // "%s %d laps": the host's track name and laps
    FT_LOBBY_NO_GAME = 66,    // "No game information"
    FT_LOBBY_PLAYERS = 67,    // "%d players"
};
