// The transport's packet record and its receive pool, shared by the network
// routines of the platform.
#pragma once
#include "engine/core/qtypes.h"

// One engine packet as it travels (little-endian), type 401; 32 bytes of header
// and up to 256 of payload. A pool buffer holds one, and is free while the first
// byte of its tag is 0xFF.
struct NetPacket {
    u32 type;
    u32 length;
    u16 sender;
    u16 zero;
    u32 sequence;
    char tag[16];
    u8 payload[256];
};
static_assert(sizeof(NetPacket) == 288, "NetPacket is a wire record");

constexpr u32 NETPACKET_TYPE = 401;
constexpr u32 NETPACKET_HEADER_BYTES = 32;
constexpr u8 NETBUFFER_FREE = 0xFF;

// Buffer index of the pool opened by WOpenNetwork, or null (closed, or beyond it).
NetPacket *NetPoolBuffer(u32 index);
u32 NetPoolCount();
