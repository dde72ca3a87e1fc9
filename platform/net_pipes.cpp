// The engine's pipes: each pipe of the session's list leads to one other
// player; sends are retried, receives wait, and the session routines are
// reached only while the network is open.
#include "platform/net_pipes.h"
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

// Upper bound on tries for one message. SendLoop and SendPipeToAll go straight from a failed try
// to the next, with no pause of their own between them.
constexpr u32 SEND_TRIES = 5;

// Tests one bit of the shared SystemFlags, which SetNetworkOpen sets and ClearNetworkOpen clears.
// The functions below that need the network ask here before they touch the session routines.
bool Open() {
    return (SystemFlags & SF_NETWORK_OPEN) != 0;
}

// The player of a pipe of the current list, or -1: a pipe past the list must
// not read past the link table, nor become a send to everyone.
i32 PipePlayer(u32 pipe) {
    // The count is checked first because NetLinkPlayer answers NO_PIPE for a bad pipe, which would
    // come through the cast as player 65535 instead of -1.
    return pipe < NetLinkCount() ? (i32)NetLinkPlayer(pipe) : -1;
}

// Sends until one try returns 0. The dead check follows a failed try, so even a dead player gets
// one try, but the remaining ones are skipped. The caller is not told which way the loop ended.
void SendLoop(i32 player, const char *tag, const void *data, i32 length) {
    for (u32 i = 0; i < SEND_TRIES; ++i) {
        if (WSendPacket(player, tag, data, length) == 0) return;
        Printf("Delayed sending pipes...\n");
        if (WPipeIsDead(player)) return;
    }
}

} // namespace

// Connects and builds the pipe list in one blocking call. Role 2 hosts and role 1 joins. The
// result is the last player index, so 2 means three players, and -1 means failure.
i32 OpenPipes(i32, u32 expected, u16 *pipes) {
    Printf("In OpenPipes..\n");
    i32 result = WConnect(2, expected, pipes, Host ? 2 : 1);
    Printf("Out OpenPipes..\n");
    return result;
}

// Success is 1 here, not 0. The open bit and the link list are not touched by this function
// itself.
i32 ClosePipes(i32) {
    if (!Open()) {
        Printf("No pipes open..\n");
        return -1;
    }
    WFreeServiceProviderAddress();
    return 1;
}

// -1 means the network is closed or the pipe is not in the list. 0 means only that sending was
// attempted.
i32 SendPipe(u32 pipe, const char *tag, const void *data, i32 length) {
    if (!Open()) return -1;
    i32 player = PipePlayer(pipe);
    if (player < 0) return -1;
    // Whether a try got through is not told: the receiver's wait decides.
    SendLoop(player, tag, data, length);
    return 0;
}

// Answers 0 in all cases, a closed network included. There is no dead check between tries because
// the packet is not meant for one particular player.
i32 SendPipeToAll(i32, const char *tag, const void *data, i32 length) {
    if (!Open()) return 0;
    for (u32 i = 0; i < SEND_TRIES; ++i) {
        if (WSendPacketToAll(0, tag, data, length) == 0) break;
        Printf("Delayed sending pipes...\n");
    }
    return 0;
}

// Sends a bare tag without payload. Success is NO_PIPE (65535) rather than 0, so callers must
// compare with -1 to detect failure.
i32 SendPipeSignal(u32 pipe) {
    if (!Open()) return -1;
    i32 player = PipePlayer(pipe);
    if (player < 0) return -1;
    SendLoop(player, "QQQQ", nullptr, 0);
    return NO_PIPE;
}

// Turns the pipe into a player index and hands the wait to WReceivePacket. ReceivePipes relies on
// 0 meaning that the packet arrived.
i32 ReceivePipe(u32 pipe, const char *tag, void *buffer, i32 length, u32 timeout) {
    if (!Open()) return -1;
    i32 player = PipePlayer(pipe);
    if (player < 0) return -1;
    return WReceivePacket(player, tag, buffer, length, timeout);
}

// buffers[i] belongs to pipes[i]. The list ends at NO_PIPE or after NET_MAX_PLAYERS entries, and
// an empty list succeeds at once. Pipes are waited for one after another, so the time-outs can add
// up: three silent pipes may take three times the time-out.
i32 ReceivePipes(const u16 *pipes, const char *tag, void *const *buffers, i32 length,
                 u32 timeout) {
    if (!pipes || !buffers) return -1;
    u8 received[NET_MAX_PLAYERS] = {};
    u32 count = 0;
    while (count < NET_MAX_PLAYERS && pipes[count] != NO_PIPE) ++count;
    // One round: a pipe still waiting after its time-out ends the wait.
    for (u32 i = 0; i < count; ++i)
        if (!received[i] && ReceivePipe(pipes[i], tag, buffers[i], length, timeout) == 0)
            received[i] = 1;
    // Checked after the whole round, so a silent pipe does not keep later ones from being
    // received. On -1 some buffers may therefore already be filled.
    for (u32 i = 0; i < count; ++i)
        if (!received[i]) return -1;
    return 0;
}

i32 ResetPipe(u32) {
    return 0;
}

// A pipe outside the list counts as dead, so loops waiting on it can end.
i32 PipeIsDead(u32 pipe) {
    i32 player = PipePlayer(pipe);
    return player < 0 ? 1 : WPipeIsDead(player);
}

u16 GetPipePlayer(u32 pipe) {
    i32 player = PipePlayer(pipe);
    return player < 0 ? NO_PIPE : (u16)player;
}

// Inverse of GetPipePlayer by linear search. The local player has no link, so the search ends in
// NO_PIPE for it.
u16 PipeForPlayer(u32 player) {
    for (u32 k = 0; k < NetLinkCount(); ++k)
        if (NetLinkPlayer(k) == player) return (u16)k;
    return NO_PIPE;
}

u16 GetLocalPlayer() {
    return (u16)WLocalPlayer();
}

u32 NetworkIsOpen() {
    return Open() ? 1 : 0;
}

// Changes the flag alone; it opens no connection. Until it is set, the guarded routines here
// refuse to run.
void SetNetworkOpen() {
    SystemFlags |= SF_NETWORK_OPEN;
}

void ClearNetworkOpen() {
    SystemFlags &= ~SF_NETWORK_OPEN;
}

i32 HostGameOpen(const char *session, const char *player, u32 searchTime, u32 flags) {
    return Open() ? HostSession(session, player, searchTime, flags) : -1;
}

i32 HostGamePoll(u32 time) {
    return Open() ? WHostGamePoll(time) : -1;
}

i32 HostGameBegin(u16 *pipes) {
    return Open() ? WHostGameBegin(pipes) : -1;
}

i32 SendPlayerList() {
    return Open() ? WSendPlayerList() : -1;
}

i32 HostGameClose() {
    return Open() ? WHostGameClose() : -1;
}

i32 JoinGameOpen(const char *session, const char *player, u32 time) {
    return Open() ? WJoinGameOpen(session, player, time) : -1;
}

// Needs the player table to have arrived first, normally by a successful JoinGameBegin. With an
// empty table the local player is not found and the result is -1.
i32 JoinGamePipes(u16 *pipes) {
    return Open() ? WMakePipeList(pipes) : -1;
}

i32 JoinGameBegin(u32 time) {
    return Open() ? WJoinGamePoll(time) : -1;
}

i32 JoinGameClose() {
    return Open() ? WJoinGameClose() : -1;
}

// An index, not a count: 0 is a host on its own, and -1 means the network is closed.
i32 GetLastPlayerIndex() {
    return Open() ? WGetLastPlayerIndex() : -1;
}

const char *GetPlayerName(i32 index) {
    return Open() ? WGetPlayerName(index) : nullptr;
}

void PrintPipes(const u16 *pipes) {
    if (Open()) WPrintPipes(pipes);
}

// Gives the size of the list left by the last enumeration; it does not search again.
i32 ListSessions() {
    return Open() ? WListSessions() : -1;
}

const char *GetSessionName(i32 index) {
    return Open() ? WGetSessionName(index) : nullptr;
}

i32 EnquireGameOpen(const char *session, const char *player, u32 time) {
    return Open() ? WEnquireSession(session, player, time) : -1;
}

i32 EnquireGamePoll(u32 time) {
    return Open() ? WEnquireGamePoll(time) : -1;
}

i32 EnquireGameClose() {
    return Open() ? WEnquireGameClose() : -1;
}
