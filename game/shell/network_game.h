// The network game of the front end: the lobby's state machine, the exchange of
// every player's settings before a network race, and the per-frame exchange of
// controls that keeps the machines of a network race in step.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"
#include "game/shell/game_settings.h"

// Lobby states; NetworkStatusName shows these names.
enum : i32 {
    NGS_Inactive = 0,
    NGS_Connected = 1,
    NGS_Hosting = 2,
    NGS_Joined = 3,
    NGS_Enquired = 4,
    NGS_HostedGameStarted = 5,
    NGS_JoinedGameStarted = 6,
    NGS_NoRequest = 7,  // wanted: nothing asked for
};

// A session holds up to 12 members (enquirers need room); a game races at most 8.
constexpr u32 NETWORK_SESSION_PLAYERS = 12;
constexpr i16 NETWORK_GAME_PLAYERS = 8;
constexpr u32 NETWORK_NAME_BYTES = 32;

struct NetworkGameRecord {
    i32 status;
    i32 wanted;
    i16 players;
    char names[NETWORK_SESSION_PLAYERS][NETWORK_NAME_BYTES];
    u32 hints;       // bit 0 player list and game information, 1 started, 2 host gone
    i16 hintTrack;
    i16 hintLaps;
    u16 hostGone;    // the host-gone flag of the last poll
    u16 pollCountdown;
    u16 enquireFails;
    u16 enquireGoods;
    u16 enquirePolls;
};
extern NetworkGameRecord NetworkGame;

// One lobby choice: a module-1 text and the wanted status it sets (7 when empty).
struct LobbyChoice {
    u16 text;
    i32 wanted;
};
struct LobbyRow {
    u16 title;
    LobbyChoice choice[2];
};
// The lobby's row for the current status (joining, searching and started
// have rows of their own).
const LobbyRow *LobbyRowFor(const NetworkGameRecord *game);

// The lobby (one step toward wanted per poll).
i32 ChangeNetworkStatus();
i32 PollNetworkGame(i32 x, i32 y);
i32 PollEnquiredGame();
void NetworkGameClose();
void FENetworkClose();
void NetworkConnect();
u16 TryToGetNetGameHints();
void RefreshNetPlayers();
i32 NetworkStatusName(i32 status, const char *prefix, i32 x, i32 y);
void DrawLobbyStatus(i32 x, i32 y);
void ResetNetworkGame();
// A started game whose exchange was abandoned: the lobby reconnects and says
// so until a game is hosted or joined again.
void NoteNetworkGameAbandoned();
bool NetworkGameAbandonedShown();
// Set when the front end opens: the first connect starts from status 0.
extern u16 NetworkFirstUse;

// A player's settings and active set-up as exchanged before a network race.
struct NetPlayerRecord {
    u32 reserved;
    GameConfigRecord config;
    CarSetup setup;
};
static_assert(sizeof(NetPlayerRecord) == 2340);

// The pre-race exchange; 0, or -1 when it was abandoned (the network closed).
i16 SetUpNetworkGame();
i32 SendChunked(u32 player, const char *key, const void *data, i32 length, u32 wait);
i32 SendChunkedToAll(const char *key, const void *data, i32 length, u32 wait);
// 0, or -1 after 1,000 failed receives, or when the player's machine or the
// host is gone or 120 s have passed (outside the exchange, from this call).
i32 ReceiveChunked(u32 player, const char *key, void *data, i32 length, u32 wait);
// One block from each of the first count - 1 players of the list, block i
// from players[i]; 0, or -1 as soon as one does not arrive.
i32 ReceiveChunkedFromAll(const u16 *players, const char *key, void *const *blocks, i32 length,
                          u32 wait, i32 count);
// The one-byte start signal, chunked under "SendNow", to one player and from one.
i32 SendStartSignal(u32 player, u32 wait);
i32 ReceiveStartSignal(u32 player, u32 wait);
void MergeNetPlayerConfigs(GameConfigRecord *config, NetPlayerRecord *records, i16 players,
                           i16 local);
// Bounds what came off the wire before it is merged.
void ValidateNetPlayerRecord(NetPlayerRecord *record, i16 players);
i16 SaveNetPlayerConfigs(const char *basePath, const NetPlayerRecord *records, i16 players);
i16 MakeNetConfigName(const char *basePath, u16 player, char *out);
// Settings files are named base path, name, player number from now on; null
// or empty brings back the standard names. 0, or -1 for a name too long.
i16 SetNetConfigName(const char *name);
// A player's settings file read back: 0, or -1 for a player beyond 8 or a file
// missing or damaged (the settings then stay as they were).
i16 LoadNetPlayerSettings(const char *basePath, GameConfigRecord *settings, u16 player);
// The settings and the player's set-up file (the default set-up without one).
i16 LoadNetPlayerConfig(const char *basePath, NetPlayerRecord *record, u16 player);
void SavePreNetConfig();
void LoadPreNetConfig();
