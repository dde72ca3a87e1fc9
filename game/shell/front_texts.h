// Numbers of the front end's message texts (module 1, "ENGLISH1.mss"), the
// counterpart of text_numbers.h for the menus.
#pragma once
#include "engine/core/qtypes.h"

enum : u16 {
    // 300..319: the network lobby's titles, choices and status lines.
    FT_LOBBY_INACTIVE = 300,
    FT_LOBBY_CONNECTED = 301,
    FT_LOBBY_JOINING = 302,
    FT_LOBBY_HOSTING = 303,
    FT_LOBBY_JOINED = 304,
    FT_LOBBY_SEARCHING = 305,
    FT_LOBBY_ENQUIRED = 306,
    FT_LOBBY_STARTED = 307,
    FT_LOBBY_BAD_STATUS = 308,
    FT_LOBBY_HOST = 309,
    FT_LOBBY_JOIN = 310,
    FT_LOBBY_START = 311,
    FT_LOBBY_LEAVE = 312,
    FT_LOBBY_GAME = 313,      // "%s %d laps": the host's track name and laps
    FT_LOBBY_NO_GAME = 314,   // "No game information"
    FT_LOBBY_PLAYERS = 315,   // "%d players"
    FT_NONE = 0xFFFF,         // no text: shown empty
};
