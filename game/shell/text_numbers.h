// Numbers of the game's message texts, by what they say.
#pragma once

// The loading screen's captions: the best lap's label, and the event title
// (the track's name, the time limit in minutes and the lap count: "sdd").
constexpr unsigned short TEXT_BEST_LAP_LABEL = 480;
constexpr unsigned short TEXT_EVENT_TITLE = 481;

// The handling model's messages (490..494): the radiator's.
constexpr unsigned short TEXT_ENGINE_OVERHEATING = 490;
