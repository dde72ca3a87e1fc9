// Routines of the shell and the network game that the race calls before
// they arrive (Shell 4, Net 2).
#pragma once
#include "engine/core/qtypes.h"

// Shell 4: the credits roll.
void OpenCredits();
void CloseCredits();
void DrawCredits();

// Shell 4: the results and league screens the menu's items open.
void DDisplayResults(i16 qualifying);
void DDisplayLeague();

// The engine network layer: pipes and the local player.
#include "platform/net_pipes.h"

// Net 2: the session and the in-race exchange.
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
