// Packets over the hub: the wire records, the checks on arrival, the pool and
// its takes, the player table's system messages and the receive's time-outs.
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "tests/platform/net_fixture.h"

namespace {

using NetTransportTest = NetTest;

std::vector<u8> Bytes(const void *data, size_t size) {
    const u8 *b = (const u8 *)data;
    return std::vector<u8>(b, b + size);
}

TEST_F(NetTransportTest, WireRecordsHaveTheirLayout) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 11, pipes, 0x0203);
    u8 payload[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    ASSERT_EQ(WSendPacket(0, "GND200", payload, 4), 0);
    ASSERT_EQ(WSendPacket(2, "GND200", payload, 0), 0);
    ASSERT_EQ(WSendTextMessage(-1, "hello"), 0);
    ASSERT_EQ(NetHubSends().size(), 3u);

    const NetHubSent &p = NetHubSends()[0];
    EXPECT_EQ(p.to, 10u);
    EXPECT_EQ(p.guaranteed, 0u); // PacketsGuaranteed defaults to 0
    std::vector<u8> want = {0x91, 0x01, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                            'G', 'N', 'D', '2', '0', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_EQ(p.data, want);
    // The second packet takes the next sequence and goes to the third player.
    EXPECT_EQ(NetHubSends()[1].to, 12u);
    EXPECT_EQ(NetHubSends()[1].data.size(), 32u);
    EXPECT_EQ(NetHubSends()[1].data[12], 1);

    const NetHubSent &t = NetHubSends()[2];
    EXPECT_EQ(t.to, 0u);
    EXPECT_EQ(t.guaranteed, 1u);
    ASSERT_EQ(t.data.size(), 72u);
    EXPECT_EQ(std::vector<u8>(t.data.begin(), t.data.begin() + 13),
              std::vector<u8>({0x96, 0x01, 0, 0, 1, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(t.data[13], 0);

    // The 402 block the host starts with: count, started, flags, ids, flags, names.
    NetHubReset();
    WCloseNetwork();
    ASSERT_EQ(WOpenNetwork(), 0);
    ASSERT_EQ(WInitConnection(2), 0);
    NetHubSetNextId(7);
    ASSERT_EQ(HostSession("Race", "Host", 0, 0x0103), 0);
    NetHubInjectSystem(HOSTNET_CREATE, 9, "Guest");
    EXPECT_EQ(WHostGamePoll(0), 1);
    NetHubClearSends();
    ASSERT_EQ(WHostGameBegin(pipes), 0);
    ASSERT_EQ(NetHubSends().size(), 1u);
    const std::vector<u8> &u = NetHubSends()[0].data;
    ASSERT_EQ(u.size(), 304u);
    std::vector<u8> head = {0x92, 0x01, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0x03, 0x01, 0, 0,
                            7, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(std::vector<u8>(u.begin(), u.begin() + 24), head);
    EXPECT_EQ(u[64], 1);
    EXPECT_EQ(u[66], 1);
    EXPECT_EQ(std::string((const char *)&u[88]), "Host");
    EXPECT_EQ(std::string((const char *)&u[88 + 18]), "Guest");
    for (size_t i = 88 + 36; i < 304; ++i) ASSERT_EQ(u[i], 0) << i;
}

TEST_F(NetTransportTest, SizesAndLengthsAtTheLimits) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    std::vector<u8> big(257, 0x5A);
    EXPECT_EQ(WSendPacket(0, "BIG", big.data(), 256), 0);
    EXPECT_EQ(WSendPacket(0, "BIG", big.data(), 257), -1);
    EXPECT_EQ(WSendPacketToAll(0, "BIG", big.data(), 257), -1);
    EXPECT_EQ(WSendPacket(0, "BIG", big.data(), -1), -1);
    ASSERT_EQ(NetHubSends().size(), 1u);
    EXPECT_EQ(NetHubSends()[0].data.size(), 288u);
    std::string t63(63, 't'), t64(64, 't');
    EXPECT_EQ(WSendTextMessage(-1, t63.c_str()), 0);
    EXPECT_EQ(WSendTextMessage(-1, t64.c_str()), -1);
    EXPECT_EQ(WSendTextMessage(1, "me"), -1); // the local player
    EXPECT_EQ(WSendTextMessage(2, "past"), -1);
    EXPECT_EQ(WSendTextMessage(-2, "past"), -1);
    EXPECT_EQ(NetHubSends().size(), 2u);
}

// Every malformed message is dropped with a line in the network log and
// leaves the pool as it was.
TEST_F(NetTransportTest, MalformedMessagesAreDroppedAndLogged) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    Inject(10, Packet(0, 1, "KEEP", 8));
    NetDrain();
    ASSERT_EQ(PoolInUse(), 1u);

    auto withLength = [](u32 length, u32 size) {
        std::vector<u8> p = Packet(0, 2, "BAD", 0);
        p.resize(size, 0);
        memcpy(&p[4], &length, 4);
        return p;
    };
    std::vector<u8> unterminated = Packet(0, 3, "ABCDEFGHIJKLMNOP", 4);
    memcpy(&unterminated[16], "ABCDEFGHIJKLMNOP", 16);
    NetUserIdBlock none = UserIds({}, 0), thirteen = UserIds({1}, 0);
    thirteen.count = 13;
    NetUserIdBlock good = UserIds({10, 11}, 0);
    struct Case {
        const char *what;
        std::vector<u8> bytes;
        bool logged;
    } cases[] = {
        {"3 bytes", {0x91, 0x01, 0}, true},
        {"31 bytes", withLength(0, 31), true},
        {"289 bytes", withLength(256, 289), true},
        {"length 300", withLength(300, 288), true},
        {"32 + length past the size", withLength(20, 40), true},
        {"no players", Bytes(&none, sizeof none), true},
        {"13 players", Bytes(&thirteen, sizeof thirteen), true},
        {"short user ids", Bytes(&good, 303), true},
        {"unknown type", {7, 0, 0, 0, 1, 2, 3, 4}, true},
        {"text without terminator", std::vector<u8>(72, 'x'), true},
    };
    // A 406 whose text runs to the end: only its type decides, so make it one.
    cases[9].bytes[0] = 0x96;
    cases[9].bytes[1] = 0x01;
    cases[9].bytes[2] = cases[9].bytes[3] = 0;
    cases[9].logged = false;
    NetPacket before[64];
    for (u32 i = 0; i < NetPoolCount(); ++i) before[i] = *NetPoolBuffer(i);
    for (const Case &c : cases) {
        std::remove((dir + "/network.log").c_str());
        HeadlessClearConsole();
        Inject(10, c.bytes);
        NetDrain();
        EXPECT_EQ(NetLogText(), c.logged ? "Unknown packet\n" : "") << c.what;
        EXPECT_EQ(memcmp(before, NetPoolBuffer(0), NetPoolCount() * sizeof(NetPacket)), 0)
            << c.what;
        EXPECT_EQ(WGetLastPlayerIndex(), 1) << c.what;
    }
    // The text was cut at 63 characters.
    EXPECT_EQ(HeadlessConsoleText(), std::string(63, 'x') + "\n");

    // An unterminated tag is kept as its first 15 characters.
    Inject(10, unterminated);
    NetDrain();
    char got[4];
    EXPECT_EQ(WReceivePacket(0, "ABCDEFGHIJKLMNO", got, 4, 5), 0);
}

TEST_F(NetTransportTest, AFullPoolReplacesTheOldestPacket) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    u32 n = NetPoolCount();
    for (u32 i = 0; i < n; ++i) Inject(10, Packet(0, 100 + i, "OLD", 0));
    NetDrain();
    EXPECT_EQ(HeadlessConsoleText(), "");
    // The smallest sequence sits in buffer 5 now.
    NetPoolBuffer(5)->sequence = 3;
    Inject(10, Packet(0, 500, "NEW", 0));
    NetDrain();
    EXPECT_EQ(HeadlessConsoleText(), "No free buffers.. going to use oldest packet\n");
    EXPECT_STREQ(NetPoolBuffer(5)->tag, "NEW");
    EXPECT_EQ(PoolInUse(), n);
}

TEST_F(NetTransportTest, ATakeDropsOnlyItsSendersOlderPackets) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 10, pipes); // the host: pipes lead to 1 and 2
    Inject(11, Packet(1, 3, "ACK", 0));
    Inject(12, Packet(2, 3, "ACK", 0));
    Inject(11, Packet(1, 9, "LATER", 0));
    Inject(11, Packet(1, 7, "DATA", 4, 40));
    NetDrain();
    u8 got[4] = {};
    ASSERT_EQ(WReceivePacket(1, "DATA", got, 4, 10), 0);
    EXPECT_EQ(got[3], 43);
    EXPECT_EQ(PoolInUse(), 2u);
    EXPECT_EQ(WReceivePacket(2, "ACK", nullptr, 0, 10), 0); // another sender's 3 stays
    EXPECT_EQ(WReceivePacket(1, "ACK", nullptr, 0, 10), -1); // the same sender's 3 went
    EXPECT_EQ(WReceivePacket(1, "LATER", nullptr, 0, 10), 0);
    EXPECT_EQ(PoolInUse(), 0u);
}

// The same packet arriving twice is taken once: its twin never reaches the pool.
TEST_F(NetTransportTest, ADuplicatedPacketIsTakenOnce) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    Inject(10, Packet(0, 4, "TWICE", 1, 3));
    NetHubWaiting().push_back(NetHubWaiting().back());
    NetHubWaitingFrom().push_back(10);
    const u32 refused = NetPacketsRefused();
    NetDrain();
    EXPECT_EQ(PoolInUse(), 1u);
    EXPECT_EQ(NetPacketsRefused(), refused + 1);
    EXPECT_EQ(WReceivePacket(0, "TWICE", nullptr, 0, 10), 0);
    EXPECT_EQ(PoolInUse(), 0u);
    EXPECT_EQ(WReceivePacket(0, "TWICE", nullptr, 0, 10), -1);
}

// Which arrivals of one sender reach the pool: each step either takes the tag
// "T" or has a packet of that sequence arrive, which is stored or not.
TEST_F(NetTransportTest, ASendersNumbersAreUsedOnceAndNeverBehindATake) {
    u16 pipes[13];
    constexpr u32 TAKE = 0;
    struct Step {
        u32 sequence;  // TAKE: take the packet "T" (it must be there)
        bool stored;
        u32 from = 10;  // the transport's origin
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    } cases[] = {
        {"in order, then the newest again", {{5, true}, {6, true}, {6, false}}},
        {"late but new, then again", {{5, true}, {9, true}, {7, true}, {7, false}, {8, true}}},
        {"255 behind is kept, 256 is too old", {{1000, true}, {745, true}, {744, false}}},
        {"a jump of 300 forgets what was seen", {{5, true}, {305, true}, {50, true}, {5, false}}},
        {"not after the last take", {{20, true}, {TAKE, true}, {19, false}, {20, false}, {21, true}}},
        {"across the counter's wrap", {{0xFFFFFFFE, true}, {TAKE, true}, {1, true}, {0xFFFFFFFD, false}}},
        {"another origin at the index starts afresh",
         {{20, true}, {TAKE, true}, {3, false}, {3, true, 12}, {3, false, 12}}},
    };
    for (const Case &c : cases) {
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        JoinStarted({10, 11}, 11, pipes);
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Step &step = c.steps[k];
            if (step.sequence == TAKE) {
                ASSERT_EQ(WReceivePacket(0, "T", nullptr, 0, 10), 0) << c.what;
                continue;
            }
            const u32 before = PoolInUse();
            Inject(step.from, Packet(0, step.sequence, "T", 0));
            NetDrain();
            EXPECT_EQ(PoolInUse(), before + (step.stored ? 1 : 0)) << c.what << ", step " << k;
        }
    }
}

// A packet stamped with another session's number is dropped on arrival, and
// every packet sent carries the session's own.
TEST_F(NetTransportTest, OnlyTheSessionsOwnPacketsArrive) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    NetHubSetSession(0x1234);
    auto stamped = [](u32 sequence, u16 session) {
        std::vector<u8> p = Packet(0, sequence, "S", 1, (u8)sequence);
        memcpy(&p[10], &session, 2);
        return p;
    };
    Inject(10, stamped(1, 0x4321));
    Inject(10, stamped(2, 0));
    Inject(10, stamped(3, 0x1234));
    NetDrain();
    EXPECT_EQ(PoolInUse(), 1u);
    u8 got = 0;
    EXPECT_EQ(WReceivePacket(0, "S", &got, 1, 10), 0);
    EXPECT_EQ(got, 3);
    ASSERT_EQ(WSendPacket(0, "OUT", nullptr, 0), 0);
    ASSERT_EQ(NetHubSends().size(), 1u);
    EXPECT_EQ(NetHubSends()[0].data[10], 0x34);
    EXPECT_EQ(NetHubSends()[0].data[11], 0x12);
}

// A full pool gives up the oldest packet of the sender holding the most
// buffers: a flood from one player never pushes out another's record.
TEST_F(NetTransportTest, AFloodingSenderPushesOutOnlyItsOwnPackets) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 11, pipes);
    Inject(10, Packet(0, 5, "RECORD", 1, 42));
    for (u32 i = 0; i < NetPoolCount() + 20; ++i) Inject(12, Packet(2, 1000 + i, "FLOOD", 0));
    NetDrain();
    EXPECT_EQ(PoolInUse(), NetPoolCount());
    u8 got = 0;
    ASSERT_EQ(WReceivePacket(0, "RECORD", &got, 1, 10), 0);
    EXPECT_EQ(got, 42);
    // The flood kept its newest: the first 21 went.
    u32 oldest = 0xFFFFFFFF;
    for (u32 i = 0; i < NetPoolCount(); ++i) {
        const NetPacket *p = NetPoolBuffer(i);
        if ((u8)p->tag[0] != NETBUFFER_FREE && p->sequence < oldest) oldest = p->sequence;
    }
    EXPECT_EQ(oldest, 1021u);
}

TEST_F(NetTransportTest, ThePayloadCopyStopsAtTheCallersLength) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    Inject(10, Packet(0, 1, "GND0", 256, 1));
    // A heap block of exactly 200 bytes: the sanitizer sees any byte past it.
    std::vector<u8> chunk(200, 0xEE);
    ASSERT_EQ(WReceivePacket(0, "GND0", chunk.data(), 200, 10), 0);
    EXPECT_EQ(chunk[0], 1);
    EXPECT_EQ(chunk[199], 200);
}

TEST_F(NetTransportTest, AMatchBehindTheWholePoolIsFoundWithinItsTimeOut) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    u32 n = NetPoolCount();
    for (u32 i = 0; i + 1 < n; ++i) Inject(10, Packet(0, 100 + i, "OTHER", 0));
    Inject(10, Packet(0, 50, "WANTED", 1, 9));
    u8 got = 0;
    u64 start = HeadlessNow();
    ASSERT_EQ(WReceivePacket(0, "WANTED", &got, 1, 10), 0);
    EXPECT_EQ(got, 9);
    EXPECT_EQ(HeadlessNow(), start); // found in the first pass
    EXPECT_EQ((u8)NetPoolBuffer(n - 1)->tag[0], NETBUFFER_FREE);
    EXPECT_EQ(PoolInUse(), n - 1); // unrelated sequences are later, so they stay
}

TEST_F(NetTransportTest, ATimeOutEndsAtTheFirstCheckPastIt) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    u64 start = HeadlessNow();
    EXPECT_EQ(WReceivePacket(0, "NONE", nullptr, 0, 10), -1);
    EXPECT_EQ(HeadlessNow() - start, 11000u);
    // A packet arriving during the wait is taken at once.
    start = HeadlessNow();
    Inject(10, Packet(0, 1, "SOON", 0));
    EXPECT_EQ(WReceivePacket(0, "SOON", nullptr, 0, 10), 0);
    EXPECT_EQ(HeadlessNow(), start);
}

TEST_F(NetTransportTest, LoudPipesTellsEachPacket) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    LoudPipes = 1;
    u8 data[6] = {};
    ASSERT_EQ(WSendPacket(0, "HELLO", data, 6), 0);
    Inject(10, Packet(0, 1, "REPLY", 6));
    ASSERT_EQ(WReceivePacket(0, "REPLY", data, 5, 10), 0);
    EXPECT_EQ(HeadlessConsoleText(), "TX: HELLO : 0 : 6 bytes\nBX: REPLY\nRX: REPLY : 0 : 5 bytes\n");
    LoudPipes = 0;
}

TEST_F(NetTransportTest, EnquirersAndDestroyedPlayers) {
    NetHubSetNextId(7);
    ASSERT_EQ(HostSession("Race", "Host", 0, 0), 0);
    HeadlessClearConsole();
    NetHubInjectSystem(HOSTNET_CREATE, 8, "$Looker");
    NetHubInjectSystem(HOSTNET_CREATE, 9, "Ann");
    NetHubInjectSystem(HOSTNET_CREATE, 10, "Bob");
    NetHubInjectSystem(HOSTNET_DESTROY, 8, "$Looker");
    WPollNetwork(0);
    EXPECT_EQ(HeadlessConsoleText(), "'$Looker' created...\nEnquiry request received.\n"
                                     "'Ann' created...\n'Bob' created...\n"
                                     "'$Looker' destroyed...\nEnquiring player left session.\n");
    EXPECT_EQ(WGetLastPlayerIndex(), 2);

    // Before the start the table closes up: the lobby lists who is left.
    HeadlessClearConsole();
    NetHubInjectSystem(HOSTNET_DESTROY, 9, "Ann");
    WPollNetwork(0);
    EXPECT_EQ(HeadlessConsoleText(), "'Ann' destroyed...\nPlayer 9 flagged as dead.. (index 2)\n");
    EXPECT_EQ(WGetLastPlayerIndex(), 1);
    EXPECT_STREQ(WGetPlayerName(1), "Bob");
    EXPECT_EQ(WGetPlayerName(2), nullptr);
    EXPECT_EQ(WRemovePlayer(0, 99), -1);
    EXPECT_EQ(WGetNetworkStatus(nullptr) & NS_HOST_LOST, 0u);
}

TEST_F(NetTransportTest, AfterTheStartADeadPlayerKeepsItsPlace) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 11, pipes);
    Inject(12, Packet(2, 5, "GND0", 0));
    Inject(10, Packet(0, 5, "GND0", 0));
    NetHubInjectSystem(HOSTNET_DESTROY, 12, "Player12");
    NetDrain();
    EXPECT_EQ(WGetLastPlayerIndex(), 2);
    EXPECT_EQ(WPipeIsDead(2), 1);
    EXPECT_EQ(WPipeIsDead(0), 0);
    EXPECT_EQ(PoolInUse(), 1u); // the dead player's packet left the pool
    // A receive without a time-out on the dead player ends at once.
    u64 start = HeadlessNow();
    EXPECT_EQ(WReceivePacket(2, "GND0", nullptr, 0, 0), -1);
    EXPECT_EQ(HeadlessNow(), start);
    EXPECT_EQ(WSendPacket(2, "X", nullptr, 0), 0); // the record and its id stay

    // The host's own destruction is a lost host.
    NetHubInjectSystem(HOSTNET_DESTROY, 10, "Player10");
    NetDrain();
    u32 flags = 0;
    EXPECT_EQ(WGetNetworkStatus(&flags), NS_PLAYER_IDS | NS_GAME_STARTED | NS_HOST_LOST);
    EXPECT_EQ(WPipeIsDead(0), 1);
}

TEST_F(NetTransportTest, TheHostGoneMessageSetsTheLostBit) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes, 0x0502);
    u32 flags = 0;
    EXPECT_EQ(WGetNetworkStatus(&flags), NS_PLAYER_IDS | NS_GAME_STARTED);
    EXPECT_EQ(flags, 0x0502u);
    NetHubInjectSystem(HOSTNET_HOST, 0, "");
    NetHubInjectSystem(HOSTNET_SESSIONLOST, 0, "");
    NetDrain();
    EXPECT_EQ(HeadlessConsoleText(), "The Host has died...\n");
    EXPECT_EQ(WGetNetworkStatus(&flags) & NS_HOST_LOST, NS_HOST_LOST);
}

TEST_F(NetTransportTest, ATableOfTwelveIgnoresTheThirteenth) {
    NetHubSetNextId(1);
    ASSERT_EQ(HostSession("Race", "Host", 0, 0), 0);
    for (u32 id = 2; id <= 14; ++id) NetHubInjectSystem(HOSTNET_CREATE, id, "P");
    WPollNetwork(0);
    EXPECT_EQ(WGetLastPlayerIndex(), 11);
    EXPECT_EQ(NetLogText(), "Player table full: 'P' ignored\n"); // once for two extras
}

TEST_F(NetTransportTest, FlushAndDropUpTo) {
    u16 pipes[13];
    JoinStarted({10, 11}, 11, pipes);
    for (u32 s : {1u, 2u, 3u, 0xFFFFFFF0u}) Inject(10, Packet(0, s, "T", 0));
    NetDrain();
    WDropPacketsUpTo(2); // 0xFFFFFFF0 is -16: before 2 when signed
    EXPECT_EQ(PoolInUse(), 1u);
    WFlushPackets();
    EXPECT_EQ(PoolInUse(), 0u);
}

TEST_F(NetTransportTest, ConnectionsAndProviderAddress) {
    WCloseNetwork();
    HeadlessClearConsole();
    ASSERT_EQ(WOpenNetwork(), 0);
    EXPECT_EQ(HeadlessConsoleText(),
              "Found a connection.. 0\nIPX Connection For DirectPlay\n"
              "Found a connection.. 1\nInternet TCP/IP Connection For DirectPlay\n");
    HeadlessClearConsole();
    EXPECT_EQ(WInitConnection(1), -1);
    EXPECT_EQ(HeadlessConsoleText(),
              "Initing..\nLooking to connect...\nSelected Network adapter is unavailable...\n");
    EXPECT_EQ(WFreeServiceProviderAddress(), 0);
    EXPECT_EQ(WInitConnection(3), 0);
    EXPECT_TRUE(NetHubEndpointOpen());
    HeadlessClearConsole();
    WCloseNetwork();
    EXPECT_EQ(HeadlessConsoleText(),
              "Freeing Service Provider Address! Should've done it before now!\n");
    EXPECT_FALSE(NetHubEndpointOpen());
}

} // namespace
