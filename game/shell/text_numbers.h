// Numbers of the game's message texts, by what they say.
#pragma once

// The loading screen's captions: the best lap's label, and the event title
// (the track's name, the time limit in minutes and the lap count: "sdd").
constexpr unsigned short TEXT_BEST_LAP_LABEL = 480;
constexpr unsigned short TEXT_EVENT_TITLE = 481;
// Shown to all after a player's name while the player's car stands still too
// long in a race ("%s %s").
constexpr unsigned short TEXT_STATIONARY_WARNING = 479;
