// Sessions over the hub: hosting, joining and enquiring, the start of the game
// and the pipe lists each machine makes from the player table, and connecting
// within a time limit.
#include "engine/core/config.h"
#include "tests/platform/net_fixture.h"

namespace {

using NetSessionsTest = NetTest;

// Copies a pipe list up to and including its 65535 terminator, so a comparison also checks that
// the list was ended. The bound of 13 is the size of the callers' arrays: a list without a
// terminator stops there and then differs from the expected one.
std::vector<u16> List(const u16 *pipes) {
    std::vector<u16> v;
    for (u32 i = 0; i < 13; ++i) {
        v.push_back(pipes[i]);
        if (pipes[i] == 65535) break;
    }
    return v;
}

TEST_F(NetSessionsTest, HostingFailsOnAListedNameAndSearchesOnceForZero) {
    NetHubListSession("Race", 2);
    u64 start = HeadlessNow();
    // The name clash is found by a search even with a search time of 0, so one enumeration is
    // counted before the refusal.
    EXPECT_EQ(HostSession("Race", "Host", 0, 0), -1);
    EXPECT_EQ(HeadlessConsoleText(), "Host Failed: Session exists.\n");
    EXPECT_EQ(NetHubCalls().enumerate, 1u);

    // Nothing of the same name: a search time of 0 looks once, 20 looks for 20 ms.
    HeadlessClearConsole();
    NetHubSetNextId(5);
    ASSERT_EQ(HostSession("Other", "Host", 0, 9), 0);
    EXPECT_EQ(NetHubCalls().enumerate, 2u);
    // The clock has not moved since the start of the test, which is why the same start still
    // serves for the 20 ms search below.
    EXPECT_EQ(HeadlessNow(), start);
    EXPECT_EQ(HeadlessConsoleText(), "Hosting a Session : Other\nSuccessfully hosted Other\n");
    EXPECT_EQ(WGetLastPlayerIndex(), 0);
    EXPECT_STREQ(WGetPlayerName(0), "Host");
    ASSERT_EQ(WHostGameClose(), 0);
    ASSERT_EQ(HostSession("Third", "Host", 20, 9), 0);
    // HeadlessNow counts microseconds, so a search time of 20 ms shows as 20000.
    EXPECT_EQ(HeadlessNow() - start, 20000u);
}

TEST_F(NetSessionsTest, NamesAtTheirLimitsAndEmptyOnesKeepThePrevious) {
    // A name takes 18 bytes in the user id block with its terminator, so 17 characters is the
    // longest that fits and 18 is the first length refused.
    std::string p17(17, 'p'), p18(18, 'q');
    ASSERT_EQ(HostSession("First", p17.c_str(), 0, 0), 0);
    EXPECT_STREQ(WGetPlayerName(0), p17.c_str());
    WHostGameClose();
    HeadlessClearConsole();
    // Both arguments are unusable here, yet hosting succeeds: each falls back to the name kept
    // from the first session, which closing that session did not clear.
    ASSERT_EQ(HostSession("", p18.c_str(), 0, 0), 0);
    EXPECT_EQ(HeadlessConsoleText(),
              "Session name NULL!\nPlayer name too long.  Increase MAXPLAYERNAMELENGTH.\n"
              "Hosting a Session : First\nSuccessfully hosted First\n");
    EXPECT_STREQ(NetSessionName(), "First");
    EXPECT_STREQ(NetPlayerName(), p17.c_str());
}

TEST_F(NetSessionsTest, HostPollWithZeroDrainsOnceAndAnswersEnquiries) {
    ASSERT_EQ(HostSession("Race", "Host", 0, 0x0201), 0);
    HeadlessClearConsole();
    u64 start = HeadlessNow();
    EXPECT_EQ(WHostGamePoll(0), 0);
    EXPECT_EQ(HeadlessNow(), start);
    // The leading $ marks an enquirer, which gets an answer but no place in the player table. Ann
    // does get one, so the poll below answers 1, the index of the last player.
    NetHubInjectSystem(HOSTNET_CREATE, 30, "$Peek");
    NetHubInjectSystem(HOSTNET_CREATE, 31, "Ann");
    EXPECT_EQ(WHostGamePoll(10), 1);
    EXPECT_EQ(HeadlessNow() - start, 10000u);
    EXPECT_EQ(HeadlessConsoleText(), "'$Peek' created...\nEnquiry request received.\n"
                                     "'Ann' created...\nSending info (enquiry)...\n");
    // One send answers the enquiry, and it leaves after the waiting messages are handled. The
    // block therefore already holds Ann at index 1 beside the host, although she arrived after the
    // request.
    ASSERT_EQ(NetHubSends().size(), 1u);
    NetUserIdBlock b;
    memcpy(&b, NetHubSends()[0].data.data(), sizeof b);
    EXPECT_EQ(b.count, 2u);
    // The game is still in its lobby, so the enquirer gets the table with the started mark clear.
    EXPECT_EQ(b.started, 0u);
    EXPECT_EQ(b.id[1], 31u);
    EXPECT_EQ(WAnswerEnquiry(), -1); // answered already
}

TEST_F(NetSessionsTest, BeginNeedsAnotherPlayerThenSendsTheStartedBlock) {
    u16 pipes[13];
    NetHubSetNextId(1);
    ASSERT_EQ(HostSession("Race", "Host", 0, 0x0301), 0);
    HeadlessClearConsole();
    // The host alone is not enough to begin: the call fails before anything is sent, and the
    // session stays open for the players who arrive next.
    EXPECT_EQ(WHostGameBegin(pipes), -1);
    EXPECT_EQ(HeadlessConsoleText(), "No players joined the game!\n");
    EXPECT_EQ(NetHubSends().size(), 0u);
    NetHubInjectSystem(HOSTNET_CREATE, 2, "Ann");
    NetHubInjectSystem(HOSTNET_CREATE, 3, "Bob");
    // Arrivals wait in the hub until something drains them. Without this poll the table would
    // still hold the host alone and the begin would fail again.
    WHostGamePoll(0);
    HeadlessClearConsole();
    ASSERT_EQ(WHostGameBegin(pipes), 0);
    EXPECT_EQ(HeadlessConsoleText(), "2 Users connected...\nMy DpId = 1\n");
    ASSERT_EQ(NetHubSends().size(), 1u);
    NetUserIdBlock b;
    memcpy(&b, NetHubSends()[0].data.data(), sizeof b);
    EXPECT_EQ(b.started, 1u);
    // The session was hosted with 0x0301: the high byte is kept and the low byte goes out as 3.
    // The host's own status, read below, must agree with what the others were sent.
    EXPECT_EQ(b.sessionFlags, 0x0303u);
    EXPECT_EQ(NetHubSends()[0].guaranteed, 1u);
    EXPECT_EQ(List(pipes), std::vector<u16>({0, 1, 65535}));
    EXPECT_EQ(WLocalPlayer(), 0);
    u32 flags = 0;
    WGetNetworkStatus(&flags);
    EXPECT_EQ(flags, 0x0303u);
}

// Each pipe leads to a player other than the local one, in table order. With ids 10, 11, 12 and
// local id 11 the local index is 1, so pipe 0 leads to player 0 and pipe 1 skips to player 2.
TEST_F(NetSessionsTest, PipeListsFollowTheLocalPlayer) {
    struct Case {
        std::vector<u32> ids;
        u32 local;
        i32 result;
        std::vector<u16> pipes;
        std::vector<u16> players; // where each pipe leads
        // -1 stands for a local id that is not in the table; the local player is then not checked.
        i32 localIndex;
    } cases[] = {
        {{10, 11, 12}, 10, 0, {0, 1, 65535}, {1, 2}, 0},
        {{10, 11, 12}, 11, 0, {0, 1, 65535}, {0, 2}, 1},
        {{10, 11}, 11, 0, {0, 65535}, {0}, 1},
        {{10, 11}, 99, -1, {65535}, {}, -1},
    };
    for (const Case &c : cases) {
        // Table, links and connection outlive a case, so each one closes and opens the network
        // again before it joins.
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        NetHubListSession("Race", 1);
        NetHubSetNextId(c.local);
        ASSERT_EQ(WJoinGameOpen("Race", "Me", 20), 0);
        // The started mark of 1 is what lets the join poll below answer 0 instead of running out
        // its time.
        NetUserIdBlock b = UserIds(c.ids, 1);
        NetHubInject(c.ids[0], &b, sizeof b);
        ASSERT_EQ(WJoinGamePoll(10), 0);
        u16 pipes[13];
        // Entries that are not written read as 0xABAB, which is neither a pipe number nor the
        // terminator, so a missing write shows up in the comparison.
        memset(pipes, 0xAB, sizeof pipes);
        // With local id 99 the call fails but still writes the terminator at once, so a caller
        // that walks the list regardless finds it empty.
        EXPECT_EQ(WMakePipeList(pipes), c.result) << c.local;
        EXPECT_EQ(List(pipes), c.pipes) << c.local;
        // An assertion, because the loop below asks for as many links as the case expects.
        ASSERT_EQ(NetLinkCount(), c.players.size());
        for (u32 k = 0; k < c.players.size(); ++k) EXPECT_EQ(NetLinkPlayer(k), c.players[k]);
        if (c.localIndex >= 0) {
            EXPECT_EQ(WLocalPlayer(), c.localIndex);
        }
    }
}

TEST_F(NetSessionsTest, JoiningWaitsForTheNameAndReportsRefusals) {
    u64 start = HeadlessNow();
    EXPECT_EQ(WJoinGameOpen("Race", "Me", 20), -1);
    // At least the search time, not exactly: the wait ends at a check of the clock, which may fall
    // past the limit.
    EXPECT_GE(HeadlessNow() - start, 20000u);
    EXPECT_EQ(NetHubCalls().join, 0u);
    NetHubListSession("Race", 12);
    NetHubRefuseJoins(0x8877000A);
    HeadlessClearConsole();
    // The session is listed now, so the search succeeds and the failure comes from the join
    // itself, reported with the hub's code in hexadecimal.
    EXPECT_EQ(WJoinGameOpen("Race", "Me", 20), -1);
    EXPECT_EQ(HeadlessConsoleText(),
              "Entering Join Game Open\nCould not join session because of error 8877000a\n");
    HeadlessClearConsole();
    EXPECT_EQ(WEnquireSession("Race", "Me", 20), -1);
    EXPECT_EQ(HeadlessConsoleText(), "Could not enquire of session, because of error 8877000a\n");
    NetHubRefuseJoins(0);
    EXPECT_EQ(WJoinGameOpen("Race", "Me", 20), 0);
    // Not started yet: the poll runs out its time.
    start = HeadlessNow();
    EXPECT_EQ(WJoinGamePoll(10), -1);
    EXPECT_EQ(HeadlessNow() - start, 10000u);
}

TEST_F(NetSessionsTest, AnEnquirerSeesTheListAndNeverATable) {
    NetHubListSession("Race", 2);
    NetHubListSession("Sprint", 1);
    NetHubSetNextId(40);
    ASSERT_EQ(WEnquireSession("Sprint", "Me", 20), 0);
    // Enquiring of one session by name leaves the whole list in place, in the order the hub gave
    // it.
    EXPECT_EQ(WListSessions(), 2);
    EXPECT_STREQ(WGetSessionName(0), "Race");
    EXPECT_STREQ(WGetSessionName(1), "Sprint");
    EXPECT_EQ(WGetSessionName(2), nullptr);
    EXPECT_EQ(WGetSessionName(-1), nullptr);
    EXPECT_EQ(WEnquireGamePoll(10), -1);
    // The enquirer's id of 40 is not among these ids and the game has not started, yet the enquiry
    // poll succeeds: it needs just the block to arrive.
    NetUserIdBlock b = UserIds({1, 2}, 0, 0x0401);
    NetHubInject(1, &b, sizeof b);
    EXPECT_EQ(WEnquireGamePoll(10), 0);
    EXPECT_EQ(WGetLastPlayerIndex(), 1);
    EXPECT_STREQ(WGetPlayerName(1), "Player2");
    EXPECT_EQ(WGetPlayerName(2), nullptr);
    u32 flags = 0;
    // The ids have arrived but the started bit stays clear, as the block said 0.
    EXPECT_EQ(WGetNetworkStatus(&flags), NS_PLAYER_IDS);
    EXPECT_EQ(flags, 0x0401u);
    EXPECT_EQ(WEnquireGameClose(), 0);
    EXPECT_FALSE(NetHubInSession());
}

TEST_F(NetSessionsTest, SeventeenSessionsListSixteen) {
    for (u32 i = 0; i < 17; ++i) NetHubListSession(("S" + std::to_string(i)).c_str(), 1);
    // Running out of room is no failure: the call answers 0, S0 to S15 are kept and S16 is
    // dropped.
    EXPECT_EQ(WEnumSessions(), 0);
    EXPECT_EQ(WListSessions(), 16);
    EXPECT_STREQ(WGetSessionName(15), "S15");
    // A second search overflows the list again, but the log still holds a single line.
    WEnumSessions();
    EXPECT_EQ(NetLogText(), "Session list full: further sessions ignored\n");
}

TEST_F(NetSessionsTest, PrintPipesShowsPlayersAndLinks) {
    u16 pipes[13];
    // The local player is index 1, so the two pipes print player indices 0 and 2, followed by the
    // ids 10 and 12 found there.
    JoinStarted({10, 11, 12}, 11, pipes);
    WPrintPipes(pipes);
    EXPECT_EQ(HeadlessConsoleText(),
              "Number of Players : 3\nPlayer #0, Name : Player10\nPlayer #1, Name : Player11\n"
              "Player #2, Name : Player12\nPipe #0 goes to ipx 0\n..and thence to 10\n"
              "Pipe #1 goes to ipx 2\n..and thence to 12\n..end of pipe list.\n");
}

TEST_F(NetSessionsTest, ConnectHostsUntilTheKeyThenStarts) {
    WFreeServiceProviderAddress();
    HeadlessPressKey(0x19);
    u16 pipes[13];
    // The P key held at once: nobody joined.
    EXPECT_EQ(WConnect(2, 3, pipes, 2), -1);
    EXPECT_NE(HeadlessConsoleText().find("No players joined the game!\nClose session succeeded...\n"),
              std::string::npos);
    // A key still held would end the next wait by itself, and the test could not tell that the
    // player count did it.
    HeadlessReleaseKey(0x19);
    // Two players arrive: the expected number ends the wait.
    NetHubInjectSystem(HOSTNET_CREATE, 50, "Ann");
    NetHubInjectSystem(HOSTNET_CREATE, 51, "Bob");
    HeadlessClearConsole();
    // The 3 expected players include the host, so Ann and Bob complete the number.
    EXPECT_EQ(WConnect(2, 3, pipes, 2), 2);
    EXPECT_NE(HeadlessConsoleText().find("Hosting game...\n"), std::string::npos);
    EXPECT_NE(HeadlessConsoleText().find("2 Users connected...\n"), std::string::npos);
    EXPECT_EQ(List(pipes), std::vector<u16>({0, 1, 65535}));
    // The expected number belongs to WConnect alone.
    EXPECT_EQ(WHostGamePoll(0), 2);
}

TEST_F(NetSessionsTest, ConnectJoinsTheFirstListedSessionAndWaitsForTheStart) {
    NetHubListSession("Sunday", 2);
    NetHubListSession("Monday", 1);
    NetHubSetNextId(21);
    // The block waits in the hub before the join begins. Id 21, which the hub hands out next, is
    // its second entry, so the local player becomes 1 and the one pipe leads to player 0.
    NetUserIdBlock b = UserIds({20, 21}, 1, 0x0103);
    NetHubInject(20, &b, sizeof b);
    u16 pipes[13];
    EXPECT_EQ(WConnect(3, 0, pipes, 1), 1);
    std::string text = HeadlessConsoleText();
    ASSERT_NE(text.find("Joining session : Sunday\n"), std::string::npos);
    EXPECT_LT(text.find("Joining game...\n"), text.find("Joining session : Sunday\n"));
    EXPECT_NE(text.find("Connected to Server...\n"), std::string::npos);
    EXPECT_STREQ(NetSessionName(), "Sunday");
    EXPECT_EQ(WLocalPlayer(), 1);
    EXPECT_EQ(List(pipes), std::vector<u16>({0, 65535}));
    EXPECT_EQ(NetLinkPlayer(0), 0);
    // A refused join gives the provider address back and fails.
    NetHubRefuseJoins(0x8877000C);
    HeadlessClearConsole();
    EXPECT_EQ(WConnect(3, 0, pipes, 1), -1);
    EXPECT_NE(HeadlessConsoleText().find("Could not join session because of error 8877000c\n"),
              std::string::npos);
    EXPECT_EQ(NetState().providerAddress, nullptr);
}

// With a limit, a join that finds no session, or finds one whose game never
// starts, ends with its own report once the limit has passed; the session is
// left and the provider address given back.
TEST_F(NetSessionsTest, ConnectingWithALimitGivesUpWithItsReport) {
    struct Case {
        const char *what;
        // Also tells whether the connected line is expected: a listed session is joined before the
        // wait for its start runs out.
        bool listed;
        const char *report;
    } cases[] = {{"no session", false, "Join session timed out.\n"},
                 {"never started", true,
                  "Found session, but timed out waiting for game to be started.\n"}};
    for (const Case &c : cases) {
        NetHubReset();
        // The previous call gave the provider address back, so each case sets up its connection
        // anew.
        ASSERT_EQ(WInitConnection(3), 0);
        if (c.listed) NetHubListSession("Sunday", 1);
        NetHubSetNextId(21);
        HeadlessClearConsole();
        const u64 start = HeadlessNow();
        u16 pipes[13];
        EXPECT_EQ(WConnect(3, 0, pipes, 1, 500), -1) << c.what;
        const u64 took = (HeadlessNow() - start) / 1000;
        EXPECT_GE(took, 500u) << c.what;
        // The upper bound allows 100 ms past the limit. It would catch a limit counted afresh for
        // the search and again for the wait, which would take about 1000 ms.
        EXPECT_LT(took, 600u) << c.what;
        const std::string text = HeadlessConsoleText();
        EXPECT_NE(text.find(c.report), std::string::npos) << c.what;
        EXPECT_EQ(text.find("Connected to Server...\n") != std::string::npos, c.listed) << c.what;
        EXPECT_FALSE(NetHubInSession()) << c.what;
        EXPECT_EQ(NetState().providerAddress, nullptr) << c.what;
    }
    // Within the limit the start arrives as it would without one.
    NetHubReset();
    ASSERT_EQ(WInitConnection(3), 0);
    NetHubListSession("Sunday", 1);
    NetHubSetNextId(21);
    NetUserIdBlock b = UserIds({20, 21}, 1);
    NetHubInject(20, &b, sizeof b);
    u16 pipes[13];
    // The last argument is the limit in milliseconds; the waiting block already carries the start,
    // so the call succeeds with the usual pipe list.
    EXPECT_EQ(WConnect(3, 0, pipes, 1, 500), 1);
    EXPECT_EQ(List(pipes), std::vector<u16>({0, 65535}));
}

// A host with a limit waits no longer than it for players: nobody came.
TEST_F(NetSessionsTest, HostingWithALimitEndsTheWaitForPlayers) {
    HeadlessClearConsole();
    const u64 start = HeadlessNow();
    u16 pipes[13];
    // Four players are expected and no key is pressed, so the limit of 300 ms is what ends the
    // wait. It then goes the same way as the P key with nobody joined: the begin fails and the
    // session is closed.
    EXPECT_EQ(WConnect(3, 4, pipes, 2, 300), -1);
    const u64 took = (HeadlessNow() - start) / 1000;
    EXPECT_GE(took, 300u);
    EXPECT_LT(took, 400u);
    EXPECT_NE(HeadlessConsoleText().find("No players joined the game!\nClose session succeeded...\n"),
              std::string::npos);
}

} // namespace
