// Routines of the shell and the network game that the race calls before
// they arrive (Shell 2, Shell 4, Net 2).
#pragma once
#include "engine/core/qtypes.h"

// Shell 2: message texts and screen modes.
const char *GameText(u16 number);
// The text with the arguments put in, at most bytes with its NUL.
void FormatGameText(char *out, u32 bytes, u16 number, ...);
void SelectScreenMode(u16 race);
void SetDefaultScreenResolution();

// Shell 4: the credits roll.
void OpenCredits();
void CloseCredits();
void DrawCredits();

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

// Shell 2: the game's start-up in the current directory (the data set's):
// the system, game.cfg, 2D, 3D at the game's limits, the info records, the
// settings "magdemo", the track list and a 640 x 480 window. 0, or -1 with
// whatever opened closed again. CloseGame undoes it.
i16 OpenGame();
void CloseGame();
