// Writes the network's wire records: an engine packet, the player table block,
// a text message, and one UDP frame of every kind, of a session whose instance
// is sixteen bytes of 0x5A (the one the frame fuzz target plays).
#include <cstring>
#include <filesystem>
#include <string>
#include "platform/host/net/host_net.h"
#include "platform/host/net/udp_wire.h"
#include "platform/net_pool.h"
#include "tools/datagen/datagen.h"

namespace {

// Builds sample network records field by field and saves each as raw bytes below "net/", so the
// structs' memory layout is the file layout. WriteNetWire first writes the plain records, then
// passes bodies to this helper, which puts a header in front and writes just the bytes used. The
// packet record is built first because the data frame reuses its opening bytes. The caller must
// keep the header plus size within UDP_FRAME_BYTES.
bool Frame(const std::string &dir, const char *name, u16 kind, u32 from, u32 to, u32 seq,
           const void *body, u32 size) {
    u8 instance[16];
    memset(instance, 0x5A, sizeof instance);
    u8 frame[UDP_FRAME_BYTES];
    UdpHeader h;
    // An enquiry is the one kind sent with no session instance, so it passes null instead of the
    // 0x5A bytes.
    UdpFillHeader(&h, kind, kind == UF_ENQUIRE ? nullptr : instance, from, to, seq, 0);
    // Frames on a link are numbered; the others are not.
    const bool link = kind == UF_DATA || kind == UF_ACK || kind == UF_PING || kind == UF_LEAVE ||
                      kind == UF_PEER;
    // The serial is one above the sequence, so a link frame with sequence 0 still gets serial 1;
    // the data frame, sequence 1, gets 2.
    h.serial = link ? 1 + seq : 0;
    memcpy(frame, &h, sizeof h);
    // Frames without a body pass a null pointer, which memcpy must not be given.
    if (size) memcpy(frame + sizeof h, body, size);
    return WriteBytes(dir + "/frame_" + name + ".bin", frame, sizeof h + size);
}

bool WriteNetWire(const std::string &directory) {
    std::string dir = directory + "/net";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    NetPacket p;
    // The whole struct is written, so clearing it first fixes the padding and the unused tails of
    // the strings; otherwise the file could differ between runs.
    memset(&p, 0, sizeof p);
    p.type = NETPACKET_TYPE;
    p.length = 256;
    p.sender = 1;
    p.sequence = 7;
    strcpy(p.tag, "GND200");
    // The product wraps at a byte: index 85 gives 255 and index 86 gives 2. No value repeats
    // within the 256 bytes, so a shifted payload shows.
    for (u32 i = 0; i < 256; ++i) p.payload[i] = (u8)(i * 3);
    bool ok = WriteBytes(dir + "/packet401.bin", &p, sizeof p);

    NetUserIdBlock b;
    memset(&b, 0, sizeof b);
    b.type = NETUSERIDS_TYPE;
    b.count = 3;
    b.started = 1;
    b.sessionFlags = 0x0307;
    const char *names[] = {"Hosty", "Ann", "Bob"};
    for (u32 i = 0; i < 3; ++i) {
        b.id[i] = 1 + i;
        b.flags[i] = 1;
        strcpy(b.name[i], names[i]);
    }
    ok &= WriteBytes(dir + "/userids402.bin", &b, sizeof b);

    NetTextMessage t;
    memset(&t, 0, sizeof t);
    t.type = NETTEXT_TYPE;
    t.sender = 2;
    strcpy(t.text, "Ready when you are");
    ok &= WriteBytes(dir + "/text406.bin", &t, sizeof t);

    UdpReply reply = {};
    memset(reply.instance, 0x5A, 16);
    strcpy(reply.name, "Sunday league");
    reply.players = 3;
    reply.maxPlayers = HOSTNET_MAX_PLAYERS;
    UdpJoin join = {0x1234567u, "Ann"};
    UdpAccept accept = {0x1234567u, 4, 1};
    UdpRefuse refuse = {0x1234567u, 0x8877000Cu};
    ok &= Frame(dir, "enquire", UF_ENQUIRE, 0, 0, 0, nullptr, 0);
    ok &= Frame(dir, "reply", UF_REPLY, 0, 0, 0, &reply, sizeof reply);
    ok &= Frame(dir, "join", UF_JOIN, 0, 0, 0, &join, sizeof join);
    ok &= Frame(dir, "accept", UF_ACCEPT, 1, 4, 0, &accept, sizeof accept);
    ok &= Frame(dir, "refuse", UF_REFUSE, 1, 0, 0, &refuse, sizeof refuse);
    // Takes only the first 48 bytes of the packet, not the whole record saved in packet401.bin.
    ok &= Frame(dir, "data", UF_DATA, 2, 0, 1, &p, 32 + 16);
    ok &= Frame(dir, "ack", UF_ACK, 2, 1, 0, nullptr, 0);
    ok &= Frame(dir, "ping", UF_PING, 2, 1, 0, nullptr, 0);
    ok &= Frame(dir, "leave", UF_LEAVE, 2, 1, 2, nullptr, 0);
    // Id 3 and the name "Bob" match the third entry of the user table above.
    UdpPeer peer = {3, 0x0100007Fu, 0x3930, 1, "Bob"};
    ok &= Frame(dir, "peer", UF_PEER, 1, 2, 3, &peer, sizeof peer);
    return ok;
}

DataGenerator reg("net/packet401.bin", WriteNetWire);

} // namespace
