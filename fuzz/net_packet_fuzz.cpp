// Fuzz target: the input reaches a started session of three machines as a user
// message, then as a system message, then a few tags are taken. Aborts unless
// the pool holds only well-formed packets and the player table stays in bounds.
// Seeds: net/packet401.bin net/userids402.bin net/text406.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

void StartSession() {
    NetHubReset();
    WCloseNetwork();
    WOpenNetwork();
    WInitConnection(3);
    NetHubListSession("Fuzz", 3);
    NetHubSetNextId(11);
    WJoinGameOpen("Fuzz", "Me", 20);
}

void Check() {
    for (u32 i = 0; i < NetPoolCount(); ++i) {
        const NetPacket *p = NetPoolBuffer(i);
        if ((u8)p->tag[0] == NETBUFFER_FREE) continue;
        if (p->type != NETPACKET_TYPE || p->length > 256 || p->tag[15] != 0) abort();
    }
    if (WGetLastPlayerIndex() < -1 || WGetLastPlayerIndex() >= (i32)NET_MAX_PLAYERS) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    StartSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > HOSTNET_MESSAGE_BYTES + 64) return 0;
    NetUserIdBlock b;
    memset(&b, 0, sizeof b);
    b.type = NETUSERIDS_TYPE;
    b.count = 3;
    b.started = 1;
    for (u32 i = 0; i < 3; ++i) {
        b.id[i] = 10 + i;
        b.flags[i] = 1;
    }
    NetHubInject(10, &b, sizeof b);
    NetHubInject(10, data, (u32)size);
    NetHubInject(0, data, (u32)size);
    NetDrain();
    Check();
    u16 pipes[13];
    WMakePipeList(pipes);
    static const char *const tags[] = {"GND200", "REQ01", "QQQQ", ""};
    u8 buffer[200];
    for (const char *tag : tags)
        for (i32 player = 0; player < 3; ++player) WReceivePacket(player, tag, buffer, 200, 1);
    Check();
    WFlushPackets();
    remove("network.log");
    ResetFuzzEngine();
    return 0;
}
