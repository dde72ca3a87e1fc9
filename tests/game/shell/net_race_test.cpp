// The lockstep collector over the hub with scripted peers: what a frame's
// record looks like on the wire, what is taken, refused and clamped, how long
// it waits, and how the machines left settle on the frame a race ends on when
// a peer ends, leaves or is lost.
#include <algorithm>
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
        sequence.clear();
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

    // A packet of player index as it arrives: tag, payload, its sequence
    // number and the session stamp it carries.
    static std::vector<u8> Packet(u16 index, const std::string &tag, const std::vector<u8> &payload,
                                  u32 seq, u16 session = 0) {
        std::vector<u8> bytes(32 + payload.size(), 0);
        const u32 type = NETPACKET_TYPE, n = (u32)payload.size();
        memcpy(&bytes[0], &type, 4);
        memcpy(&bytes[4], &n, 4);
        memcpy(&bytes[8], &index, 2);
        memcpy(&bytes[10], &session, 2);
        memcpy(&bytes[12], &seq, 4);
        snprintf((char *)&bytes[16], 16, "%s", tag.c_str());
        memcpy(&bytes[32], payload.data(), n);
        return bytes;
    }
    static void Arrive(u16 index, const std::vector<u8> &bytes) {
        NetHubInject(index + 1u, bytes.data(), (u32)bytes.size());
    }

    void From(u16 index, u32 frame, const std::vector<u8> &wire) {
        Arrive(index, Packet(index, "SYNC" + std::to_string(frame), wire, ++sequence[index]));
    }

    // A peer's end record: its last stepped frame and whose end records it holds.
    void EndFrom(u16 index, u32 last, u8 held) {
        std::vector<u8> wire(NET_END_WIRE_BYTES, 0);
        memcpy(&wire[0], &last, 4);
        wire[4] = (u8)index;
        wire[5] = held;
        Arrive(index, Packet(index, "SYNCEND", wire, ++sequence[index]));
    }

    // Frames 1 to last in lockstep, every peer's record there in time; each
    // stepped leaves the state 0x1000 + its number.
    void Race(u32 last) {
        NetSyncRecord own = Own(2);
        for (u32 f = NetSyncFrame(); f <= last; ++f) {
            From(0, f, Wire(0, 0, 0, 0, 2, 0, 0));
            From(2, f, Wire(0, 0, 0, 0, 2, 0, 2));
            NetSendSyncRecord(&own);
            ASSERT_EQ(NetFrameHeld(), 0) << f;
            NetFrameStepped(0x1000 + f);
        }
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

// Every record of the frame is there, but the news of a lost player came with
// them: the machines that lost it do not step the frame, and neither does this.
TEST_F(NetRaceTest, APlayerLostAsItsRecordCameHoldsTheFrame) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    From(2, 1, Wire(0, 0, 0, 0, 2, 0, 2));
    NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetFrameHeld(), 1);
    EXPECT_EQ(NetReceivedSync(0), nullptr);
    EXPECT_NE(HeadlessConsoleText().find("Network player 2 lost, race ended\n"), std::string::npos);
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

// A peer whose race has ended resends its end record and its last record, as
// it does while it waits for the others to settle (its last record came only
// that way): this machine steps up to that peer's last frame, then ends without
// a frame of its own and without a line about a lost player.
TEST_F(NetRaceTest, APeerThatEndedIsWaitedForUpToItsLastFrame) {
    for (u32 peerLast : {0u, 1u, 2u}) {
        NetHubSetResponder([this, peerLast](const NetHubSent &) {
            EndFrom(2, peerLast, 0x04);
            if (peerLast) From(2, peerLast, Wire(5, 0, 0, 0, 2, 0, 2));
        });
        NetSyncRecord own = Own(2);
        for (u32 f = 1; f <= peerLast + 1; ++f) {
            From(0, f, Wire(0, 0, 0, 0, 2, 0, 0));
            if (f < peerLast) From(2, f, Wire(0, 0, 0, 0, 2, 0, 2));
            NetSendSyncRecord(&own);
            const bool stepped = f <= peerLast;
            EXPECT_EQ(NetFrameHeld(), stepped ? 0 : 1) << peerLast << " " << f;
            EXPECT_EQ(RaceEndRequested, stepped ? 0 : 1) << peerLast << " " << f;
            EXPECT_EQ(NetReceivedSync(2) != nullptr, stepped) << peerLast << " " << f;
            if (stepped) NetFrameStepped(0x1000 + f);
        }
        EXPECT_EQ(HeadlessConsoleText().find("lost"), std::string::npos);
        NetHubSetResponder(nullptr);
        // The next case on a fresh machine.
        TearDown();
        SetUp();
    }
}

// A peer vanishes in frame 4: that frame is not stepped, and this machine and
// the one left tell each other their last frames and end on the earlier,
// reporting the state it had after it. This machine keeps sending its end
// until the other shows it holds it, and resends its last record meanwhile
// (a machine a frame behind needs it to get there).
TEST_F(NetRaceTest, TheMachinesLeftEndOnTheEarliestLastFrame) {
    struct Case {
        const char *what;
        i64 otherLast;      // -1: never answers; -2: leaves without answering
        u32 unheldAnswers;  // its first answers do not hold this machine's end
        u32 end, state;
        bool waitsItOut;
    } cases[] = {
        {"the other stepped as far", 3, 0, 3, 0x1003, false},
        {"the other one frame behind", 2, 0, 2, 0x1002, false},
        {"the other holds ours only later", 2, 3, 2, 0x1002, false},
        {"the other never shows it holds ours", 2, ~0u, 2, 0x1002, true},
        {"the other leaves unanswered", -2, 0, 3, 0x1003, false},
        {"the other stays silent", -1, 0, 3, 0x1003, true},
    };
    for (const Case &c : cases) {
        Race(3);
        From(0, 4, Wire(0, 0, 0, 0, 2, 0, 0));
        NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
        NetSyncRecord own = Own(2);
        NetSendSyncRecord(&own);
        ASSERT_EQ(NetFrameHeld(), 1) << c.what;
        HeadlessClearConsole();
        NetHubClearSends();
        auto answers = std::make_shared<u32>(0);
        NetHubSetResponder([this, &c, answers](const NetHubSent &sent) {
            if (TagOf(sent) != "SYNCEND") return;
            if (c.otherLast == -2 && !*answers) NetHubInjectSystem(HOSTNET_DESTROY, 1, "P1");
            if (c.otherLast < 0) return;
            const u8 held = *answers < c.unheldAnswers ? 0x01 : 0x03;
            EndFrom(0, (u32)c.otherLast, held);
            ++*answers;
        });
        const u64 start = HeadlessNow();
        NetLeaveRace();
        NetHubSetResponder(nullptr);
        EXPECT_EQ(NetRaceEndFrame(), c.end) << c.what;
        EXPECT_EQ(NetRaceEndHash(), c.state) << c.what;
        char line[64];
        snprintf(line, sizeof line, "Network race ended on frame %u, state %08x\n", c.end, c.state);
        EXPECT_NE(HeadlessConsoleText().find(line), std::string::npos) << c.what;
        EXPECT_EQ(HeadlessNow() - start >= 10000000u, c.waitsItOut) << c.what;
        u32 ends = 0, records = 0;
        for (const NetHubSent &sent : NetHubSends()) {
            if (TagOf(sent) == "SYNC3") ++records;
            if (TagOf(sent) != "SYNCEND") continue;
            ++ends;
            u32 last;
            memcpy(&last, &sent.data[32], 4);
            EXPECT_EQ(last, 3u) << c.what;
            EXPECT_EQ(sent.data[32 + 4], 1) << c.what;
            EXPECT_EQ(sent.data[32 + 5] & 0x02, 0x02) << c.what;
        }
        EXPECT_GT(ends, std::min(c.unheldAnswers, 3u)) << c.what;
        EXPECT_GE(records, ends) << c.what;
        // The next case on a fresh machine.
        TearDown();
        SetUp();
    }
}

// Packets that must not count for a frame: each arrives while frame 2 is
// collected, and player 0's true record (steering 5) only on the resend.
TEST_F(NetRaceTest, ARecordThatMustNotCountIsNeverTaken) {
    struct Case {
        const char *what;
        std::string tag;
        i32 seq;  // relative to the sequence of player 0's record taken for frame 1
        u16 session;
        bool reachesPool;
    } cases[] = {
        {"a record of this frame of another session", "SYNC2", 5, 0x4242, false},
        {"a record of this frame sent before the one taken", "SYNC2", -1, 0, false},
        {"the record of frame 1 again", "SYNC1", 0, 0, false},
        {"a record of frame 1 sent since (no use, but new)", "SYNC1", 1, 0, true},
    };
    for (const Case &c : cases) {
        From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
        From(2, 1, Wire(0, 0, 0, 0, 2, 0, 2));
        NetSyncRecord own = Own(2);
        NetSendSyncRecord(&own);
        const u32 taken = sequence[0];
        sequence[0] += 10;
        Arrive(0, Packet(0, c.tag, Wire(99, 0, 0, 0, 2, 0, 0), taken + c.seq, c.session));
        WDrainNetwork();
        EXPECT_EQ(PoolInUse(), c.reachesPool ? 1u : 0u) << c.what;
        From(2, 2, Wire(0, 0, 0, 0, 2, 0, 2));
        auto once = std::make_shared<bool>(false);
        NetHubSetResponder([this, once](const NetHubSent &) {
            if (*once) return;
            *once = true;
            From(0, 2, Wire(5, 0, 0, 0, 2, 0, 0));
        });
        NetSendSyncRecord(&own);
        NetHubSetResponder(nullptr);
        ASSERT_NE(NetReceivedSync(0), nullptr) << c.what;
        EXPECT_EQ(NetReceivedSync(0)->steer, 5) << c.what;
        // The next case on a fresh machine.
        TearDown();
        SetUp();
    }
}

// A record lost on the way costs one early resend, not a long wait: the peer
// that has it answers what this machine resends (as a peer a frame ahead
// resends its own last records).
TEST_F(NetRaceTest, ADroppedRecordCostsAnEarlyResend) {
    From(0, 1, Wire(0, 0, 0, 0, 2, 0, 0));
    auto answered = std::make_shared<bool>(false);
    NetHubSetResponder([this, answered](const NetHubSent &) {
        // Our first send finds player 2's record lost; our resend finds it.
        if (NetHubSends().size() == 2 && !*answered) {
            *answered = true;
            From(2, 1, Wire(3, 0, 0, 0, 2, 0, 2));
        }
    });
    const u64 start = HeadlessNow();
    NetSyncRecord own = Own(2);
    NetSendSyncRecord(&own);
    EXPECT_EQ(NetFrameHeld(), 0);
    ASSERT_NE(NetReceivedSync(2), nullptr);
    EXPECT_EQ(NetReceivedSync(2)->steer, 3);
    EXPECT_LE(HeadlessNow() - start, 8000u);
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
