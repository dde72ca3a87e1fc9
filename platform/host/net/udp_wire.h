// The frames of the UDP transport: a fixed little-endian header, then one
// record of the frame's kind. Shared by the transport, the data generator and
// the fuzz target.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 UDP_VERSION = 2;
// Largest message carried for the W routines (the user-id block), and so the
// largest body of a data frame.
constexpr u32 UDP_MESSAGE_BYTES = 304;

enum UdpFrameKind : u16 {
    UF_ENQUIRE = 1, // who hosts here? (no session)
    UF_REPLY = 2,   // UdpReply
    UF_JOIN = 3,    // UdpJoin, to the session's instance
    UF_ACCEPT = 4,  // UdpAccept
    UF_REFUSE = 5,  // UdpRefuse
    UF_DATA = 6,    // a message: from its origin (0 the session itself) to one id or 0
    UF_ACK = 7,     // only the header's ack
    UF_PING = 8,    // only liveness
    UF_LEAVE = 9,   // the sender leaves (guaranteed)
    UF_PEER = 10,   // UdpPeer, from the host: a member's address (guaranteed)
    UF_KINDS = 11,
};

struct UdpHeader {
    char magic[4]; // "QNET"
    u16 version;
    u16 kind;
    u8 instance[16]; // the session's, zero before one is known
    u32 from;        // member id of the origin
    u32 to;          // member id, 0 for every member
    u32 seq;         // guaranteed channel sequence, 0 for best effort
    u32 ack;         // last in-order sequence taken from the link's other end
    // Counts every frame sent on a link (1 up; a resend is a new frame), 0
    // outside one: a frame whose number the link has seen is a copy someone
    // sent again, and is dropped before it counts for anything.
    u32 serial;
};
static_assert(sizeof(UdpHeader) == 44, "UdpHeader is a wire record");

struct UdpReply {
    u8 instance[16];
    char name[64];
    u32 players;
    u32 maxPlayers;
};
static_assert(sizeof(UdpReply) == 88, "UdpReply is a wire record");

struct UdpJoin {
    u32 nonce; // new for every attempt: a rejoin is a new member
    char name[20];
};
static_assert(sizeof(UdpJoin) == 24, "UdpJoin is a wire record");

struct UdpAccept {
    u32 nonce;
    u32 id;
    u32 hostId;
};
static_assert(sizeof(UdpAccept) == 12, "UdpAccept is a wire record");

struct UdpRefuse {
    u32 nonce;
    u32 error;
};
static_assert(sizeof(UdpRefuse) == 8, "UdpRefuse is a wire record");

// The host tells each member where every other member is, so that the members
// left when the host is gone can still reach each other (to agree on how their
// race ended). present 0: that member has gone.
struct UdpPeer {
    u32 id;
    u32 address; // IPv4, network order
    u16 port;    // network order
    u16 present;
    char name[20];
};
static_assert(sizeof(UdpPeer) == 32, "UdpPeer is a wire record");

constexpr u32 UDP_FRAME_BYTES = sizeof(UdpHeader) + UDP_MESSAGE_BYTES;

// A frame's body size is right for its kind: exact for the fixed records,
// 1..UDP_MESSAGE_BYTES for data.
bool UdpBodySizeValid(u16 kind, u32 bodySize);
// Fills a header (magic, version) for a frame of that kind.
void UdpFillHeader(UdpHeader *header, u16 kind, const u8 *instance, u32 from, u32 to, u32 seq,
                   u32 ack);
// Frames the datagram holds: 0 when magic, version, kind or size are wrong.
i32 UdpFrameValid(const u8 *bytes, u32 size);

// Feeds datagrams to the receive path of a transport in a scripted session,
// without sockets (fuzzing): a host with two members and a client's view.
void UdpFuzzFrames(const u8 *bytes, u32 size);
// Waits at most ms for count messages to wait in the arrivals ring (tests);
// answers how many wait.
u32 UdpWaitArrivals(u32 count, u32 ms);
// Datagrams dropped as malformed since the transport opened.
u32 UdpDroppedFrames();
// Link frames dropped as copies of ones the link had already had.
u32 UdpCopiedFrames();
