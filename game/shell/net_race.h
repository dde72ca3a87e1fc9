// The network race's own state: the hooks the race loop calls, and the
// lockstep exchange of every car's controls, one record per player per frame.
#pragma once
#include "engine/core/qtypes.h"
#include "platform/net_pipes.h"

// 1 during a network race.
extern i16 NetRaceFlag;

// The record each player sends every frame of a network race.
struct NetSyncRecord {
    i16 steer, brake, throttle;
    u8 flags;
    u8 x;
    u16 frameTicks;
    u8 player;
    u8 pad;
};
static_assert(sizeof(NetSyncRecord) == 12);
extern u16 IpxSyncCheck;
extern u16 SyncErrorFlag;
i16 ResetNetSession();
i16 InitNetPlayerList(i16 players);
u16 NetGetRemoteCommand(u16 command);
i16 NetSendSyncRecord(const NetSyncRecord *record);
const NetSyncRecord *NetReceivedSync(u16 player);
// Tells the other machines this one has left the race; run as the loop ends.
void NetLeaveRace();

// A sync record as it travels: steering, brake, throttle (i16 each,
// little-endian), flags, FrameTicks, the low byte of x and the player.
constexpr u32 SYNC_WIRE_BYTES = 10;
constexpr u32 SYNC_TABLE_PLAYERS = 12;
typedef u8 SyncWireTable[SYNC_TABLE_PLAYERS][SYNC_WIRE_BYTES];
static_assert(sizeof(SyncWireTable) == 120);
// Bits of the flag byte the race's sync flag word adds to the car's.
constexpr u8 SYNC_WORD_BITS = 0x84;
// A FrameTicks of 0 says the sender has left the race.
constexpr u8 SYNC_LEFT = 0;

void EncodeSyncRecord(const NetSyncRecord *record, u8 *wire);
void DecodeSyncRecord(const u8 *wire, NetSyncRecord *record);

// The frame the next NetSendSyncRecord sends (1 for the first).
u32 NetSyncFrame();
// The other players of the race in ascending order (at most 7): their count.
u16 NetOtherPlayers(u16 *out);
// Records refused because they named another player than their sender.
u32 NetSyncRefused();
// The tables: the last record sent and the last received, by player.
const SyncWireTable &NetSentTable();
const SyncWireTable &NetReceivedTable();
// Whether a peer was lost (no more waits in this race).
u16 NetRacePeerLost();

// The replay player's hook, run at every replay step: nothing to exchange.
void NetPlayBackHook();
