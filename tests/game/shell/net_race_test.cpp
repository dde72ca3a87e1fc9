// The lockstep collector over the hub with scripted peers: what a frame's
// record looks like on the wire, what is taken, refused and clamped, how long
// it waits, and how a race ends when a peer leaves or is lost.
#include <map>
#include <memory>
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_state.h"
#include "game/shell/net_race.h"
#include "tests/platform/net_fixture.h"

namespace {

std::vector<u8> Wire(i16 steer, i16 brake, i16 throttle, u8 flags, u8 ticks, u8 x, u8 player) {
    NetSyncRecord r{};
    r.steer = steer;
    r.brake = brake;
    r.throttle = throttle;
    r.flags = flags;
    r.frameTicks = ticks;
    r.x = x;
    r.player = player;
    std::vector<u8> w(SYNC_WIRE_BYTES);
    EncodeSyncRecord(&r, w.data());
    return w;
}

std::string TagOf(const NetHubSent &s) {
    return std::string((const char *)&s.data[16], strnlen((const char *)&s.data[16], 16));
}

class NetRaceTest : public NetTest {
  protected:
    std::map<u16, u32> sequence;
    u16 pipes[13];

    // This machine is player 1 of ids 1, 2, 3 (players 0, 1, 2), racing.
    void SetUp() override {
        NetTest::SetUp();
        JoinStarted({1, 2, 3}, 2, pipes);
        EXPECT_EQ(ResetNetSession(), 1);
        EXPECT_EQ(InitNetPlayerList(3), 0);
        RaceEndRequested = 0;
        RaceSyncFlags = 0;
        HeadlessClearConsole();
    }
    void TearDown() override {
        NetHubSetResponder(nullptr);
        NetRaceFlag = 0;
        NetworkRace = 0;
        NetTest::TearDown();
    }

    void From(u16 index, u32 frame, const std::vector<u8> &wire) {
        std::vector<u8> bytes(32 + wire.size(), 0);
        const u32 type = NETPACKET_TYPE, n = (u32)wire.size(), seq = ++sequence[index];
        memcpy(&bytes[0], &type, 4);
        memcpy(&bytes[4], &n, 4);
        memcpy(&bytes[8], &index, 2);
        memcpy(&bytes[12], &seq, 4);
        snprintf((char *)&bytes[16], 16, "SYNC%u", frame);
        memcpy(&bytes[32], wire.data(), n);
        NetHubInject(index + 1u, bytes.data(), (u32)bytes.size());
    }

    static NetSyncRecord Own(u16 ticks) {
        NetSyncRecord r{};
        r.steer = -300;
        r.throttle = 4000;
        r.frameTicks = ticks;
        r.player = 1;
        return r;
    }
};

TEST_F(NetRaceTest, TheRecordTravelsAsTenLittleEndianBytes) {
    const std::vector<u8> w = Wire(-2, 0x1234, 0x0506, 0x85, 6, 0xAB, 3);
    EXPECT_EQ(w, std::vector<u8>({0xFE, 0xFF, 0x34, 0x12, 0x06, 0x05, 0x85, 6, 0xAB, 3}));
    NetSyncRecord back;
    DecodeSyncRecord(w.data(), &back);
    EXPECT_EQ(back.steer, -2);
    EXPECT_EQ(back.brake, 0x1234);
    EXPECT_EQ(back.frameTicks, 6);
    EXPECT_EQ(back.player, 3);
}

TEST_F(NetRaceTest, TheHooksAnswerAsTheyAlwaysHave) {
    EXPECT_EQ(NetGetRemoteCommand(0xFFFF), 0xFFFF);
    EXPECT_EQ(NetGetRemoteCommand(1), 0xFFFF);
    NetPlayBackHook();
    u16 others[12];
    ASSERT_EQ(NetOtherPlayers(others), 2);
    EXPECT_EQ(others[0], 0);
    EXPECT_EQ(others[1], 2);
    // A race has room for 8: at most 7 others are listed, whatever is asked.
    EXPECT_EQ(InitNetPlayerList(12), 0);
    EXPECT_EQ(NetOtherPlayers(others), 7);
    EXPECT_EQ(others[6], 7);
}

TEST_F(NetRaceTest, EveryPeersRecordOfTheFrameIsCollected) {
    From(0, 1, Wire(10, 0, 100, 0x01, 4, 0, 0));
    From(2, 1, Wire(20, 0, 200, 0x40, 8, 0, 2));
    const NetSyncRecord own = Own(2);
    EXPECT_EQ(NetSendSyncRecord(&own), -1);
    ASSERT_NE(NetReceivedSync(0), nullptr);
    ASSERT_NE(NetReceivedSync(2), nullptr);
    EXPECT_EQ(NetReceivedSync(0)->frameTicks, 4);
    EXPECT_EQ(NetReceivedSync(2)->frameTicks, 8);
    EXPECT_EQ(NetReceivedSync(2)->throttle, 200);
    EXPECT_EQ(NetReceivedSync(1)->steer, -300);  // this machine's own
    EXPECT_EQ(RaceEndRequested, 0);
    // Sent once to everyone under the frame's tag, before any wait.
    ASSERT_FALSE(NetHubSends().empty());
    EXPECT_EQ(NetHubSends()[0].to, 0u);
    EXPECT_EQ(TagOf(NetHubSends()[0]), "SYNC1");
    EXPECT_EQ(NetSyncFrame(), 2u);
}

TEST_F(NetRaceTest, DuplicatesAreTakenOnceAndStrangersAndLongFramesAreNot) {
    From(0, 1, Wire(1, 0, 0, 0, 40, 0, 0));       // FrameTicks beyond 10
    From(0, 1, Wire(1, 0, 0, 0, 40, 0, 0));       // the same again
    From(2, 1, Wire(5, 0, 0, 0, 4, 0, 0));        // names player 0
    From(2, 1, std::vector<u8>({6, 0, 0, 0, 0, 0}));  // too short to name anyone
    From(2, 1, Wire(2, 0, 0, 0, 4, 0, 2));
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetReceivedSync(0)->frameTicks, 10);
    EXPECT_EQ(NetReceivedSync(2)->steer, 2);
    EXPECT_EQ(NetSyncRefused(), 2u);
    From(0, 2, Wire(3, 0, 0, 0, 6, 0, 0));
    From(2, 2, Wire(4, 0, 0, 0, 6, 0, 2));
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetReceivedSync(0)->steer, 3);
    EXPECT_EQ(NetReceivedSync(2)->steer, 4);
    EXPECT_EQ(NetReceivedSync(0)->frameTicks, 6);
}

TEST_F(NetRaceTest, ASilentPeerIsWaitedForAndResentTo) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    const u64 start = HeadlessNow();
    auto injected = std::make_shared<bool>(false);
    // Player 2 is alive but answers only after a minute (in its pause menu).
    NetHubSetResponder([this, start, injected](const NetHubSent &) {
        if (!*injected && HeadlessNow() - start >= 60000000u) {
            *injected = true;
            From(2, 1, Wire(9, 0, 0, 0, 2, 0, 2));
        }
    });
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_GE(HeadlessNow() - start, 60000000u);
    ASSERT_NE(NetReceivedSync(2), nullptr);
    EXPECT_EQ(NetReceivedSync(2)->steer, 9);
    EXPECT_EQ(RaceEndRequested, 0);
    EXPECT_EQ(HeadlessConsoleText().find("lost"), std::string::npos);
    // Resent every 50 ms: about 1,200 sends in the minute, never a flood.
    const size_t sends = NetHubSends().size();
    EXPECT_GT(sends, 1000u);
    EXPECT_LT(sends, 2500u);
}

TEST_F(NetRaceTest, ADeadPeerEndsTheRaceAndNothingWaitsAgain) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(HeadlessConsoleText(), "'P3' destroyed...\nPlayer 3 flagged as dead.. (index 2)\n"
                                     "Network player 2 lost, race ended\n");
    EXPECT_EQ(RaceEndRequested, 1);
    EXPECT_EQ(NetRacePeerLost(), 1);
    NetHubClearSends();
    const u64 before = HeadlessNow();
    EXPECT_EQ(NetSendSyncRecord(&own), -1);
    EXPECT_EQ(HeadlessNow(), before);
    EXPECT_TRUE(NetHubSends().empty());
}

TEST_F(NetRaceTest, TheHostLostEndsTheRace) {
    From(2, 1, Wire(0, 0, 0, 0, 2, 0, 2));
    NetHubInjectSystem(HOSTNET_HOST, 1, "P1");
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_NE(HeadlessConsoleText().find("Network player 0 lost, race ended\n"), std::string::npos);
    EXPECT_EQ(RaceEndRequested, 1);
}

TEST_F(NetRaceTest, AQuitRequestEndsTheWait) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    HeadlessPostQuit();
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(RaceEndRequested, 1);
    EXPECT_EQ(HeadlessConsoleText().find("lost"), std::string::npos);
}

TEST_F(NetRaceTest, ALastRecordEndsTheRaceAfterItsFrameWithoutALostLine) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 1, Wire(7, 0, 0, 0, SYNC_LEFT, 0, 2));
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(RaceEndRequested, 1);
    EXPECT_EQ(NetReceivedSync(2), nullptr);
    EXPECT_NE(NetReceivedSync(0), nullptr);
    EXPECT_EQ(HeadlessConsoleText().find("lost"), std::string::npos);
}

TEST_F(NetRaceTest, LeavingSendsALastRecordThreeTimes) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 1, Wire(0, 0, 0, 0, 2, 0, 2));
    NetSyncRecord own = Own(4);
    NetSendSyncRecord(&own);
    NetHubClearSends();
    NetLeaveRace();
    ASSERT_EQ(NetHubSends().size(), 3u);
    for (const NetHubSent &s : NetHubSends()) {
        EXPECT_EQ(TagOf(s), "SYNC2");
        EXPECT_EQ(s.data[32 + 7], SYNC_LEFT);
        EXPECT_EQ(s.data[32 + 9], 1);
    }
}

TEST_F(NetRaceTest, APauseBitTravelsInOneFrameAndPausesOnce) {
    NetworkRace = 1;
    // Frame 1: player 0 pressed Space.
    From(0, 1, Wire(0, 0, 0, SYNC_PAUSE, 2, 0, 0));
    From(2, 1, Wire(0, 0, 0, 0, 2, 0, 2));
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    BuildRaceCommands();
    EXPECT_EQ(RaceCommands[1], 1);
    From(0, 2, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 2, Wire(0, 0, 0, 0, 2, 0, 2));
    NetSendSyncRecord(&own);
    BuildRaceCommands();
    EXPECT_EQ(RaceCommands[1], 0);
    // This machine's own Space: the bit goes out in this frame's record only.
    RaceSyncFlags |= SYNC_PAUSE;
    From(0, 3, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 3, Wire(0, 0, 0, 0, 2, 0, 2));
    NetHubClearSends();
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetHubSends()[0].data[32 + 6] & SYNC_PAUSE, SYNC_PAUSE);
    BuildRaceCommands();
    EXPECT_EQ(RaceCommands[1], 1);
    From(0, 4, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 4, Wire(0, 0, 0, 0, 2, 0, 2));
    NetHubClearSends();
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetHubSends()[0].data[32 + 6] & SYNC_PAUSE, 0);
}

} // namespace
