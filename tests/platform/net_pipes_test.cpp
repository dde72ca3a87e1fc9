// The engine's pipes over the hub: bounds on pipes and players, the send
// retries, the call-throughs while closed, the network log and the utilities.
#include <filesystem>
#include "engine/core/system.h"
#include "platform/net_pipes.h"
#include "tests/platform/net_fixture.h"

namespace {

using NetPipesTest = NetTest;

TEST_F(NetPipesTest, PipesAndPlayersOutsideTheListNeverReachTheTransport) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 11, pipes);
    // Player 2's record cleared: an id of 0 would be a send to everyone.
    NetState().players[2].id = 0;
    // Pipe 1 is in the list but leads to the cleared record: its send loop
    // gives up quietly (sends answer 0 whatever happened), yet nothing is sent.
    struct Case {
        u32 pipe;    // for the pipe routines
        i32 player;  // for the W routines
        i32 send, signal;
    } cases[] = {{65535, 12, -1, -1}, {2, 3, -1, -1}, {1, 2, 0, 65535}, {100, -1, -1, -1}};
    for (const Case &c : cases) {
        NetHubCounts before = NetHubCalls();
        u8 data[4] = {};
        EXPECT_EQ(SendPipe(c.pipe, "T", data, 4), c.send) << c.pipe;
        EXPECT_EQ(SendPipeSignal(c.pipe), c.signal) << c.pipe;
        EXPECT_EQ(ReceivePipe(c.pipe, "T", data, 4, 0), -1) << c.pipe;
        EXPECT_EQ(PipeIsDead(c.pipe), 1) << c.pipe;
        EXPECT_EQ(WSendPacket(c.player, "T", data, 4), -1) << c.player;
        EXPECT_EQ(WReceivePacket(c.player, "T", data, 4, 0), -1) << c.player;
        EXPECT_EQ(WPipeIsDead(c.player), 1) << c.player;
        EXPECT_EQ(NetHubCalls().send, before.send) << c.pipe;
        EXPECT_EQ(NetHubCalls().receive, before.receive) << c.pipe;
    }
    EXPECT_EQ(GetPipePlayer(65535), 65535);
    EXPECT_EQ(GetPipePlayer(2), 65535);
    EXPECT_EQ(WSendTextMessage(12, "x"), -1);
    EXPECT_EQ(NetHubSends().size(), 0u);
}

TEST_F(NetPipesTest, PipesAndPlayersConvertBothWays) {
    struct Case {
        std::vector<u32> ids;
        u32 local;
        std::vector<u16> pipePlayer;      // GetPipePlayer of pipes 0, 1, ...
        std::vector<u16> playerPipe;      // PipeForPlayer of players 0, 1, ...
    } cases[] = {
        {{10, 11, 12}, 10, {1, 2}, {65535, 0, 1}},
        {{10, 11, 12}, 11, {0, 2}, {0, 65535, 1}},
        {{10, 11}, 11, {0}, {0, 65535}},
    };
    for (const Case &c : cases) {
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        u16 pipes[13];
        JoinStarted(c.ids, c.local, pipes);
        for (u32 k = 0; k < c.pipePlayer.size(); ++k) EXPECT_EQ(GetPipePlayer(k), c.pipePlayer[k]);
        for (u32 p = 0; p < c.playerPipe.size(); ++p) EXPECT_EQ(PipeForPlayer(p), c.playerPipe[p]);
        EXPECT_EQ(PipeForPlayer(12), 65535);
        EXPECT_EQ(GetLocalPlayer(), WLocalPlayer());
        // A packet sent on a pipe goes to the player the pipe leads to.
        NetHubClearSends();
        ASSERT_EQ(SendPipe(0, "T", nullptr, 0), 0);
        ASSERT_EQ(NetHubSends().size(), 1u);
        EXPECT_EQ(NetHubSends()[0].to, c.ids[c.pipePlayer[0]]);
    }
}

TEST_F(NetPipesTest, SendPipeRetriesFiveTimesAndStopsForADeadPlayer) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 11, pipes);
    NetHubFailSends(10);
    EXPECT_EQ(SendPipe(0, "T", nullptr, 0), 0); // no try got through, and it says 0
    EXPECT_EQ(HeadlessConsoleText(),
              "Delayed sending pipes...\nDelayed sending pipes...\nDelayed sending pipes...\n"
              "Delayed sending pipes...\nDelayed sending pipes...\n");
    EXPECT_EQ(NetHubCalls().send, 5u);

    // Player 2 dies while the first try fails: one try, one line.
    HeadlessClearConsole();
    NetHubFailSends(1);
    NetHubInjectSystem(HOSTNET_DESTROY, 12, "Player12");
    // The death arrives with the first drain, which the failed send's check sees.
    NetDrain();
    HeadlessClearConsole();
    NetHubCounts before = NetHubCalls();
    EXPECT_EQ(SendPipe(1, "T", nullptr, 0), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Delayed sending pipes...\n");
    EXPECT_EQ(NetHubCalls().send - before.send, 1u);

    HeadlessClearConsole();
    NetHubFailSends(5);
    EXPECT_EQ(SendPipeToAll(0, "ALL", nullptr, 0), 0);
    EXPECT_EQ(HeadlessConsoleText().size(), 5 * strlen("Delayed sending pipes...\n"));
    EXPECT_EQ(NetHubSends().size(), 0u);
}

TEST_F(NetPipesTest, ReceivePipesWaitsForEveryPipe) {
    u16 pipes[13];
    JoinStarted({10, 11, 12}, 10, pipes);
    u8 a[2] = {}, b[2] = {};
    void *buffers[2] = {a, b};
    Inject(11, Packet(1, 1, "GO", 2, 5));
    EXPECT_EQ(ReceivePipes(pipes, "GO", buffers, 2, 10), -1);
    Inject(11, Packet(1, 2, "GO", 2, 5));
    Inject(12, Packet(2, 1, "GO", 2, 7));
    EXPECT_EQ(ReceivePipes(pipes, "GO", buffers, 2, 10), 0);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(b[1], 8);
}

TEST_F(NetPipesTest, EveryCallThroughRefusesWhileTheNetworkIsClosed) {
    WCloseNetwork();
    NetHubReset();
    HeadlessClearConsole();
    u16 pipes[13] = {0, 65535};
    EXPECT_EQ(ClosePipes(0), -1);
    EXPECT_EQ(HeadlessConsoleText(), "No pipes open..\n");
    EXPECT_EQ(SendPipe(0, "T", nullptr, 0), -1);
    EXPECT_EQ(SendPipeToAll(0, "T", nullptr, 0), 0);
    EXPECT_EQ(ReceivePipe(0, "T", nullptr, 0, 0), -1);
    i32 results[] = {HostGameOpen("S", "P", 20, 0), HostGamePoll(10), HostGameBegin(pipes),
                     SendPlayerList(), HostGameClose(), JoinGameOpen("S", "P", 20),
                     JoinGamePipes(pipes), JoinGameBegin(10), JoinGameClose(),
                     GetLastPlayerIndex(), ListSessions(), EnquireGameOpen("S", "P", 20),
                     EnquireGamePoll(10), EnquireGameClose()};
    for (i32 r : results) EXPECT_EQ(r, -1);
    EXPECT_EQ(GetPlayerName(0), nullptr);
    EXPECT_EQ(GetSessionName(0), nullptr);
    PrintPipes(pipes);
    EXPECT_EQ(HeadlessConsoleText(), "No pipes open..\n");
    NetHubCounts c = NetHubCalls();
    EXPECT_EQ(c.send + c.receive + c.enumerate + c.create + c.join + c.leave + c.init, 0u);
    EXPECT_EQ(NetworkIsOpen(), 0u);
    SetNetworkOpen();
    EXPECT_EQ(NetworkIsOpen(), 1u);
    ClearNetworkOpen();
    EXPECT_EQ(GetSystemFlags() & SF_NETWORK_OPEN, 0u);
}

TEST_F(NetPipesTest, NetLogConvertsAndAppends) {
    int x = 0;
    NetLog("a%d b%f c%x d%s e%qf%\n", -12, 1.5, 0xBEEFu, "text");
    NetLog("");
    NetLog("p=%p\n", (void *)&x);
    char pointer[32];
    snprintf(pointer, sizeof pointer, "%p", (void *)&x);
    EXPECT_EQ(NetLogText(), std::string("a-12 b1.500000 cbeef dtext ef") + "p=" + pointer + "\n");
    std::filesystem::remove(dir + "/network.log");
    NetLog("");
    EXPECT_TRUE(Exists("network.log")); // an empty format still opens the file
    EXPECT_EQ(NetLogText(), "");
    // A directory in the log's place: nothing written, nothing broken.
    std::filesystem::remove(dir + "/network.log");
    std::filesystem::create_directory(dir + "/network.log");
    NetLog("lost %d\n", 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/network.log"));
}

TEST_F(NetPipesTest, Utilities) {
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    struct { i32 value, index; } bits[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {0x40000000, 30},
                                           {0x7FFFFFFF, 30}, {-1, 31}};
    for (auto b : bits) EXPECT_EQ(HighestBitIndex(b.value), b.index) << b.value;
    EXPECT_EQ(GetCurrentDrive(), 'C');
    EXPECT_EQ(SetCurrentDrive('c'), 0);
    EXPECT_EQ(SetCurrentDrive('D'), -1);
    EXPECT_EQ(GetCurrentDrive(), 'C');
    char here[256] = {}, there[256] = {};
    EXPECT_EQ(GetDriveDirectory('C', here), 0);
    WGetCurrentDirectory(there);
    EXPECT_STREQ(here, there);
    EXPECT_EQ(GetDriveDirectory('E', here), -1);
    EXPECT_EQ(GetOneThousand(), 1000);
    EXPECT_EQ(NullOperation(5), 0);
    EXPECT_EQ(AlwaysOne(), 1);
}

} // namespace
