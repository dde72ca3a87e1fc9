// The race fuzz target's seed: the generated settings' race (cars, laps, kind,
// difficulty, grid places, model types, seed, fault switches, flags) in the
// 96-byte slice the target reads, raced at 4 ticks a pass.
#include <cstring>
#include <filesystem>
#include "game/shell/game_settings.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

bool WriteRaceSeed(const std::string &directory) {
    const GameConfigRecord settings = GeneratedGameConfig();
    const i16 cars = settings.Vehicles >= 1 && settings.Vehicles <= 24 ? settings.Vehicles : 24;
    u8 b[96] = {};
    b[0] = (u8)(cars - 1);
    b[1] = (u8)(settings.Laps >= 1 ? (settings.Laps - 1) % 5 : 0);
    b[2] = (u8)(settings.RaceType >= 0 ? settings.RaceType % 3 : 0);
    b[3] = (u8)settings.Difficulty;
    for (u32 k = 0; k < 24; ++k) b[4 + k] = (u8)(settings.Positions[k] >= 0 ? settings.Positions[k] % cars : 0);
    for (u32 k = 0; k < 16; ++k) b[28 + k] = settings.ModelTypes[k] == settings.ModelTypes[0] ? 0 : 1;
    memcpy(b + 44, &settings.RandomSeed, 4);
    b[48] = (u8)((settings.RFlagDamageFatal & 1) | (settings.RFlagSpinOffRoad & 1) << 1 | (settings.RFlagLoseRearWheel & 1) << 2);
    for (u32 k = 0; k < 8; ++k) b[50 + k] = 3;
    std::error_code ec;
    std::filesystem::create_directories(directory + "/seeds", ec);
    return WriteBytes(directory + "/seeds/race.bin", b, sizeof b);
}

DataGenerator reg("race seed", WriteRaceSeed);

} // namespace
