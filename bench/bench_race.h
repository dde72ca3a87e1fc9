// A race loaded inside a benchmark: the generated data set opened as the game
// opens it, 24 computer cars, and a loop hook that runs the body once with
// the world open before the race ends. The benchmark program's own system is
// closed meanwhile and reopened afterwards.
#pragma once
#include <functional>

// draw: whether the race loop draws its frames (0 leaves only the step).
// False when the data set could not be written.
bool WithBenchRace(const std::function<void()> &body, bool draw = true);
