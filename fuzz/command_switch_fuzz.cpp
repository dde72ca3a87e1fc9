// Fuzz target: each line of the input as a command-line switch into the
// generated settings; the car count, the track and the grid must stay sound.
// Seeds: switches.txt
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "fuzz/fuzz_support.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tools/datagen/game_settings.h"

namespace {

// Copy made once at start-up; each input begins from it, so one input's switches do not carry over
// into the next.
GameConfigRecord Generated;

// Distinct slots below Vehicles, one for each car, must fill the grid: for 3 cars 2,0,1 passes,
// while 0,0,1 fails at the second 0.
bool GridIsPermutation(const GameConfigRecord &c) {
    bool seen[24] = {};
    for (i16 k = 0; k < c.Vehicles; ++k) {
        const i16 slot = c.Positions[k];
        if (slot < 0 || slot >= c.Vehicles || seen[slot]) return false;
        seen[slot] = true;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    GameConfig = GeneratedGameConfig();
    Generated = GameConfig;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    GameConfig = Generated;
    NumCars = GameConfig.Vehicles;
    const std::string text((const char *)data, size);
    size_t from = 0;
    // With <= an empty input still gives one empty line, and "a\n" gives "a" and then "".
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        // Settings are not restored between lines, so later switches act on what earlier ones
        // left.
        ParseCommandSwitches(line.c_str(), &GameConfig, 1);
        // Must come before the grid check, whose seen array has 24 entries.
        if (GameConfig.Vehicles < 1 || GameConfig.Vehicles > 24) abort();
        if (GameConfig.Track < 0 || GameConfig.Track > 16) abort();
        if (!GridIsPermutation(GameConfig)) abort();
        from = end + 1;
    }
    // Not part of GameConfig, so restoring that would not clear it.
    DemoMode = 0;
    ResetFuzzEngine();
    return 0;
}
