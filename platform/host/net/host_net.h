// The network transport under the W network routines: one table of primitives
// per backend (UDP between machines, or an in-process hub that tests script),
// chosen by QEN_NET ("udp" or "hub"; UDP by default).
//
// A backend moves opaque messages between the players of one session and
// reports session events as system messages from id 0. The W routines hold
// every decision: what a message means, what to print, what to retry.
#pragma once
#include "engine/core/qtypes.h"
#include "platform/host/host.h"

// Largest message a backend carries, and the largest session.
constexpr u32 HOSTNET_MESSAGE_BYTES = 2048;
constexpr u32 HOSTNET_MAX_PLAYERS = 12;

// Kinds of provider a machine can offer: 1 serial, 2 IPX, 3 TCP/IP. Both ours
// (2 and 3) run over the same transport.
enum HostNetProviderKind : u32 {
    HOSTNET_SERIAL = 1,
    HOSTNET_IPX = 2,
    HOSTNET_TCPIP = 3,
};

// System messages arrive from id 0 as this record (little-endian).
enum HostNetSystemKind : u32 {
    HOSTNET_CREATE = 1,      // a player joined: id, name
    HOSTNET_DESTROY = 2,     // a player left or died: id, name
    HOSTNET_HOST = 3,        // the host is gone
    HOSTNET_SESSIONLOST = 4, // the session cannot go on
};
struct HostNetSystem {
    u32 kind;
    u32 id;
    char name[20];
};
static_assert(sizeof(HostNetSystem) == 28, "HostNetSystem is delivered as bytes");

// One session an enumeration found.
struct HostNetSession {
    u8 instance[16];
    char name[64];
    u32 players;
    u32 maxPlayers;
};

struct HostNet {
    const char *name;
    // The transport at network open, and the providers it offers.
    HostStatus (*open)();
    void (*close)();
    u32 (*providerCount)();
    HostStatus (*provider)(u32 index, u32 *kind, char *name, u32 nameSize);
    // The machine's endpoint for a provider kind (a socket); opening again
    // first closes the previous one. release closes it.
    HostStatus (*init)(u32 kind);
    void (*release)();
    // Sessions heard of recently, without waiting: at most capacity of them.
    u32 (*enumerate)(HostNetSession *list, u32 capacity);
    // A new session this machine hosts (at most maxPlayers members), or a
    // listed one joined; then the local player in it (the first player of a
    // created session is its server player). error gets the refusal's code.
    HostStatus (*create)(const char *sessionName, u32 maxPlayers);
    HostStatus (*join)(const u8 instance[16], u32 *error);
    HostStatus (*createPlayer)(const char *playerName, u32 *id, u32 *error);
    void (*destroyPlayer)(u32 id);
    // Leaves (or, at the host, ends) the session in force.
    HostStatus (*leave)();
    // To one player's id, or 0 for every other player; at most
    // HOSTNET_MESSAGE_BYTES. HOST_FAILED when it cannot be taken now.
    HostStatus (*send)(u32 to, const void *data, u32 size, u32 guaranteed);
    // The next waiting message and its sender (0: a system message).
    // HOST_FAILED when none waits; HOST_BUFFER_TOO_SMALL when it was cut to
    // capacity (size then tells the bytes kept).
    HostStatus (*receive)(u32 *from, void *data, u32 capacity, u32 *size);
    // 1 when a message waits, after waiting at most ms for one (HOSTNET_FOREVER:
    // no limit); -1 when no endpoint is open, or it closes during the wait.
    i32 (*ready)(u32 ms);
    // A 16-bit stamp of the session in force (0 when none). The packets of a
    // session carry it, so a machine can tell them from any other session's.
    u16 (*session)();
};

constexpr u32 HOSTNET_FOREVER = 0xFFFFFFFFu;

// The transport chosen by QEN_NET; a test may put one in force.
HostNet *CurrentHostNet();
void HostNetSelect(HostNet *net);
HostNet *HubNet();
HostNet *UdpNet();
