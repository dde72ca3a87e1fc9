// Stand-ins until the network race arrives (Net 2): no session, no remote
// command and no record from another machine.
#include "game/shell/network_game.h"
#include "game/shell/pending_shell.h"
#include "game/shell/pending_startup.h"

u16 IpxSyncCheck;
u16 SyncErrorFlag;

i16 ResetNetSession() { return 1; }
i16 InitNetPlayerList(i16) { return 0; }
u16 NetGetRemoteCommand(u16) { return 0xFFFF; }
i16 NetSendSyncRecord(const NetSyncRecord *) { return -1; }
const NetSyncRecord *NetReceivedSync(u16) { return nullptr; }

// The front end's calls: the network record cleared, the network layer closed,
// the settings kept before a network game put back.
void ResetNetworkGame() { NotePendingCall("ResetNetworkGame"); }
void FENetworkClose() { NotePendingCall("FENetworkClose"); }
void LoadPreNetConfig() { NotePendingCall("LoadPreNetConfig"); }
