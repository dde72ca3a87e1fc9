// Writes the network game's records: a player's exchange record (the generated
// settings and the default set-up) and one frame's sync record as it travels.
#include <cstring>
#include <filesystem>
#include <string>
#include "game/shell/net_race.h"
#include "game/shell/network_game.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

bool WriteNetGame(const std::string &directory) {
    const std::string dir = directory + "/net";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    NetPlayerRecord record;
    memset(&record, 0, sizeof record);
    record.config = GeneratedGameConfig();
    record.config.CheckSum = GameConfigCrc(&record.config);
    SetDefaultCarSetup(&record.setup);
    bool ok = WriteBytes(dir + "/record0.bin", &record, sizeof record);

    NetSyncRecord sync{};
    sync.steer = -1200;
    sync.brake = 0;
    sync.throttle = 4095;
    sync.flags = 0x41;
    sync.frameTicks = 4;
    sync.x = 0x80;
    sync.player = 1;
    u8 wire[SYNC_WIRE_BYTES];
    EncodeSyncRecord(&sync, wire);
    ok &= WriteBytes(dir + "/sync.bin", wire, sizeof wire);
    return ok;
}

DataGenerator reg("net/record0.bin", WriteNetGame);

} // namespace
