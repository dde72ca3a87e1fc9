// Network open and close with the packet pool and the connection list, the
// state the network routines share, and the session and player names.
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/host/net/host_net.h"
#include "platform/net_pipes.h"
#include "platform/net_pool.h"
#include "platform/platform_internal.h"

namespace {

// Larger pools than this are a configuration mistake, not a wish.
constexpr u64 MAX_POOL_BYTES = 0x40000000;

constexpr u32 MAX_CONNECTIONS = 16;

struct Connection {
    u32 kind;
    char name[64];
};

// The names are static from program start, so they can be set before the
// system opens (the configuration reader does).
struct NetworkState {
    // Null whenever the network is closed; NetPoolBuffer and NetPoolCount both test it before they
    // use poolCount.
    NetPacket *pool = nullptr;
    u32 poolCount = 0;
    u32 sendCounter = 0;
    u32 transportOpen = 0;
    Connection connections[MAX_CONNECTIONS] = {};
    u32 connectionCount = 0;
    NetShared shared = {};
    char sessionName[MAXSESSIONNAMELENGTH] = "Unnamed session";
    char playerName[MAXPLAYERNAMELENGTH] = "Unnamed player";
};
NetworkState N;

} // namespace

// Puts every field back to its initial value, both names included. It releases nothing; that is
// the work of WCloseNetwork.
void ResetNetworkPool() {
    N = NetworkState();
}

// Null when there is no pool or the index is past its end, so a loop bounded by NetPoolCount
// always gets a buffer.
NetPacket *NetPoolBuffer(u32 index) {
    return N.pool && index < N.poolCount ? &N.pool[index] : nullptr;
}

// Zero also serves as the sign of a closed network: PoolOpen in the transport tests just this.
u32 NetPoolCount() {
    return N.pool ? N.poolCount : 0;
}

NetShared &NetState() {
    return N.shared;
}

// The first packet after an open gets 0. One counter serves all destinations, so a single receiver
// can see gaps, and it wraps to 0 after 0xFFFFFFFF.
u32 NetNextSequence() {
    return N.sendCounter++;
}

i32 NetHasConnection(u32 kind) {
    for (u32 i = 0; i < N.connectionCount; ++i)
        if (N.connections[i].kind == kind) return 1;
    return 0;
}

// The transport's providers, as many as the list holds.
static void ListConnections(HostNet *net) {
    N.connectionCount = 0;
    u32 count = net->providerCount();
    for (u32 i = 0; i < count; ++i) {
        Connection c = {};
        // A provider that cannot be read is skipped and takes no place in the list.
        if (net->provider(i, &c.kind, c.name, sizeof c.name) != HOST_OK) continue;
        // Tested only once another provider has been read, so exactly 16 usable ones fill the list
        // without a message and the 17th ends the loop.
        if (N.connectionCount == MAX_CONNECTIONS) {
            NetLog("Connection list full, further connections ignored.\n");
            break;
        }
        Printf("Found a connection.. %d\n", N.connectionCount);
        Printf("%s\n", c.name);
        N.connections[N.connectionCount++] = c;
    }
}

i32 WOpenNetwork() {
    // Opening again starts from a closed network rather than leaking the pool.
    if (N.pool || N.transportOpen) WCloseNetwork();
    N.sendCounter = 0;
    N.shared = NetShared();
    // Entry 0 counts as occupied from the start: CreatePlayer increments before it stores, so the
    // first player to arrive gets index 1.
    N.shared.lastIndex = 0;
    N.shared.localIndex = 0;
    if (CurrentHost()->networkOpen() != HOST_OK) {
        Printf("Error creating a Direct Play Interface...\n");
        return -1;
    }
    HostNet *net = CurrentHostNet();
    if (net->open() != HOST_OK) {
        // transportOpen is still 0 here, so WCloseNetwork would skip this call; it has to be made
        // directly.
        CurrentHost()->networkClose();
        Printf("Error creating a Direct Play Interface...\n");
        return -1;
    }
    // From here on a failure can be undone by WCloseNetwork.
    N.transportOpen = 1;
    ListConnections(net);
    // The product is taken in 64 bits so that a large count cannot wrap below the limit; a count
    // of zero or less gives 0 and fails the open.
    u64 bytes = NumNetworkBuffers > 0 ? (u64)NumNetworkBuffers * sizeof(NetPacket) : 0;
    if (bytes == 0 || bytes > MAX_POOL_BYTES) {
        WCloseNetwork();
        return -1;
    }
    N.pool = (NetPacket *)QMalloc((u32)bytes, "Memory for network buffer..\n");
    if (!N.pool) {
        WCloseNetwork();
        return -1;
    }
    N.poolCount = (u32)NumNetworkBuffers;
    memset(N.pool, 0, (size_t)bytes);
    // Store looks only at this byte to find a free buffer.
    for (u32 i = 0; i < N.poolCount; ++i) N.pool[i].tag[0] = (char)NETBUFFER_FREE;
    SystemFlags |= SF_NETWORK_OPEN;
    return 0;
}

// Copes with a half-finished open and with a repeated call, since each step depends on what is
// still held. The session is left before the transport closes, and the host's network goes last.
i32 WCloseNetwork() {
    if (N.transportOpen) {
        HostNet *net = CurrentHostNet();
        if (N.shared.localId) net->destroyPlayer(N.shared.localId);
        net->leave();
        N.shared.localId = 0;
        if (N.shared.providerAddress) {
            Printf("Freeing Service Provider Address! Should've done it before now!\n");
            QFree(N.shared.providerAddress);
            N.shared.providerAddress = nullptr;
        }
        net->release();
        net->close();
    }
    if (N.pool) QFree(N.pool);
    N.pool = nullptr;
    N.poolCount = 0;
    // The flag is cleared only after this second test, which needs it as much as the first.
    if (N.transportOpen) CurrentHost()->networkClose();
    N.transportOpen = 0;
    SystemFlags &= ~SF_NETWORK_OPEN;
    return 0;
}

// The longest name accepted is MAXSESSIONNAMELENGTH - 1 characters, leaving room for the
// terminator. A refused name leaves the old one in place.
i32 WSetSessionName(const char *name) {
    if (!name || !*name) {
        Printf("Session name NULL!\n");
        return -1;
    }
    size_t length = strnlen(name, MAXSESSIONNAMELENGTH);
    if (length >= MAXSESSIONNAMELENGTH) {
        Printf("Session name too long.  Increase MAXSESSIONNAMELENGTH.\n");
        return -1;
    }
    memcpy(N.sessionName, name, length + 1);
    return 0;
}

i32 WSetPlayerName(const char *name) {
    if (!name || !*name) {
        Printf("Player name NULL!\n");
        return -1;
    }
    size_t length = strnlen(name, MAXPLAYERNAMELENGTH);
    if (length >= MAXPLAYERNAMELENGTH) {
        Printf("Player name too long.  Increase MAXPLAYERNAMELENGTH.\n");
        return -1;
    }
    memcpy(N.playerName, name, length + 1);
    return 0;
}

// Points at the live buffer, so a later WSetSessionName changes the text the caller sees.
const char *NetSessionName() {
    return N.sessionName;
}

const char *NetPlayerName() {
    return N.playerName;
}
