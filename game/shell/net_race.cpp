// The network race in lockstep: every machine sends its own car's controls for
// each frame and steps only once it holds every other player's record of the
// same frame, so all of them compute the same race. Whatever ends the race on
// a machine (its own end, a quit, a peer lost), the machines still there tell
// each other the last frame each stepped and all end on, and report the state
// of, the earliest of them.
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

constexpr u32 WAIT_MS = 1;          // one look for a record that has not come
constexpr u32 COPIES = 3;           // each record goes out three times at once: a loss rarely costs a wait
constexpr u32 FIRST_RESEND_MS = 2;  // what a record lost on the way costs
constexpr u32 QUICK_RESENDS_MS = 8;  // resends as quick as the first for this long, then
constexpr u32 RESEND_MS = 50;       // slowing down to this while a peer stays silent
constexpr u32 END_LOOK_MS = 16;     // from this long into a wait, look for peers' ends too
constexpr u32 END_WAIT_MS = 10000;  // a peer that never answers the end is waited for no longer
constexpr u32 FINAL_SENDS = 4;      // the settled end told once more, for a peer still asking
constexpr u8 MIN_TICKS = 2, MAX_TICKS = 10;
constexpr u32 HOST_LOST = 0x4;
constexpr u32 TAG_BYTES = 16;
constexpr u32 HISTORY = 8;
constexpr char END_TAG[] = "SYNCEND";

u32 NowMs() { return (u32)(CurrentHost()->clockMicroseconds() / 1000); }

struct SteppedFrame {
    u32 frame;
    u32 hash;
};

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
    u32 waits;            // looks that found nothing
    u32 refused;          // records refused
    u8 got[SYNC_TABLE_PLAYERS];
    u8 lostPlayer[SYNC_TABLE_PLAYERS];
    u16 lost;             // the race stopped waiting (a peer lost or ended, or a quit)
    u16 held;             // the frame last sent lacks records: it is not stepped
    NetSyncRecord decoded[SYNC_TABLE_PLAYERS];
    char tag[TAG_BYTES];
    char previousTag[TAG_BYTES];
    SteppedFrame stepped[HISTORY]; // the last frames stepped, the newest at steppedCount - 1
    u32 steppedCount;
    // The end: each player's last stepped frame once its end record came, and
    // whose end records that player held.
    u8 endKnown[SYNC_TABLE_PLAYERS];
    u32 endLast[SYNC_TABLE_PLAYERS];
    u8 endHeld[SYNC_TABLE_PLAYERS];
    u8 ended;
    u32 endFrame, endHash;
};
NetRaceState R;

u16 Get16(const u8 *p) { return (u16)(p[0] | (p[1] << 8)); }
void Put16(u8 *p, u16 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
u32 Get32(const u8 *p) { return (u32)Get16(p) | (u32)Get16(p + 2) << 16; }
void Put32(u8 *p, u32 v) {
    Put16(p, (u16)v);
    Put16(p + 2, (u16)(v >> 16));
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

// Waits whose resends start soon after the record went out (a lost datagram
// costs little) and slow down while the peer stays silent (in its pause menu).
struct Resends {
    u32 start, next, gap;
    explicit Resends(u32 now) : start(now), next(now + FIRST_RESEND_MS), gap(FIRST_RESEND_MS) {}
    bool Due(u32 now) {
        if ((i32)(now - next) < 0) return false;
        if (now - start >= QUICK_RESENDS_MS) gap = gap * 2 > RESEND_MS ? RESEND_MS : gap * 2;
        next = now + gap;
        return true;
    }
};

void Lost(u16 player) {
    Printf("Network player %d lost, race ended\n", (i32)player);
    R.lostPlayer[player] = 1;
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
    if (slot[7] < MIN_TICKS) {
        slot[7] = MIN_TICKS;
    } else if (slot[7] > MAX_TICKS) {
        // A larger value would step every machine that far.
        slot[7] = MAX_TICKS;
    }
    R.got[player] = 1;
    return 0;
}

bool AllReceived() {
    for (u16 k = 0; k < R.otherCount; ++k)
        if (!R.got[R.others[k]]) return false;
    return true;
}

// The end record: the sender's last stepped frame (u32, little-endian), its
// player number and a bit per player whose end record it holds.
void EncodeEnd(u8 *wire) {
    memset(wire, 0, NET_END_WIRE_BYTES);
    Put32(wire, R.endLast[R.local]);
    wire[4] = (u8)R.local;
    u8 held = 0;
    for (u16 p = 0; p < 8; ++p)
        if (R.endKnown[p]) held = (u8)(held | 1 << p);
    wire[5] = held;
}

void TakeEnd(u16 player, const u8 *wire) {
    if (wire[4] != player) {
        ++R.refused;
        return;
    }
    R.endKnown[player] = 1;
    R.endLast[player] = Get32(wire);
    R.endHeld[player] = wire[5];
}

// Looks once for a peer's end record; true when one was taken.
bool LookForEnd(u16 player) {
    const u16 pipe = PipeForPlayer(player);
    u8 wire[NET_END_WIRE_BYTES];
    memset(wire, 0xFF, sizeof wire);
    if (pipe == NO_PIPE || ReceivePipe(pipe, END_TAG, wire, NET_END_WIRE_BYTES, WAIT_MS) != 0)
        return false;
    TakeEnd(player, wire);
    return true;
}

// Receives every other player's record of the frame; false when the wait ended
// without them (a peer lost or ended before this frame, or a quit).
bool Collect() {
    Resends resends(NowMs());
    u8 wire[SYNC_WIRE_BYTES];
    while (!AllReceived()) {
        for (u16 k = 0; k < R.otherCount; ++k) {
            const u16 p = R.others[k];
            if (R.got[p]) continue;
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
        if (!resends.Due(now)) continue;
        Resend();
        if (now - resends.start < END_LOOK_MS) continue;
        // A peer whose race ended before this frame never sends its record:
        // the race ends here too. One that stepped this frame resends it.
        for (u16 k = 0; k < R.otherCount; ++k) {
            const u16 p = R.others[k];
            if (R.got[p] || !LookForEnd(p) || R.endLast[p] >= R.frame) continue;
            RaceEndRequested = 1;
            R.lost = 1;
            return false;
        }
    }
    // A peer lost as its record came, or this machine given up by the others
    // while it was stopped: the records may be whole, but a machine that lost a
    // player does not step the frame, and neither may this one.
    for (u16 k = 0; k < R.otherCount; ++k) {
        const u16 pipe = PipeForPlayer(R.others[k]);
        if (pipe == NO_PIPE || PipeIsDead(pipe)) {
            Lost(R.others[k]);
            return false;
        }
    }
    if (WGetNetworkStatus(nullptr) & HOST_LOST) {
        Lost(0);
        return false;
    }
    return true;
}

u32 LastStepped() {
    return R.steppedCount ? R.stepped[(R.steppedCount - 1) % HISTORY].frame : 0;
}

// The state after a frame stepped (0 when it is no longer kept).
u32 HashOf(u32 frame) {
    for (u32 k = 0; k < R.steppedCount && k < HISTORY; ++k) {
        const SteppedFrame &s = R.stepped[(R.steppedCount - 1 - k) % HISTORY];
        if (s.frame == frame) return s.hash;
    }
    return 0;
}

// This machine's record of its last stepped frame, and its end record: a peer
// still a frame behind steps with the one, and every peer settles with the other.
// The record goes second: taking a packet drops its sender's older ones, and
// a peer that takes the record has no need of that end record.
void SendEnd() {
    u8 wire[NET_END_WIRE_BYTES];
    EncodeEnd(wire);
    SendPipeToAll(0, END_TAG, wire, NET_END_WIRE_BYTES);
    const u32 last = R.endLast[R.local];
    if (last && last == R.frame) SendOwn();
    else if (last && last + 1 == R.frame)
        SendPipeToAll(0, R.previousTag, R.previousSent, SYNC_WIRE_BYTES);
}

// A peer this machine need not wait for at the end any more: it holds our end
// record (and we its), or it has gone.
bool EndSettled(u16 player) {
    if (R.lostPlayer[player]) return true;
    if (R.endKnown[player] && (R.endHeld[player] >> R.local & 1)) return true;
    const u16 pipe = PipeForPlayer(player);
    if (pipe == NO_PIPE || PipeIsDead(pipe)) {
        R.lostPlayer[player] = 1;
        return true;
    }
    return false;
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
    R = NetRaceState{};
    R.peer = 0xFFFF;
    R.local = (u16)WLocalPlayer();
    // A race has room for 8: nobody beyond is waited for or listed.
    if (players > 8) players = 8;
    for (i16 p = 0; p < players; ++p)
        if ((u16)p != R.local && R.otherCount < 7) R.others[R.otherCount++] = (u16)p;
    return 0;
}

u16 NetGetRemoteCommand(u16) {
    return 0xFFFF;
}

i16 NetSendSyncRecord(const NetSyncRecord *record) {
    if (!NetRaceFlag || R.lost || R.ended || !record || R.local >= SYNC_TABLE_PLAYERS) {
        R.held = 1;
        return -1;
    }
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
    for (u32 i = 0; i < COPIES; ++i) SendOwn();
    // Without every record of the frame it must not be stepped: a machine
    // stepping it with a missing player's old controls leaves the others.
    R.held = Collect() ? 0 : 1;
    // The race reads what arrived through NetReceivedSync; the hook's own
    // answer stays "nothing sent", which callers have always been given.
    return -1;
}

u16 NetFrameHeld() { return R.held; }

void NetFrameStepped(u32 hash) {
    if (R.held || !R.frame || R.frame == LastStepped()) return;
    R.stepped[R.steppedCount % HISTORY] = {R.frame, hash};
    ++R.steppedCount;
}

const NetSyncRecord *NetReceivedSync(u16 player) {
    if (!NetRaceFlag || player >= SYNC_TABLE_PLAYERS || !R.got[player] || R.held) return nullptr;
    DecodeSyncRecord(R.received[player], &R.decoded[player]);
    return &R.decoded[player];
}

void NetLeaveRace() {
    if (!NetRaceFlag || R.local >= SYNC_TABLE_PLAYERS || R.ended) return;
    R.ended = 1;
    R.endKnown[R.local] = 1;
    R.endLast[R.local] = LastStepped();
    Resends resends(NowMs());
    SendEnd();
    for (;;) {
        bool settled = true;
        for (u16 k = 0; k < R.otherCount; ++k) {
            const u16 p = R.others[k];
            if (EndSettled(p)) continue;
            settled = false;
            LookForEnd(p);
        }
        if (settled || WQuitRequested()) break;
        const u32 now = NowMs();
        if (now - resends.start > END_WAIT_MS) break;
        RaceWindowMaintenance(&WindowInactive);
        if (resends.Due(now)) SendEnd();
    }
    for (u32 i = 0; i < FINAL_SENDS; ++i) SendEnd();
    u32 end = R.endLast[R.local];
    for (u16 k = 0; k < R.otherCount; ++k) {
        const u16 p = R.others[k];
        if (R.endKnown[p] && R.endLast[p] < end) end = R.endLast[p];
    }
    R.endFrame = end;
    R.endHash = HashOf(end);
    // The engine's Printf takes no widths: the hash as eight digits, as the
    // race's hash lines show it.
    char state[12];
    snprintf(state, sizeof state, "%08x", R.endHash);
    Printf("Network race ended on frame %u, state %s\n", end, state);
}

u32 NetRaceEndFrame() { return R.endFrame; }
u32 NetRaceEndHash() { return R.endHash; }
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
