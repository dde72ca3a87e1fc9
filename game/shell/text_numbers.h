// Numbers of the game's message texts, by what they say.
#pragma once

// The loading screen's captions: the best lap's label, and the event title
// (the track's name, the time limit in minutes and the lap count: "sdd").
constexpr unsigned short TEXT_BEST_LAP_LABEL = 480;
constexpr unsigned short TEXT_EVENT_TITLE = 481;

// The race world's messages: catching the chased car, collecting a bonus.
constexpr unsigned short TEXT_CAUGHT_CHASE_CAR = 482;
constexpr unsigned short TEXT_BONUS = 483;
