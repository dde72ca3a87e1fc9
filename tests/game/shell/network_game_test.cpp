// The network lobby over the hub: each step toward the wanted state, the
// poll's cadence, starting, joining, enquiring and losing the host.
#include <sstream>
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/network_game.h"
#include "platform/net_pipes.h"
#include "tests/platform/net_fixture.h"

namespace {

// Only the lobby's own lines: the platform's are tested with the platform.
const char *const LOBBY_LINES[] = {
    "Before HostGameOpen",  "After HostGameOpen", "Trying JoinGameOpen", "SUCCESSFULL Join",
    "EnquireGameOpen returned", "Unrecognised state", "Doing ",  "FENetworkClose called",
    "enquire_poll_fails", "Calling FENetworkClose", "The game started", "TryToGetNetGameHints",
    "Network game full",
};

// Every test starts from a cleared lobby record, then sets status and wanted by hand and moves the
// lobby with ChangeNetworkStatus or PollNetworkGame. The NetHub calls play the other machines, and
// the console lines serve as a trace of the steps taken.
class NetworkGameTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        NetworkGame = NetworkGameRecord{};
        // NetworkFirstUse lies outside the record, so clearing the record does not reset it.
        NetworkFirstUse = 0;
        strcpy(UserData.SessionName, "Race");
        strcpy(GameConfig.HumanPlayerName1, "Host");
        // These two values give the word 0x0C03 used further down: 12 laps is 0x0C in the high
        // byte and track 3 is the low byte.
        GameConfig.Track = 3;
        GameConfig.Laps = 12;
    }

    // Keeps, in printed order, the console lines that begin with one of the prefixes above. It
    // also empties the console, so each call returns only what was printed since the last
    // clearing.
    static std::string LobbyLines() {
        std::istringstream in(HeadlessConsoleText());
        std::string line, out;
        while (std::getline(in, line))
            for (const char *p : LOBBY_LINES)
                if (line.rfind(p, 0) == 0) {
                    // getline drops the line's end, so it is put back; the expected texts all end
                    // in a newline.
                    out += line + "\n";
                    break;
                }
        HeadlessClearConsole();
        return out;
    }

    // Polls until one acts (every sixth does).
    static void Poll() {
        // The count of six matters: wherever the countdown stands, six calls in a row hold one
        // that acts. From a cleared record it is the first.
        for (int i = 0; i < 6; ++i) PollNetworkGame(0, 0);
    }

    // Makes this machine the host with id 1, then lets the other ids arrive. The create messages
    // must be injected before WHostGamePoll, which takes them in, and RefreshNetPlayers comes last
    // because it brings the count into NetworkGame.players.
    void Host(const std::vector<u32> &others) {
        NetworkGame.status = NGS_Connected;
        NetworkGame.wanted = NGS_Hosting;
        NetHubSetNextId(1);
        ASSERT_EQ(ChangeNetworkStatus(), 0);
        for (u32 id : others) NetHubInjectSystem(HOSTNET_CREATE, id, ("P" + std::to_string(id)).c_str());
        WHostGamePoll(0);
        RefreshNetPlayers();
        // Drops the lines printed while hosting was set up, so that a test sees only those of its
        // own step.
        HeadlessClearConsole();
    }
};

// Runs a single ChangeNetworkStatus per row and checks the status reached, the result and the
// lines. A failed step can still change the status: from 0 with 3 wanted, the network opens and
// the join then fails, which leaves status 1 and result -1.
TEST_F(NetworkGameTest, EachWantedStateFromEachStatus) {
    struct Case {
        i32 status, wanted, after, result;
        const char *lines;
    } cases[] = {
        {0, 0, 0, 0, ""},
        {1, 0, 0, 0, "FENetworkClose called\n"},
        {2, 0, 0, 0, "FENetworkClose called\nDoing HostGameClose\n"},
        {3, 0, 0, 0, "FENetworkClose called\nDoing JoinGameClose\n"},
        {4, 0, 0, 0, "FENetworkClose called\n"},
        {5, 0, 0, 0, "FENetworkClose called\nDoing HostGameClose\n"},
        {6, 0, 0, 0, "FENetworkClose called\nDoing JoinGameClose\n"},
        {0, 1, 1, 0, ""},
        {1, 1, 1, 0, ""},
        {2, 1, 1, 0, "Doing HostGameClose\n"},
        {4, 1, 1, 0, ""},
        {6, 1, 1, 0, "Doing JoinGameClose\n"},
        // Hosting, joining or looking for games with the network off opens it
        // first (the lobby shows it off after failed enquiries).
        {0, 2, 2, 0,
         "Before HostGameOpen numplayers = 0 NetworkGame.info_valid=0\nAfter HostGameOpen numplayers = 0\n"},
        {0, 3, 1, -1, "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"},
        {1, 2, 2, 0,
         "Before HostGameOpen numplayers = 0 NetworkGame.info_valid=0\nAfter HostGameOpen numplayers = 0\n"},
        {4, 2, 2, 0,
         "Before HostGameOpen numplayers = 0 NetworkGame.info_valid=0\nAfter HostGameOpen numplayers = 0\n"},
        {2, 2, 2, 0, ""},
        {3, 2, 3, -1, ""},
        {5, 2, 5, -1, ""},
        {1, 3, 1, -1, "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"},
        {4, 3, 1, -1, "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"},
        {2, 3, 2, -1, ""},
        {1, 4, 1, -1, "EnquireGameOpen returned Err\n"},
        {0, 4, 1, -1, "EnquireGameOpen returned Err\n"},
        {4, 4, 4, 0, ""},
        {2, 5, 2, -1, ""},  // no other player
        {1, 5, 1, -1, ""},
        {3, 6, 3, -1, ""},  // not started by the host
        {2, 6, 2, -1, ""},
        {2, 7, 2, -1, ""},  // an empty choice asks for nothing
        {2, 8, 2, -1, "Unrecognised state in ChangeNetworkStatus\n"},
        {1, -1, 1, -1, "Unrecognised state in ChangeNetworkStatus\n"},
    };
    for (const Case &c : cases) {
        // The hub, the network and the record are all renewed for each row, since a game opened by
        // one row would otherwise still be there for the next.
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        // Status 0 means the network is off, so those rows get no connection and the step itself
        // has to make one.
        if (c.status != 0) ASSERT_EQ(WInitConnection(2), 0);
        NetworkGame = NetworkGameRecord{};
        // The status is only written here, with no game opened behind it. The closing lines in the
        // table therefore follow from the status alone.
        NetworkGame.status = c.status;
        NetworkGame.wanted = c.wanted;
        // Set to a value other than 0 so that the last check can see a close clearing it.
        GameConfig.Multiplayer = 2;
        HeadlessClearConsole();
        EXPECT_EQ(ChangeNetworkStatus(), c.result) << c.status << " " << c.wanted;
        EXPECT_EQ(NetworkGame.status, c.after) << c.status << " " << c.wanted;
        EXPECT_EQ(LobbyLines(), c.lines) << c.status << " " << c.wanted;
        // Wanting 0 at status 0 is no change and prints nothing, so the word is checked only where
        // a close took place.
        if (c.wanted == 0 && c.status != 0) EXPECT_EQ(GameConfig.Multiplayer, 0);
    }
}

// Tries three party sizes: the host alone is refused, two players start, and nine are refused.
// After a refusal the status is still NGS_Hosting, so the lobby stays open.
TEST_F(NetworkGameTest, StartingNeedsTwoPlayersAndAtMostEight) {
    Host({});
    NetworkGame.wanted = NGS_HostedGameStarted;
    EXPECT_EQ(ChangeNetworkStatus(), -1);
    EXPECT_EQ(NetworkGame.status, NGS_Hosting);

    Host({2});
    EXPECT_EQ(NetworkGame.players, 2);
    NetworkGame.wanted = NGS_HostedGameStarted;
    EXPECT_EQ(ChangeNetworkStatus(), 0);
    EXPECT_EQ(NetworkGame.status, NGS_HostedGameStarted);

    // The second part left a started game behind; the network is closed and opened again so that
    // its players do not count in the third.
    NetHubReset();
    WCloseNetwork();
    ASSERT_EQ(WOpenNetwork(), 0);
    ASSERT_EQ(WInitConnection(2), 0);
    // Eight others and the host make nine, one more than the limit.
    Host({2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(NetworkGame.players, 9);
    NetworkGame.wanted = NGS_HostedGameStarted;
    EXPECT_EQ(ChangeNetworkStatus(), -1);
    EXPECT_EQ(NetworkGame.status, NGS_Hosting);
    EXPECT_EQ(LobbyLines(), "Network game full: 9 players, at most 8\n");
    // The refusal comes before anything is sent, so no other machine is told of a start.
    EXPECT_TRUE(NetHubSends().empty());
}

// Follows a joiner through three acting polls: the first joins, the second finds no start from the
// host and changes nothing, and the third starts once the host's block of ids has arrived.
TEST_F(NetworkGameTest, AJoinerAsksToStartAndStartsWithTheHost) {
    NetworkGame.status = NGS_Connected;
    NetworkGame.wanted = NGS_Joined;
    NetHubListSession("Race", 1);
    // The id this machine will be given; it has to be in the host's list below for the start to
    // include it.
    NetHubSetNextId(7);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Joined);
    // The poll that joined also moved wanted on, without any choice by the player.
    EXPECT_EQ(NetworkGame.wanted, NGS_JoinedGameStarted);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Joined);
    NetUserIdBlock b = UserIds({1, 7}, 1, 0x0C03);
    NetHubInject(1, &b, sizeof b);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_JoinedGameStarted);
    EXPECT_NE(LobbyLines().find("SUCCESSFULL JoinGameBegin\n"), std::string::npos);
    // Id 7 is second in the list {1, 7}, so its index counted from 0 is 1.
    EXPECT_EQ(GetLocalPlayer(), 1);
}

TEST_F(NetworkGameTest, SixFailedEnquiriesCloseTheNetwork) {
    // The session is listed, so the enquiry can open, but no answer is ever injected and each poll
    // of it fails.
    NetHubListSession("Race", 1);
    NetworkGame.status = NGS_Connected;
    NetworkGame.wanted = NGS_Enquired;
    // The pass that opens the enquiry polls it at once: the first failure.
    Poll();
    ASSERT_EQ(NetworkGame.status, NGS_Enquired);
    // One failure so far and four more make five. The limit is passed only above 5, so the enquiry
    // is still open.
    for (int i = 0; i < 4; ++i) Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Enquired);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Inactive);
    EXPECT_EQ(LobbyLines(), "EnquireGameOpen returned AOK\n"
                            "enquire_poll_fails = 1\nenquire_poll_fails = 2\nenquire_poll_fails = 3\n"
                            "enquire_poll_fails = 4\nenquire_poll_fails = 5\nenquire_poll_fails = 6\n"
                            "Calling FENetworkClose because enquire_poll_fails>5\n"
                            "FENetworkClose called\n");
}

// After six failed enquiries (or a game that started without this machine)
// the lobby shows the network off: joining from there opens it and keeps
// trying until the game is there, without leaving the lobby.
TEST_F(NetworkGameTest, AJoinAskedForWithTheNetworkOffStandsUntilTheGameIsThere) {
    NetworkGame.status = NGS_Inactive;
    NetworkGame.wanted = NGS_Joined;
    // No session is listed yet, so this poll opens the network but fails to join. The status
    // becomes Connected while wanted stays Joined, which is what makes the next poll try again.
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Connected);
    EXPECT_EQ(NetworkGame.wanted, NGS_Joined);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Connected);
    EXPECT_EQ(NetworkGame.wanted, NGS_Joined);
    NetHubListSession("Race", 1);
    Poll();
    EXPECT_EQ(NetworkGame.status, NGS_Joined);
    // There is one Trying line for each of the three polls, and only the last, made after the
    // session was listed, is followed by success.
    EXPECT_EQ(LobbyLines(), "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"
                            "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"
                            "Trying JoinGameOpen numplayers = 0 NetworkGame.info_valid=0\n"
                            "SUCCESSFULL JoinGameOpen numplayers = 0\n");
}

TEST_F(NetworkGameTest, AnEnquirerLeavesAGameAlreadyStarted) {
    NetHubListSession("Race", 1);
    NetworkGame.status = NGS_Connected;
    NetworkGame.wanted = NGS_Enquired;
    Poll();
    ASSERT_EQ(NetworkGame.status, NGS_Enquired);
    HeadlessClearConsole();
    NetUserIdBlock b = UserIds({1, 2}, 1, 0x0C03);
    // The host's block of ids announces a start while this machine is still only enquiring, so the
    // next poll closes the network instead of joining.
    NetHubInject(1, &b, sizeof b);
    Poll();
    EXPECT_EQ(LobbyLines(), "The game started before I joined..\nFENetworkClose called\n");
    EXPECT_EQ(NetworkGame.status, NGS_Inactive);
}

TEST_F(NetworkGameTest, TheHostsDeathSendsTheJoinerBack) {
    u16 pipes[13];
    // Puts this machine, id 7, into a game with the host, id 1. The lobby record is not part of
    // that, so its status is set by hand afterwards.
    JoinStarted({1, 7}, 7, pipes, 0x0C03);
    NetworkGame.status = NGS_Joined;
    NetworkGame.wanted = NGS_Joined;
    RefreshNetPlayers();
    EXPECT_EQ(NetworkGame.players, 2);
    EXPECT_STREQ(NetworkGame.names[0], "Player1");
    EXPECT_STREQ(NetworkGame.names[1], "Player7");
    NetHubInjectSystem(HOSTNET_HOST, 1, "Player1");
    // The message has to be taken in by a network poll before TryToGetNetGameHints can find the
    // host gone.
    WPollNetwork(0);
    HeadlessClearConsole();
    EXPECT_EQ(TryToGetNetGameHints(), 1);
    // The second call still reports the death with 1, but the line is printed only once.
    EXPECT_EQ(TryToGetNetGameHints(), 1);
    EXPECT_EQ(LobbyLines(), "TryToGetNetGameHints detected host death\n");
    NetworkGame.wanted = NGS_JoinedGameStarted;
    Poll();
    EXPECT_EQ(NetworkGame.wanted, NGS_Enquired);  // back to 1, then looking for games
    EXPECT_EQ(NetworkGame.status, NGS_Connected);
}

// Checks the packing from both ends: the host builds the word from its settings, and a joiner
// splits it into hintTrack and hintLaps.
TEST_F(NetworkGameTest, GameInformationPacksTrackAndLapsAsUnsignedBytes) {
    Host({});
    u32 flags = 0;
    WGetNetworkStatus(&flags);
    EXPECT_EQ(flags, 0x0C03u);

    struct Case {
        // The hints are wider than a byte so that high values stay positive: 0xC8 is 200 laps,
        // where a signed byte would give -56, and 0xFF is 255, not -1.
        u32 word;
        i16 track, laps;
    } cases[] = {{0x0C03, 3, 12}, {0xC803, 3, 200}, {0xFFFF, 255, 255}};
    for (const Case &c : cases) {
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        ASSERT_EQ(WInitConnection(2), 0);
        u16 pipes[13];
        JoinStarted({1, 7}, 7, pipes, c.word);
        // Cleared after joining, so the hints checked below can only come from the call that
        // follows.
        NetworkGame = NetworkGameRecord{};
        TryToGetNetGameHints();
        EXPECT_EQ(NetworkGame.hintTrack, c.track) << c.word;
        EXPECT_EQ(NetworkGame.hintLaps, c.laps) << c.word;
    }
}

TEST_F(NetworkGameTest, OnlyEverySixthPollActs) {
    NetHubListSession("Race", 1);
    NetworkGame.status = NGS_Connected;
    NetworkGame.wanted = NGS_Enquired;
    std::vector<int> acted;
    u16 polls = 0;
    for (int i = 0; i < 18; ++i) {
        PollNetworkGame(0, 0);
        // A change in enquirePolls is the sign that a call acted; the calls between leave it as it
        // was.
        if (NetworkGame.status == NGS_Enquired && NetworkGame.enquirePolls != polls) {
            polls = NetworkGame.enquirePolls;
            acted.push_back(i);
        }
    }
    // The first call opened the enquiry and polled it; then every sixth.
    EXPECT_EQ(acted, std::vector<int>({0, 6, 12}));
    // The second argument comes back as the result.
    EXPECT_EQ(PollNetworkGame(5, 77), 77);
}

TEST_F(NetworkGameTest, LobbyRowsFollowTheStatus) {
    // A choice of {0, 7} is an empty one: it has no text, and wanting 7 asks for nothing. Status 1
    // has two rows, chosen by whether a join is wanted, and status 4 offers joining only from the
    // eighth poll: 7 gives title 55 and 8 gives 56. A status outside 0 to 6 gets title 58.
    struct Case {
        i32 status, wanted;
        u16 polls;
        u16 title;
        LobbyChoice choice1, choice2;
    } cases[] = {
        {0, 7, 0, 50, {0, 7}, {0, 7}},
        {1, 1, 0, 51, {FT_LOBBY_HOST, 2}, {0, 7}},
        {1, 3, 0, 52, {0, 7}, {FT_LOBBY_LEAVE, 1}},
        {2, 2, 0, 53, {FT_LOBBY_START, 5}, {FT_LOBBY_LEAVE, 1}},
        {3, 6, 0, 54, {0, 7}, {FT_LOBBY_LEAVE, 1}},
        {4, 4, 7, 55, {0, 7}, {0, 7}},
        {4, 4, 8, 56, {FT_LOBBY_JOIN, 3}, {0, 7}},
        {5, 5, 0, 57, {0, 7}, {0, 7}},
        {6, 6, 0, 57, {0, 7}, {0, 7}},
        {9, 9, 0, 58, {0, 7}, {0, 7}},
        {-1, 1, 0, 58, {0, 7}, {0, 7}},
    };
    for (const Case &c : cases) {
        // LobbyRowFor reads the record it is handed, so a local one will do and NetworkGame is
        // left alone.
        NetworkGameRecord g{};
        g.status = c.status;
        g.wanted = c.wanted;
        g.enquirePolls = c.polls;
        const LobbyRow *row = LobbyRowFor(&g);
        EXPECT_EQ(row->title, c.title) << c.status;
        EXPECT_EQ(row->choice[0].text, c.choice1.text) << c.status;
        EXPECT_EQ(row->choice[0].wanted, c.choice1.wanted) << c.status;
        EXPECT_EQ(row->choice[1].text, c.choice2.text) << c.status;
        EXPECT_EQ(row->choice[1].wanted, c.choice2.wanted) << c.status;
    }
}

TEST_F(NetworkGameTest, TheLobbyStatusPollsAsItDraws) {
    // The range goes one past the known statuses at both ends; an unknown status returns the same
    // 19 as a known one.
    for (i32 status = -1; status <= 7; ++status) EXPECT_EQ(NetworkStatusName(status, "Status ", 0, 0), 19);
    NetworkGame.wanted = NGS_Connected;
    DrawLobbyStatus(10, 20);
    EXPECT_EQ(NetworkGame.status, NGS_Connected);
    // Drawing made the poll that acted, and five calls now pass before the next one does.
    EXPECT_EQ(NetworkGame.pollCountdown, 5);
}

// Every field checked is first given a value other than 0. Multiplayer belongs to GameConfig, so
// clearing the lobby record alone would not reset it.
TEST_F(NetworkGameTest, ResetClearsTheRecordAndTheMultiplayerWord) {
    NetworkGame.status = 6;
    NetworkGame.wanted = 6;
    NetworkGame.players = 3;
    NetworkGame.hints = 7;
    GameConfig.Multiplayer = 2;
    ResetNetworkGame();
    EXPECT_EQ(NetworkGame.status, 0);
    EXPECT_EQ(NetworkGame.wanted, 0);
    EXPECT_EQ(NetworkGame.players, 0);
    EXPECT_EQ(NetworkGame.hints, 0u);
    EXPECT_EQ(GameConfig.Multiplayer, 0);
}

} // namespace
