// Packets between the players of a session: the connection, sending, draining
// the transport into the pool and the player table, and taking packets back out.
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "platform/host/host.h"
#include "platform/host/net/host_net.h"
#include "platform/net_pipes.h"
#include "platform/net_pool.h"
#include "platform/platform.h"

namespace {

// More than this many messages in one drain means the transport is being
// flooded; the rest wait for the next drain rather than starving the caller.
constexpr u32 DRAIN_LIMIT = 4096;
// The text a TCP/IP provider address carries in place of a host address: any
// session on the local network.
constexpr char ANY_ADDRESS[] = "xxx.xxx.xxx.xxx";

struct TransportState {
    u8 message[HOSTNET_MESSAGE_BYTES];
};
TransportState T;

bool PoolOpen() {
    return NetPoolCount() != 0;
}

void Unknown() {
    NetLog("Unknown packet\n");
}

bool Free(const NetPacket *p) {
    return (u8)p->tag[0] == NETBUFFER_FREE;
}

void Release(NetPacket *p) {
    p->tag[0] = (char)NETBUFFER_FREE;
}

// Sequences are compared as signed numbers, so they keep their order across
// the counter's wrap.
bool NotAfter(u32 sequence, u32 limit) {
    return (i32)(sequence - limit) <= 0;
}

// A 401 message as it arrived, checked into a packet: anything the pool could
// not hold safely is dropped.
bool ReadPacket(const u8 *bytes, u32 size, NetPacket *packet) {
    if (size < NETPACKET_HEADER_BYTES || size > sizeof(NetPacket)) return Unknown(), false;
    memset(packet, 0, sizeof *packet);
    memcpy(packet, bytes, size);
    if (packet->length > sizeof packet->payload || NETPACKET_HEADER_BYTES + packet->length > size)
        return Unknown(), false;
    packet->tag[15] = 0;
    // A tag starting with the free mark would be lost on arrival.
    if ((u8)packet->tag[0] == NETBUFFER_FREE) return Unknown(), false;
    return true;
}

// The buffer a full pool gives up: the oldest packet of the sender holding the
// most buffers (the arriving packet's own sender on a tie). Sequence numbers
// count per sender, so only one sender's can be compared; and a sender that
// floods the pool pushes out its own packets, never another's last record.
NetPacket *Victim(u16 arriving) {
    constexpr u32 OTHERS = NET_MAX_PLAYERS; // senders past the table share a count
    u32 counts[NET_MAX_PLAYERS + 1] = {};
    auto bucket = [](u16 sender) { return sender < NET_MAX_PLAYERS ? (u32)sender : OTHERS; };
    const u32 count = NetPoolCount();
    for (u32 i = 0; i < count; ++i) ++counts[bucket(NetPoolBuffer(i)->sender)];
    u32 chosen = bucket(arriving);
    for (u32 k = 0; k <= OTHERS; ++k)
        if (counts[k] > counts[chosen]) chosen = k;
    NetPacket *slot = nullptr;
    for (u32 i = 0; i < count; ++i) {
        NetPacket *p = NetPoolBuffer(i);
        if (bucket(p->sender) != chosen) continue;
        if (!slot || (i32)p->sequence < (i32)slot->sequence) slot = p;
    }
    return slot;
}

void Store(const NetPacket &packet) {
    NetPacket *slot = nullptr;
    u32 count = NetPoolCount();
    for (u32 i = 0; i < count && !slot; ++i)
        if (Free(NetPoolBuffer(i))) slot = NetPoolBuffer(i);
    if (!slot) {
        Printf("No free buffers.. going to use oldest packet\n");
        slot = Victim(packet.sender);
    }
    *slot = packet;
    if (LoudPipes) Printf("BX: %s\n", slot->tag);
}

void StorePacket(const u8 *bytes, u32 size) {
    NetPacket packet;
    if (ReadPacket(bytes, size, &packet)) Store(packet);
}

bool Refuse() {
    ++NetState().refused;
    return false;
}

// Moves the record of numbers seen on by a newer newest.
void Advance(NetArrivals &a, u32 by) {
    constexpr u32 WORDS = NET_ARRIVAL_WINDOW / 64;
    if (by >= NET_ARRIVAL_WINDOW) {
        memset(a.seen, 0, sizeof a.seen);
        return;
    }
    const u32 words = by / 64, bits = by % 64;
    for (u32 w = WORDS; w-- > 0;) {
        u64 v = w >= words ? a.seen[w - words] << bits : 0;
        if (bits && w > words) v |= a.seen[w - words - 1] >> (64 - bits);
        a.seen[w] = v;
    }
}

// Whether a packet that arrived from the transport's origin may reach the pool:
// one of this session, from a player the table can hold, whose sequence number
// its sender has not used before and that is after the last taken from it. A
// number further back than the window of those last seen counts as used.
bool Admit(const NetPacket &p, u32 origin, u16 session) {
    NetShared &s = NetState();
    if (p.session != session || p.sender >= NET_MAX_PLAYERS) return Refuse();
    // Our own packets come back only as copies someone sent again.
    if (origin && origin == s.localId) return Refuse();
    NetArrivals &a = s.arrivals[p.sender];
    if (origin && a.origin != origin) {
        // Another machine at this index (a new session, or the table moved up).
        a = NetArrivals{};
        a.origin = origin;
    }
    if (a.anyTaken && NotAfter(p.sequence, a.taken)) return Refuse();
    const i32 ahead = (i32)(p.sequence - a.newest);
    if (!a.any || ahead > 0) {
        if (a.any) Advance(a, (u32)ahead);
        else memset(a.seen, 0, sizeof a.seen);
        a.any = 1;
        a.newest = p.sequence;
        a.seen[0] |= 1;
        return true;
    }
    const u32 back = a.newest - p.sequence;
    if (back >= NET_ARRIVAL_WINDOW) return Refuse();
    u64 &word = a.seen[back / 64];
    const u64 bit = (u64)1 << (back % 64);
    if (word & bit) return Refuse();
    word |= bit;
    return true;
}

void ArrivedPacket(const u8 *bytes, u32 size, u32 origin, u16 session) {
    NetPacket packet;
    if (ReadPacket(bytes, size, &packet) && Admit(packet, origin, session)) Store(packet);
}

void TakeUserIds(const u8 *bytes, u32 size) {
    NetUserIdBlock block;
    if (size < sizeof block) return Unknown();
    memcpy(&block, bytes, sizeof block);
    if (block.count < 1 || block.count > NET_MAX_PLAYERS) return Unknown();
    NetShared &s = NetState();
    Printf("User ID block has arrived from host...\n");
    for (u32 i = 0; i < block.count; ++i) {
        PipeRecord &r = s.players[i];
        r.id = block.id[i];
        memset(r.name, 0, sizeof r.name);
        memcpy(r.name, block.name[i], sizeof block.name[i]);
        r.name[17] = 0;
        r.flags = (r.flags & 0xFFFF0000u) | block.flags[i];
        if (LoudPipes) Printf("%d) %s is in the game. Id : %d\n", (i32)i, r.name, (i32)r.id);
    }
    s.lastIndex = (i32)block.count - 1;
    s.sessionFlags = block.sessionFlags;
    s.status |= NS_PLAYER_IDS;
    if (block.started) {
        s.events |= NE_GAME_STARTED;
        s.status |= NS_GAME_STARTED;
        s.started = 1;
    }
    s.events |= NE_PLAYER_LIST;
}

void ShowText(const u8 *bytes, u32 size) {
    NetTextMessage text;
    if (size < 8) return Unknown();
    memset(&text, 0, sizeof text);
    memcpy(&text, bytes, size < sizeof text ? size : sizeof text);
    text.text[63] = 0;
    Printf("%s\n", text.text);
}

void UserMessage(const u8 *bytes, u32 size, u32 origin, u16 session) {
    if (size < 4) return Unknown();
    u32 type;
    memcpy(&type, bytes, 4);
    switch (type) {
    case NETPACKET_TYPE: return ArrivedPacket(bytes, size, origin, session);
    case NETUSERIDS_TYPE: return TakeUserIds(bytes, size);
    case NETTEXT_TYPE: return ShowText(bytes, size);
    default: return Unknown();
    }
}

void CreatePlayer(const HostNetSystem &m) {
    NetShared &s = NetState();
    Printf("'%s' created...\n", m.name);
    if (m.name[0] == '$') {
        s.events |= NE_ENQUIRY;
        Printf("Enquiry request received.\n");
        return;
    }
    if (s.lastIndex + 1 >= (i32)NET_MAX_PLAYERS) {
        if (!s.tableFullNoted) NetLog("Player table full: '%s' ignored\n", m.name);
        s.tableFullNoted = 1;
        return;
    }
    PipeRecord &r = s.players[++s.lastIndex];
    r = PipeRecord{};
    r.flags = 1;
    r.id = m.id;
    memcpy(r.name, m.name, sizeof r.name);
}

// The destroy branch: -1 when no player has the id (an enquirer left).
i32 DestroyPlayer(u32 id) {
    NetShared &s = NetState();
    i32 found = -1;
    for (i32 i = 0; i <= s.lastIndex && i < (i32)NET_MAX_PLAYERS && found < 0; ++i)
        if (id != 0 && s.players[i].id == id) found = i;
    if (found < 0) {
        Printf("Enquiring player left session.\n");
        return -1;
    }
    i32 oldLast = s.lastIndex;
    s.players[found].flags &= ~1u;
    if (s.started) {
        // Pipes lead to fixed indices once the game runs: the record stays,
        // dead, so its pipe reports it and waits on it end.
        NetReleaseSender((u16)found);
    } else {
        for (i32 i = found; i < s.lastIndex; ++i) s.players[i] = s.players[i + 1];
        s.players[s.lastIndex] = PipeRecord{};
        --s.lastIndex;
    }
    if (found == 0) s.status |= NS_HOST_LOST;
    Printf("Player %d flagged as dead.. (index %d)\n", (i32)id, oldLast);
    return 0;
}

void SystemMessage(const u8 *bytes, u32 size) {
    HostNetSystem m;
    memset(&m, 0, sizeof m);
    memcpy(&m, bytes, size < sizeof m ? size : sizeof m);
    m.name[sizeof m.name - 1] = 0;
    switch (m.kind) {
    case HOSTNET_CREATE: return CreatePlayer(m);
    case HOSTNET_DESTROY:
        Printf("'%s' destroyed...\n", m.name);
        DestroyPlayer(m.id);
        return;
    case HOSTNET_HOST:
        Printf("The Host has died...\n");
        NetState().status |= NS_HOST_LOST;
        return;
    default: return;
    }
}

i32 SendTo(u32 id, const char *tag, const void *data, i32 length) {
    if (!PoolOpen() || length < 0 || length > 256) return -1;
    NetPacket packet;
    memset(&packet, 0, NETPACKET_HEADER_BYTES);
    packet.type = NETPACKET_TYPE;
    packet.length = (u32)length;
    packet.sender = (u16)NetState().localIndex;
    packet.session = CurrentHostNet()->session();
    packet.sequence = NetNextSequence();
    if (tag) strncpy(packet.tag, tag, sizeof packet.tag - 1);
    if (data && length) memcpy(packet.payload, data, (size_t)length);
    HostStatus sent = CurrentHostNet()->send(id, &packet, NETPACKET_HEADER_BYTES + (u32)length,
                                             PacketsGuaranteed != 0);
    return sent == HOST_OK ? 0 : -1;
}

} // namespace

u32 NetMilliseconds() {
    return (u32)(CurrentHost()->clockMicroseconds() / 1000);
}

bool NetPlayerValid(i32 player) {
    NetShared &s = NetState();
    return player >= 0 && player <= s.lastIndex && player < (i32)NET_MAX_PLAYERS &&
           s.players[player].id != 0;
}

void NetReleaseSender(u16 sender) {
    for (u32 i = 0; i < NetPoolCount(); ++i) {
        NetPacket *p = NetPoolBuffer(i);
        if (!Free(p) && p->sender == sender) Release(p);
    }
}

void NetBuildUserIds(NetUserIdBlock *block, u32 started) {
    NetShared &s = NetState();
    memset(block, 0, sizeof *block);
    block->type = NETUSERIDS_TYPE;
    u32 count = (u32)(s.lastIndex + 1);
    if (count > NET_MAX_PLAYERS) count = NET_MAX_PLAYERS;
    block->count = count;
    block->started = started;
    block->sessionFlags = s.sessionFlags;
    for (u32 i = 0; i < count; ++i) {
        block->id[i] = s.players[i].id;
        block->flags[i] = (u16)s.players[i].flags;
        strncpy(block->name[i], s.players[i].name, sizeof block->name[i] - 1);
    }
}

u32 NetPacketsRefused() {
    return NetState().refused;
}

void NetDrain() {
    if (!PoolOpen()) return;
    HostNet *net = CurrentHostNet();
    NetShared &s = NetState();
    const u16 session = net->session();
    if (session != s.arrivalSession) {
        // Sequence numbers of another session say nothing about this one's.
        memset(s.arrivals, 0, sizeof s.arrivals);
        s.arrivalSession = session;
    }
    for (u32 n = 0; n < DRAIN_LIMIT; ++n) {
        u32 from = 0, size = 0;
        HostStatus got = net->receive(&from, T.message, sizeof T.message, &size);
        if (got == HOST_FAILED || got == HOST_UNAVAILABLE) return;
        if (got == HOST_BUFFER_TOO_SMALL) Printf("Buffer too small, excess data discarded..\n");
        if (from == 0 && size >= 4) SystemMessage(T.message, size);
        else UserMessage(T.message, size, from, session);
    }
}

i32 WInitConnection(i32 kind) {
    NetShared &s = NetState();
    if (!PoolOpen() || kind < (i32)HOSTNET_SERIAL || kind > (i32)HOSTNET_TCPIP) return -1;
    if (s.providerAddress) QFree(s.providerAddress);
    u32 bytes = 4 + (kind == (i32)HOSTNET_TCPIP ? sizeof ANY_ADDRESS : 0);
    s.providerAddress = QMalloc(bytes, "Memory for service provider address..\n");
    if (!s.providerAddress) return -1;
    u32 k = (u32)kind;
    memcpy(s.providerAddress, &k, 4);
    if (kind == (i32)HOSTNET_TCPIP) memcpy((u8 *)s.providerAddress + 4, ANY_ADDRESS, sizeof ANY_ADDRESS);
    Printf("Initing..\n");
    Printf("Looking to connect...\n");
    if (!NetHasConnection((u32)kind)) {
        Printf("Selected Network adapter is unavailable...\n");
        return -1;
    }
    Printf("About to connect...%p\n", s.providerAddress);
    if (CurrentHostNet()->init((u32)kind) != HOST_OK) {
        Printf("Unable to Initialise the Connection...\n");
        return -1;
    }
    s.providerKind = (u32)kind;
    Printf("Connected\n");
    Printf("Initialize connection succeeded.\n");
    return 0;
}

i32 WFreeServiceProviderAddress() {
    NetShared &s = NetState();
    if (s.providerAddress) QFree(s.providerAddress);
    s.providerAddress = nullptr;
    if (PoolOpen()) CurrentHostNet()->release();
    s.providerKind = 0;
    return 0;
}

i32 WSendPacketTo(u32 id, const char *tag, const void *data, i32 length) {
    return SendTo(id, tag, data, length);
}

i32 WSendPacket(i32 player, const char *tag, const void *data, i32 length) {
    // Id 0 means every player to the transport: a player not in the table
    // must never become a broadcast.
    if (!NetPlayerValid(player)) return -1;
    if (LoudPipes) Printf("TX: %s : %d : %d bytes\n", tag ? tag : "", player, length);
    return SendTo(NetState().players[player].id, tag, data, length);
}

i32 WSendPacketToAll(i32, const char *tag, const void *data, i32 length) {
    return SendTo(0, tag, data, length);
}

i32 WSendTextMessage(i32 player, const char *text) {
    NetShared &s = NetState();
    if (!PoolOpen() || !text || strnlen(text, 64) >= 64) return -1;
    u32 to = 0;
    if (player != -1) {
        if (!NetPlayerValid(player) || player == s.localIndex) return -1;
        to = s.players[player].id;
    }
    NetTextMessage message;
    memset(&message, 0, sizeof message);
    message.type = NETTEXT_TYPE;
    message.sender = (u32)s.localIndex;
    strcpy(message.text, text);
    return CurrentHostNet()->send(to, &message, sizeof message, 1) == HOST_OK ? 0 : -1;
}

i32 WReceivePacket(i32 player, const char *tag, void *buffer, i32 length, u32 timeout) {
    if (!PoolOpen() || !NetPlayerValid(player) || !tag) return -1;
    NetShared &s = NetState();
    u32 start = NetMilliseconds();
    u32 count = NetPoolCount();
    for (;;) {
        NetDrain();
        if (!(s.players[player].flags & 1)) return -1;
        NetPacket *found = nullptr;
        for (u32 i = 0; i < count && !found; ++i) {
            NetPacket *p = NetPoolBuffer(i);
            if (!Free(p) && p->sender == (u16)player && strncmp(p->tag, tag, sizeof p->tag) == 0)
                found = p;
        }
        if (found) {
            if (buffer && length > 0) {
                u32 n = found->length < (u32)length ? found->length : (u32)length;
                memcpy(buffer, found->payload, n);
            }
            u32 taken = found->sequence;
            Release(found);
            NetArrivals &a = s.arrivals[player];
            a.taken = taken;
            a.anyTaken = 1;
            // Sequences count per sender: another machine's older numbers say
            // nothing about what this one has already delivered.
            for (u32 i = 0; i < count; ++i) {
                NetPacket *p = NetPoolBuffer(i);
                if (!Free(p) && p->sender == (u16)player && NotAfter(p->sequence, taken))
                    Release(p);
            }
            if (LoudPipes) Printf("RX: %s : %d : %d bytes\n", tag, player, length);
            return 0;
        }
        if (LoudPipes) Printf("RX timed out...\n");
        if (timeout && NetMilliseconds() - start > timeout) return -1;
        CurrentHost()->idle();
    }
}

i32 WPollNetwork(u32 wait) {
    if (!PoolOpen()) return 0;
    while (CurrentHostNet()->ready(wait) > 0) NetDrain();
    return 0;
}

void WDrainNetwork() {
    NetDrain();
}

u32 WReceiveThread(void *) {
    for (;;) {
        if (!PoolOpen() || CurrentHostNet()->ready(HOSTNET_FOREVER) < 0) return 0;
        WDrainNetwork();
    }
}

void WFlushPackets() {
    for (u32 i = 0; i < NetPoolCount(); ++i) Release(NetPoolBuffer(i));
}

void WDropPacketsUpTo(i32 sequence) {
    for (u32 i = 0; i < NetPoolCount(); ++i) {
        NetPacket *p = NetPoolBuffer(i);
        if (!Free(p) && NotAfter(p->sequence, (u32)sequence)) Release(p);
    }
}

void WStorePacket(const NetPacket *packet) {
    if (packet && PoolOpen()) StorePacket((const u8 *)packet, sizeof *packet);
}

i32 WPipeIsDead(i32 player) {
    if (!NetPlayerValid(player)) return 1;
    return (NetState().players[player].flags & 1) ? 0 : 1;
}

i32 WRemovePlayer(i32, u32 id) {
    return DestroyPlayer(id);
}

u32 WGetNetworkStatus(u32 *sessionFlags) {
    NetShared &s = NetState();
    if ((s.status & NS_PLAYER_IDS) && sessionFlags) *sessionFlags = s.sessionFlags;
    return s.status;
}

u32 WSetNetworkStatus(u32 bits) {
    return NetState().status |= bits;
}

u32 WClearNetworkStatus(u32 bits) {
    return NetState().status &= ~bits;
}
