// The exchange before a network race: the host collects every player's
// settings and set-up, sends them all to everyone, and each machine merges them
// into one race configuration and stores the files the race event loads.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/network_game.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/structure_file.h"
#include "game/track/track_list.h"
#include "platform/host/host.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

namespace {

// Runs the settings exchange before a network race over pipes on which a message may get lost.
// SetUpNetworkGame starts the time limit and calls RunExchange, which acts as Master on the host
// and as Slave elsewhere; both fill X.records, indexed by player number with the host at 0.
// MergeNetPlayerConfigs then builds GameConfig from the records, and SaveNetPlayerConfigs writes
// them out. Data travels in repeated, keyed chunks. The receive loops poll GiveUp, and its
// X.abandoned flag is how the two void roles report failure.
constexpr i32 CHUNK_BYTES = 200;
constexpr u32 CHUNK_SENDS = 5;
constexpr u32 CHUNK_GAP_MS = 100;
constexpr u32 RECEIVE_FAILURES = 1000;
constexpr u32 ACK_SENDS = 10;
constexpr u32 EXCHANGE_LIMIT_MS = 120000;
constexpr u32 HOST_LOST = 0x4;
constexpr u32 KEY_BYTES = 16;
constexpr i16 MAX_VEHICLES = 24;
constexpr i16 MAX_LAPS = 666;
constexpr i16 MAX_MODELS = 32;
constexpr u8 MAX_VIEWS = 22;

constexpr u8 START_SIGNAL = 1;

struct ExchangeState {
    NetPlayerRecord records[NETWORK_GAME_PLAYERS];
    u32 start;
    bool abandoned;
    bool running; // inside SetUpNetworkGame: its waits share one limit
    i16 windowState;
    // The stem of the settings files' names; empty for the standard names.
    char configName[SHELL_NAME_BYTES];
};
ExchangeState X;

u32 NowMs() { return (u32)(CurrentHost()->clockMicroseconds() / 1000); }

// Every wait of the exchange ends here when it must not go on: a machine that
// is gone, a host that is gone, or an exchange that has taken too long.
bool GiveUp(u32 player) {
    if (X.abandoned) return true;
    X.windowState = PlenWindowsMaintenance(X.windowState);
    // The time test below subtracts unsigned values, so it holds when the millisecond count wraps:
    // a start of 4294967000 and a clock of 704 give 1000.
    const u16 pipe = PipeForPlayer(player);
    if (pipe == NO_PIPE || PipeIsDead(pipe) || (WGetNetworkStatus(nullptr) & HOST_LOST) ||
        NowMs() - X.start > EXCHANGE_LIMIT_MS)
        X.abandoned = true;
    return X.abandoned;
}

// A wait outside the exchange starts a limit of its own.
void BeginWaits() {
    // Within the exchange the start time stays as it is; resetting it for each block would let the
    // exchange outlast its limit.
    if (X.running) return;
    X.start = NowMs();
    X.abandoned = false;
}

void ChunkKey(char *out, const char *key, i32 offset) { snprintf(out, KEY_BYTES, "%s%d", key, offset); }

void SendSignal(u32 player, const char *key, u32 times) {
    for (u32 i = 0; i < times; ++i) {
        SendPipe(PipeForPlayer(player), key, nullptr, 0);
        Wait(CHUNK_GAP_MS);
    }
}

// Waits for a key without data from the player, asking again each wait.
i32 ReceiveSignal(u32 player, const char *key, u32 wait) {
    while (ReceivePipe(PipeForPlayer(player), key, nullptr, 0, wait) != 0)
        if (GiveUp(player)) return -1;
    return 0;
}

void OwnRecord(NetPlayerRecord *record) {
    memset(record, 0, sizeof *record);
    record->config = GameConfig;
    CopyCarSetup(UpdateActiveCarSetup(0, 0), &record->setup);
}

// Counts the used entries up to the first unused one: with 0 to 4 used, 5 unused and 6 used the
// result is 5. A track number below the result names a used entry.
i16 UsableTracks() {
    i16 n = 0;
    while (n < (i16)TRACK_LIST_ENTRIES && (TrackList[n].Flags & TRACK_ENTRY_USED)) ++n;
    return n;
}


// Picks one of the eight separate name fields by player number, 0 to 7. The pointer leads into c,
// so writing through it changes the record.
char *PlayerName(GameConfigRecord *c, i16 entry) {
    char *const names[NETWORK_GAME_PLAYERS] = {c->HumanPlayerName1, c->HumanPlayerName2, c->HumanPlayerName3,
                                               c->HumanPlayerName4, c->HumanPlayerName5, c->HumanPlayerName6,
                                               c->HumanPlayerName7, c->HumanPlayerName8};
    return names[entry];
}

// Works in two passes: first it asks the other players one after another for their records, then
// it sends all records, its own included, to everybody. An early return leaves X.abandoned set for
// RunExchange to see.
void Master(i16 players) {
    char key[KEY_BYTES];
    for (i16 i = 1; i < players; ++i) {
        for (;;) {
            // Sent as often as a chunk: one lost request would leave both
            // machines waiting until the exchange gives up.
            for (u32 k = 0; k < CHUNK_SENDS; ++k) SendPipe(PipeForPlayer((u32)i), "REQ01", nullptr, 0);
            if (ReceiveChunked((u32)i, "GND", &X.records[i], sizeof(NetPlayerRecord), 1000) == 0) break;
            if (GiveUp((u32)i)) return;
        }
        Printf("Received data from Player %d\n", i);
        SendSignal((u32)i, "GOTREQ01", ACK_SENDS);
    }
    Printf("Sending data to all...\n");
    OwnRecord(&X.records[0]);
    for (i16 i = 0; i < players; ++i) {
        Printf("Sending chunk %d\n", i);
        // Entry j stands for player j + 1, since the host does not acknowledge itself. With four
        // players the block is sent again until count reaches 3.
        u8 acknowledged[NETWORK_GAME_PLAYERS] = {};
        i16 count = 0;
        char block[KEY_BYTES];
        snprintf(block, sizeof block, "PCKT%d", i);
        snprintf(key, sizeof key, "GOTPCKT%d", i);
        while (count < players - 1) {
            SendChunkedToAll(block, &X.records[i], sizeof(NetPlayerRecord), 1000);
            for (i16 j = 0; j < players - 1; ++j) {
                if (acknowledged[j]) continue;
                if (ReceivePipe(PipeForPlayer((u32)j + 1), key, nullptr, 0, 100) == 0) {
                    Printf("Slave has acknowledged receipt of data chunk..\n");
                    acknowledged[j] = 1;
                    ++count;
                } else if (GiveUp((u32)j + 1)) {
                    return;
                }
            }
        }
    }
    Printf("sent all info to other players.  ok=%d.\n", 1);
}

// Mirrors Master: waits for the request, repeats its own record until the host confirms it, then
// collects one record per player. Its own comes back too and replaces the local copy, so the merge
// works on what the host sent out.
void Slave(i16 players, i16 local) {
    OwnRecord(&X.records[local]);
    if (ReceiveSignal(0, "REQ01", 1000) != 0) return;
    Printf("Master has requested...\n");
    for (;;) {
        SendChunked(0, "GND", &X.records[local], sizeof(NetPlayerRecord), 1000);
        if (ReceivePipe(PipeForPlayer(0), "GOTREQ01", nullptr, 0, 500) == 0) break;
        if (GiveUp(0)) return;
    }
    Printf("Master has sent and acknowledged receipt of my data...\n");
    u8 received[NETWORK_GAME_PLAYERS] = {};
    i16 count = 0;
    while (count < players) {
        for (i16 i = 0; i < players; ++i) {
            if (received[i]) continue;
            char block[KEY_BYTES];
            snprintf(block, sizeof block, "PCKT%d", i);
            if (ReceiveChunked(0, block, &X.records[i], sizeof(NetPlayerRecord), 1000) != 0) {
                if (GiveUp(0)) return;
                continue;
            }
            received[i] = 1;
            ++count;
            Printf("Received data for player %d\n", i);
            char key[KEY_BYTES];
            snprintf(key, sizeof key, "GOTPCKT%d", i);
            SendSignal(0, key, ACK_SENDS);
        }
    }
}

// Shared exit for a failed exchange: closes the network, clears Multiplayer and supplies the -1
// that SetUpNetworkGame returns.
i16 Abandon() {
    Printf("Network exchange abandoned\n");
    FENetworkClose();
    GameConfig.Multiplayer = 0;
    return -1;
}

i16 WriteConfig(const char *name, const GameConfigRecord *config) {
    GameConfigRecord copy = *config;
    copy.CheckSum = GameConfigCrc(&copy);
    return WriteTextStructure(GameConfigFields, &copy, name);
}

void PreNetName(char *out) {
    // For C:\GAME the name is C:\GAME\PreNet.cfg, for an empty path just PreNet.cfg. The test for
    // n == 0 comes first because the index n - 1 needs at least one character.
    const size_t n = strlen(FrontEndHdPath);
    // An empty directory is the current one, not the root.
    const bool ends = n == 0 || FrontEndHdPath[n - 1] == '\\';
    MakeShellFileName(out, "%s%sPreNet.cfg", FrontEndHdPath, ends ? "" : "\\");
}

} // namespace

// Sends each chunk under the key followed by its offset: 450 bytes under GND go as GND0 and GND200
// with 200 bytes and GND400 with 50. The result is 0 whether or not a copy arrives, so arrival has
// to be confirmed by a separate signal.
i32 SendChunked(u32 player, const char *key, const void *data, i32 length, u32) {
    char tag[KEY_BYTES];
    const u16 pipe = PipeForPlayer(player);
    for (i32 offset = 0; offset < length; offset += CHUNK_BYTES) {
        const i32 n = length - offset < CHUNK_BYTES ? length - offset : CHUNK_BYTES;
        ChunkKey(tag, key, offset);
        for (u32 k = 0; k < CHUNK_SENDS; ++k) SendPipe(pipe, tag, (const u8 *)data + offset, n);
        Wait(CHUNK_GAP_MS);
    }
    return 0;
}

// Uses the same keys and chunk sizes as SendChunked, so ReceiveChunked reads either.
i32 SendChunkedToAll(const char *key, const void *data, i32 length, u32) {
    char tag[KEY_BYTES];
    for (i32 offset = 0; offset < length; offset += CHUNK_BYTES) {
        const i32 n = length - offset < CHUNK_BYTES ? length - offset : CHUNK_BYTES;
        ChunkKey(tag, key, offset);
        for (u32 k = 0; k < CHUNK_SENDS; ++k) SendPipeToAll(0, tag, (const u8 *)data + offset, n);
        Wait(CHUNK_GAP_MS);
    }
    return 0;
}

// Takes the chunks strictly in offset order and needs the sender's key and length. They go
// straight into data, so a result of -1 can leave it partly filled. failures counts over the whole
// block, not per chunk.
i32 ReceiveChunked(u32 player, const char *key, void *data, i32 length, u32 wait) {
    char tag[KEY_BYTES];
    u32 failures = 0;
    BeginWaits();
    for (i32 offset = 0; offset < length; offset += CHUNK_BYTES) {
        const i32 n = length - offset < CHUNK_BYTES ? length - offset : CHUNK_BYTES;
        ChunkKey(tag, key, offset);
        while (ReceivePipe(PipeForPlayer(player), tag, (u8 *)data + offset, n, wait) != 0) {
            if (++failures >= RECEIVE_FAILURES || GiveUp(player)) return -1;
        }
    }
    return 0;
}

// Car, view and track numbers out of range become 0, while vehicles and laps move to the nearest
// limit. MergeNetPlayerConfigs relies on this when it uses a car number as an index.
void ValidateNetPlayerRecord(NetPlayerRecord *record, i16 players) {
    GameConfigRecord &c = record->config;
    EndSettingsTexts(&c);
    for (i16 &car : c.PlayerCars)
        if (car < 0 || car >= MAX_MODELS) car = 0;
    for (u8 &view : c.CameraView)
        if (view >= MAX_VIEWS) view = 0;
    const i16 tracks = UsableTracks();
    if (c.Track < 0 || c.Track >= tracks) c.Track = 0;
    const i16 least = players < 1 ? 1 : players;
    // The upper limit is applied before the lower one. With four players, 30 vehicles become 24
    // and 2 become 4.
    if (c.Vehicles > MAX_VEHICLES) c.Vehicles = MAX_VEHICLES;
    if (c.Vehicles < least) c.Vehicles = least;
    if (c.Laps < 1) c.Laps = 1;
    if (c.Laps > MAX_LAPS) c.Laps = MAX_LAPS;
    if (c.NetPlayers < 0 || c.NetPlayers > NETWORK_GAME_PLAYERS) c.NetPlayers = players;
}

// Starts from the host's settings, then fills entry i of the per-player arrays from player i's
// record. There the player's own choices are in entry 0, except for the car, whose number is in
// PlayerCars[8].
void MergeNetPlayerConfigs(GameConfigRecord *config, NetPlayerRecord *records, i16 players,
                           i16 local) {
    if (players < 1 || players > NETWORK_GAME_PLAYERS || local < 0 || local >= players) return;
    for (i16 i = 0; i < players; ++i) ValidateNetPlayerRecord(&records[i], players);
    *config = records[0].config;
    for (i16 i = 0; i < players; ++i) {
        GameConfigRecord &p = records[i].config;
        const i16 car = p.PlayerCars[8];
        // The chosen car's types move to entry i, so the car number becomes i too. If player 2
        // chose car 5, ModelTypes[2] takes that record's ModelTypes[5] and PlayerCars[2] becomes
        // 2.
        config->PlayerCars[i] = i;
        config->ModelTypes[i] = p.ModelTypes[car];
        config->DriverModelTypes[i] = p.DriverModelTypes[car];
        memcpy(PlayerName(config, i), p.HumanPlayerName1, NETWORK_NAME_BYTES);
        config->CameraView[i] = p.CameraView[0];
        config->ManualGearBox[i] = p.ManualGearBox[0];
        config->RaceLine[i] = p.RaceLine[0];
        config->AutoBrake[i] = p.AutoBrake[0];
        config->SteeringAssist[i] = p.SteeringAssist[0];
        config->UseHelp[i] = p.UseHelp[0];
        config->UseMirrors[i] = p.UseMirrors[0];
        config->DisplayPanelStatus[i] = p.DisplayPanelStatus[0];
    }
    // Each machine keeps its own display and control choices.
    KeepOwnChoices(config, records[local].config);
}

// count includes this machine, so one entry fewer is read: a count of 4 receives from players[0]
// to players[2], each into the block with the same index.
i32 ReceiveChunkedFromAll(const u16 *players, const char *key, void *const *blocks, i32 length,
                          u32 wait, i32 count) {
    if (!players || !blocks) return -1;
    for (i32 i = 0; i + 1 < count && i < NETWORK_GAME_PLAYERS; ++i)
        if (!blocks[i] || ReceiveChunked(players[i], key, blocks[i], length, wait) != 0) return -1;
    return 0;
}

i32 SendStartSignal(u32 player, u32 wait) {
    const u8 signal = START_SIGNAL;
    return SendChunked(player, "SendNow", &signal, 1, wait);
}

i32 ReceiveStartSignal(u32 player, u32 wait) {
    u8 signal = 0;
    return ReceiveChunked(player, "SendNow", &signal, 1, wait);
}

// For player 3 the standard name ends in NETgame3.cfg. A stem set by SetNetConfigName replaces all
// of that, extension included, so the stem RACE gives RACE3.
i16 MakeNetConfigName(const char *basePath, u16 player, char *out) {
    if (X.configName[0]) return MakeShellFileName(out, "%s%s%d", basePath, X.configName, player);
    return MakeShellFileName(out, "%s%sgame%d.cfg", basePath, "NET", player);
}

// Null or an empty name brings back the standard names. A name too long for the field is refused,
// and the stem set before stays in force.
i16 SetNetConfigName(const char *name) {
    if (!name) name = "";
    if (strlen(name) >= sizeof X.configName) return -1;
    strcpy(X.configName, name);
    return 0;
}

i16 LoadNetPlayerSettings(const char *basePath, GameConfigRecord *settings, u16 player) {
    char name[SHELL_NAME_BYTES];
    if (!settings || player >= NETWORK_GAME_PLAYERS || MakeNetConfigName(basePath, player, name) != 0)
        return -1;
    // Read aside: a damaged or missing file leaves the settings as they were.
    GameConfigRecord read{};
    if (ReadTextStructure(GameConfigFields, &read, name) != 0 || read.CheckSum != GameConfigCrc(&read))
        return -1;
    *settings = read;
    return 0;
}

i16 LoadNetPlayerConfig(const char *basePath, NetPlayerRecord *record, u16 player) {
    if (!record) return -1;
    NetPlayerRecord read{};
    if (LoadNetPlayerSettings(basePath, &read.config, player) != 0) return -1;
    // As the race event does: the player's set-up file when there is one, else
    // the default set-up.
    SetDefaultCarSetup(&read.setup);
    char name[SHELL_NAME_BYTES];
    if (MakeNetCarSetupName(basePath, player, name) == 0) ReadCarSetup(name, &read.setup);
    *record = read;
    return 0;
}

// One failed file does not stop the others from being written; the result is -1 if any of them
// failed.
i16 SaveNetPlayerConfigs(const char *basePath, const NetPlayerRecord *records, i16 players) {
    i16 result = 0;
    char name[SHELL_NAME_BYTES];
    for (i16 i = 0; i < players && i < NETWORK_GAME_PLAYERS; ++i) {
        if (MakeNetConfigName(basePath, (u16)i, name) != 0 || WriteConfig(name, &records[i].config) != 0)
            result = -1;
        if (MakeNetCarSetupName(basePath, (u16)i, name) != 0 || WriteCarSetup(name, &records[i].setup) != 0)
            result = -1;
    }
    return result;
}

namespace {

// The exchange for the current status; SetUpNetworkGame's result.
i16 RunExchange() {
    memset(X.records, 0, sizeof X.records);
    const i16 players = GameConfig.NetPlayers;
    const bool master = NetworkGame.status == NGS_HostedGameStarted;
    const i16 local = master ? 0 : (i16)GetLocalPlayer();
    // Records, names and views are kept for 8 players.
    if (players < 2 || players > NETWORK_GAME_PLAYERS || local < 0 || local >= players)
        return Abandon();
    // Raised before either role copies GameConfig into its record, so the record sent out already
    // has room for every player: 6 players with 4 vehicles make 6.
    if (GameConfig.Vehicles < players) GameConfig.Vehicles = players;
    if (master)
        Master(players);
    else if (NetworkGame.status == NGS_JoinedGameStarted)
        Slave(players, local);
    else
        return Abandon();
    if (X.abandoned) return Abandon();
    // The merge has to come before the save, because it also brings the records into range in
    // place, and the files are written from them.
    MergeNetPlayerConfigs(&GameConfig, X.records, players, local);
    SaveNetPlayerConfigs(BasePath, X.records, players);
    Printf("Done Saving Network Player info\n");
    char name[SHELL_NAME_BYTES];
    if (MakeShellFileName(name, "%smunged.cfg", BasePath) == 0) WriteConfig(name, &GameConfig);
    WFlushPackets();
    return 0;
}

} // namespace

i16 SetUpNetworkGame() {
    X.start = NowMs();
    X.abandoned = false;
    X.running = true;
    const i16 result = RunExchange();
    X.running = false;
    return result;
}

// Keeps the settings for LoadPreNetConfig to bring back. It has to run before SetUpNetworkGame,
// whose merge overwrites GameConfig.
void SavePreNetConfig() {
    char name[SHELL_NAME_BYTES];
    PreNetName(name);
    WriteConfig(name, &GameConfig);
}

// Takes the saved settings over only when the file reads and its checksum matches; otherwise
// GameConfig keeps its values. Multiplayer is cleared in both cases.
void LoadPreNetConfig() {
    char name[SHELL_NAME_BYTES];
    PreNetName(name);
    GameConfigRecord saved;
    if (ReadTextStructure(GameConfigFields, &saved, name) == 0 && saved.CheckSum == GameConfigCrc(&saved))
        GameConfig = saved;
    GameConfig.Multiplayer = 0;
}
