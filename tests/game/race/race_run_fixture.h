// Fixture of the tests that run a whole race in the process: the generated
// data set opened as the game opens it, 8 computer cars, and a loop hook that
// drives the virtual clock by a schedule and notes every stepped frame.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "tests/support/fixture.h"

struct SteppedFrame {
    u16 ticks;
    u32 clock;
    u16 randomIndex;
    u16 framesPerSecond;
    u32 hash;
};

class RaceRunTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the console has shown since the last call.
    std::string Shown();
    // Runs one event of passes passes: before each pass the clock moves on by
    // the schedule's next entry (cycled); each runs after every pass with its
    // number (1 up) and whether the world stepped.
    i16 Race(i32 passes, std::vector<u32> schedule = {4},
             std::function<void(i32 pass, bool stepped)> each = {});
    // Runs a race of one pass and calls check once, in that pass, with the
    // world open.
    void InWorld(const std::function<void()> &check);
    // Races the cars over the track OpenRaceTrack left open instead of
    // loading the whole event.
    bool onOpenTrack = false;
    // Runs once when the loop starts, before the first pass (null: nothing).
    std::function<void()> atStart;
    // The frames the last Race stepped.
    std::vector<SteppedFrame> frames;
    i32 loopFrames = 0;
    u64 baseline = 0;

  private:
    static i32 Hook(bool stepped);
    static void Advance();
    i32 passes = 0, limit = 0;
    size_t next = 0;
    std::vector<u32> schedule;
    std::function<void(i32, bool)> each;
};
