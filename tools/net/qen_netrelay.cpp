// Stands between the machines of a session on 127.0.0.1 as a hostile network
// would: the machines that join reach the host through it (each through a
// socket of its own toward the host), and it forwards every datagram both
// ways, keeping a copy. After SIGUSR1 it sends the copies again, round and
// round, each from the socket it first came through, so from the address its
// receiver knows the sender by, at the given rate, until SIGTERM or SIGINT.
//   qen_netrelay --listen PORT --host PORT [--rate N]
//   --listen PORT  where the joining machines look for the session
//   --host PORT    the host's session port
//   --rate N       datagrams sent again per second (2000)
// Prints "relay ready" once it listens, "replaying N" when the replay starts
// (N datagrams kept) and "forwarded F replayed R" when it ends.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include "engine/core/qtypes.h"

namespace {

constexpr u32 MAX_MACHINES = 16;
constexpr u32 KEPT = 8192;       // datagrams kept for the replay
constexpr u32 DATAGRAM = 2048;   // larger ones are cut (none of ours is)

struct Kept {
    u16 machine;  // the joining machine it came from or went to
    u16 toHost;
    u16 size;
    u8 bytes[400];
};

struct Machine {
    sockaddr_in address;  // the joining machine's own
    int toHost;           // our socket toward the host, its address to the host
};

struct RelayState {
    int listen = -1;
    sockaddr_in host = {};
    Machine machines[MAX_MACHINES];
    u32 machineCount = 0;
    Kept *kept = nullptr;
    u32 keptCount = 0;
    u64 forwarded = 0, replayed = 0;
    u32 rate = 2000;
};
RelayState S;

volatile sig_atomic_t Replay = 0, Stop = 0;

sockaddr_in Loopback(u32 port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((u16)port);
    return a;
}

int Bound(u32 port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(port);
    if (s < 0 || bind(s, (sockaddr *)&a, sizeof a) != 0) {
        if (s >= 0) close(s);
        return -1;
    }
    return s;
}

bool Same(const sockaddr_in &a, const sockaddr_in &b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The joining machine of that address, taken on at its first datagram.
int MachineOf(const sockaddr_in &from) {
    for (u32 i = 0; i < S.machineCount; ++i)
        if (Same(S.machines[i].address, from)) return (int)i;
    if (S.machineCount == MAX_MACHINES) return -1;
    const int s = Bound(0);
    if (s < 0) return -1;
    S.machines[S.machineCount] = {from, s};
    return (int)S.machineCount++;
}

void Keep(u32 machine, bool toHost, const u8 *bytes, u32 size) {
    if (Replay || S.keptCount == KEPT || size > sizeof S.kept[0].bytes) return;
    Kept &k = S.kept[S.keptCount++];
    k.machine = (u16)machine;
    k.toHost = toHost;
    k.size = (u16)size;
    memcpy(k.bytes, bytes, size);
}

void Send(u32 machine, bool toHost, const u8 *bytes, u32 size) {
    const Machine &m = S.machines[machine];
    if (toHost) sendto(m.toHost, bytes, size, MSG_DONTWAIT, (const sockaddr *)&S.host, sizeof S.host);
    else sendto(S.listen, bytes, size, MSG_DONTWAIT, (const sockaddr *)&m.address, sizeof m.address);
}

// Everything waiting on one socket, forwarded: from a joining machine to the
// host, or from the host to the machine whose socket it reached.
void Forward(int sock, int machine) {
    u8 bytes[DATAGRAM];
    for (;;) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(sock, bytes, sizeof bytes, MSG_DONTWAIT, (sockaddr *)&from, &length);
        if (got < 0) return;
        int to = machine;
        const bool toHost = machine < 0;
        if (toHost) to = MachineOf(from);
        else if (!Same(from, S.host)) continue;
        if (to < 0) continue;
        Send((unsigned)to, toHost, bytes, (unsigned)got);
        Keep((unsigned)to, toHost, bytes, (unsigned)got);
        ++S.forwarded;
    }
}

u64 Milliseconds() {
    using namespace std::chrono;
    return (u64)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Parse(int argc, char **argv, u32 *listen, u32 *host) {
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (k + 1 >= argc) return false;
        const u32 v = (unsigned)strtoul(argv[++k], nullptr, 10);
        if (a == "--listen") *listen = v;
        else if (a == "--host") *host = v;
        else if (a == "--rate") S.rate = v;
        else return false;
    }
    return *listen && *host && S.rate;
}

} // namespace

int main(int argc, char **argv) {
    u32 listenPort = 0, hostPort = 0;
    if (!Parse(argc, argv, &listenPort, &hostPort)) {
        fprintf(stderr, "usage: qen_netrelay --listen PORT --host PORT [--rate N]\n");
        return 2;
    }
    signal(SIGUSR1, [](int) { Replay = 1; });
    signal(SIGTERM, [](int) { Stop = 1; });
    signal(SIGINT, [](int) { Stop = 1; });
    S.host = Loopback(hostPort);
    S.listen = Bound(listenPort);
    S.kept = (Kept *)calloc(KEPT, sizeof(Kept));
    if (S.listen < 0 || !S.kept) {
        fprintf(stderr, "qen_netrelay: cannot listen on %u\n", listenPort);
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("relay ready\n");
    u64 replayStart = 0, next = 0;
    while (!Stop) {
        pollfd fds[MAX_MACHINES + 1];
        fds[0] = {S.listen, POLLIN, 0};
        for (u32 i = 0; i < S.machineCount; ++i) fds[i + 1] = {S.machines[i].toHost, POLLIN, 0};
        if (poll(fds, S.machineCount + 1, Replay ? 1 : 100) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) Forward(S.listen, -1);
        for (u32 i = 0; i < S.machineCount; ++i)
            if (fds[i + 1].revents & POLLIN) Forward(S.machines[i].toHost, (int)i);
        if (!Replay || !S.keptCount) continue;
        if (!replayStart) {
            replayStart = Milliseconds();
            printf("replaying %u\n", S.keptCount);
        }
        // As many as the rate asks for by now, in the order they were kept.
        const u64 due = (Milliseconds() - replayStart) * S.rate / 1000;
        for (; S.replayed < due; ++S.replayed, ++next) {
            const Kept &k = S.kept[next % S.keptCount];
            Send(k.machine, k.toHost, k.bytes, k.size);
        }
    }
    printf("forwarded %llu replayed %llu\n", (unsigned long long)S.forwarded,
           (unsigned long long)S.replayed);
    return 0;
}
