// The UDP transport's frames, and a host on the loopback address driven by a
// plain socket playing the other machines. Every wait for the network is
// bounded; nothing here depends on how long anything takes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include "engine/core/config.h"
#include "platform/host/net/host_net.h"
#include "platform/host/net/udp_wire.h"
#include "tests/platform/net_fixture.h"

namespace {

// Numbers of the frames the plain sockets send, new for every frame (a frame
// is a copy only when sent again as it was).
u32 NextSerial = 0;
constexpr u32 NEXT = 0xFFFFFFFF;

std::vector<u8> Frame(u16 kind, u32 from, u32 to, u32 seq, const void *body, u32 size,
                      u8 instanceByte = 0x5A, u32 serial = NEXT) {
    u8 instance[16];
    memset(instance, instanceByte, sizeof instance);
    UdpHeader h;
    UdpFillHeader(&h, kind, instance, from, to, seq, 0);
    h.serial = serial == NEXT ? ++NextSerial : serial;
    std::vector<u8> f((const u8 *)&h, (const u8 *)&h + sizeof h);
    if (size) f.insert(f.end(), (const u8 *)body, (const u8 *)body + size);
    return f;
}

// Waits, for two seconds at most, until a count the service thread keeps
// passes a value: ready() cannot pace this, it answers at once while arrivals
// wait in the ring.
bool CountReaches(u32 (*count)(), u32 value) {
    for (int i = 0; i < 2000 && count() < value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count() >= value;
}

// More arrivals than the ring holds: waiting for them times out with the count.
constexpr u32 RING_ALL = 0xFFFFFFFF;

UdpHeader HeaderOf(const std::vector<u8> &frame) {
    UdpHeader h = {};
    if (frame.size() >= sizeof h) memcpy(&h, frame.data(), sizeof h);
    return h;
}

TEST(UdpFrameTest, HeadersAndBodiesAreCheckedByKind) {
    std::vector<u8> f = Frame(UF_PING, 2, 1, 0, nullptr, 0, 0x5A, 0x01020304);
    std::vector<u8> golden = {'Q', 'N', 'E', 'T', 2, 0, 8, 0};
    golden.insert(golden.end(), 16, 0x5A);
    for (u8 b : {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1}) golden.push_back(b);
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
        {UF_LEAVE, 0, 1},   {UF_PEER, 32, 1},    {UF_PEER, 31, 0},   {0, 0, 0},
        {UF_KINDS, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<u8> frame = Frame(c.kind, 2, 1, 0, body, c.size);
        EXPECT_EQ(UdpFrameValid(frame.data(), (u32)frame.size()), c.valid) << c.kind << " " << c.size;
    }
    std::vector<u8> bad = Frame(UF_PING, 2, 1, 0, nullptr, 0);
    bad[0] = 'X';
    EXPECT_EQ(UdpFrameValid(bad.data(), (u32)bad.size()), 0);
    bad = Frame(UF_PING, 2, 1, 0, nullptr, 0);
    bad[4] = 1;
    EXPECT_EQ(UdpFrameValid(bad.data(), (u32)bad.size()), 0);
    EXPECT_EQ(UdpFrameValid(bad.data(), 43), 0);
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
        // Closed at once: the plain socket never acknowledges a leave.
        CurrentHostNet()->release();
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

    // An engine packet as a member of this session sends it: with its stamp.
    static std::vector<u8> Stamped(std::vector<u8> packet) {
        const u16 session = CurrentHostNet()->session();
        memcpy(&packet[10], &session, 2);
        return packet;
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

    // Ann reads the host's reply to an enquiry and joins with nonce 1, as
    // member 2.
    void JoinAnn() {
        Send(Frame(UF_ENQUIRE, 0, 0, 0, nullptr, 0, 0));
        std::vector<u8> reply = Next({UF_REPLY});
        ASSERT_FALSE(reply.empty());
        memcpy(instance, reply.data() + sizeof(UdpHeader), 16);
        ann = Join(1, "Ann");
        ASSERT_EQ(ann, 2u);
        ASSERT_TRUE(Players(2));
    }

    // Ann's data frame for member 1 (seq 0: best effort) holding an engine
    // packet of the session with its sequence number and tag.
    std::vector<u8> AnnData(u32 seq, u32 sequence, const char *tag) {
        std::vector<u8> packet = Stamped(NetTest::Packet(1, sequence, tag, 0));
        std::vector<u8> f = Frame(UF_DATA, ann, 1, seq, packet.data(), (u32)packet.size());
        memcpy(f.data() + 8, instance, 16);
        return f;
    }

    int raw = -1;
    sockaddr_in host = {};
    u8 instance[16] = {};
    u32 ann = 0;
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
    std::vector<u8> packet = Stamped(NetTest::Packet(1, 1, "HELLO", 4, 7));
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
    CountReaches(UdpDroppedFrames, dropped + 2);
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
    ASSERT_NO_FATAL_FAILURE(JoinAnn());
    auto data = [&](u32 seq, u32 sequence) { return AnnData(seq, sequence, "FILL"); };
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

// Guaranteed frames are delivered in their order, each once: one ahead of a
// gap waits (unacknowledged) until the gap is filled by its resend.
TEST_F(UdpHostTest, AGuaranteedFrameAheadOfAGapWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(JoinAnn());
    auto data = [&](u32 seq) { return AnnData(seq, seq, ("G" + std::to_string(seq)).c_str()); };
    // Each frame's acknowledgement tells the last one taken in order.
    const u32 order[] = {1, 3, 2, 3};
    const u32 acked[] = {1, 1, 2, 3};
    for (u32 k = 0; k < 4; ++k) {
        Send(data(order[k]));
        std::vector<u8> ack = Next({UF_ACK});
        ASSERT_FALSE(ack.empty()) << k;
        EXPECT_EQ(HeaderOf(ack).ack, acked[k]) << k;
    }
    ASSERT_EQ(UdpWaitArrivals(3, 1000), 3u);
    for (const char *tag : {"G1", "G2", "G3"})
        EXPECT_EQ(WReceivePacket(1, tag, nullptr, 0, 10), 0) << tag;
    EXPECT_EQ(NetTest::PoolInUse(), 0u);
}

// Ann, a member joined through a plain socket, sends best-effort packets
// numbered from first on.
class UdpDrainTest : public UdpHostTest {
  protected:
    void SendPackets(u32 first, u32 count) {
        for (u32 sequence = first; sequence < first + count; ++sequence) Send(AnnData(0, sequence, "D"));
        ASSERT_EQ(UdpWaitArrivals(count, 1000), count);
    }
};

// The drain-only routine takes everything waiting into the pool at once, and
// with nothing waiting returns without waiting.
TEST_F(UdpDrainTest, TheDrainTakesEverythingWaitingAndNeverWaits) {
    JoinAnn();
    SendPackets(1, 3);
    const u64 before = HeadlessNow();
    WDrainNetwork();
    EXPECT_EQ(NetTest::PoolInUse(), 3u);
    EXPECT_EQ(UdpWaitArrivals(RING_ALL, 0), 0u);
    WDrainNetwork();
    EXPECT_EQ(HeadlessNow(), before);
    EXPECT_EQ(NetTest::PoolInUse(), 3u);
}

// The receive thread's routine drains as messages come, and ends (answering
// 0) once its wait fails: the connection closed under it.
TEST_F(UdpDrainTest, TheReceiveThreadDrainsUntilTheConnectionCloses) {
    JoinAnn();
    SendPackets(1, 2);
    std::thread receiver([] { EXPECT_EQ(WReceiveThread(nullptr), 0u); });
    for (int i = 0; i < 100 && UdpWaitArrivals(RING_ALL, 10) != 0; ++i) {
    }
    CurrentHostNet()->release();
    receiver.join();
    EXPECT_EQ(NetTest::PoolInUse(), 2u);
}

// A frame sent again as it was (its number already seen on the link) is
// dropped before it counts: not delivered, not acknowledged.
TEST_F(UdpHostTest, AFrameSentAgainAsItWasCountsForNothing) {
    ASSERT_NO_FATAL_FAILURE(JoinAnn());
    auto data = [&](u32 seq, u32 sequence) { return AnnData(seq, sequence, "C"); };
    const std::vector<u8> bestEffort = data(0, 1), guaranteed = data(1, 2), last = data(2, 3);
    const u32 copies = UdpCopiedFrames();
    for (int i = 0; i < 3; ++i) Send(bestEffort);
    Send(guaranteed);
    ASSERT_FALSE(Next({UF_ACK}).empty());
    Send(guaranteed);
    // The host takes its datagrams in order: once the next frame's
    // acknowledgement is back, the copies before it have been looked at.
    Send(last);
    ASSERT_FALSE(Next({UF_ACK}).empty());
    EXPECT_EQ(UdpCopiedFrames(), copies + 3);
    EXPECT_EQ(UdpWaitArrivals(RING_ALL, 10), 3u);
}

// The join of a member that has left, sent again, makes no new member: a new
// attempt comes with a nonce of its own.
TEST_F(UdpHostTest, AJoinSentAgainAfterItsMemberLeftIsNoNewMember) {
    Send(Frame(UF_ENQUIRE, 0, 0, 0, nullptr, 0, 0));
    std::vector<u8> reply = Next({UF_REPLY});
    ASSERT_FALSE(reply.empty());
    memcpy(instance, reply.data() + sizeof(UdpHeader), 16);
    u32 ann = Join(7, "Ann");
    ASSERT_EQ(ann, 2u);
    ASSERT_TRUE(Players(2));
    std::vector<u8> leave = Frame(UF_LEAVE, ann, 1, 1, nullptr, 0);
    memcpy(leave.data() + 8, instance, 16);
    Send(leave);
    ASSERT_TRUE(Players(1));
    UdpJoin again = {7, "Ann"};
    std::vector<u8> join = Frame(UF_JOIN, 0, 0, 0, &again, sizeof again);
    memcpy(join.data() + 8, instance, 16);
    const u32 dropped = UdpDroppedFrames();
    Send(join);
    CountReaches(UdpDroppedFrames, dropped + 1);
    EXPECT_EQ(UdpDroppedFrames(), dropped + 1);
    EXPECT_TRUE(Players(1));
    EXPECT_EQ(Join(8, "Ann"), 3u);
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

// The machine under test is a member of a session whose host and other member
// are plain sockets on 127.0.0.1; the transport is driven through its table.
class UdpMemberTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        host = Bound(&hostAddress);
        other = Bound(&otherAddress);
        ASSERT_GE(host, 0);
        ASSERT_GE(other, 0);
        setenv("QEN_NET_BIND", "127.0.0.1", 1);
        setenv("QEN_NET_PEERS", "127.0.0.1", 1);
        setenv("QEN_NET_PORT", std::to_string(ntohs(hostAddress.sin_port)).c_str(), 1);
        setenv("QEN_NET_DEAD_MS", "300", 1);
        net = UdpNet();
        ASSERT_EQ(net->open(), HOST_OK);
        ASSERT_EQ(net->init(HOSTNET_TCPIP), HOST_OK);
    }
    void TearDown() override {
        net->release();
        net->close();
        close(host);
        close(other);
        for (const char *v : {"QEN_NET_BIND", "QEN_NET_PEERS", "QEN_NET_PORT", "QEN_NET_DEAD_MS"})
            unsetenv(v);
        QenTest::TearDown();
        NetHubReset();
    }

    static int Bound(sockaddr_in *a) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        *a = {};
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof *a;
        if (s < 0 || bind(s, (sockaddr *)a, sizeof *a) != 0 ||
            getsockname(s, (sockaddr *)a, &length) != 0)
            return -1;
        return s;
    }

    // The next frame on a socket of one of the kinds wanted, within a second;
    // where it came from in *source.
    static std::vector<u8> Next(int sock, std::initializer_list<u16> kinds, sockaddr_in *source) {
        for (int i = 0; i < 200; ++i) {
            pollfd p = {sock, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return {};
            u8 buffer[512];
            socklen_t length = sizeof *source;
            ssize_t got = recvfrom(sock, buffer, sizeof buffer, 0, (sockaddr *)source, &length);
            if (got < (ssize_t)sizeof(UdpHeader)) continue;
            UdpHeader h;
            memcpy(&h, buffer, sizeof h);
            for (u16 k : kinds)
                if (h.kind == k) return std::vector<u8>(buffer, buffer + got);
        }
        return {};
    }

    static void SendTo(int sock, const sockaddr_in &to, const std::vector<u8> &frame) {
        sendto(sock, frame.data(), frame.size(), 0, (const sockaddr *)&to, sizeof to);
    }

    // The next message the transport hands up, within a second (from 0: a
    // system message); false when none came.
    bool Message(u32 *from, std::vector<u8> *data) {
        for (int i = 0; i < 10; ++i) {
            if (net->ready(100) != 1) continue;
            u8 buffer[HOSTNET_MESSAGE_BYTES];
            u32 size = 0;
            if (net->receive(from, buffer, sizeof buffer, &size) != HOST_OK) continue;
            data->assign(buffer, buffer + size);
            return true;
        }
        return false;
    }

    static HostNetSystem System(const std::vector<u8> &data) {
        HostNetSystem m = {};
        memcpy(&m, data.data(), data.size() < sizeof m ? data.size() : sizeof m);
        return m;
    }

    // Joins the session the host socket plays, as member 2 of host 1.
    void JoinAsTwo() {
        HostNetSession list[4];
        sockaddr_in source;
        u32 listed = 0;
        for (int round = 0; round < 20 && !listed; ++round) {
            net->enumerate(list, 4);
            std::vector<u8> enquiry = Next(host, {UF_ENQUIRE}, &source);
            if (enquiry.empty()) continue;
            UdpReply r = {};
            memset(r.instance, 0x5A, 16);
            strcpy(r.name, "Orphans");
            r.players = 3;
            r.maxPlayers = 12;
            SendTo(host, source, Frame(UF_REPLY, 0, 0, 0, &r, sizeof r));
            for (int i = 0; i < 50 && !listed; ++i) {
                net->ready(10);
                listed = net->enumerate(list, 4);
            }
        }
        ASSERT_EQ(listed, 1u);
        u32 error = 0, id = 0;
        ASSERT_EQ(net->join(list[0].instance, &error), HOST_OK);
        HostStatus created = HOST_FAILED;
        std::thread joiner([&] { created = net->createPlayer("Me", &id, &error); });
        std::vector<u8> join = Next(host, {UF_JOIN}, &member);
        ASSERT_EQ(join.size(), sizeof(UdpHeader) + sizeof(UdpJoin));
        UdpJoin j;
        memcpy(&j, join.data() + sizeof(UdpHeader), sizeof j);
        UdpAccept a = {j.nonce, 2, 1};
        SendTo(host, member, Frame(UF_ACCEPT, 1, 2, 0, &a, sizeof a));
        joiner.join();
        ASSERT_EQ(created, HOST_OK);
        ASSERT_EQ(id, 2u);
    }

    HostNet *net = nullptr;
    u8 buffer[HOSTNET_MESSAGE_BYTES];
    u32 size = 0;
    int host = -1, other = -1;
    sockaddr_in hostAddress = {}, otherAddress = {}, member = {};
};

// A host whose last frame is sent again and again by someone else is still
// silent: it is lost after the dead time all the same.
TEST_F(UdpMemberTest, AFrameSentAgainKeepsNoHostAlive) {
    JoinAsTwo();
    const std::vector<u8> ping = Frame(UF_PING, 1, 2, 0, nullptr, 0);
    u32 from = 0;
    std::vector<u8> data;
    bool lost = false;
    for (int i = 0; i < 100 && !lost; ++i) {
        SendTo(host, member, ping);
        if (net->ready(20) == 1 && net->receive(&from, buffer, sizeof buffer, &size) == HOST_OK && !from)
            lost = System(std::vector<u8>(buffer, buffer + size)).kind == HOSTNET_HOST;
    }
    EXPECT_TRUE(lost);
}

// When the host falls silent the member links up with the other member it was
// told of: messages go both ways straight between them, a frame claiming that
// member from elsewhere is dropped, and its leaving is a member destroyed.
TEST_F(UdpMemberTest, TheMembersLeftByTheHostReachEachOther) {
    JoinAsTwo();
    UdpPeer p = {};
    p.id = 3;
    p.address = otherAddress.sin_addr.s_addr;
    p.port = otherAddress.sin_port;
    p.present = 1;
    strcpy(p.name, "Xena");
    SendTo(host, member, Frame(UF_PEER, 1, 2, 1, &p, sizeof p));
    sockaddr_in source;
    std::vector<u8> ack;
    for (int i = 0; i < 20 && (ack.empty() || HeaderOf(ack).ack != 1); ++i)
        ack = Next(host, {UF_ACK, UF_PING}, &source);
    ASSERT_EQ(HeaderOf(ack).ack, 1u);

    // Silence from the host: it is gone, and with it no more than the host.
    std::vector<u32> kinds;
    u32 from = 0;
    std::vector<u8> data;
    for (int i = 0; i < 5 && kinds.size() < 2; ++i)
        if (Message(&from, &data) && from == 0) kinds.push_back(System(data).kind);
    ASSERT_EQ(kinds, std::vector<u32>({HOSTNET_HOST, HOSTNET_DESTROY}));

    const char hello[] = "hello";
    SendTo(other, member, Frame(UF_DATA, 3, 0, 0, hello, sizeof hello));
    ASSERT_TRUE(Message(&from, &data));
    EXPECT_EQ(from, 3u);
    EXPECT_STREQ((const char *)data.data(), "hello");

    const u32 dropped = UdpDroppedFrames();
    SendTo(host, member, Frame(UF_DATA, 3, 0, 0, hello, sizeof hello));
    CountReaches(UdpDroppedFrames, dropped + 1);
    EXPECT_EQ(UdpDroppedFrames(), dropped + 1);

    ASSERT_EQ(net->send(0, "back", 5, 0), HOST_OK);
    std::vector<u8> back = Next(other, {UF_DATA}, &source);
    ASSERT_EQ(back.size(), sizeof(UdpHeader) + 5);
    EXPECT_EQ(HeaderOf(back).from, 2u);
    EXPECT_STREQ((const char *)back.data() + sizeof(UdpHeader), "back");

    SendTo(other, member, Frame(UF_LEAVE, 3, 2, 1, nullptr, 0));
    ASSERT_TRUE(Message(&from, &data));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(System(data).kind, (u32)HOSTNET_DESTROY);
    EXPECT_EQ(System(data).id, 3u);
    EXPECT_STREQ(System(data).name, "Xena");
}

} // namespace
