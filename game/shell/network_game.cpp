// The network lobby: menu items set the wanted state, and a poll run from the
// lobby screen moves the actual state toward it one session call at a time.
#include "game/shell/network_game.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window_calls.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/net_race.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/track/track_list.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

// Runs the network lobby on one shared record, in which a request that fails stays wanted and is
// tried again by a later poll. Drawing the lobby status drives it: the poll inside tries the
// wanted step, services whatever session is then open, and rereads the players and hints for the
// lines drawn after it. Some states move on by themselves, as a connected machine starts enquiring
// and a joined one asks to begin. Closing a game falls back to connected, while FENetworkClose
// also gives up the connection and clears the request.
NetworkGameRecord NetworkGame;
u16 NetworkFirstUse;

namespace {

// Bits of the word GetNetSessionFlags returns. HINT_STARTED is acted on only together with
// HINT_VALID, so the flags must give 0x3 under the mask 0x3; 0x2 alone is ignored.
constexpr u32 HINT_VALID = 0x1, HINT_STARTED = 0x2, HINT_HOST_GONE = 0x4;
constexpr i32 LINE_HEIGHT = 19;
constexpr u16 ENQUIRY_POLLS_BEFORE_LIST = 8;

struct LobbyState {
    u16 pipes[NETWORK_SESSION_PLAYERS + 1];
    bool abandoned;  // the lobby says so until the next game is hosted or joined
};
LobbyState N;

// An empty choice: no text, and nothing asked for.
constexpr LobbyChoice NO_CHOICE = {0, NGS_NoRequest};

// Indexed by the row kinds below.
const LobbyRow LOBBY_ROWS[] = {
    {FT_LOBBY_TITLE_0 + 0, {NO_CHOICE, NO_CHOICE}},
    {FT_LOBBY_TITLE_0 + 1, {{FT_LOBBY_HOST, NGS_Hosting}, NO_CHOICE}},
    {FT_LOBBY_TITLE_0 + 2, {NO_CHOICE, {FT_LOBBY_LEAVE, NGS_Connected}}},
    {FT_LOBBY_TITLE_0 + 3, {{FT_LOBBY_START, NGS_HostedGameStarted}, {FT_LOBBY_LEAVE, NGS_Connected}}},
    {FT_LOBBY_TITLE_0 + 4, {NO_CHOICE, {FT_LOBBY_LEAVE, NGS_Connected}}},
    {FT_LOBBY_TITLE_0 + 5, {NO_CHOICE, NO_CHOICE}},
    {FT_LOBBY_TITLE_0 + 6, {{FT_LOBBY_JOIN, NGS_Joined}, NO_CHOICE}},
    {FT_LOBBY_TITLE_0 + 7, {NO_CHOICE, NO_CHOICE}},
    {FT_LOBBY_TITLE_0 + 8, {NO_CHOICE, NO_CHOICE}},
};

// A game hosted, joined or looked for while the network is closed (the lobby
// shows it off after six failed enquiries) opens it first; the request stands.
void ConnectFor(i32 wanted) {
    NetworkGameRecord &g = NetworkGame;
    if (g.status != NGS_Inactive) return;
    NetworkConnect();
    // A successful NetworkConnect leaves wanted at NGS_Connected, which would lose the request
    // that caused it, so it is written back here.
    g.wanted = wanted;
}

void HostWanted() {
    NetworkGameRecord &g = NetworkGame;
    ConnectFor(NGS_Hosting);
    // An enquiry holds the session, so it is closed first, which brings status back to
    // NGS_Connected. When already hosting, the next test returns, so repeated polls do not open a
    // second game.
    if (g.status == NGS_Enquired) NetworkGameClose();
    if (g.status != NGS_Connected) return;
    // Track in the low byte and laps in the next, the layout TryToGetNetGameHints unpacks: track 3
    // with 10 laps gives 3 + 10 * 256 = 2563. The u8 casts keep a negative value from spreading
    // into the other bits.
    const u32 info = ((u32)(u8)GameConfig.Track) | ((u32)(u8)GetNumberOfRaceLaps() << 8);
    Printf("Before HostGameOpen numplayers = %d NetworkGame.info_valid=%d\n", g.players,
           (i32)(g.hints & HINT_VALID));
    if (HostGameOpen(UserData.SessionName, GameConfig.HumanPlayerName1, 20, info) != 0) return;
    Printf("After HostGameOpen numplayers = %d\n", g.players);
    g.status = NGS_Hosting;
}

void JoinWanted() {
    NetworkGameRecord &g = NetworkGame;
    ConnectFor(NGS_Joined);
    if (g.status == NGS_Enquired) NetworkGameClose();
    if (g.status != NGS_Connected) return;
    Printf("Trying JoinGameOpen numplayers = %d NetworkGame.info_valid=%d\n", g.players,
           (i32)(g.hints & HINT_VALID));
    if (JoinGameOpen(UserData.SessionName, GameConfig.HumanPlayerName1, 20) != 0) return;
    Printf("SUCCESSFULL JoinGameOpen numplayers = %d\n", g.players);
    g.status = NGS_Joined;
}

void EnquireWanted() {
    NetworkGameRecord &g = NetworkGame;
    ConnectFor(NGS_Enquired);
    if (g.status != NGS_Connected) return;
    if (EnquireGameOpen(UserData.SessionName, GameConfig.HumanPlayerName1, 20) != 0) {
        Printf("EnquireGameOpen returned Err\n");
        return;
    }
    Printf("EnquireGameOpen returned AOK\n");
    g.status = NGS_Enquired;
    // The counts belong to one enquiry: fails left from an earlier one would close the network too
    // soon, and old polls would make LobbyRowFor offer joining at once.
    g.enquireFails = g.enquireGoods = g.enquirePolls = 0;
}

void StartWanted() {
    NetworkGameRecord &g = NetworkGame;
    // The count includes the host, so 2 means one other player has joined. It is the count of the
    // last refresh.
    if (g.status != NGS_Hosting || g.players < 2) return;
    // The session holds 12 so that enquirers find room, but a race has room
    // for 8: the host stays open rather than start a game it cannot race.
    if (g.players > NETWORK_GAME_PLAYERS) {
        Printf("Network game full: %d players, at most 8\n", g.players);
        return;
    }
    if (HostGameBegin(N.pipes) != 0) return;
    SendPlayerList();
    g.status = NGS_HostedGameStarted;
    // The game's players are those of the start, whatever the last poll saw.
    RefreshNetPlayers();
}

// Asks once per poll whether the game begins. Any answer but 0 leaves status at NGS_Joined and the
// request standing, so the next poll asks again.
void JoinStartWanted() {
    NetworkGameRecord &g = NetworkGame;
    if (g.status != NGS_Joined || JoinGameBegin(10) != 0) return;
    JoinGamePipes(N.pipes);
    g.status = NGS_JoinedGameStarted;
    Printf("SUCCESSFULL JoinGameBegin\n");
    RefreshNetPlayers();
}

// Lines are spaced alike whether or not the front end's fonts are open.
i32 DrawLine(const char *text, i32 x, i32 y) {
    const u16 font = DFont(DF_TEXT);
    if (font != 0xFFFF) DrawString(text, x, y, font, 0);
    return LINE_HEIGHT;
}

} // namespace

// The indices are positions in LOBBY_ROWS, so a row inserted there shifts the numbers here. A
// connected machine shows row 2, which offers only leaving, while its join request is pending. An
// enquiry shows row 5 for its first 7 polls and row 6, with the join choice, from the eighth.
const LobbyRow *LobbyRowFor(const NetworkGameRecord *game) {
    switch (game->status) {
    case NGS_Inactive: return &LOBBY_ROWS[0];
    case NGS_Connected: return &LOBBY_ROWS[game->wanted == NGS_Joined ? 2 : 1];
    case NGS_Hosting: return &LOBBY_ROWS[3];
    case NGS_Joined: return &LOBBY_ROWS[4];
    case NGS_Enquired:
        return &LOBBY_ROWS[game->enquirePolls < ENQUIRY_POLLS_BEFORE_LIST ? 5 : 6];
    case NGS_HostedGameStarted:
    case NGS_JoinedGameStarted: return &LOBBY_ROWS[7];
    default: return &LOBBY_ROWS[8];
    }
}

// Takes one step toward the wanted state and returns 0 only when status has reached it. A step
// whose starting state does not fit, such as a start while not hosting, does nothing and gives -1.
i32 ChangeNetworkStatus() {
    NetworkGameRecord &g = NetworkGame;
    switch (g.wanted) {
    case NGS_Inactive:
        if (g.status != NGS_Inactive) FENetworkClose();
        break;
    case NGS_Connected:
        // From any open state this means closing the game but keeping the connection; only from
        // inactive does it open one.
        if (g.status != NGS_Inactive)
            NetworkGameClose();
        else
            NetworkConnect();
        break;
    case NGS_Hosting: HostWanted(); break;
    case NGS_Joined: JoinWanted(); break;
    case NGS_Enquired: EnquireWanted(); break;
    case NGS_HostedGameStarted: StartWanted(); break;
    case NGS_JoinedGameStarted: JoinStartWanted(); break;
    case NGS_NoRequest: break;  // an empty lobby choice asks for nothing
    default: Printf("Unrecognised state in ChangeNetworkStatus\n"); break;
    }
    return g.status == g.wanted ? 0 : -1;
}

i32 PollNetworkGame(i32, i32 y) {
    NetworkGameRecord &g = NetworkGame;
    if (g.pollCountdown > 0) {
        --g.pollCountdown;
        return y;
    }
    // The next five calls only count down, so one call in six does the work.
    g.pollCountdown = 5;
    if (g.hostGone && g.wanted != NGS_Inactive && g.wanted != NGS_Connected)
        g.wanted = NGS_Connected;
    // A game already under way can be neither hosted over nor joined, so the request is dropped.
    // NGS_JoinedGameStarted is not in the test: a machine that has already joined must still
    // follow the start.
    if ((g.hints & (HINT_VALID | HINT_STARTED)) == (HINT_VALID | HINT_STARTED) &&
        (g.wanted == NGS_Hosting || g.wanted == NGS_Joined))
        g.wanted = NGS_Connected;
    ChangeNetworkStatus();
    switch (g.status) {
    case NGS_Connected:
        // Connected is not a resting state: with nothing else asked for, the next poll opens an
        // enquiry to look for games.
        if (g.wanted == NGS_Connected) g.wanted = NGS_Enquired;
        break;
    case NGS_Hosting:
        HostGamePoll(10);
        SendPlayerList();
        break;
    case NGS_Joined: g.wanted = NGS_JoinedGameStarted; break;
    case NGS_Enquired:
        PollEnquiredGame();
        WFlushPackets();
        break;
    default: break;
    }
    // Once a game has started, the list taken at its start is kept. This also runs after
    // PollEnquiredGame may have closed the network, and then empties the list.
    if (g.status != NGS_HostedGameStarted && g.status != NGS_JoinedGameStarted) RefreshNetPlayers();
    return y;
}

// Counts good and failed enquiries in a row, each kind resetting the other, while enquirePolls
// counts both. Five fails followed by a good one start again from 0; the sixth fail in a row
// closes the network.
i32 PollEnquiredGame() {
    NetworkGameRecord &g = NetworkGame;
    const bool good = EnquireGamePoll(10) == 0;
    ++g.enquirePolls;
    if (good) {
        ++g.enquireGoods;
        g.enquireFails = 0;
    } else {
        ++g.enquireFails;
        g.enquireGoods = 0;
        Printf("enquire_poll_fails = %d\n", g.enquireFails);
    }
    if (g.enquireFails > 5) {
        Printf("Calling FENetworkClose because enquire_poll_fails>5\n");
        FENetworkClose();
    }
    u32 word = 0;
    // The status test keeps the network from being closed a second time when the fails above have
    // just closed it.
    if ((GetNetSessionFlags(&word) & (HINT_VALID | HINT_STARTED)) == (HINT_VALID | HINT_STARTED) &&
        g.status == NGS_Enquired) {
        Printf("The game started before I joined..\n");
        FENetworkClose();
    }
    return good ? 1 : 0;
}

// Leaves wanted alone, because HostWanted and JoinWanted close an enquiry on the way to their own
// request. Status must change before RefreshNetPlayers, which empties the players and hints only
// when no game is open.
void NetworkGameClose() {
    NetworkGameRecord &g = NetworkGame;
    switch (g.status) {
    case NGS_Hosting:
    case NGS_HostedGameStarted:
        Printf("Doing HostGameClose\n");
        HostGameClose();
        g.status = NGS_Connected;
        break;
    case NGS_Joined:
    case NGS_JoinedGameStarted:
        Printf("Doing JoinGameClose\n");
        JoinGameClose();
        g.status = NGS_Connected;
        break;
    case NGS_Enquired:
        EnquireGameClose();
        g.status = NGS_Connected;
        break;
    default: break;
    }
    RefreshNetPlayers();
    GameConfig.Multiplayer = 0;
}

void FENetworkClose() {
    NetworkGameRecord &g = NetworkGame;
    Printf("FENetworkClose called\n");
    NetworkGameClose();
    // Tested after the game is closed and before status is cleared: the address is released only
    // if a connection was open, so a second call does not release it again.
    if (g.status != NGS_Inactive) WFreeServiceProviderAddress();
    g.status = g.wanted = NGS_Inactive;
    GameConfig.Multiplayer = 0;
    NetRaceFlag = 0;
}

void NetworkConnect() {
    NetworkGameRecord &g = NetworkGame;
    // On first use the status is forced to inactive, so the connection is really opened whatever
    // the record held.
    if (NetworkFirstUse) {
        NetworkFirstUse = 0;
        g.status = NGS_Inactive;
    }
    if (g.status == NGS_Inactive) {
        // Saved because the next line clears it; a failed connection puts it back.
        const i32 wanted = g.wanted;
        g.status = g.wanted = NGS_Inactive;
        g.players = 0;
        g.hints = 0;
        GameConfig.Multiplayer = 0;
        // Without a network the request stands and the next poll tries again.
        if (WInitConnection(2) != 0) {
            g.wanted = wanted;
            return;
        }
        g.status = g.wanted = NGS_Connected;
    }
    RefreshNetPlayers();
}

u16 TryToGetNetGameHints() {
    NetworkGameRecord &g = NetworkGame;
    u32 word = 0;
    g.hints = GetNetSessionFlags(&word);
    // Without valid hints, or with the host gone, the last track and laps stay as they were.
    if ((g.hints & HINT_VALID) && !(g.hints & HINT_HOST_GONE)) {
        // Unsigned: a race of 200 laps must not show as -56.
        g.hintTrack = (i16)(u8)(word & 0xFF);
        g.hintLaps = (i16)(u8)((word >> 8) & 0xFF);
    }
    const u16 gone = (g.hints & HINT_HOST_GONE) ? 1 : 0;
    if (gone && !g.hostGone) Printf("TryToGetNetGameHints detected host death\n");
    g.hostGone = gone;
    return gone;
}

void RefreshNetPlayers() {
    NetworkGameRecord &g = NetworkGame;
    if (g.status == NGS_Inactive || g.status == NGS_Connected) {
        g.players = 0;
        g.hints = 0;
        return;
    }
    TryToGetNetGameHints();
    i32 last = GetLastPlayerIndex();
    // The last index becomes a count, held to the session's size so that the loop stays within it.
    // A negative index, meaning nobody, gives 0 players.
    if (last >= (i32)NETWORK_SESSION_PLAYERS) last = NETWORK_SESSION_PLAYERS - 1;
    g.players = (i16)(last < 0 ? 0 : last + 1);
    for (i32 i = 0; i < g.players; ++i) {
        const char *name = GetPlayerName(i);
        strncpy(g.names[i], name ? name : "", NETWORK_NAME_BYTES - 1);
        // strncpy writes no terminator when the name fills the space, so the last byte is set
        // here.
        g.names[i][NETWORK_NAME_BYTES - 1] = 0;
    }
}

i32 NetworkStatusName(i32 status, const char *prefix, i32 x, i32 y) {
    static const char *const names[] = {
        "NGS_Inactive",  "NGS_Connected",         "NGS_Hosting",           "NGS_Joined",
        "NGS_Enquired", "NGS_HostedGameStarted", "NGS_JoinedGameStarted",
    };
    // The table follows the numeric order of the states, so a state added or moved must be changed
    // here too.
    const char *name = status >= 0 && status <= 6 ? names[status] : "BAD status";
    char line[96];
    snprintf(line, sizeof line, "%s%s", prefix ? prefix : "", name);
    return DrawLine(line, x, y);
}

void DrawLobbyStatus(i32 x, i32 y) {
    NetworkGameRecord &g = NetworkGame;
    // Polled before anything is drawn, so the lines show the state this call has reached. The
    // lobby advances only while it is being drawn.
    y = PollNetworkGame(x, y);
    // The enquiry state lies above NGS_Hosting in the order but is excluded: merely looking for
    // games keeps the notice on screen.
    if (g.status >= NGS_Hosting && g.status != NGS_Enquired) N.abandoned = false;
    if (N.abandoned) y += DrawLine(ClassText(FT_LOBBY_ABANDONED), x, y);
    char line[128];
    if (g.hints & HINT_VALID) {
        FormatCheckedText(line, sizeof line, ClassText(FT_LOBBY_GAME), "sd",
                          TrackRealName(g.hintTrack), (i32)g.hintLaps);
    } else {
        snprintf(line, sizeof line, "%s", ClassText(FT_LOBBY_NO_GAME));
    }
    y += DrawLine(line, x, y);
    FormatCheckedText(line, sizeof line, ClassText(FT_LOBBY_PLAYERS), "d", (i32)g.players);
    y += DrawLine(line, x, y);
    for (i32 i = 0; i < g.players && i < (i32)NETWORK_SESSION_PLAYERS; ++i)
        y += DrawLine(g.names[i], x, y);
}

void NoteNetworkGameAbandoned() {
    N.abandoned = true;
    // The lobby opens again as on entering the network menu.
    NetworkGame.wanted = NGS_Connected;
}

bool NetworkGameAbandonedShown() { return N.abandoned; }

// Resets the record only and makes no session call, so a session still open is not closed by it.
void ResetNetworkGame() {
    N.abandoned = false;
    NetworkGameRecord &g = NetworkGame;
    g.status = g.wanted = NGS_Inactive;
    g.players = 0;
    g.hints = 0;
    GameConfig.Multiplayer = 0;
}
