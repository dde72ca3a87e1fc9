// The transport's packet record and its receive pool, shared by the network
// routines of the platform.
#pragma once
#include "engine/core/qtypes.h"

// One engine packet as it travels (little-endian), type 401; 32 bytes of header
// and up to 256 of payload. A pool buffer holds one, and is free while the first
// byte of its tag is 0xFF. The two bytes after the sender carry the stamp of the
// session it was sent in (0 outside one): a machine takes only its own session's.
struct NetPacket {
    u32 type;
    u32 length;
    u16 sender;
    u16 session;
    u32 sequence;
    char tag[16];
    u8 payload[256];
};
static_assert(sizeof(NetPacket) == 288, "NetPacket is a wire record");

constexpr u32 NETPACKET_TYPE = 401;
constexpr u32 NETPACKET_HEADER_BYTES = 32;
constexpr u8 NETBUFFER_FREE = 0xFF;

// The player table travels as this block, type 402, always sent whole and
// guaranteed to every player; entries beyond count are zero.
struct NetUserIdBlock {
    u32 type;
    u32 count;
    u32 started;
    u32 sessionFlags;
    u32 id[12];
    u16 flags[12];
    char name[12][18];
};
static_assert(sizeof(NetUserIdBlock) == 304, "NetUserIdBlock is a wire record");

// A short text shown by every machine it reaches, type 406.
struct NetTextMessage {
    u32 type;
    u32 sender;
    char text[64];
};
static_assert(sizeof(NetTextMessage) == 72, "NetTextMessage is a wire record");

constexpr u32 NETUSERIDS_TYPE = 402;
constexpr u32 NETTEXT_TYPE = 406;
constexpr u32 NET_MAX_PLAYERS = 12;
constexpr u16 NET_PIPE_END = 65535;

// One player of the session; index 0 is the host.
struct PipeRecord {
    u32 flags; // bit 0 alive
    u32 id;    // the transport's player id, 0 for none
    char name[20];
};

// Network status word and the internal event word.
enum : u32 {
    NS_PLAYER_IDS = 1,
    NS_GAME_STARTED = 2,
    NS_HOST_LOST = 4,
    NE_GAME_STARTED = 1,
    NE_PLAYER_LIST = 2,
    NE_ENQUIRY = 4,
};

// What arrived from one sender: its sequence numbers count up with every packet
// it sends, so a number seen before is a duplicate or a replay, and one not
// after the last taken is older than a packet already taken (a take releases
// those). The numbers belong to one origin, the transport's id of the machine.
constexpr u32 NET_ARRIVAL_WINDOW = 256;
struct NetArrivals {
    u32 origin;
    u32 newest;                            // the highest number stored
    u64 seen[NET_ARRIVAL_WINDOW / 64];     // bit k: newest - k stored
    u32 taken;                             // the last number taken
    u8 any, anyTaken;
};

// What the transport, session and pipe routines share: the player table, the
// words and the connection. Lives with the pool.
struct NetShared {
    PipeRecord players[NET_MAX_PLAYERS];
    i32 lastIndex;
    i32 localIndex;
    u32 localId;
    u32 host;
    u32 status;
    u32 events;
    u32 sessionFlags;
    u32 started;       // this machine saw or made the start of the game
    u32 providerKind;  // 0 until a connection is initialised
    void *providerAddress;
    u32 tableFullNoted;
    // Arrivals by sender index, for the session of this stamp.
    NetArrivals arrivals[NET_MAX_PLAYERS];
    u16 arrivalSession;
    u32 refused; // packets dropped on arrival as duplicates, stale or foreign
};
NetShared &NetState();
// Drains every waiting message into the pool and the table (the one place the
// transport's messages are read).
void NetDrain();
// Packets dropped on arrival since the network opened: duplicates, packets not
// after one already taken from their sender, and packets of another session.
u32 NetPacketsRefused();
// Whether the player index names a record of the table in use.
bool NetPlayerValid(i32 player);
// Releases the pooled packets of one sender.
void NetReleaseSender(u16 sender);
// The user-id block of the table as it stands.
void NetBuildUserIds(NetUserIdBlock *block, u32 started);
// The send counter's current value, then counted on.
u32 NetNextSequence();
// Whether the transport offers that provider kind.
i32 NetHasConnection(u32 kind);
// Milliseconds of the host clock.
u32 NetMilliseconds();

// Buffer index of the pool opened by WOpenNetwork, or null (closed, or beyond it).
NetPacket *NetPoolBuffer(u32 index);
u32 NetPoolCount();
