// Named items exchanged in keyed pieces between the machines of a session:
// values, set-ups, the roster, the settings and the weather, and the
// introduction of a joining machine to the host.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_setup.h"

constexpr i32 NET_ITEM_PIECE_BYTES = 100;
constexpr u32 NET_ITEM_SENDS = 3;
constexpr u16 NET_ROSTER_CARS = 24;
constexpr u32 NET_NAME_ITEM_BYTES = 20;

// One car of the roster as "TEAM INFO" carries it.
struct NetRosterEntry {
    u32 number;
    char team[20];
    char first[20];
    char surname[20];
    u8 rest[24];
};
static_assert(sizeof(NetRosterEntry) == 88);
static_assert(sizeof(NetRosterEntry) * NET_ROSTER_CARS == 2112);

i32 NetSendData(u32 player, const char *key, const void *data, i32 length, u32 wait);
i32 NetBroadcastData(i32 players, const char *key, const void *data, i32 length, u32 wait);
// 0, or -1 when the player's machine or the host is gone or 120 s have passed.
i32 NetReceiveData(u32 player, const char *key, void *data, i32 length, u32 wait);
// Each piece once from every other player, into buffers indexed by player.
i32 NetReceiveFromAll(u32 firstPlayer, const char *key, void *const *buffers, i32 length, u32 wait);

void NetSendValue(u32 player, const char *key, u16 value);
void NetBroadcastValue(const char *key, u16 value);
i32 NetReceiveValue(const char *key, u16 *value);
i32 NetReceiveValueFromAll(const char *key, u16 *values);
void NetBroadcastWorkshop(const CarSetup *setups);
i32 NetReceiveWorkshop(CarSetup *setups);
void NetBroadcastTeamInfo(const NetRosterEntry *roster);
i32 NetReceiveTeamInfo(NetRosterEntry *roster);
void NetBroadcastGameInfo();
i32 NetReceiveGameInfo();
void NetBroadcastWeather(const u16 *values);
i32 NetReceiveWeather(u16 *values);

// 0 when the block's CRC-32 is expected, else -1.
i32 NetCheckBlock(const void *data, u32 length, u32 expected);
// A joining machine answers the host's "TRANSMIT": 0 / -1.
i32 NetIntroduce(const CarSetup *setup, const NetRosterEntry *roster);
// The host hears every other player's introduction: 0 / -1 ("Connection failed").
i32 NetCollectPlayers(NetRosterEntry *roster, CarSetup *setups);
void NetSynchCars();
// Checks the pipe with 7777 (8888 when it leads to this machine's own
// player), closing the pipes and waiting 800 ms between tries; nothing
// answers in this game, so after the tries it is -1.
i32 NetHandshake(u32 pipe, u32 tries);
