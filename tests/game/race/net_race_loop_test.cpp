// A network race run in the process over the hub: this machine is player 1 of
// two and the test plays player 0, answering each frame's record with its own.
// A frame whose record never comes is not stepped, and the race ends on the
// last frame it stepped, reporting the state it had after it.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/net_race.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

class NetRaceLoopTest : public RaceRunTest {
  protected:
    void SetUp() override {
        RaceRunTest::SetUp();
        NetHubReset();
        ASSERT_EQ(WInitConnection(3), 0);
        NetHubListSession("Race", 1);
        NetHubSetNextId(2);
        ASSERT_EQ(WJoinGameOpen("Race", "Me", 20), 0);
        NetUserIdBlock b;
        memset(&b, 0, sizeof b);
        b.type = NETUSERIDS_TYPE;
        b.count = 2;
        b.started = 1;
        for (u32 i = 0; i < 2; ++i) {
            b.id[i] = 1 + i;
            b.flags[i] = 1;
        }
        NetHubInject(1, &b, sizeof b);
        ASSERT_EQ(WJoinGamePoll(10), 0);
        u16 pipes[13];
        ASSERT_EQ(WMakePipeList(pipes), 0);
        GameConfig.Multiplayer = 2;
        GameConfig.NetPlayers = 2;
        GameConfig.PlayerCars[0] = 0;
        GameConfig.PlayerCars[1] = 1;
        savedCars[0] = MyCar;
        savedCars[1] = MyCar2;
        MyCar = 1;
    }
    void TearDown() override {
        NetHubSetResponder(nullptr);
        NetRaceFlag = 0;
        NetworkRace = 0;
        MyCar = savedCars[0];
        MyCar2 = savedCars[1];
        RaceRunTest::TearDown();
    }
    u16 savedCars[2] = {};
};

// Player 0 answers every record up to frame 30 with its own of that frame, and
// vanishes instead of answering frame 31.
TEST_F(NetRaceLoopTest, AFrameWithoutEveryRecordIsNotSteppedAndTheRaceEndsOnTheLast) {
    constexpr u32 LAST = 30;
    auto sequence = std::make_shared<u32>(0);
    NetHubSetResponder([sequence](const NetHubSent &sent) {
        if (sent.data.size() != 32 + SYNC_WIRE_BYTES) return;
        const std::string tag((const char *)&sent.data[16]);
        u32 frame = 0;
        if (sscanf(tag.c_str(), "SYNC%u", &frame) != 1 || sent.data[32 + 9] != 1) return;
        if (frame > LAST) {
            NetHubInjectSystem(HOSTNET_DESTROY, 1, "P0");
            return;
        }
        std::vector<u8> answer = sent.data;
        const u16 sender = 0;
        const u32 seq = ++*sequence;
        memcpy(&answer[8], &sender, 2);
        memcpy(&answer[12], &seq, 4);
        answer[32 + 9] = 0;
        NetHubInject(1, answer.data(), (u32)answer.size());
    });
    Race(1000);
    EXPECT_EQ(NetworkRace, 1);
    ASSERT_EQ(frames.size(), LAST);
    EXPECT_EQ(loopFrames, (i32)LAST);
    EXPECT_EQ(NetRaceEndFrame(), LAST);
    EXPECT_EQ(NetRaceEndHash(), frames.back().hash);
    // Nothing of the frame left out reached the race: not even its clock.
    EXPECT_EQ(RaceClock, frames.back().clock);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("Network player 0 lost, race ended\n"), std::string::npos);
}

// Player 0 answers every record with its own of the same frame, and the end
// with its own, holding this machine's.
void AnswerEveryFrame() {
    auto sequence = std::make_shared<u32>(0);
    NetHubSetResponder([sequence](const NetHubSent &sent) {
        if (sent.data.size() < 32) return;
        const std::string tag((const char *)&sent.data[16]);
        std::vector<u8> answer = sent.data;
        u32 frame = 0;
        if (tag == "SYNCEND" && sent.data.size() == 32 + NET_END_WIRE_BYTES) {
            answer[32 + 4] = 0;
            answer[32 + 5] = 0x3;
        } else if (sscanf(tag.c_str(), "SYNC%u", &frame) == 1 && sent.data.size() == 32 + SYNC_WIRE_BYTES) {
            answer[32 + 9] = 0;
        } else {
            return;
        }
        const u16 sender = 0;
        const u32 seq = ++*sequence;
        memcpy(&answer[8], &sender, 2);
        memcpy(&answer[12], &seq, 4);
        NetHubInject(1, answer.data(), (u32)answer.size());
    });
}

// Each machine's front end draws the grid it closes with from its own random
// numbers (or keeps one from its own qualifying): two machines load the race
// with different grids in their settings. The race builds the grid again,
// computer cars first and the players behind them, so they run one race.
TEST_F(NetRaceLoopTest, EveryMachineRacesOnOneGridWhateverGridItsSettingsHeld) {
    AnswerEveryFrame();
    // A race from the menus, not the automatic demo run: its cars have players.
    GameConfig.Flags &= ~(u32)GCF_DEMO_RUN;
    const i16 drawn[2][8] = {{7, 6, 1, 4, 5, 3, 2, 0}, {3, 5, 0, 7, 2, 6, 1, 4}};
    i16 grid[2][8];
    std::vector<u32> hashes[2];
    for (int k = 0; k < 2; ++k) {
        memcpy(GameConfig.Positions, drawn[k], sizeof drawn[k]);
        atStart = [&grid, k] { memcpy(grid[k], GameConfig.Positions, sizeof grid[k]); };
        Race(60);
        ASSERT_EQ(frames.size(), 60u) << k;
        for (const SteppedFrame &f : frames) hashes[k].push_back(f.hash);
    }
    const i16 built[8] = {6, 7, 0, 1, 2, 3, 4, 5};
    for (int k = 0; k < 2; ++k)
        for (int car = 0; car < 8; ++car) EXPECT_EQ(grid[k][car], built[car]) << k << " " << car;
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
