// Stand-ins until the network race and the lobby arrive (Net 2): no session, no
// remote command, no record from another machine and a lobby that never moves.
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

// The lobby: the record, a status that never moves, and nothing to start.
NetworkGameRecord NetworkGame;
const LobbyRow *LobbyRowFor(const NetworkGameRecord *) {
    static const LobbyRow none = {0, {{0, NGS_NoRequest}, {0, NGS_NoRequest}}};
    return &none;
}
void NetworkGameClose() { GameConfig.Multiplayer = 0; }
i16 SetUpNetworkGame() { return -1; }
void SavePreNetConfig() {}
void DrawLobbyStatus(i32, i32) {}

// The front end's calls: the network record cleared, the network layer closed,
// the settings kept before a network game put back.
void ResetNetworkGame() { NotePendingCall("ResetNetworkGame"); }
void FENetworkClose() { NotePendingCall("FENetworkClose"); }
void LoadPreNetConfig() { NotePendingCall("LoadPreNetConfig"); }
