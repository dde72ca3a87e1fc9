// The replay fuzz target's seeds. A whole file: a recording for the generated
// settings with six cars (car 0 the user's, five computer cars) in a race of
// one lap, one frame recorded, refresh images zeroed and, as the file's
// layout allows, without the race's own state. And changes the target makes
// to the recording it makes of three cars (two computer cars, then the user's)
// over one lap: none at all, and a few in its frames, its inputs, each car's
// snapshot and the race's state.
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>
#include "game/presentation/replay.h"
#include "game/race/car_control.h"
#include "game/race/car_model.h"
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

// Where the chunks of the target's recording lie.
struct Layout {
    u32 glob, usri, usrr, autr, race;
};
Layout RecordingLayout() {
    constexpr u32 cars = 3, frames = 3600;  // one lap
    Layout l{};
    l.glob = 4 + sizeof(GameConfigRecord) + 6 + 6 + 6 + 12 + 12 + 28 + 4 + 2 * cars + 8;
    l.usri = l.glob + frames * sizeof(PBGlobal) + 4;
    l.usrr = l.usri + frames * sizeof(PlayBackInput) + 4;
    l.autr = l.usrr + sizeof(UserRefresh) + 4;
    l.race = l.autr + 2 * sizeof(AutoRefresh) + 8;
    return l;
}

// One change: the offset, the length, the bytes.
void Change(Out &o, u32 offset, const std::vector<unsigned char> &bytes) {
    o.Value(offset);
    o.Value((u8)bytes.size());
    o.Put(bytes.data(), bytes.size());
}

bool WriteChangeSeeds(const std::string &directory) {
    const Layout l = RecordingLayout();
    const u32 section = offsetof(CarControl, TrackSection), lap = offsetof(CarControl, Lap);
    Out none, frames, cars, race;
    Change(none, 0, {});
    Change(frames, l.glob + 3 * sizeof(PBGlobal), {0x0A, 0x00});
    Change(frames, l.usri + 10 * sizeof(PlayBackInput), {0x00, 0x08});
    Change(cars, l.autr + section, {0x6D, 0x00});
    Change(cars, l.autr + sizeof(AutoRefresh) + lap, {0x02, 0x00});
    Change(cars, l.usrr + section, {0x05, 0x00});
    Change(cars, l.usrr + sizeof(CarControl) + offsetof(CarModel, mass), {0x00, 0x06});
    Change(race, l.race, {0x01});
    return WriteBytes(directory + "/replay/changes_none.bin", none.bytes.data(), none.bytes.size()) &&
           WriteBytes(directory + "/replay/changes_frames.bin", frames.bytes.data(), frames.bytes.size()) &&
           WriteBytes(directory + "/replay/changes_cars.bin", cars.bytes.data(), cars.bytes.size()) &&
           WriteBytes(directory + "/replay/changes_race.bin", race.bytes.data(), race.bytes.size());
}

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
    o.Tag("ENDS");
    std::error_code ec;
    std::filesystem::create_directories(directory + "/replay", ec);
    return WriteBytes(directory + "/replay/seed.pbf", o.bytes.data(), o.bytes.size()) && WriteChangeSeeds(directory);
}

DataGenerator reg("replay seed", WriteReplaySeed);

} // namespace
