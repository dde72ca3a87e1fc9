// Fuzz target: the input as a stream of sync packets reaching this machine
// (player 1 of three) on the hub, each three bytes of sender, frame and length
// then that many bytes of record, collected over three frames. Both peers die
// once this machine has had to resend, so no input waits for ever. Aborts
// unless every record the race is given names its sender and has a frame
// length of 2 to 10.
// Seeds: net/sync.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "game/race/race_state.h"
#include "game/shell/net_race.h"
#include "platform/host/headless/headless.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

struct FuzzState {
    u32 sequence[3];
    u32 sends;
};
FuzzState F;

void StartSession() {
    NetHubReset();
    WCloseNetwork();
    WOpenNetwork();
    WInitConnection(3);
    NetHubListSession("Fuzz", 3);
    NetHubSetNextId(2);
    WJoinGameOpen("Fuzz", "Me", 20);
    NetUserIdBlock b;
    memset(&b, 0, sizeof b);
    b.type = NETUSERIDS_TYPE;
    b.count = 3;
    b.started = 1;
    for (u32 i = 0; i < 3; ++i) {
        b.id[i] = 1 + i;
        b.flags[i] = 1;
    }
    NetHubInject(1, &b, sizeof b);
    WJoinGamePoll(10);
    u16 pipes[13];
    WMakePipeList(pipes);
}

void Inject(u16 sender, u32 frame, const u8 *record, u32 length) {
    u8 bytes[32 + 256];
    memset(bytes, 0, 32);
    const u32 type = NETPACKET_TYPE, seq = ++F.sequence[sender];
    memcpy(&bytes[0], &type, 4);
    memcpy(&bytes[4], &length, 4);
    memcpy(&bytes[8], &sender, 2);
    memcpy(&bytes[12], &seq, 4);
    snprintf((char *)&bytes[16], 16, "SYNC%u", frame);
    memcpy(&bytes[32], record, length);
    NetHubInject(sender + 1u, bytes, 32 + length);
}

void Check() {
    for (u16 p = 0; p < SYNC_TABLE_PLAYERS; ++p) {
        const NetSyncRecord *r = NetReceivedSync(p);
        if (!r) continue;
        if (r->player != p || r->frameTicks < 2 || r->frameTicks > 10) abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    memset(&F, 0, sizeof F);
    StartSession();
    NetHubSetResponder([](const NetHubSent &) {
        // A resend: this machine waits for a record the input never gave.
        if (++F.sends == 2) {
            NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
            NetHubInjectSystem(HOSTNET_DESTROY, 1, "P1");
        }
    });
    ResetNetSession();
    InitNetPlayerList(3);
    RaceEndRequested = 0;
    for (size_t at = 0; at + 3 <= size;) {
        const u16 sender = data[at] % 3 == 1 ? 2 : data[at] % 3;
        const u32 frame = data[at + 1] % 4;
        u32 length = data[at + 2] % 17;
        at += 3;
        if (length > size - at) length = (u32)(size - at);
        Inject(sender, frame, data + at, length);
        at += length;
    }
    NetSyncRecord own{};
    own.frameTicks = 2;
    own.player = 1;
    for (int frame = 0; frame < 3; ++frame) {
        F.sends = 0;
        NetSendSyncRecord(&own);
        Check();
    }
    NetHubSetResponder(nullptr);
    NetRaceFlag = 0;
    ClearFuzzRecords();
    return 0;
}
