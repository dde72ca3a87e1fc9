// A race loaded inside a benchmark: the generated data set opened as the game
// opens it, its cars, and a loop hook that runs the benchmark with the world
// open before the race ends. The benchmark program's own system is closed
// meanwhile and reopened afterwards.
#pragma once
#include <functional>
#include "engine/core/qtypes.h"

// How the race is set up; the defaults are the demo run of 24 computer cars.
struct BenchRace {
    const char *switches = "/c24";
    bool draw = true;   // whether the race loop draws its frames (false: the step only)
    bool demo = true;   // the demo run: every car driven by the computer
    bool sound = false; // the headless host reports a sound device
    i16 laps = 0;       // 0: as the switches leave them
    i16 raceType = -1;  // -1: as the switches leave it
    i16 players = 0;    // 0: as the switches leave them
};

// body runs once, after the race loop's first pass. False when the data set
// could not be written.
bool WithBenchRace(const std::function<void()> &body, bool draw = true);
bool WithBenchRace(const BenchRace &race, const std::function<void()> &body);
// pass runs after every pass of the race loop (stepped: the world moved in it)
// until it returns true, which ends the race.
bool WithBenchRacePasses(const BenchRace &race, const std::function<bool(bool stepped)> &pass);
