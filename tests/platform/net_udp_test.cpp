// The UDP transport's frames, and a host on the loopback address driven by a
// plain socket playing the other machines. Every wait for the network is
// bounded; nothing here depends on how long anything takes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include "engine/core/config.h"
#include "platform/host/net/host_net.h"
#include "platform/host/net/udp_wire.h"
#include "tests/platform/net_fixture.h"

namespace {

std::vector<u8> Frame(u16 kind, u32 from, u32 to, u32 seq, const void *body, u32 size,
                      u8 instanceByte = 0x5A) {
    u8 instance[16];
    memset(instance, instanceByte, sizeof instance);
    UdpHeader h;
    UdpFillHeader(&h, kind, instance, from, to, seq, 0);
    std::vector<u8> f((const u8 *)&h, (const u8 *)&h + sizeof h);
    if (size) f.insert(f.end(), (const u8 *)body, (const u8 *)body + size);
    return f;
}

TEST(UdpFrameTest, HeadersAndBodiesAreCheckedByKind) {
    std::vector<u8> f = Frame(UF_PING, 2, 1, 0, nullptr, 0);
    std::vector<u8> golden = {'Q', 'N', 'E', 'T', 1, 0, 8, 0};
    golden.insert(golden.end(), 16, 0x5A);
    for (u8 b : {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) golden.push_back(b);
    EXPECT_EQ(f, golden);

    u8 body[UDP_MESSAGE_BYTES + 1] = {};
    struct Case {
        u16 kind;
        u32 size;
        i32 valid;
    } cases[] = {
        {UF_ENQUIRE, 0, 1}, {UF_ENQUIRE, 1, 0},  {UF_REPLY, 88, 1},  {UF_REPLY, 87, 0},
        {UF_JOIN, 24, 1},   {UF_JOIN, 25, 0},    {UF_ACCEPT, 12, 1}, {UF_ACCEPT, 11, 0},
        {UF_REFUSE, 8, 1},  {UF_REFUSE, 9, 0},   {UF_DATA, 1, 1},    {UF_DATA, 304, 1},
        {UF_DATA, 0, 0},    {UF_DATA, 305, 0},   {UF_ACK, 0, 1},     {UF_PING, 4, 0},
        {UF_LEAVE, 0, 1},   {0, 0, 0},           {UF_KINDS, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<u8> frame = Frame(c.kind, 2, 1, 0, body, c.size);
        EXPECT_EQ(UdpFrameValid(frame.data(), (u32)frame.size()), c.valid) << c.kind << " " << c.size;
    }
    std::vector<u8> bad = Frame(UF_PING, 2, 1, 0, nullptr, 0);
    bad[0] = 'X';
    EXPECT_EQ(UdpFrameValid(bad.data(), (u32)bad.size()), 0);
    bad = Frame(UF_PING, 2, 1, 0, nullptr, 0);
    bad[4] = 2;
    EXPECT_EQ(UdpFrameValid(bad.data(), (u32)bad.size()), 0);
    EXPECT_EQ(UdpFrameValid(bad.data(), 39), 0);
}

// The other machine: a plain socket on 127.0.0.1.
class UdpHostTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        raw = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(raw, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(raw, (sockaddr *)&a, sizeof a), 0);
        // A port free now for the host's session.
        int probe = socket(AF_INET, SOCK_DGRAM, 0);
        socklen_t length = sizeof a;
        ASSERT_EQ(bind(probe, (sockaddr *)&a, sizeof a), 0);
        ASSERT_EQ(getsockname(probe, (sockaddr *)&a, &length), 0);
        close(probe);
        host = a;
        setenv("QEN_NET_BIND", "127.0.0.1", 1);
        setenv("QEN_NET_PEERS", "127.0.0.1", 1);
        setenv("QEN_NET_PORT", std::to_string(ntohs(a.sin_port)).c_str(), 1);
        HostNetSelect(UdpNet());
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        ASSERT_EQ(HostSession("Self", "Host", 0, 0x0102), 0);
    }
    void TearDown() override {
        WCloseNetwork();
        close(raw);
        for (const char *v : {"QEN_NET_BIND", "QEN_NET_PEERS", "QEN_NET_PORT"}) unsetenv(v);
        QenTest::TearDown();
        NetHubReset();
    }

    void Send(const std::vector<u8> &frame) {
        sendto(raw, frame.data(), frame.size(), 0, (const sockaddr *)&host, sizeof host);
    }

    // The next frame from the host of one of the kinds wanted (others, such
    // as pings, are passed over); empty when none comes within a second.
    std::vector<u8> Next(std::initializer_list<u16> kinds) {
        for (int i = 0; i < 200; ++i) {
            pollfd p = {raw, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return {};
            u8 buffer[512];
            ssize_t got = recv(raw, buffer, sizeof buffer, 0);
            if (got < (ssize_t)sizeof(UdpHeader)) continue;
            UdpHeader h;
            memcpy(&h, buffer, sizeof h);
            for (u16 k : kinds)
                if (h.kind == k) return std::vector<u8>(buffer, buffer + got);
        }
        return {};
    }

    UdpHeader HeaderOf(const std::vector<u8> &frame) {
        UdpHeader h = {};
        if (frame.size() >= sizeof h) memcpy(&h, frame.data(), sizeof h);
        return h;
    }

    // Joins with a nonce; the id accepted, or 0 with the refusal's code.
    u32 Join(u32 nonce, const char *name, u32 *refused = nullptr) {
        UdpJoin j = {};
        j.nonce = nonce;
        snprintf(j.name, sizeof j.name, "%s", name);
        std::vector<u8> f = Frame(UF_JOIN, 0, 0, 0, &j, sizeof j);
        memcpy(f.data() + 8, instance, 16);
        Send(f);
        return Answer(nonce, refused);
    }

    u32 Answer(u32 nonce, u32 *refused) {
        std::vector<u8> f = Next({UF_ACCEPT, UF_REFUSE});
        if (f.size() < sizeof(UdpHeader) + 8) return 0;
        if (HeaderOf(f).kind == UF_REFUSE) {
            UdpRefuse r;
            memcpy(&r, f.data() + sizeof(UdpHeader), sizeof r);
            if (refused) *refused = r.error;
            return 0;
        }
        UdpAccept a;
        memcpy(&a, f.data() + sizeof(UdpHeader), sizeof a);
        return a.nonce == nonce ? a.id : 0;
    }

    // Waits (bounded) until the host's table has this many players.
    bool Players(i32 count) {
        for (int i = 0; i < 100 && WGetLastPlayerIndex() + 1 != count; ++i) {
            CurrentHostNet()->ready(20);
            WHostGamePoll(0);
        }
        return WGetLastPlayerIndex() + 1 == count;
    }

    int raw = -1;
    sockaddr_in host = {};
    u8 instance[16] = {};
};

TEST_F(UdpHostTest, DiscoveryAdmissionChannelAndLeaving) {
    // Discovery tells the session and, with it, its instance.
    Send(Frame(UF_ENQUIRE, 0, 0, 0, nullptr, 0, 0));
    std::vector<u8> reply = Next({UF_REPLY});
    ASSERT_EQ(reply.size(), sizeof(UdpHeader) + sizeof(UdpReply));
    UdpReply r;
    memcpy(&r, reply.data() + sizeof(UdpHeader), sizeof r);
    EXPECT_STREQ(r.name, "Self");
    EXPECT_EQ(r.players, 1u);
    EXPECT_EQ(r.maxPlayers, 12u);
    memcpy(instance, r.instance, 16);

    // Ids are the host's: an acceptance lost and asked again keeps its id, a
    // new attempt from the same address is a new member.
    u32 ann = Join(1, "Ann");
    EXPECT_EQ(ann, 2u);
    EXPECT_EQ(Join(1, "Ann"), ann);
    u32 again = Join(2, "Ann2");
    EXPECT_EQ(again, 3u);
    ASSERT_TRUE(Players(3));
    EXPECT_STREQ(WGetPlayerName(1), "Ann");

    // A guaranteed packet is acknowledged, delivered once however often it comes.
    std::vector<u8> packet = NetTest::Packet(1, 1, "HELLO", 4, 7);
    auto data = [&](u32 seq, u8 instanceByte) {
        std::vector<u8> f = Frame(UF_DATA, ann, 1, seq, packet.data(), (u32)packet.size());
        memcpy(f.data() + 8, instance, 16);
        if (instanceByte) memset(f.data() + 8, instanceByte, 16);
        return f;
    };
    Send(data(1, 0));
    Send(data(1, 0));
    std::vector<u8> ack = Next({UF_ACK});
    EXPECT_EQ(HeaderOf(ack).ack, 1u);
    ASSERT_EQ(CurrentHostNet()->ready(1000), 1);
    u8 got[4] = {};
    EXPECT_EQ(WReceivePacket(1, "HELLO", got, 4, 10), 0);
    EXPECT_EQ(got[3], 10);
    Next({UF_ACK});
    CurrentHostNet()->ready(50);
    EXPECT_EQ(WReceivePacket(1, "HELLO", got, 4, 10), -1);

    // Frames of another session, or with no magic, are dropped and counted.
    u32 dropped = UdpDroppedFrames();
    Send(data(2, 0x11));
    std::vector<u8> junk = data(2, 0);
    junk[0] = 'X';
    Send(junk);
    for (int i = 0; i < 100 && UdpDroppedFrames() < dropped + 2; ++i) CurrentHostNet()->ready(10);
    EXPECT_EQ(UdpDroppedFrames(), dropped + 2);

    // The host's packets reach the member with its header in order.
    ASSERT_EQ(WSendPacket(1, "BACK", "xy", 2), 0);
    // The news of the second member (from 0, resent until acknowledged) is
    // passed over.
    std::vector<u8> back = Next({UF_DATA});
    for (int i = 0; i < 50 && !back.empty() && HeaderOf(back).from == 0; ++i) back = Next({UF_DATA});
    ASSERT_EQ(back.size(), sizeof(UdpHeader) + 34);
    UdpHeader bh = HeaderOf(back);
    EXPECT_EQ(bh.from, 1u);
    EXPECT_EQ(bh.to, ann);
    EXPECT_EQ(bh.seq, 0u); // best effort: PacketsGuaranteed is 0
    EXPECT_STREQ((const char *)back.data() + sizeof(UdpHeader) + 16, "BACK");

    // A member that leaves is destroyed at once.
    std::vector<u8> leave = Frame(UF_LEAVE, again, 1, 1, nullptr, 0);
    memcpy(leave.data() + 8, instance, 16);
    Send(leave);
    ASSERT_TRUE(Players(2));
}

// A guaranteed frame that finds the arrivals full is not acknowledged, so its
// sender sends it again, and then it is taken.
TEST_F(UdpHostTest, AGuaranteedFrameMeetingAFullRingComesAgain) {
    Send(Frame(UF_ENQUIRE, 0, 0, 0, nullptr, 0, 0));
    std::vector<u8> reply = Next({UF_REPLY});
    ASSERT_FALSE(reply.empty());
    memcpy(instance, reply.data() + sizeof(UdpHeader), 16);
    u32 ann = Join(1, "Ann");
    ASSERT_EQ(ann, 2u);
    ASSERT_TRUE(Players(2));
    auto data = [&](u32 seq, u32 sequence) {
        std::vector<u8> packet = NetTest::Packet(1, sequence, "FILL", 0);
        std::vector<u8> f = Frame(UF_DATA, ann, 1, seq, packet.data(), (u32)packet.size());
        memcpy(f.data() + 8, instance, 16);
        return f;
    };
    // Nothing drains meanwhile: best-effort arrivals fill the ring (sent again
    // where the socket's own buffer overflowed on the way).
    u32 waiting = 0;
    for (u32 round = 0; round < 20 && waiting < 256; ++round) {
        for (u32 i = waiting; i < 256; ++i) Send(data(0, 100 + i));
        waiting = UdpWaitArrivals(256, 1000);
    }
    ASSERT_EQ(waiting, 256u);
    Send(data(1, 1000));
    // A second join behind it: its acceptance shows the frame was handled,
    // and no acknowledgement came before it.
    UdpJoin j = {2, "Bob"};
    std::vector<u8> join = Frame(UF_JOIN, 0, 0, 0, &j, sizeof j);
    memcpy(join.data() + 8, instance, 16);
    Send(join);
    std::vector<u8> first = Next({UF_ACK, UF_ACCEPT});
    EXPECT_EQ(HeaderOf(first).kind, UF_ACCEPT);
    WHostGamePoll(0); // room again
    Send(data(1, 1000));
    std::vector<u8> ack = Next({UF_ACK});
    ASSERT_FALSE(ack.empty());
    EXPECT_EQ(HeaderOf(ack).ack, 1u);
}

TEST_F(UdpHostTest, TheThirteenthMemberIsRefused) {
    Send(Frame(UF_ENQUIRE, 0, 0, 0, nullptr, 0, 0));
    std::vector<u8> reply = Next({UF_REPLY});
    ASSERT_FALSE(reply.empty());
    memcpy(instance, reply.data() + sizeof(UdpHeader), 16);
    for (u32 i = 0; i < 11; ++i) EXPECT_EQ(Join(100 + i, ("P" + std::to_string(i)).c_str()), 2 + i);
    u32 error = 0;
    EXPECT_EQ(Join(200, "Late", &error), 0u);
    EXPECT_EQ(error, 0x8877000Cu);
    ASSERT_TRUE(Players(12));
}

} // namespace
