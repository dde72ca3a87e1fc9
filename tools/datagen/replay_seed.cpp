// The replay file's seed: a recording for the generated settings with six
// cars (car 0 the user's, five computer cars) in a race of one lap, one frame
// recorded, refresh images zeroed and no race state.
#include <cstring>
#include <filesystem>
#include <vector>
#include "game/presentation/replay.h"
#include "game/race/car_control.h"
#include "game/shell/game_settings.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

struct Out {
    std::vector<unsigned char> bytes;
    void Put(const void *data, size_t size) {
        const unsigned char *p = (const unsigned char *)data;
        bytes.insert(bytes.end(), p, p + size);
    }
    void Tag(const char *tag) { Put(tag, 4); }
    template <typename T> void Value(T v) { Put(&v, sizeof v); }
    void Zeros(size_t size) { bytes.insert(bytes.end(), size, 0); }
};

bool WriteReplaySeed(const std::string &directory) {
    GameConfigRecord settings = GeneratedGameConfig();
    constexpr i16 cars = 6;
    settings.Vehicles = cars;
    settings.Laps = 1;
    const u32 frames = PlayBackRingFrames(1);
    Out o;
    o.Tag("DATA");
    o.Put(&settings, sizeof settings);
    o.Tag("CARS");
    o.Value(cars);
    o.Tag("FRME");
    o.Value((u16)1);
    o.Tag("REFR");
    o.Value((u16)1);
    o.Tag("PBRF");
    o.Value((u32)0);
    o.Value((u32)0);
    o.Tag("IIND");
    o.Value((u32)1);
    o.Value((u32)0);
    o.Tag("MARK");
    for (u16 k = 0; k < 6; ++k) o.Value((u32)PB_UNSET);
    o.Tag("TYPE");
    for (i16 car = 0; car < cars; ++car) o.Value((u16)(car == 0 ? CAR_USER : CAR_AUTO));
    o.Tag("GLOB");
    o.Value(frames * (u32)sizeof(PBGlobal));
    PBGlobal first{};
    first.FrameTicks = 4;
    first.Refresh = 1;
    first.RaceClock = 1144;
    o.Put(&first, sizeof first);
    o.Zeros((frames - 1) * sizeof(PBGlobal));
    o.Tag("USRI");
    o.Zeros(frames * sizeof(PlayBackInput));
    o.Tag("USRR");
    o.Zeros(sizeof(UserRefresh));
    o.Tag("AUTR");
    o.Zeros((cars - 1) * sizeof(AutoRefresh));
    o.Tag("RACE");
    o.Value((u32)0);
    o.Tag("ENDS");
    std::error_code ec;
    std::filesystem::create_directories(directory + "/replay", ec);
    return WriteBytes(directory + "/replay/seed.pbf", o.bytes.data(), o.bytes.size());
}

DataGenerator reg("replay seed", WriteReplaySeed);

} // namespace
