// The network race's per-frame exchange: one frame's NetSendSyncRecord with 2
// and 7 peers on the hub, their records already waiting, beside a raw UDP round
// trip on the loopback address (what one frame costs at the least between
// machines). No frame may allocate.
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "bench/no_allocation.h"
#include "game/shell/net_race.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

// A started session of 1 + peers over the hub, this machine the host.
bool Session(u32 peers) {
    NetHubReset();
    WCloseNetwork();
    if (WOpenNetwork() != 0 || WInitConnection(3) != 0) return false;
    if (HostSession("Bench", "Host", 0, 0) != 0) return false;
    for (u32 k = 0; k < peers; ++k) NetHubInjectSystem(HOSTNET_CREATE, 2 + k, "Peer");
    WHostGamePoll(0);
    u16 pipes[13];
    return WHostGameBegin(pipes) == 0;
}

void BM_NetRaceSyncFrame(benchmark::State &state) {
    const u32 peers = (u32)state.range(0);
    if (!Session(peers)) return state.SkipWithError("no session");
    ResetNetSession();
    InitNetPlayerList((i16)(peers + 1));
    u8 packet[32 + SYNC_WIRE_BYTES];
    u32 sequence = 0;
    NetSyncRecord own{};
    own.frameTicks = 2;
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            state.PauseTiming();
            const u32 frame = NetSyncFrame();
            for (u16 p = 1; p <= peers; ++p) {
                NetSyncRecord r{};
                r.frameTicks = 4;
                r.player = (u8)p;
                memset(packet, 0, 32);
                const u32 type = NETPACKET_TYPE, length = SYNC_WIRE_BYTES, seq = ++sequence;
                memcpy(&packet[0], &type, 4);
                memcpy(&packet[4], &length, 4);
                memcpy(&packet[8], &p, 2);
                memcpy(&packet[12], &seq, 4);
                snprintf((char *)&packet[16], 16, "SYNC%u", frame);
                EncodeSyncRecord(&r, &packet[32]);
                NetHubInject(1 + p, packet, sizeof packet);
            }
            NetHubClearSends();
            state.ResumeTiming();
            NetSendSyncRecord(&own);
            if (!NetReceivedSync((u16)peers)) {
                state.SkipWithError("a record missing");
                break;
            }
        }
    }
    state.counters["allocations_per_frame"] = 0;
    NetRaceFlag = 0;
    WCloseNetwork();
    NetHubReset();
    WOpenNetwork();
}
BENCHMARK(BM_NetRaceSyncFrame)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

sockaddr_in Loopback() {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int Bound(sockaddr_in *a) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    socklen_t n = sizeof *a;
    if (s < 0 || bind(s, (sockaddr *)a, sizeof *a) != 0 || getsockname(s, (sockaddr *)a, &n) != 0) return -1;
    return s;
}

// Yardstick: a frame's record wrapped as a packet (42 bytes) to an echo thread
// and back through the loopback address with nothing but the system calls.
void BM_NetRaceYardstickLoopbackRoundTrip(benchmark::State &state) {
    sockaddr_in a = Loopback(), b = Loopback();
    int sa = Bound(&a), sb = Bound(&b);
    if (sa < 0 || sb < 0) return state.SkipWithError("no socket");
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        u8 frame[128];
        while (!stop) {
            pollfd p = {sb, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            ssize_t n = recvfrom(sb, frame, sizeof frame, 0, (sockaddr *)&from, &length);
            if (n > 0) sendto(sb, frame, (size_t)n, 0, (sockaddr *)&from, length);
        }
    });
    u8 frame[32 + SYNC_WIRE_BYTES] = {}, back[128];
    for (auto _ : state) {
        sendto(sa, frame, sizeof frame, 0, (sockaddr *)&b, sizeof b);
        pollfd p = {sa, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0 || recv(sa, back, sizeof back, 0) != (ssize_t)sizeof frame) {
            state.SkipWithError("no echo");
            break;
        }
    }
    stop = true;
    echo.join();
    close(sa);
    close(sb);
}
BENCHMARK(BM_NetRaceYardstickLoopbackRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
