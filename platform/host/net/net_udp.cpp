// The UDP transport: a star of machines around the host, kept by one service
// thread per machine.
//
// The service thread owns the sockets: it sleeps in poll until a datagram or
// its next timer, answers discovery, admits members (at the host), forwards
// frames, pings, acknowledges and resends guaranteed frames, and notices dead
// links. The host tells every member where the others are; when the host is
// gone, the members left link up with each other directly, so they can still
// settle how their game ended. It hands arrivals and session events to the main thread through a
// fixed ring and takes sends from a second one; one mutex guards both and the
// member table. The main thread alone turns ring entries into packets and
// players, so nothing above this file sees a second thread.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "platform/host/net/host_net.h"
#include "platform/host/net/udp_wire.h"

namespace {

constexpr u32 RING_ENTRIES = 256;
constexpr u32 SYSTEM_QUEUE = 64;     // session events waiting for room in the ring
constexpr u32 WINDOW = 64;           // unacknowledged guaranteed frames per link
constexpr u32 CACHE = 16;            // sessions heard of
constexpr u32 MAX_PEERS = 8;         // addresses enquired of
constexpr u32 PAST_JOINS = 64;       // attempts a host remembers after their member left
constexpr u32 SERIAL_WINDOW = 256;   // link frames remembered as seen
constexpr u64 RESEND_US = 100000;
constexpr u64 PING_US = 500000;
// Pings come at least this many times in a dead time: a link that loses a
// good share of its datagrams still hears its other end long before then.
constexpr u64 PINGS_PER_DEAD_TIME = 8;
constexpr u64 JOIN_RESEND_US = 100000;
constexpr u64 CACHE_US = 3000000;
constexpr u64 ENQUIRE_GAP_US = 10000;
constexpr u32 JOIN_WAIT_MS = 2000;
constexpr u32 LEAVE_WAIT_MS = 1000;
constexpr u32 DEFAULT_PORT = 27960;
constexpr u32 DEFAULT_DEAD_MS = 5000;
constexpr u32 ERROR_SESSION_FULL = 0x8877000C;
constexpr u32 ERROR_NO_ANSWER = 0x887700DC;
constexpr u32 ERROR_NOT_LISTED = 0x88770014;

struct RingEntry {
    u32 from; // or, in the send ring, the target
    u16 size;
    u16 guaranteed;
    u8 data[UDP_MESSAGE_BYTES];
};

struct Ring {
    RingEntry entries[RING_ENTRIES];
    u32 head, count;
};

struct Pending {
    u32 seq;
    u32 size;
    u8 frame[UDP_FRAME_BYTES];
};

// One end of a link's guaranteed channel.
struct Channel {
    u32 nextSeq;  // the next frame sent takes this
    u32 received; // last in-order sequence taken
    Pending out[WINDOW];
    u32 outCount;
};

// The frame numbers of a link: the last one sent, and those seen from the
// other end (bit k of seen: newest - k).
struct Serials {
    u32 sent;
    u32 newest;
    u64 seen[SERIAL_WINDOW / 64];
};

struct Member {
    u32 used;
    u32 id;
    u32 nonce;
    sockaddr_in addr;
    char name[20];
    u64 lastHeard;
    u32 leaving; // a LEAVE of ours waits for its acknowledgement
    Channel channel;
    Serials serials;
};

// A member another member's host told of.
struct Other {
    u32 used;
    u32 id;
    sockaddr_in addr;
    char name[20];
};

struct CachedSession {
    u32 used;
    u64 heard;
    sockaddr_in addr;
    UdpReply reply;
};

enum Role : u32 { NONE = 0, HOST, JOINING, CLIENT };

struct UdpState {
    std::mutex lock;
    std::condition_variable changed; // ring filled, join answered, leave acknowledged
    std::thread service;
    bool running, stop;
    int sock = -1;        // the machine's socket (ephemeral port)
    int sessionSock = -1; // the host's session port
    int closing = -1;     // a session port the service thread is to close
    int wake[2] = {-1, -1};

    Ring received, sends;
    HostNetSystem system[SYSTEM_QUEUE];
    u32 systemHead, systemCount;

    // Configuration read at init.
    u32 port, deadMs, dropPercent;
    in_addr bind;
    sockaddr_in peers[MAX_PEERS];
    u32 peerCount;
    u32 random;

    CachedSession cache[CACHE];
    // The last session this machine hosted and closed: its own answers, still
    // cached or on their way, must not make it look taken to a new host.
    u8 closedInstance[16];
    bool closedValid;
    bool enquireWanted;
    u64 lastEnquiry;

    Role role;
    u8 instance[16];
    char sessionName[64];
    u32 maxPlayers;
    u32 nextId, localId, hostId;
    // The host's members; at a client the host alone in member 0, or once the
    // host is gone the other members that were left.
    Member members[HOSTNET_MAX_PLAYERS];
    Other others[HOSTNET_MAX_PLAYERS];
    u32 joinNonce, joinAnswer, joinError;
    // The attempts of members that have left: the same join again is a copy
    // of an old datagram, not a machine wanting in.
    u32 pastJoins[PAST_JOINS];
    u32 pastJoinCount;
    char joinName[20];
    u64 lastJoinSent, lastPing, lastResend;
    u64 lastTurn; // when this machine last looked at its links (0: not in a session)
    bool lost; // the host vanished: nothing more is delivered from it
    u32 dropped;
    u32 copies; // link frames dropped as seen before
};
UdpState U;

u64 Now() {
    return (u64)std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

u32 NextRandom() {
    // xorshift: only for the test's simulated losses, never for identities.
    u32 x = U.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return U.random = x;
}

void RandomBytes(void *out, size_t size) {
    if (getrandom(out, size, 0) != (ssize_t)size) {
        u64 t = Now() ^ ((u64)getpid() << 32);
        for (size_t i = 0; i < size; ++i) ((u8 *)out)[i] = (u8)(t >> (8 * (i % 8))) ^ (u8)i;
    }
}

u32 EnvNumber(const char *name, u32 fallback) {
    const char *v = getenv(name);
    if (!v || !*v) return fallback;
    char *end = nullptr;
    unsigned long n = strtoul(v, &end, 10);
    return end && !*end ? (u32)n : fallback;
}

void ReadConfiguration() {
    U.port = EnvNumber("QEN_NET_PORT", DEFAULT_PORT);
    U.deadMs = EnvNumber("QEN_NET_DEAD_MS", DEFAULT_DEAD_MS);
    U.dropPercent = EnvNumber("QEN_NET_DROP", 0);
    if (U.dropPercent > 100) U.dropPercent = 100;
    U.bind.s_addr = htonl(INADDR_ANY);
    const char *bind = getenv("QEN_NET_BIND");
    if (bind && *bind) inet_pton(AF_INET, bind, &U.bind);
    U.peerCount = 0;
    const char *peers = getenv("QEN_NET_PEERS");
    char list[256];
    snprintf(list, sizeof list, "%s", peers && *peers ? peers : "127.0.0.1");
    char *save = nullptr;
    for (char *p = strtok_r(list, ", ", &save); p && U.peerCount < MAX_PEERS;
         p = strtok_r(nullptr, ", ", &save)) {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons((u16)U.port);
        if (inet_pton(AF_INET, p, &a.sin_addr) == 1) U.peers[U.peerCount++] = a;
    }
    U.random = 0x9E3779B9u ^ (u32)getpid();
}

bool SameAddress(const sockaddr_in &a, const sockaddr_in &b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// ---- rings (lock held) ----

bool Push(Ring &r, u32 from, const void *data, u32 size, u32 guaranteed) {
    if (r.count == RING_ENTRIES || size > UDP_MESSAGE_BYTES) return false;
    RingEntry &e = r.entries[(r.head + r.count) % RING_ENTRIES];
    e.from = from;
    e.size = (u16)size;
    e.guaranteed = (u16)guaranteed;
    memcpy(e.data, data, size);
    ++r.count;
    return true;
}

// Session events are never dropped: they wait here until the ring has room.
void MoveSystemEvents() {
    while (U.systemCount && U.received.count < RING_ENTRIES) {
        Push(U.received, 0, &U.system[U.systemHead], sizeof(HostNetSystem), 1);
        U.systemHead = (U.systemHead + 1) % SYSTEM_QUEUE;
        --U.systemCount;
        U.changed.notify_all();
    }
}

void SystemEvent(u32 kind, u32 id, const char *name) {
    if (U.systemCount < SYSTEM_QUEUE) {
        HostNetSystem &m = U.system[(U.systemHead + U.systemCount) % SYSTEM_QUEUE];
        m = HostNetSystem{};
        m.kind = kind;
        m.id = id;
        if (name) snprintf(m.name, sizeof m.name, "%s", name);
        ++U.systemCount;
    }
    MoveSystemEvents();
}

// ---- sending (lock held) ----

void Transmit(int sock, const sockaddr_in &to, const void *frame, u32 size) {
    if (sock >= 0) sendto(sock, frame, size, MSG_DONTWAIT, (const sockaddr *)&to, sizeof to);
}

int LinkSocket() {
    return U.role == HOST ? U.sessionSock : U.sock;
}

void SendBare(Member &m, u16 kind) {
    UdpHeader h;
    UdpFillHeader(&h, kind, U.instance, U.localId, m.id, 0, m.channel.received);
    h.serial = ++m.serials.sent;
    Transmit(LinkSocket(), m.addr, &h, sizeof h);
}

// Whether a frame's number is new on its link (and so taken as seen).
bool FreshSerial(Member &m, u32 serial) {
    Serials &s = m.serials;
    constexpr u32 WORDS = SERIAL_WINDOW / 64;
    if (!serial) return false;
    const i32 ahead = (i32)(serial - s.newest);
    if (ahead > 0) {
        const u32 by = (u32)ahead;
        for (u32 w = WORDS; w-- > 0;) {
            const u32 words = by / 64, bits = by % 64;
            u64 v = by < SERIAL_WINDOW && w >= words ? s.seen[w - words] << bits : 0;
            if (by < SERIAL_WINDOW && bits && w > words) v |= s.seen[w - words - 1] >> (64 - bits);
            s.seen[w] = v;
        }
        s.seen[0] |= 1;
        s.newest = serial;
        return true;
    }
    const u32 back = s.newest - serial;
    if (back >= SERIAL_WINDOW || (s.seen[back / 64] >> (back % 64) & 1)) return false;
    s.seen[back / 64] |= (u64)1 << (back % 64);
    return true;
}

// Queues and sends one guaranteed frame on the member's link; false when its
// window is full.
bool SendGuaranteed(Member &m, u16 kind, u32 from, u32 to, const void *body, u32 size) {
    Channel &c = m.channel;
    if (c.outCount == WINDOW) return false;
    Pending &p = c.out[c.outCount++];
    p.seq = ++c.nextSeq;
    p.size = (u32)sizeof(UdpHeader) + size;
    UdpHeader h;
    UdpFillHeader(&h, kind, U.instance, from, to, p.seq, c.received);
    h.serial = ++m.serials.sent;
    memcpy(p.frame, &h, sizeof h);
    if (size) memcpy(p.frame + sizeof h, body, size);
    Transmit(LinkSocket(), m.addr, p.frame, p.size);
    return true;
}

void SendBestEffort(Member &m, u32 from, u32 to, const void *body, u32 size) {
    u8 frame[UDP_FRAME_BYTES];
    UdpHeader h;
    UdpFillHeader(&h, UF_DATA, U.instance, from, to, 0, m.channel.received);
    h.serial = ++m.serials.sent;
    memcpy(frame, &h, sizeof h);
    memcpy(frame + sizeof h, body, size);
    Transmit(LinkSocket(), m.addr, frame, (u32)sizeof h + size);
}

void TakeAck(Member &m, u32 ack) {
    Channel &c = m.channel;
    u32 keep = 0;
    for (u32 i = 0; i < c.outCount; ++i)
        if ((i32)(c.out[i].seq - ack) > 0) c.out[keep++] = c.out[i];
    c.outCount = keep;
    if (m.leaving && !keep) U.changed.notify_all();
}

void Resend(Member &m) {
    for (u32 i = 0; i < m.channel.outCount; ++i) {
        Pending &p = m.channel.out[i];
        UdpHeader h;
        memcpy(&h, p.frame, sizeof h);
        h.ack = m.channel.received;
        h.serial = ++m.serials.sent;
        memcpy(p.frame, &h, sizeof h);
        Transmit(LinkSocket(), m.addr, p.frame, p.size);
    }
}

Member *FindMember(u32 id) {
    for (Member &m : U.members)
        if (m.used && m.id == id) return &m;
    return nullptr;
}

u32 MemberCount() {
    u32 n = 0;
    for (Member &m : U.members) n += m.used;
    return n;
}

// A message of the host's own to members: one or every one but `except`.
void HostSendSystem(u32 kind, u32 id, const char *name, u32 except) {
    HostNetSystem m = {};
    m.kind = kind;
    m.id = id;
    snprintf(m.name, sizeof m.name, "%s", name);
    for (Member &x : U.members)
        if (x.used && x.id != except) SendGuaranteed(x, UF_DATA, 0, x.id, &m, sizeof m);
}

// Tells member `to` where member `about` is, or that it has gone.
void SendPeer(Member &to, const Member &about, u16 present) {
    UdpPeer p = {};
    p.id = about.id;
    p.address = about.addr.sin_addr.s_addr;
    p.port = about.addr.sin_port;
    p.present = present;
    memcpy(p.name, about.name, sizeof p.name);
    SendGuaranteed(to, UF_PEER, U.localId, to.id, &p, sizeof p);
}

// The host drops a member: everyone, itself included, hears of it.
void HostRemove(Member &m) {
    U.pastJoins[U.pastJoinCount++ % PAST_JOINS] = m.nonce;
    u32 id = m.id;
    char name[20];
    memcpy(name, m.name, sizeof name);
    m.used = 0;
    SystemEvent(HOSTNET_DESTROY, id, name);
    HostSendSystem(HOSTNET_DESTROY, id, name, 0);
    for (Member &x : U.members)
        if (x.used) SendPeer(x, m, 0);
}

// A client takes its host's news of another member.
void TakePeer(const u8 *body) {
    UdpPeer p;
    memcpy(&p, body, sizeof p);
    p.name[sizeof p.name - 1] = 0;
    if (!p.id || p.id == U.localId) return;
    Other *slot = nullptr;
    for (Other &o : U.others)
        if (o.used && o.id == p.id) slot = &o;
    if (!p.present) {
        if (slot) *slot = Other{};
        return;
    }
    for (Other &o : U.others)
        if (!slot && !o.used) slot = &o;
    if (!slot) return;
    *slot = Other{};
    slot->used = 1;
    slot->id = p.id;
    slot->addr.sin_family = AF_INET;
    slot->addr.sin_addr.s_addr = p.address;
    slot->addr.sin_port = p.port;
    memcpy(slot->name, p.name, sizeof slot->name);
}

// The client's host is gone: the members left become this machine's links.
void HostLost() {
    if (U.lost) return;
    U.lost = true;
    char hostName[20];
    memcpy(hostName, U.members[0].name, sizeof hostName);
    U.members[0] = Member{};
    u32 k = 0;
    for (const Other &o : U.others) {
        if (!o.used || k == HOSTNET_MAX_PLAYERS) continue;
        Member &m = U.members[k++];
        m = Member{};
        m.used = 1;
        m.id = o.id;
        m.addr = o.addr;
        memcpy(m.name, o.name, sizeof m.name);
        m.lastHeard = Now();
    }
    U.lastPing = 0;
    SystemEvent(HOSTNET_HOST, 0, "");
    SystemEvent(HOSTNET_DESTROY, U.hostId, hostName);
    if (!k) SystemEvent(HOSTNET_SESSIONLOST, 0, "");
    U.changed.notify_all();
}

// A member left after the host had gone, or fell silent.
void OtherGone(Member &m) {
    u32 id = m.id;
    char name[20];
    memcpy(name, m.name, sizeof name);
    m = Member{};
    SystemEvent(HOSTNET_DESTROY, id, name);
    U.changed.notify_all();
}

// A machine stopped for longer than the dead time (its service thread with it)
// has been given up by the others: it gives them up too, before anything they
// sent meanwhile, waiting in its socket, makes them look alive.
void CheckAway() {
    const u64 now = Now();
    const bool inSession = U.role == HOST || U.role == CLIENT;
    const bool away = inSession && U.lastTurn && now - U.lastTurn > (u64)U.deadMs * 1000;
    U.lastTurn = inSession ? now : 0;
    if (!away) return;
    if (U.role == CLIENT && !U.lost) HostLost();
    for (Member &m : U.members) {
        if (!m.used) continue;
        if (U.role == HOST) HostRemove(m);
        else OtherGone(m);
    }
}

// One message from the send ring: false when a link has no room for it yet.
bool SendOne(const RingEntry &e) {
    if (U.role == CLIENT && !U.lost) {
        Member &h = U.members[0];
        if (e.guaranteed) return SendGuaranteed(h, UF_DATA, U.localId, e.from, e.data, e.size);
        SendBestEffort(h, U.localId, e.from, e.data, e.size);
        return true;
    }
    // The host to its members, or a client whose host is gone to those left.
    if (U.role != HOST && U.role != CLIENT) return true;
    if (e.guaranteed)
        for (Member &m : U.members)
            if (m.used && (e.from == 0 || m.id == e.from) && m.channel.outCount == WINDOW)
                return false;
    for (Member &m : U.members) {
        if (!m.used || (e.from != 0 && m.id != e.from)) continue;
        if (e.guaranteed) SendGuaranteed(m, UF_DATA, U.localId, e.from, e.data, e.size);
        else SendBestEffort(m, U.localId, e.from, e.data, e.size);
    }
    return true;
}

void SendQueued() {
    while (U.sends.count) {
        if (!SendOne(U.sends.entries[U.sends.head])) break;
        U.sends.head = (U.sends.head + 1) % RING_ENTRIES;
        --U.sends.count;
    }
}

// ---- receiving (lock held) ----

void Enquire() {
    UdpHeader h;
    UdpFillHeader(&h, UF_ENQUIRE, nullptr, 0, 0, 0, 0);
    for (u32 i = 0; i < U.peerCount; ++i) Transmit(U.sock, U.peers[i], &h, sizeof h);
    U.lastEnquiry = Now();
}

void Answer(int sock, const sockaddr_in &to) {
    u8 frame[sizeof(UdpHeader) + sizeof(UdpReply)];
    UdpHeader h;
    UdpFillHeader(&h, UF_REPLY, U.instance, 0, 0, 0, 0);
    UdpReply r = {};
    memcpy(r.instance, U.instance, 16);
    memcpy(r.name, U.sessionName, sizeof r.name);
    r.players = MemberCount() + 1;
    r.maxPlayers = U.maxPlayers;
    memcpy(frame, &h, sizeof h);
    memcpy(frame + sizeof h, &r, sizeof r);
    Transmit(sock, to, frame, sizeof frame);
}

void TakeReply(const UdpReply &reply, const sockaddr_in &from) {
    if (U.closedValid && memcmp(reply.instance, U.closedInstance, 16) == 0) return;
    CachedSession *slot = nullptr;
    for (CachedSession &c : U.cache)
        if (c.used && memcmp(c.reply.instance, reply.instance, 16) == 0) slot = &c;
    for (CachedSession &c : U.cache)
        if (!slot && !c.used) slot = &c;
    if (!slot) {
        slot = &U.cache[0];
        for (CachedSession &c : U.cache)
            if (c.heard < slot->heard) slot = &c;
    }
    slot->used = 1;
    slot->heard = Now();
    slot->addr = from;
    slot->reply = reply;
    slot->reply.name[sizeof slot->reply.name - 1] = 0;
}

void Admit(const UdpJoin &join, const sockaddr_in &from) {
    UdpJoin j = join;
    j.name[sizeof j.name - 1] = 0;
    for (Member &m : U.members) {
        if (m.used && m.nonce == j.nonce && SameAddress(m.addr, from)) {
            // Our acceptance was lost: say it again.
            UdpAccept a = {j.nonce, m.id, U.localId};
            u8 frame[sizeof(UdpHeader) + sizeof a];
            UdpHeader h;
            UdpFillHeader(&h, UF_ACCEPT, U.instance, U.localId, m.id, 0, 0);
            memcpy(frame, &h, sizeof h);
            memcpy(frame + sizeof h, &a, sizeof a);
            Transmit(U.sessionSock, from, frame, sizeof frame);
            return;
        }
    }
    for (u32 k = 0; k < PAST_JOINS && k < U.pastJoinCount; ++k)
        if (U.pastJoins[k] == j.nonce) {
            ++U.dropped;
            return;
        }
    Member *slot = nullptr;
    // The host itself is one of the session's players.
    if (MemberCount() + 1 < U.maxPlayers)
        for (Member &m : U.members)
            if (!slot && !m.used && &m != &U.members[HOSTNET_MAX_PLAYERS - 1]) slot = &m;
    if (!slot) {
        UdpRefuse r = {j.nonce, ERROR_SESSION_FULL};
        u8 frame[sizeof(UdpHeader) + sizeof r];
        UdpHeader h;
        UdpFillHeader(&h, UF_REFUSE, U.instance, U.localId, 0, 0, 0);
        memcpy(frame, &h, sizeof h);
        memcpy(frame + sizeof h, &r, sizeof r);
        Transmit(U.sessionSock, from, frame, sizeof frame);
        return;
    }
    *slot = Member{};
    slot->used = 1;
    slot->id = U.nextId++;
    slot->nonce = j.nonce;
    slot->addr = from;
    slot->lastHeard = Now();
    memcpy(slot->name, j.name, sizeof slot->name);
    UdpAccept a = {j.nonce, slot->id, U.localId};
    u8 frame[sizeof(UdpHeader) + sizeof a];
    UdpHeader h;
    UdpFillHeader(&h, UF_ACCEPT, U.instance, U.localId, slot->id, 0, 0);
    memcpy(frame, &h, sizeof h);
    memcpy(frame + sizeof h, &a, sizeof a);
    Transmit(U.sessionSock, from, frame, sizeof frame);
    SystemEvent(HOSTNET_CREATE, slot->id, slot->name);
    HostSendSystem(HOSTNET_CREATE, slot->id, slot->name, slot->id);
    for (Member &x : U.members) {
        if (!x.used || &x == slot) continue;
        SendPeer(*slot, x, 1);
        SendPeer(x, *slot, 1);
    }
}

// A guaranteed frame in order, or a best-effort one, delivered at a client.
bool ClientDeliver(const UdpHeader &h, const u8 *body, u32 size) {
    if (h.from == 0) {
        if (size < sizeof(HostNetSystem)) return true;
        HostNetSystem m;
        memcpy(&m, body, sizeof m);
        m.name[sizeof m.name - 1] = 0;
        if (U.systemCount == SYSTEM_QUEUE) return false;
        SystemEvent(m.kind, m.id, m.name);
        return true;
    }
    if (!Push(U.received, h.from, body, size, h.seq != 0)) return false;
    U.changed.notify_all();
    return true;
}

// At the host: a member's message for the host, for another member or for all.
bool HostDeliver(Member &sender, const UdpHeader &h, const u8 *body, u32 size) {
    bool guaranteed = h.seq != 0;
    bool local = h.to == 0 || h.to == U.localId;
    Member *target = h.to && h.to != U.localId ? FindMember(h.to) : nullptr;
    if (guaranteed) {
        if (local && U.received.count == RING_ENTRIES) return false;
        for (Member &m : U.members)
            if (m.used && &m != &sender && (h.to == 0 || &m == target) &&
                m.channel.outCount == WINDOW)
                return false;
    }
    if (local && Push(U.received, sender.id, body, size, guaranteed)) U.changed.notify_all();
    for (Member &m : U.members) {
        if (!m.used || &m == &sender || (h.to != 0 && &m != target)) continue;
        if (guaranteed) SendGuaranteed(m, UF_DATA, sender.id, h.to, body, size);
        else SendBestEffort(m, sender.id, h.to, body, size);
    }
    return true;
}

// A frame on an established link: acknowledgements, order, then its meaning.
// A copy of a frame the link has already had counts for nothing, not even as
// a sign that its sender is alive.
void OnLink(Member &m, const UdpHeader &h, const u8 *body, u32 size) {
    if (!FreshSerial(m, h.serial)) {
        ++U.copies;
        return;
    }
    m.lastHeard = Now();
    TakeAck(m, h.ack);
    if (h.kind != UF_DATA && h.kind != UF_LEAVE && h.kind != UF_PEER) return;
    Channel &c = m.channel;
    if (h.seq) {
        if (h.seq != c.received + 1) {
            // A repeat or one ahead of a gap: the acknowledgement says where we are.
            SendBare(m, UF_ACK);
            return;
        }
    }
    bool taken = true;
    if (h.kind == UF_PEER) {
        // Only a host tells where members are.
        if (U.role == CLIENT && !U.lost) TakePeer(body);
    } else if (h.kind == UF_DATA) {
        taken = U.role == HOST ? HostDeliver(m, h, body, size) : ClientDeliver(h, body, size);
    }
    if (!taken) return; // unacknowledged, so it comes again
    if (h.seq) {
        c.received = h.seq;
        SendBare(m, UF_ACK);
    }
    if (h.kind == UF_LEAVE) {
        if (U.role == HOST) HostRemove(m);
        else if (U.lost) OtherGone(m);
        else HostLost();
    }
}

void Datagram(const u8 *bytes, u32 size, const sockaddr_in &from, bool onSessionSocket) {
    if (U.dropPercent && NextRandom() % 100 < U.dropPercent) return;
    if (!UdpFrameValid(bytes, size)) {
        ++U.dropped;
        return;
    }
    UdpHeader h;
    memcpy(&h, bytes, sizeof h);
    const u8 *body = bytes + sizeof h;
    u32 bodySize = size - (u32)sizeof h;
    if (h.kind == UF_ENQUIRE) {
        if (U.role == HOST && onSessionSocket) Answer(U.sessionSock, from);
        return;
    }
    if (h.kind == UF_REPLY) {
        UdpReply r;
        memcpy(&r, body, sizeof r);
        if (memcmp(r.instance, h.instance, 16) != 0) {
            ++U.dropped;
            return;
        }
        TakeReply(r, from);
        return;
    }
    if (memcmp(h.instance, U.instance, 16) != 0 || U.role == NONE) {
        ++U.dropped;
        return;
    }
    if (U.role == HOST) {
        if (!onSessionSocket) return;
        if (h.kind == UF_JOIN) {
            UdpJoin j;
            memcpy(&j, body, sizeof j);
            Admit(j, from);
            return;
        }
        Member *m = FindMember(h.from);
        // A member is its id; a frame claiming one from elsewhere is not its.
        if (!m || !SameAddress(m->addr, from)) {
            ++U.dropped;
            return;
        }
        OnLink(*m, h, body, bodySize);
        return;
    }
    if (onSessionSocket) {
        ++U.dropped;
        return;
    }
    if (U.role == CLIENT && U.lost) {
        // Only the members left, each from its own address, and only on a link.
        Member *m = FindMember(h.from);
        if (!m || !SameAddress(m->addr, from) || h.kind == UF_JOIN || h.kind == UF_ACCEPT ||
            h.kind == UF_REFUSE) {
            ++U.dropped;
            return;
        }
        OnLink(*m, h, body, bodySize);
        return;
    }
    if (!SameAddress(U.members[0].addr, from)) {
        ++U.dropped;
        return;
    }
    if (U.role == JOINING) {
        if (h.kind == UF_ACCEPT || h.kind == UF_REFUSE) {
            u32 nonce;
            memcpy(&nonce, body, 4);
            if (nonce != U.joinNonce) return;
            if (h.kind == UF_ACCEPT) {
                UdpAccept a;
                memcpy(&a, body, sizeof a);
                U.localId = a.id;
                U.hostId = a.hostId;
                U.members[0].id = a.hostId;
                U.members[0].lastHeard = Now();
                U.role = CLIENT;
                U.joinAnswer = 1;
            } else {
                UdpRefuse r;
                memcpy(&r, body, sizeof r);
                U.joinError = r.error;
                U.joinAnswer = 2;
            }
            U.changed.notify_all();
        }
        return;
    }
    if (U.role == CLIENT && h.kind != UF_JOIN && h.kind != UF_ACCEPT && h.kind != UF_REFUSE)
        OnLink(U.members[0], h, body, bodySize);
}

void ReadSocket(int sock, bool session) {
    u8 buffer[UDP_FRAME_BYTES + 1];
    for (u32 n = 0; n < 1024; ++n) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        ssize_t got = recvfrom(sock, buffer, sizeof buffer, MSG_DONTWAIT, (sockaddr *)&from, &length);
        if (got < 0) return;
        Datagram(buffer, (u32)got, from, session);
    }
}

void Timers() {
    u64 now = Now();
    if (U.enquireWanted && now - U.lastEnquiry >= ENQUIRE_GAP_US) {
        U.enquireWanted = false;
        Enquire();
    }
    if (U.role == JOINING && now - U.lastJoinSent >= JOIN_RESEND_US) {
        UdpJoin j = {};
        j.nonce = U.joinNonce;
        memcpy(j.name, U.joinName, sizeof j.name);
        u8 frame[sizeof(UdpHeader) + sizeof j];
        UdpHeader h;
        UdpFillHeader(&h, UF_JOIN, U.instance, 0, 0, 0, 0);
        memcpy(frame, &h, sizeof h);
        memcpy(frame + sizeof h, &j, sizeof j);
        Transmit(U.sock, U.members[0].addr, frame, sizeof frame);
        U.lastJoinSent = now;
    }
    if (U.role != HOST && U.role != CLIENT) return;
    bool resend = now - U.lastResend >= RESEND_US;
    const u64 pingGap = (u64)U.deadMs * 1000 / PINGS_PER_DEAD_TIME;
    bool ping = now - U.lastPing >= (pingGap < PING_US ? pingGap : PING_US);
    if (resend) U.lastResend = now;
    if (ping) U.lastPing = now;
    u64 dead = (u64)U.deadMs * 1000;
    if (U.role == CLIENT && !U.lost) {
        Member &h = U.members[0];
        if (now - h.lastHeard > dead) return HostLost();
        if (resend) Resend(h);
        if (ping) SendBare(h, UF_PING);
        return;
    }
    for (Member &m : U.members) {
        if (!m.used) continue;
        if (now - m.lastHeard > dead) {
            if (U.role == HOST) HostRemove(m);
            else OtherGone(m);
            continue;
        }
        if (resend) Resend(m);
        if (ping) SendBare(m, UF_PING);
    }
}

void Service() {
    std::unique_lock<std::mutex> hold(U.lock);
    while (!U.stop) {
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {U.wake[0], POLLIN, 0};
        if (U.sock >= 0) fds[n++] = {U.sock, POLLIN, 0};
        if (U.sessionSock >= 0) fds[n++] = {U.sessionSock, POLLIN, 0};
        int timeout = U.role == NONE && !U.enquireWanted ? 1000 : U.role == JOINING ? 20 : 50;
        hold.unlock();
        poll(fds, n, timeout);
        hold.lock();
        CheckAway();
        char drain[64];
        while (read(U.wake[0], drain, sizeof drain) > 0) {
        }
        // A socket is closed by the thread that polls it, once it is out of poll.
        if (U.closing >= 0) {
            close(U.closing);
            U.closing = -1;
            U.changed.notify_all();
        }
        if (U.sock >= 0) ReadSocket(U.sock, false);
        if (U.sessionSock >= 0) ReadSocket(U.sessionSock, true);
        SendQueued();
        MoveSystemEvents();
        Timers();
    }
}

void Wake() {
    if (U.wake[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(U.wake[1], &c, 1);
        (void)ignored;
    }
}

// ---- the main thread's side ----

void ClearSession() {
    U.role = NONE;
    memset(U.instance, 0, sizeof U.instance);
    for (Member &m : U.members) m = Member{};
    for (Other &o : U.others) o = Other{};
    U.pastJoinCount = 0;
    U.received.count = U.sends.count = 0;
    U.systemCount = 0;
    U.localId = U.hostId = 0;
    U.lost = false;
    U.joinAnswer = 0;
}

void StopService() {
    {
        std::lock_guard<std::mutex> hold(U.lock);
        U.stop = true;
        U.changed.notify_all();
    }
    Wake();
    if (U.service.joinable()) U.service.join();
    std::lock_guard<std::mutex> hold(U.lock);
    U.running = false;
    for (int *fd : {&U.sock, &U.sessionSock, &U.closing, &U.wake[0], &U.wake[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    ClearSession();
    U.changed.notify_all();
}

int OpenSocket(u16 port) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr = U.bind;
    a.sin_port = htons(port);
    if (bind(s, (sockaddr *)&a, sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

HostStatus Open() {
    return HOST_OK;
}

u32 ProviderCount() {
    return 2;
}

HostStatus Provider(u32 index, u32 *kind, char *name, u32 nameSize) {
    static const char *const names[] = {"IPX Connection For DirectPlay",
                                        "Internet TCP/IP Connection For DirectPlay"};
    if (index >= 2 || nameSize == 0) return HOST_FAILED;
    *kind = index == 0 ? HOSTNET_IPX : HOSTNET_TCPIP;
    snprintf(name, nameSize, "%s", names[index]);
    return HOST_OK;
}

HostStatus Init(u32 kind) {
    if (kind != HOSTNET_IPX && kind != HOSTNET_TCPIP) return HOST_UNAVAILABLE;
    StopService();
    ReadConfiguration();
    U.dropped = U.copies = 0;
    U.sock = OpenSocket(0);
    if (U.sock < 0 || pipe2(U.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        StopService();
        return HOST_FAILED;
    }
    for (CachedSession &c : U.cache) c = CachedSession{};
    U.stop = false;
    U.running = true;
    U.service = std::thread(Service);
    return HOST_OK;
}

void Release() {
    StopService();
}

void Close() {
    StopService();
}

u32 Enumerate(HostNetSession *list, u32 capacity) {
    if (!U.running) return 0;
    std::lock_guard<std::mutex> hold(U.lock);
    U.enquireWanted = true;
    u64 now = Now();
    u32 n = 0;
    for (CachedSession &c : U.cache) {
        if (!c.used || now - c.heard > CACHE_US) continue;
        if (n == capacity) break;
        HostNetSession &s = list[n++];
        memcpy(s.instance, c.reply.instance, 16);
        memcpy(s.name, c.reply.name, sizeof s.name);
        s.players = c.reply.players;
        s.maxPlayers = c.reply.maxPlayers;
    }
    Wake();
    return n;
}

HostStatus Create(const char *sessionName, u32 maxPlayers) {
    if (!U.running) return HOST_FAILED;
    int s = OpenSocket((u16)U.port);
    if (s < 0) return HOST_FAILED;
    std::lock_guard<std::mutex> hold(U.lock);
    ClearSession();
    U.sessionSock = s;
    U.role = HOST;
    RandomBytes(U.instance, sizeof U.instance);
    snprintf(U.sessionName, sizeof U.sessionName, "%s", sessionName);
    U.maxPlayers = maxPlayers > HOSTNET_MAX_PLAYERS ? HOSTNET_MAX_PLAYERS : maxPlayers;
    U.nextId = 1;
    Wake();
    return HOST_OK;
}

HostStatus Join(const u8 instance[16], u32 *error) {
    if (!U.running) return *error = ERROR_NOT_LISTED, HOST_FAILED;
    std::lock_guard<std::mutex> hold(U.lock);
    for (CachedSession &c : U.cache) {
        if (!c.used || memcmp(c.reply.instance, instance, 16) != 0) continue;
        ClearSession();
        memcpy(U.instance, instance, 16);
        U.members[0].used = 1;
        U.members[0].addr = c.addr;
        snprintf(U.members[0].name, sizeof U.members[0].name, "host");
        return HOST_OK;
    }
    *error = ERROR_NOT_LISTED;
    return HOST_FAILED;
}

HostStatus CreatePlayer(const char *playerName, u32 *id, u32 *error) {
    std::unique_lock<std::mutex> hold(U.lock);
    if (U.role == HOST) {
        U.localId = U.nextId++;
        *id = U.localId;
        return HOST_OK;
    }
    if (!U.members[0].used || U.role != NONE) {
        *error = ERROR_NOT_LISTED;
        return HOST_FAILED;
    }
    RandomBytes(&U.joinNonce, sizeof U.joinNonce);
    memset(U.joinName, 0, sizeof U.joinName);
    snprintf(U.joinName, sizeof U.joinName, "%s", playerName);
    U.joinAnswer = 0;
    U.lastJoinSent = 0;
    U.role = JOINING;
    Wake();
    U.changed.wait_for(hold, std::chrono::milliseconds(JOIN_WAIT_MS),
                       [] { return U.joinAnswer != 0; });
    if (U.joinAnswer == 1) {
        *id = U.localId;
        U.lastPing = U.lastResend = Now();
        return HOST_OK;
    }
    *error = U.joinAnswer == 2 ? U.joinError : ERROR_NO_ANSWER;
    U.role = NONE;
    return HOST_FAILED;
}

void DestroyPlayer(u32) {}

HostStatus Leave() {
    {
        std::unique_lock<std::mutex> hold(U.lock);
        if (U.role != HOST && U.role != CLIENT) {
            Role was = U.role;
            ClearSession();
            return was == JOINING ? HOST_OK : HOST_FAILED;
        }
        // Every link this machine has: the host's members, a client's host,
        // or the members left once the host is gone.
        bool any = false;
        for (Member &m : U.members) {
            if (!m.used) continue;
            m.leaving = 1;
            any = SendGuaranteed(m, UF_LEAVE, U.localId, m.id, nullptr, 0) || any;
        }
        // Wait a moment for the acknowledgements; a member that does not
        // answer finds the link silent soon enough.
        if (any)
            U.changed.wait_for(hold, std::chrono::milliseconds(LEAVE_WAIT_MS), [] {
                for (Member &m : U.members)
                    if (m.used && m.leaving && m.channel.outCount) return false;
                return true;
            });
        if (U.role == HOST) {
            memcpy(U.closedInstance, U.instance, 16);
            U.closedValid = true;
            for (CachedSession &c : U.cache)
                if (c.used && memcmp(c.reply.instance, U.instance, 16) == 0) c = CachedSession{};
        }
        U.closing = U.sessionSock;
        U.sessionSock = -1;
        ClearSession();
        // The port is free again only once the service thread has closed it:
        // hosting again at once must be able to bind it.
        if (U.closing >= 0) {
            Wake();
            U.changed.wait_for(hold, std::chrono::milliseconds(1000), [] { return U.closing < 0; });
        }
    }
    return HOST_OK;
}

HostStatus Send(u32 to, const void *data, u32 size, u32 guaranteed) {
    std::lock_guard<std::mutex> hold(U.lock);
    if ((U.role != HOST && U.role != CLIENT) || size == 0 || size > UDP_MESSAGE_BYTES)
        return HOST_FAILED;
    if (!Push(U.sends, to, data, size, guaranteed)) return HOST_FAILED;
    Wake();
    return HOST_OK;
}

HostStatus Receive(u32 *from, void *data, u32 capacity, u32 *size) {
    std::lock_guard<std::mutex> hold(U.lock);
    CheckAway();
    MoveSystemEvents();
    if (!U.received.count) return HOST_FAILED;
    RingEntry &e = U.received.entries[U.received.head];
    U.received.head = (U.received.head + 1) % RING_ENTRIES;
    --U.received.count;
    u32 kept = e.size < capacity ? e.size : capacity;
    memcpy(data, e.data, kept);
    *from = e.from;
    *size = kept;
    MoveSystemEvents();
    return kept < e.size ? HOST_BUFFER_TOO_SMALL : HOST_OK;
}

i32 Ready(u32 ms) {
    std::unique_lock<std::mutex> hold(U.lock);
    if (!U.running || U.stop) return -1;
    MoveSystemEvents();
    auto woken = [] { return U.received.count != 0 || !U.running || U.stop; };
    if (!U.received.count && ms == HOSTNET_FOREVER) U.changed.wait(hold, woken);
    else if (!U.received.count && ms)
        U.changed.wait_for(hold, std::chrono::milliseconds(ms), woken);
    if (!U.running || U.stop) return -1;
    return U.received.count ? 1 : 0;
}

u16 Session() {
    std::lock_guard<std::mutex> hold(U.lock);
    if (U.role == NONE) return 0;
    u16 stamp = 0;
    for (u32 i = 0; i < 16; i += 2) stamp ^= (u16)(U.instance[i] | U.instance[i + 1] << 8);
    return stamp ? stamp : 1;
}

HostNet Udp = {
    .name = "udp",
    .open = Open,
    .close = Close,
    .providerCount = ProviderCount,
    .provider = Provider,
    .init = Init,
    .release = Release,
    .enumerate = Enumerate,
    .create = Create,
    .join = Join,
    .createPlayer = CreatePlayer,
    .destroyPlayer = DestroyPlayer,
    .leave = Leave,
    .send = Send,
    .receive = Receive,
    .ready = Ready,
    .session = Session,
};

} // namespace

HostNet *UdpNet() {
    return &Udp;
}

u32 UdpWaitArrivals(u32 count, u32 ms) {
    std::unique_lock<std::mutex> hold(U.lock);
    U.changed.wait_for(hold, std::chrono::milliseconds(ms),
                       [count] { return U.received.count >= count; });
    return U.received.count;
}

u32 UdpDroppedFrames() {
    std::lock_guard<std::mutex> hold(U.lock);
    return U.dropped;
}

u32 UdpCopiedFrames() {
    std::lock_guard<std::mutex> hold(U.lock);
    return U.copies;
}

void UdpFuzzFrames(const u8 *bytes, u32 size) {
    // A host of members 2 and 3, with no sockets: every send goes nowhere.
    std::lock_guard<std::mutex> hold(U.lock);
    ClearSession();
    U.dropPercent = 0;
    U.role = HOST;
    memset(U.instance, 0x5A, 16);
    U.maxPlayers = HOSTNET_MAX_PLAYERS;
    U.localId = 1;
    U.nextId = 4;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (u32 i = 0; i < 2; ++i) {
        Member &m = U.members[i];
        m.used = 1;
        m.id = 2 + i;
        m.addr = a;
        m.addr.sin_port = htons((u16)(4000 + i));
        m.lastHeard = Now();
    }
    // The input as one datagram, then as a run of them, each two bytes of
    // length and then the bytes, from member 2's address; then the same at a
    // client of that session.
    for (int pass = 0; pass < 2; ++pass) {
        const sockaddr_in &source = U.members[0].addr;
        Datagram(bytes, size, source, pass == 0);
        u32 at = 0;
        while (at + 2 <= size) {
            u32 length = (u32)bytes[at] | (u32)bytes[at + 1] << 8;
            at += 2;
            if (length > size - at) length = size - at;
            Datagram(bytes + at, length, source, pass == 0);
            at += length;
        }
        // Whatever arrived, the tables keep their bounds.
        if (U.received.count > RING_ENTRIES || U.sends.count > RING_ENTRIES ||
            U.systemCount > SYSTEM_QUEUE || MemberCount() > HOSTNET_MAX_PLAYERS)
            abort();
        for (Member &m : U.members)
            if (m.channel.outCount > WINDOW) abort();
        for (CachedSession &c : U.cache)
            if (c.used && c.reply.name[sizeof c.reply.name - 1] != 0) abort();
        if (pass == 0) {
            ClearSession();
            U.role = CLIENT;
            memset(U.instance, 0x5A, 16);
            U.members[0].used = 1;
            U.members[0].id = 1;
            U.members[0].addr = a;
            U.members[0].addr.sin_port = htons(4000);
            U.members[0].lastHeard = Now();
            U.localId = 2;
            U.hostId = 1;
        }
    }
    ClearSession();
}
