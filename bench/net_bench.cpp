// The network: taking a packet from a full pool beside a plain scan of the
// pool's tags; a 288-byte pipe round trip over UDP on the loopback address
// beside a raw sendto/recvfrom round trip through the same kind of echo; and
// the processor time a session costs while it waits for nothing.
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "platform/host/net/host_net.h"
#include "platform/host/net/net_hub.h"
#include "platform/host/net/udp_wire.h"
#include "platform/net_pipes.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

NetPacket MakePacket(u16 sender, u32 sequence, const char *tag) {
    NetPacket p;
    memset(&p, 0, sizeof p);
    p.type = NETPACKET_TYPE;
    p.length = 256;
    p.sender = sender;
    p.sequence = sequence;
    strncpy(p.tag, tag, 15);
    return p;
}

// A started session of three over the hub, this machine the host.
bool HubSession() {
    NetHubReset();
    WCloseNetwork();
    if (WOpenNetwork() != 0 || WInitConnection(3) != 0) return false;
    if (HostSession("Bench", "Host", 0, 0) != 0) return false;
    NetHubInjectSystem(HOSTNET_CREATE, 2, "Ann");
    NetHubInjectSystem(HOSTNET_CREATE, 3, "Bob");
    WHostGamePoll(0);
    u16 pipes[13];
    return WHostGameBegin(pipes) == 0;
}

// 63 unrelated packets fill the pool ahead of the one taken.
bool FillPool() {
    if (NetPoolCount() != 64) return false;
    WFlushPackets();
    for (u32 i = 0; i < 63; ++i) {
        NetPacket p = MakePacket(2, 1000 + i, "OTHER");
        WStorePacket(&p);
    }
    return true;
}

void BM_NetTakeBehind63(benchmark::State &state) {
    if (!HubSession() || !FillPool()) return state.SkipWithError("no session");
    NetPacket wanted = MakePacket(1, 5, "GND200");
    u8 buffer[256];
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            WStorePacket(&wanted);
            if (WReceivePacket(1, "GND200", buffer, 256, 10) != 0) {
                state.SkipWithError("not taken");
                break;
            }
        }
    }
    state.counters["allocations_per_packet"] = 0;
    WCloseNetwork();
    WOpenNetwork();
}
BENCHMARK(BM_NetTakeBehind63);

// Yardstick: the same pool scanned for the same packet with memcmp, and the
// payload copied.
void BM_NetTakeYardstickMemcmpScan(benchmark::State &state) {
    static NetPacket pool[64];
    for (u32 i = 0; i < 63; ++i) pool[i] = MakePacket(2, 1000 + i, "OTHER");
    NetPacket wanted = MakePacket(1, 5, "GND200");
    u8 buffer[256];
    for (auto _ : state) {
        pool[63] = wanted;
        for (u32 i = 0; i < 64; ++i)
            if (pool[i].sender == 1 && memcmp(pool[i].tag, "GND200", 7) == 0) {
                memcpy(buffer, pool[i].payload, 256);
                pool[i].tag[0] = (char)0xFF;
                break;
            }
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_NetTakeYardstickMemcmpScan);

sockaddr_in Loopback(u16 port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int BoundSocket(sockaddr_in *a) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    socklen_t length = sizeof *a;
    if (s < 0 || bind(s, (sockaddr *)a, sizeof *a) != 0 || getsockname(s, (sockaddr *)a, &length) != 0)
        return -1;
    return s;
}

// The other machine of the UDP round trip: joins the host through a plain
// socket, sends each engine packet back as its own, and keeps the link alive.
struct Echo {
    int sock = -1;
    sockaddr_in host = {};
    u8 instance[16] = {};
    u32 id = 0;
    u32 serial = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    void Send(u16 kind, u32 to, u32 seq, u32 ack, const void *body, u32 size) {
        u8 frame[UDP_FRAME_BYTES];
        UdpHeader h;
        UdpFillHeader(&h, kind, instance, id, to, seq, ack);
        h.serial = ++serial;
        memcpy(frame, &h, sizeof h);
        if (size) memcpy(frame + sizeof h, body, size);
        sendto(sock, frame, sizeof h + size, 0, (sockaddr *)&host, sizeof host);
    }

    // A frame from the host, within a second.
    ssize_t Take(u8 *frame, u32 capacity) {
        pollfd p = {sock, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return -1;
        return recv(sock, frame, capacity, 0);
    }

    bool Join(u16 port) {
        sockaddr_in a = Loopback(0);
        sock = BoundSocket(&a);
        host = Loopback(port);
        if (sock < 0) return false;
        Send(UF_ENQUIRE, 0, 0, 0, nullptr, 0);
        u8 frame[UDP_FRAME_BYTES];
        for (int i = 0; i < 10; ++i) {
            ssize_t n = Take(frame, sizeof frame);
            if (n == (ssize_t)(sizeof(UdpHeader) + sizeof(UdpReply))) {
                memcpy(instance, frame + sizeof(UdpHeader), 16);
                break;
            }
        }
        UdpJoin j = {77, "Echo"};
        Send(UF_JOIN, 0, 0, 0, &j, sizeof j);
        for (int i = 0; i < 10 && !id; ++i) {
            ssize_t n = Take(frame, sizeof frame);
            UdpHeader h;
            if (n < (ssize_t)sizeof h) continue;
            memcpy(&h, frame, sizeof h);
            if (h.kind == UF_ACCEPT) {
                UdpAccept acc;
                memcpy(&acc, frame + sizeof h, sizeof acc);
                id = acc.id;
            }
        }
        if (!id) return false;
        thread = std::thread([this] { Run(); });
        return true;
    }

    void Run() {
        u8 frame[UDP_FRAME_BYTES];
        u32 received = 0;
        while (!stop) {
            ssize_t n = Take(frame, sizeof frame);
            UdpHeader h;
            if (n < (ssize_t)sizeof h) continue;
            memcpy(&h, frame, sizeof h);
            if (h.seq) {
                if (h.seq == received + 1) received = h.seq;
                Send(UF_ACK, h.from, 0, received, nullptr, 0);
            }
            if (h.kind == UF_PING) Send(UF_PING, h.from, 0, received, nullptr, 0);
            if (h.kind != UF_DATA || h.from == 0) continue;
            NetPacket p;
            u32 size = (u32)n - (u32)sizeof h;
            if (size < 32 || size > sizeof p) continue;
            memcpy(&p, frame + sizeof h, size);
            if (p.type != NETPACKET_TYPE) continue;
            p.sender = 1;
            Send(UF_DATA, h.from, 0, received, &p, size);
        }
    }

    void End() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (sock >= 0) close(sock);
    }
};

void BM_NetPipeRoundTrip288(benchmark::State &state) {
    sockaddr_in probe = Loopback(0);
    int s = BoundSocket(&probe);
    if (s < 0) return state.SkipWithError("no socket");
    close(s);
    setenv("QEN_NET_BIND", "127.0.0.1", 1);
    setenv("QEN_NET_PEERS", "127.0.0.1", 1);
    setenv("QEN_NET_PORT", std::to_string(ntohs(probe.sin_port)).c_str(), 1);
    HostNetSelect(UdpNet());
    WCloseNetwork();
    Echo echo;
    u16 pipes[13];
    bool ready = WOpenNetwork() == 0 && WInitConnection(3) == 0 &&
                 HostSession("Bench", "Host", 0, 0) == 0 && echo.Join(ntohs(probe.sin_port));
    for (int i = 0; ready && i < 100 && WGetLastPlayerIndex() < 1; ++i) {
        CurrentHostNet()->ready(10);
        WHostGamePoll(0);
    }
    ready = ready && WHostGameBegin(pipes) == 0;
    if (ready) {
        u8 data[256], back[256];
        memset(data, 0x42, sizeof data);
        NoAllocation guard(state);
        for (auto _ : state) {
            SendPipe(0, "ECHO", data, 256);
            // The wait is real time: ready() sleeps on the ring, the receive
            // then takes the packet without idling.
            for (int i = 0; i < 1000 && !CurrentHostNet()->ready(1000); ++i) {
            }
            if (ReceivePipe(0, "ECHO", back, 256, 1000) != 0) {
                state.SkipWithError("no echo");
                break;
            }
        }
        state.counters["allocations_per_packet"] = 0;
    } else {
        state.SkipWithError("no session");
    }
    echo.End();
    WCloseNetwork();
    NetHubReset();
    WOpenNetwork();
}
BENCHMARK(BM_NetPipeRoundTrip288)->UseRealTime();

// Yardstick: 328 bytes (a frame's header and a full packet) to the same kind
// of echo thread and back, with nothing but the system calls.
void BM_NetRoundTripYardstickRawSockets(benchmark::State &state) {
    sockaddr_in a = Loopback(0), b = Loopback(0);
    int sa = BoundSocket(&a), sb = BoundSocket(&b);
    if (sa < 0 || sb < 0) return state.SkipWithError("no socket");
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        u8 frame[512];
        while (!stop) {
            pollfd p = {sb, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            ssize_t n = recvfrom(sb, frame, sizeof frame, 0, (sockaddr *)&from, &length);
            if (n > 0) sendto(sb, frame, (size_t)n, 0, (sockaddr *)&from, length);
        }
    });
    u8 frame[328] = {}, back[512];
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
BENCHMARK(BM_NetRoundTripYardstickRawSockets)->UseRealTime();

u64 CpuMicroseconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u64)u.ru_utime.tv_sec * 1000000 + u.ru_utime.tv_usec + (u64)u.ru_stime.tv_sec * 1000000 +
           u.ru_stime.tv_usec;
}

// A session in force waiting a second for a packet that never comes: the
// processor time of the whole process (the waiting thread and the service
// thread) in that second.
void BM_NetIdleWaitCpu(benchmark::State &state) {
    setenv("QEN_NET_BIND", "127.0.0.1", 1);
    setenv("QEN_NET_PEERS", "127.0.0.1", 1);
    setenv("QEN_NET_PORT", "0", 1);
    HostNetSelect(UdpNet());
    WCloseNetwork();
    if (WOpenNetwork() != 0 || WInitConnection(3) != 0 || HostSession("Idle", "Host", 0, 0) != 0) {
        state.SkipWithError("no session");
    } else {
        u64 used = 0;
        for (auto _ : state) {
            u64 before = CpuMicroseconds();
            CurrentHostNet()->ready(1000);
            used = CpuMicroseconds() - before;
        }
        state.counters["cpu_ms_per_second_waited"] = (double)used / 1000.0;
    }
    WCloseNetwork();
    NetHubReset();
    WOpenNetwork();
}
BENCHMARK(BM_NetIdleWaitCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
