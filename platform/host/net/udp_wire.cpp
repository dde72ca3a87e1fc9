// Checks and building of the UDP transport's frame headers.
#include "platform/host/net/udp_wire.h"
#include <cstring>

// Builds frame headers and checks that a datagram holds one whole frame. UdpFrameValid tests
// length, magic and version, then passes the size left after the header to UdpBodySizeValid, which
// judges it by kind and refuses unknown kinds. The body's contents are not looked at.
bool UdpBodySizeValid(u16 kind, u32 bodySize) {
    switch (kind) {
    case UF_ENQUIRE:
    case UF_ACK:
    case UF_PING:
    case UF_LEAVE: return bodySize == 0;
    case UF_REPLY: return bodySize == sizeof(UdpReply);
    case UF_JOIN: return bodySize == sizeof(UdpJoin);
    case UF_ACCEPT: return bodySize == sizeof(UdpAccept);
    case UF_REFUSE: return bodySize == sizeof(UdpRefuse);
    case UF_PEER: return bodySize == sizeof(UdpPeer);
    case UF_DATA: return bodySize >= 1 && bodySize <= UDP_MESSAGE_BYTES;
    default: return false;
    }
}

void UdpFillHeader(UdpHeader *header, u16 kind, const u8 *instance, u32 from, u32 to, u32 seq,
                   u32 ack) {
    memcpy(header->magic, "QNET", 4);
    header->version = UDP_VERSION;
    header->kind = kind;
    if (instance) memcpy(header->instance, instance, 16);
    else memset(header->instance, 0, 16);
    header->from = from;
    header->to = to;
    header->seq = seq;
    header->ack = ack;
    // Zero marks a frame outside a link, so a link's serial has to be set after this call.
    header->serial = 0;
}

i32 UdpFrameValid(const u8 *bytes, u32 size) {
    // The lower bound also keeps the body size below from wrapping around.
    if (size < sizeof(UdpHeader) || size > UDP_FRAME_BYTES) return 0;
    UdpHeader h;
    memcpy(&h, bytes, sizeof h);
    if (memcmp(h.magic, "QNET", 4) != 0 || h.version != UDP_VERSION) return 0;
    return UdpBodySizeValid(h.kind, size - (u32)sizeof h) ? 1 : 0;
}
