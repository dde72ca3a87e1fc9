// One machine of a network session over UDP, headless and in real time: hosts,
// joins or enquires of a session through the engine's pipes, then runs the
// steps named on its command line and prints each result. Exits 0 only when
// every step passed. Meant for runs on one machine's loopback address.
//
//   qen_netpeer --role host|join|enquire|enquire-join --session NAME --name NAME
//               [--info N] [--players N] [--guaranteed] [--expect-refused] STEP...
// Steps: hello, block, spam, pipes, stall:MS, after, barrier, die, waitdead,
//        hostlost, hold:MS, rehost, close. `--free-port` alone prints a free
//        UDP port of 127.0.0.1.
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/system.h"
#include "engine/display2d/window_calls.h"
#include "platform/host/headless/headless.h"
#include "platform/net_pipes.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

constexpr u32 BLOCK_BYTES = 2340;
constexpr u32 CHUNK_BYTES = 200;
constexpr u32 CHUNK_COPIES = 5;
constexpr u32 POOL_BUFFERS = 512; // every chunk copy of two joiners fits
constexpr u32 START_LIMIT_MS = 30000;

struct Options {
    std::string role = "host", session = "Loopback", name = "Peer";
    u32 info = 0, players = 2;
    bool guaranteed = false, expectRefused = false;
    std::vector<std::string> steps;
};

struct PeerState {
    Options o;
    u16 pipes[NET_MAX_PLAYERS + 1];
    u32 pipeCount;
    bool failed;
};
PeerState P;

u32 EnvDeadMs() {
    const char *v = getenv("QEN_NET_DEAD_MS");
    return v && *v ? (u32)strtoul(v, nullptr, 10) : 5000;
}

u64 Ms() {
    return (u64)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Result(bool ok, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Result(bool ok, const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printf("%s: %s\n", ok ? "PASS" : "FAIL", text);
    fflush(stdout);
    if (!ok) P.failed = true;
}

void Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n");
    fflush(stdout);
}

bool Parse(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string &out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--role") {
            if (!next(P.o.role)) return false;
        } else if (a == "--session") {
            if (!next(P.o.session)) return false;
        } else if (a == "--name") {
            if (!next(P.o.name)) return false;
        } else if (a == "--info") {
            if (!next(v)) return false;
            P.o.info = (u32)strtoul(v.c_str(), nullptr, 0);
        } else if (a == "--players") {
            if (!next(v)) return false;
            P.o.players = (u32)strtoul(v.c_str(), nullptr, 0);
        } else if (a == "--guaranteed") {
            P.o.guaranteed = true;
        } else if (a == "--expect-refused") {
            P.o.expectRefused = true;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            P.o.steps.push_back(a);
        }
    }
    return P.o.role == "host" || P.o.role == "join" || P.o.role == "enquire" ||
           P.o.role == "enquire-join";
}

void ShowStart() {
    P.pipeCount = 0;
    while (P.pipeCount < NET_MAX_PLAYERS && P.pipes[P.pipeCount] != NO_PIPE) ++P.pipeCount;
    u32 flags = 0;
    u32 status = GetNetSessionFlags(&flags);
    std::string list;
    for (u32 k = 0; k < P.pipeCount; ++k) list += std::to_string(GetPipePlayer(k)) + " ";
    Line("started local %d players %d pipes-to %sstatus %u flags %u", GetLocalPlayer(),
         GetLastPlayerIndex() + 1, list.c_str(), status, flags);
}

bool HostRole() {
    if (HostGameOpen(P.o.session.c_str(), P.o.name.c_str(), 20, P.o.info) != 0) return false;
    if (P.o.players <= 1) return true;
    u64 start = Ms();
    while ((u32)(GetLastPlayerIndex() + 1) < P.o.players) {
        HostGamePoll(10);
        SendPlayerList();
        if (Ms() - start > START_LIMIT_MS) return false;
    }
    if (HostGameBegin(P.pipes) != 0) return false;
    ShowStart();
    return true;
}

bool Enquire() {
    u64 start = Ms();
    while (EnquireGameOpen(P.o.session.c_str(), P.o.name.c_str(), 20) != 0)
        if (Ms() - start > START_LIMIT_MS) return false;
    while (EnquireGamePoll(10) != 0)
        if (Ms() - start > START_LIMIT_MS) return false;
    std::string names;
    for (i32 i = 0; i <= GetLastPlayerIndex(); ++i) names += std::string(GetPlayerName(i)) + ",";
    Line("enquired %s", names.c_str());
    Line("enquirer id %u", NetState().localId);
    EnquireGameClose();
    return true;
}

bool Join() {
    // A refusal is final: one open, which waits for the session to be listed.
    if (P.o.expectRefused) return JoinGameOpen(P.o.session.c_str(), P.o.name.c_str(), 3000) == 0;
    u64 start = Ms();
    while (JoinGameOpen(P.o.session.c_str(), P.o.name.c_str(), 20) != 0) {
        if (Ms() - start > START_LIMIT_MS) return false;
    }
    while (JoinGameBegin(10) != 0)
        if (Ms() - start > START_LIMIT_MS) return false;
    if (JoinGamePipes(P.pipes) != 0) return false;
    ShowStart();
    return true;
}

u8 BlockByte(u32 player, u32 i) {
    return (u8)(i * 7 + player * 13 + (i >> 8));
}

bool SendBlock(u32 pipe) {
    u8 block[BLOCK_BYTES];
    u32 me = GetLocalPlayer();
    for (u32 i = 0; i < BLOCK_BYTES; ++i) block[i] = BlockByte(me, i);
    for (u32 at = 0; at < BLOCK_BYTES; at += CHUNK_BYTES) {
        char key[16];
        snprintf(key, sizeof key, "BLK%u", at);
        u32 n = BLOCK_BYTES - at < CHUNK_BYTES ? BLOCK_BYTES - at : CHUNK_BYTES;
        for (u32 c = 0; c < CHUNK_COPIES; ++c) SendPipe(pipe, key, block + at, (i32)n);
        Wait(100);
    }
    return true;
}

bool ReceiveBlock(u32 pipe) {
    u8 block[BLOCK_BYTES];
    u8 want[BLOCK_BYTES];
    u32 from = GetPipePlayer(pipe);
    for (u32 i = 0; i < BLOCK_BYTES; ++i) want[i] = BlockByte(from, i);
    for (u32 at = 0; at < BLOCK_BYTES; at += CHUNK_BYTES) {
        char key[16];
        snprintf(key, sizeof key, "BLK%u", at);
        u32 n = BLOCK_BYTES - at < CHUNK_BYTES ? BLOCK_BYTES - at : CHUNK_BYTES;
        if (ReceivePipe(pipe, key, block + at, (i32)n, 10000) != 0) {
            Result(false, "block from player %u: chunk %u missing", from, at);
            return false;
        }
    }
    u32 got = Crc32(block, BLOCK_BYTES), expected = Crc32(want, BLOCK_BYTES);
    Result(got == expected, "block from player %u crc %08x expected %08x", from, got, expected);
    return got == expected;
}

// Everybody greets every pipe, answers each greeting and waits for each answer.
void Hello() {
    bool ok = true;
    for (u32 k = 0; k < P.pipeCount; ++k) SendPipe(k, "HELLO", "hi", 2);
    for (u32 k = 0; k < P.pipeCount; ++k) {
        char text[2] = {};
        ok &= ReceivePipe(k, "HELLO", text, 2, 10000) == 0 && text[0] == 'h';
        SendPipe(k, "REPLY", "ok", 2);
    }
    for (u32 k = 0; k < P.pipeCount; ++k) ok &= ReceivePipe(k, "REPLY", nullptr, 0, 10000) == 0;
    Result(ok, "hello and reply on %u pipes", P.pipeCount);
}

// The host sends its block down every pipe and reads one from each; a joiner
// does the same with the host alone.
void Block() {
    if (GetLocalPlayer() == 0) {
        for (u32 k = 0; k < P.pipeCount; ++k) SendBlock(k);
        for (u32 k = 0; k < P.pipeCount; ++k) ReceiveBlock(k);
    } else {
        u16 host = PipeForPlayer(0);
        SendBlock(host);
        ReceiveBlock(host);
    }
}

void Spam() {
    for (u32 i = 0; i < 100; ++i) SendPipeToAll(0, "SPAM", &i, 4);
    // Everyone else's arrive too; none of ours may come back.
    ReceivePipe(0, "NOTHING", nullptr, 0, 300);
    u32 own = 0;
    for (u32 i = 0; i < NetPoolCount(); ++i) {
        NetPacket *p = NetPoolBuffer(i);
        if ((u8)p->tag[0] != NETBUFFER_FREE && p->sender == GetLocalPlayer()) ++own;
    }
    // The others' stay: a flush here could take a later step's packets too.
    Result(own == 0, "own packets in the pool after 100 sends to all: %u", own);
}

// Every machine meets every other, then the host lets them go only once each
// has said it is through, so nobody's next step (closing, dying) is taken for
// a death in the middle of someone else's meeting. dead counts the dead pipes
// seen while everyone was still there.
bool Meet(const char *tag, u32 *dead) {
    bool ok = true;
    for (u32 k = 0; k < P.pipeCount; ++k) SendPipe(k, tag, nullptr, 0);
    for (u32 k = 0; k < P.pipeCount; ++k) ok &= ReceivePipe(k, tag, nullptr, 0, 15000) == 0;
    auto count = [] {
        u32 n = 0;
        for (u32 k = 0; k < P.pipeCount; ++k) n += PipeIsDead(k);
        return n;
    };
    if (GetLocalPlayer() == 0) {
        for (u32 k = 0; k < P.pipeCount; ++k) ok &= ReceivePipe(k, "DONE", nullptr, 0, 15000) == 0;
        *dead = count();
        for (u32 k = 0; k < P.pipeCount; ++k) SendPipe(k, "BYE", nullptr, 0);
    } else {
        *dead = count();
        u16 host = PipeForPlayer(0);
        SendPipe(host, "DONE", nullptr, 0);
        ok &= ReceivePipe(host, "BYE", nullptr, 0, 15000) == 0;
    }
    return ok;
}

void After() {
    u32 dead = 0;
    bool ok = Meet("AFTER", &dead);
    Result(ok && dead == 0, "after: every pipe answered, %u dead", dead);
}

void Barrier() {
    u32 dead = 0;
    Result(Meet("BARRIER", &dead), "barrier on %u pipes", P.pipeCount);
}

void WaitDead() {
    u64 start = Ms();
    for (;;) {
        ReceivePipe(0, "NOTHING", nullptr, 0, 20);
        for (u32 k = 0; k < P.pipeCount; ++k) {
            if (!PipeIsDead(k)) continue;
            Result(true, "pipe %u to player %u dead after %llu ms; local %u", k, GetPipePlayer(k),
                   (unsigned long long)(Ms() - start), GetLocalPlayer());
            return;
        }
        if (Ms() - start > 20000) return Result(false, "no pipe died");
    }
}

void HostLost() {
    u64 start = Ms();
    u32 limit = EnvDeadMs() + 1000;
    for (;;) {
        ReceivePipe(0, "NOTHING", nullptr, 0, 20);
        u32 flags = 0;
        if (GetNetSessionFlags(&flags) & NS_HOST_LOST) break;
        if (Ms() - start > 20000) return Result(false, "host never lost");
    }
    u64 took = Ms() - start;
    Result(took <= limit, "host lost after %llu ms (limit %u)", (unsigned long long)took, limit);
    Result(ReceivePipe(0, "NOTHING", nullptr, 0, 0) == -1, "receive from the lost host ends");
}

} // namespace

// A UDP port of the loopback address free at this moment, for a test's run.
int FreePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (s < 0 || bind(s, (sockaddr *)&a, sizeof a) != 0 ||
        getsockname(s, (sockaddr *)&a, &length) != 0)
        return 1;
    printf("%u\n", ntohs(a.sin_port));
    close(s);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "--free-port") == 0) return FreePort();
    if (!Parse(argc, argv)) {
        fprintf(stderr, "usage: qen_netpeer --role host|join|enquire|enquire-join --session NAME "
                        "--name NAME [--info N] [--players N] [--guaranteed] [--expect-refused] "
                        "STEP...\n");
        return 2;
    }
    setenv("QEN_HOST", "headless", 0);
    setenv("QEN_HEADLESS_TIME", "real", 0);
    HeadlessReset();
    HeadlessSetEcho(true);
    if (OpenSystem(0x18) != 0) {
        fprintf(stderr, "qen_netpeer: OpenSystem failed\n");
        return 1;
    }
    WCloseNetwork();
    NumNetworkBuffers = POOL_BUFFERS;
    PacketsGuaranteed = P.o.guaranteed ? 1 : 0;
    if (WOpenNetwork() != 0 || WInitConnection(2) != 0) {
        fprintf(stderr, "qen_netpeer: no network\n");
        CloseSystem();
        return 1;
    }
    bool ok;
    if (P.o.role == "host") ok = HostRole();
    else if (P.o.role == "join") ok = Join();
    else if (P.o.role == "enquire") ok = Enquire();
    else ok = Enquire() && Join();
    if (P.o.expectRefused) {
        Result(!ok, "join refused");
        CloseSystem();
        return P.failed ? 1 : 0;
    }
    Result(ok, "%s of session %s as %s", P.o.role.c_str(), P.o.session.c_str(), P.o.name.c_str());
    for (const std::string &s : P.o.steps) {
        if (!ok) break;
        u32 arg = 0;
        size_t colon = s.find(':');
        if (colon != std::string::npos) arg = (u32)strtoul(s.c_str() + colon + 1, nullptr, 10);
        std::string step = s.substr(0, colon);
        if (step == "hello") Hello();
        else if (step == "block") Block();
        else if (step == "spam") Spam();
        else if (step == "pipes") PrintPipes(P.pipes);
        else if (step == "stall") std::this_thread::sleep_for(std::chrono::milliseconds(arg));
        else if (step == "after") After();
        else if (step == "waitdead") WaitDead();
        else if (step == "barrier") Barrier();
        else if (step == "die") {
            // The process goes as a crash would: no leave, no close. What it
            // sent last is given a moment to leave the machine first.
            ReceivePipe(0, "NOTHING", nullptr, 0, 200);
            Line("dying");
            kill(getpid(), SIGKILL);
        }
        else if (step == "hostlost") HostLost();
        else if (step == "hold") {
            u64 start = Ms();
            while (Ms() - start < arg) {
                if (GetLocalPlayer() == 0 && P.o.role == "host") HostGamePoll(10);
                else ReceivePipe(0, "NOTHING", nullptr, 0, 10);
            }
        } else if (step == "rehost") {
            HostGameClose();
            Result(HostGameOpen(P.o.session.c_str(), P.o.name.c_str(), 20, P.o.info) == 0,
                   "hosted again on the same port");
        } else if (step == "close") {
            if (P.o.role == "host") HostGameClose();
            else JoinGameClose();
            Result(true, "closed");
        } else {
            Result(false, "unknown step %s", s.c_str());
        }
    }
    // The host leaves last: a joiner still reading its final packets would
    // take the host's going for a loss.
    if (ok && P.o.role == "host") {
        u64 start = Ms();
        for (;;) {
            u32 alive = 0;
            for (u32 k = 0; k < P.pipeCount; ++k) alive += !PipeIsDead(k);
            if (!alive || Ms() - start > 5000) break;
            HostGamePoll(10);
        }
    }
    ClosePipes(0);
    CloseSystem();
    Line("%s", P.failed || !ok ? "qen_netpeer: FAILED" : "qen_netpeer: all passed");
    return P.failed || !ok ? 1 : 0;
}
