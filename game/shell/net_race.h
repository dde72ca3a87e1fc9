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
// 1 when the frame last sent lacks a record it never got (a peer lost or
// ended first, or a quit): the race must not step it, and ends.
u16 NetFrameHeld();
// The race stepped the frame last sent, leaving this state hash.
void NetFrameStepped(u32 hash);
const NetSyncRecord *NetReceivedSync(u16 player);
// Run as the race ends on this machine: it and the other machines still there
// tell each other the last frame each stepped, and all end on the earliest.
// That frame and the state hash this machine had after it (0 when no longer
// kept) are printed and kept.
void NetLeaveRace();
u32 NetRaceEndFrame();
u32 NetRaceEndHash();

// A sync record as it travels: steering, brake, throttle (i16 each,
// little-endian), flags, FrameTicks, the low byte of x and the player.
constexpr u32 SYNC_WIRE_BYTES = 10;
constexpr u32 SYNC_TABLE_PLAYERS = 12;
typedef u8 SyncWireTable[SYNC_TABLE_PLAYERS][SYNC_WIRE_BYTES];
static_assert(sizeof(SyncWireTable) == 120);
// Bits of the flag byte the race's sync flag word adds to the car's.
constexpr u8 SYNC_WORD_BITS = 0x84;
// The end record: a machine's last stepped frame (u32, little-endian), its
// player number, and a bit per player whose end record it holds.
constexpr u32 NET_END_WIRE_BYTES = 8;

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
// Whether the race stopped waiting: a peer lost or ended first, or a quit.
u16 NetRacePeerLost();

// The replay player's hook, run at every replay step: nothing to exchange.
void NetPlayBackHook();
