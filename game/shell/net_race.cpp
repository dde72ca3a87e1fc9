// The network race in lockstep: every machine sends its own car's controls for
// each frame and steps only once it holds every other player's record of the
// same frame, so all of them compute the same race.
#include "game/shell/net_race.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/race/race_keys.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "platform/host/host.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

u16 IpxSyncCheck;
u16 SyncErrorFlag;
i16 NetRaceFlag;

namespace {

constexpr u32 WAIT_MS = 10;
constexpr u32 RESEND_MS = 50;
constexpr u32 LEAVE_SENDS = 3;
constexpr u8 MIN_TICKS = 2, MAX_TICKS = 10;
constexpr u32 HOST_LOST = 0x4;
constexpr u32 TAG_BYTES = 16;

u32 NowMs() { return (u32)(CurrentHost()->clockMicroseconds() / 1000); }

struct NetRaceState {
    u16 peer;
    i32 counters[2];
    u16 local;
    u16 others[SYNC_TABLE_PLAYERS];
    u16 otherCount;
    SyncWireTable sent;
    SyncWireTable received;
    u8 previousSent[SYNC_WIRE_BYTES];
    u32 frame;            // frames sent
    u32 waits;            // receives that timed out
    u32 refused;          // records refused
    u8 got[SYNC_TABLE_PLAYERS];
    u8 left[SYNC_TABLE_PLAYERS];
    u16 lost;
    u16 endAfterFrame;
    NetSyncRecord decoded[SYNC_TABLE_PLAYERS];
    char tag[TAG_BYTES];
    char previousTag[TAG_BYTES];
};
NetRaceState R;

u16 Get16(const u8 *p) { return (u16)(p[0] | (p[1] << 8)); }
void Put16(u8 *p, u16 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

void MakeTag(char *out, u32 frame) { snprintf(out, TAG_BYTES, "SYNC%u", frame); }

void SendOwn() {
    SendPipeToAll(0, R.tag, R.sent[R.local], SYNC_WIRE_BYTES);
}

// A peer behind by a frame may have lost our record of it: that one goes too.
void Resend() {
    if (R.frame > 1) SendPipeToAll(0, R.previousTag, R.previousSent, SYNC_WIRE_BYTES);
    SendOwn();
}

void Lost(u16 player) {
    Printf("Network player %d lost, race ended\n", (i32)player);
    R.lost = 1;
    RaceEndRequested = 1;
}

// A record off the wire, checked: 0 taken, -1 refused.
i32 Take(u16 player, const u8 *wire) {
    if (wire[9] != player) {
        ++R.refused;
        return -1;
    }
    u8 *slot = R.received[player];
    memcpy(slot, wire, SYNC_WIRE_BYTES);
    if (slot[7] == SYNC_LEFT) {
        R.left[player] = 1;
        R.endAfterFrame = 1;
    } else if (slot[7] < MIN_TICKS) {
        slot[7] = MIN_TICKS;
    } else if (slot[7] > MAX_TICKS) {
        // A larger value would step every machine that far.
        slot[7] = MAX_TICKS;
    }
    R.got[player] = 1;
    return 0;
}

bool AllReceived() {
    for (u16 k = 0; k < R.otherCount; ++k) {
        const u16 p = R.others[k];
        if (!R.got[p] && !R.left[p]) return false;
    }
    return true;
}

// Receives every other player's record of the frame; false when the wait ended
// without them (a peer lost, or a quit).
bool Collect() {
    u32 lastSend = NowMs();
    u8 wire[SYNC_WIRE_BYTES];
    while (!AllReceived()) {
        for (u16 k = 0; k < R.otherCount; ++k) {
            const u16 p = R.others[k];
            if (R.got[p] || R.left[p]) continue;
            const u16 pipe = PipeForPlayer(p);
            if (pipe == NO_PIPE || PipeIsDead(pipe)) {
                Lost(p);
                return false;
            }
            // A record shorter than ten bytes leaves the player byte at 0xFF,
            // which names nobody: it is refused.
            memset(wire, 0xFF, sizeof wire);
            if (ReceivePipe(pipe, R.tag, wire, SYNC_WIRE_BYTES, WAIT_MS) == 0)
                Take(p, wire);
            else
                ++R.waits;
        }
        if (AllReceived()) break;
        if (WGetNetworkStatus(nullptr) & HOST_LOST) {
            Lost(0);
            return false;
        }
        if (WQuitRequested()) {
            RaceEndRequested = 1;
            R.lost = 1;
            return false;
        }
        RaceWindowMaintenance(&WindowInactive);
        const u32 now = NowMs();
        if (now - lastSend >= RESEND_MS) {
            Resend();
            lastSend = now;
        }
    }
    return true;
}

} // namespace

void EncodeSyncRecord(const NetSyncRecord *record, u8 *wire) {
    Put16(wire + 0, (u16)record->steer);
    Put16(wire + 2, (u16)record->brake);
    Put16(wire + 4, (u16)record->throttle);
    wire[6] = record->flags;
    wire[7] = (u8)record->frameTicks;
    wire[8] = record->x;
    wire[9] = record->player;
}

void DecodeSyncRecord(const u8 *wire, NetSyncRecord *record) {
    *record = NetSyncRecord{};
    record->steer = (i16)Get16(wire + 0);
    record->brake = (i16)Get16(wire + 2);
    record->throttle = (i16)Get16(wire + 4);
    record->flags = wire[6];
    record->frameTicks = wire[7];
    record->x = wire[8];
    record->player = wire[9];
}

i16 ResetNetSession() {
    R.peer = 0xFFFF;
    R.counters[0] = R.counters[1] = 0;
    NetRaceFlag = 1;
    return 1;
}

i16 InitNetPlayerList(i16 players) {
    R.local = (u16)WLocalPlayer();
    R.otherCount = 0;
    // A race has room for 8: nobody beyond is waited for or listed.
    if (players > 8) players = 8;
    for (i16 p = 0; p < players; ++p)
        if ((u16)p != R.local && R.otherCount < 7) R.others[R.otherCount++] = (u16)p;
    memset(R.sent, 0, sizeof R.sent);
    memset(R.received, 0, sizeof R.received);
    memset(R.previousSent, 0, sizeof R.previousSent);
    memset(R.got, 0, sizeof R.got);
    memset(R.left, 0, sizeof R.left);
    R.frame = R.waits = R.refused = 0;
    R.lost = R.endAfterFrame = 0;
    return 0;
}

u16 NetGetRemoteCommand(u16) {
    return 0xFFFF;
}

i16 NetSendSyncRecord(const NetSyncRecord *record) {
    if (!NetRaceFlag || R.lost || !record || R.local >= SYNC_TABLE_PLAYERS) return -1;
    memcpy(R.previousSent, R.sent[R.local], SYNC_WIRE_BYTES);
    memcpy(R.previousTag, R.tag, TAG_BYTES);
    ++R.frame;
    MakeTag(R.tag, R.frame);
    NetSyncRecord own = *record;
    // The pause bit of this frame's key commands travels in this record only.
    own.flags = (u8)((own.flags & ~SYNC_WORD_BITS) | (RaceSyncFlags & SYNC_WORD_BITS));
    own.player = (u8)R.local;
    if (own.frameTicks < MIN_TICKS) own.frameTicks = MIN_TICKS;
    if (own.frameTicks > MAX_TICKS) own.frameTicks = MAX_TICKS;
    EncodeSyncRecord(&own, R.sent[R.local]);
    memcpy(R.received[R.local], R.sent[R.local], SYNC_WIRE_BYTES);
    memset(R.got, 0, sizeof R.got);
    R.got[R.local] = 1;
    SendOwn();
    Collect();
    if (R.endAfterFrame) RaceEndRequested = 1;
    // The race reads what arrived through NetReceivedSync; the hook's own
    // answer stays "nothing sent", which callers have always been given.
    return -1;
}

const NetSyncRecord *NetReceivedSync(u16 player) {
    if (!NetRaceFlag || player >= SYNC_TABLE_PLAYERS || !R.got[player] || R.left[player])
        return nullptr;
    DecodeSyncRecord(R.received[player], &R.decoded[player]);
    return &R.decoded[player];
}

void NetLeaveRace() {
    if (!NetRaceFlag || R.local >= SYNC_TABLE_PLAYERS) return;
    char tag[TAG_BYTES];
    MakeTag(tag, R.frame + 1);
    u8 wire[SYNC_WIRE_BYTES];
    memcpy(wire, R.sent[R.local], SYNC_WIRE_BYTES);
    wire[7] = SYNC_LEFT;
    wire[9] = (u8)R.local;
    for (u32 i = 0; i < LEAVE_SENDS; ++i) SendPipeToAll(0, tag, wire, SYNC_WIRE_BYTES);
}

u32 NetSyncFrame() { return R.frame + 1; }
u16 NetOtherPlayers(u16 *out) {
    memcpy(out, R.others, R.otherCount * sizeof *out);
    return R.otherCount;
}
u32 NetSyncRefused() { return R.refused; }
const SyncWireTable &NetSentTable() { return R.sent; }
const SyncWireTable &NetReceivedTable() { return R.received; }
u16 NetRacePeerLost() { return R.lost; }

void NetPlayBackHook() {}
