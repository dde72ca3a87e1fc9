// Sessions: hosting, joining and enquiring by name, starting the game with the
// player table, and the pipe list each machine derives from it.
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "platform/host/host.h"
#include "platform/host/net/host_net.h"
#include "platform/net_pipes.h"
#include "platform/net_pool.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

// Sessions kept from one enumeration; further ones are dropped with a single log line.
constexpr u32 MAX_SESSIONS = 16;
// Key polled while WConnect hosts, to stop waiting for more players.
constexpr u8 SCAN_P = 0x19;

// Where one pipe leads. The pipe number is the index into SessionState's links, and player is an
// index into the shared player table, not the transport's id.
struct Link {
    u16 kind;
    u16 player;
};

// The sessions of the last enumeration and the pipes of the last WMakePipeList. Entries at or
// beyond sessionCount and linkCount are stale and must not be read.
struct SessionState {
    HostNetSession sessions[MAX_SESSIONS];
    u32 sessionCount;
    u32 expected;
    Link links[NET_MAX_PLAYERS];
    u32 linkCount;
    u32 listFullNoted;
};
SessionState S;

// The receive pool exists only while the network is open, so its size serves as the open test.
bool NetworkReady() {
    return NetPoolCount() != 0;
}

// Replaces the whole list, so an index or name pointer taken from an earlier enumeration no longer
// stands for the same session.
i32 Enumerate() {
    HostNetSession found[MAX_SESSIONS + 1];
    // Asks for one more than is kept: 17 found sessions prove that there are too many, while
    // exactly 16 is a full list with nothing lost.
    u32 n = CurrentHostNet()->enumerate(found, MAX_SESSIONS + 1);
    if (n > MAX_SESSIONS) {
        if (!S.listFullNoted) NetLog("Session list full: further sessions ignored\n");
        S.listFullNoted = 1;
        n = MAX_SESSIONS;
    }
    // Names come from other machines and are compared with strcmp and printed, so each gets a
    // terminator before it is stored.
    for (u32 i = 0; i < n; ++i) found[i].name[sizeof found[i].name - 1] = 0;
    memcpy(S.sessions, found, n * sizeof found[0]);
    S.sessionCount = n;
    return 0;
}

// The listed session of the session name in force, or -1.
i32 Listed() {
    // The match is exact and case-sensitive, and the first of several equal names wins.
    for (u32 i = 0; i < S.sessionCount; ++i)
        if (strcmp(S.sessions[i].name, NetSessionName()) == 0) return (i32)i;
    return -1;
}

// Time passed since start, for limits in milliseconds (0: no limit).
bool Passed(u32 start, u32 time) {
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 0x20, or
    // 32 milliseconds.
    return time && NetMilliseconds() - start >= time;
}

// Leaves the local id, host mark, status and events to the caller. A lastIndex of 0 still covers
// record 0, so a cleared table reads as one blank player.
void ClearTable() {
    NetShared &s = NetState();
    memset(s.players, 0, sizeof s.players);
    s.lastIndex = 0;
    s.localIndex = 0;
    s.started = 0;
    s.tableFullNoted = 0;
}

// started tells the receivers whether the game begins (1) or the table is just being shown (0).
// The block goes to all players, guaranteed.
void SendUserIds(u32 started) {
    NetUserIdBlock block;
    NetBuildUserIds(&block, started);
    CurrentHostNet()->send(0, &block, sizeof block, 1);
}

// Creates the session of the name in force and its server player as record 0.
i32 CreateSession() {
    NetShared &s = NetState();
    HostNet *net = CurrentHostNet();
    u32 id = 0, error = 0;
    // The player is created only once the session exists. Either failure leaves again, so no
    // session without a server player remains.
    if (net->create(NetSessionName(), HOSTNET_MAX_PLAYERS) != HOST_OK ||
        net->createPlayer(NetPlayerName(), &id, &error) != HOST_OK) {
        net->leave();
        Printf("HostSession Failed.\n");
        return -1;
    }
    Printf("Hosting a Session : %s\n", NetSessionName());
    // Must come before record 0 is filled. It also zeroes the name field, which gives the strncpy
    // below its terminator.
    ClearTable();
    s.localId = id;
    s.host = 1;
    s.players[0].flags = 1;
    s.players[0].id = id;
    strncpy(s.players[0].name, NetPlayerName(), sizeof s.players[0].name - 1);
    return 0;
}

// Joins the listed session; the player is created under the given name.
i32 JoinListed(i32 index, const char *playerName, const char *failure) {
    NetShared &s = NetState();
    HostNet *net = CurrentHostNet();
    u32 id = 0, error = 0;
    if (net->join(S.sessions[index].instance, &error) != HOST_OK) {
        // failure is used as a format string and must take exactly one unsigned value, the error
        // code.
        Printf(failure, error);
        return -1;
    }
    if (net->createPlayer(playerName, &id, &error) != HOST_OK) {
        // The join itself worked, so it has to be undone before reporting the failure.
        net->leave();
        Printf(failure, error);
        return -1;
    }
    // WMakePipeList later looks for this id in the host's table to find out which player this
    // machine is.
    s.localId = id;
    s.host = 0;
    return 0;
}

// FindAndJoin's answer when the time passed before the session was listed.
constexpr i32 JOIN_TIMED_OUT = -2;

// Drains until the session is listed and joins it: 0, -1 when the join fails,
// JOIN_TIMED_OUT when the time from start passes first.
i32 FindAndJoin(u32 start, u32 time, const char *playerName, const char *failure) {
    // Looks at least once before the limit is tested, so a very short time can still succeed. A
    // time of 0 waits until the session appears.
    for (;;) {
        NetDrain();
        Enumerate();
        i32 index = Listed();
        if (index >= 0) {
            if (!NetworkReady()) {
                Printf("Our lpDirectPlay3A Interface has died...\n");
                return -1;
            }
            return JoinListed(index, playerName, failure);
        }
        if (Passed(start, time)) return JOIN_TIMED_OUT;
        CurrentHost()->idle();
    }
}

// The id and host mark are cleared even when leaving fails. The player table stays, so names and
// the last index can still be read afterwards.
i32 CloseSession() {
    NetShared &s = NetState();
    s.localId = 0;
    s.host = 0;
    return CurrentHostNet()->leave() == HOST_OK ? 0 : -1;
}

// The names go into shared settings first; the code below reads them back through NetSessionName
// and NetPlayerName, not from the arguments.
void TakeNames(const char *session, const char *player) {
    WSetSessionName(session);
    WSetPlayerName(player);
}

} // namespace

// NO_PIPE for a pipe beyond the list, so callers must check before using the answer as a table
// index.
u16 NetLinkPlayer(u32 pipe) {
    return pipe < S.linkCount ? S.links[pipe].player : NO_PIPE;
}

u32 NetLinkCount() {
    return S.linkCount;
}

// Looks for a session of the same name during the whole search time and creates its own only if
// none shows up. Success therefore takes at least searchTime, while a clash fails as soon as it is
// seen.
i32 HostSession(const char *session, const char *player, u32 searchTime, u32 flags) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    TakeNames(session, player);
    s.status = NS_PLAYER_IDS;
    s.sessionFlags = flags;
    s.events = 0;
    S.linkCount = 0;
    // A search time of 0 looks once rather than for ever.
    u32 start = NetMilliseconds();
    for (;;) {
        Enumerate();
        if (Listed() >= 0) {
            Printf("Host Failed: Session exists.\n");
            return -1;
        }
        // Passed is not used here because it takes 0 as no limit, and this loop would then never
        // end.
        if (!searchTime || NetMilliseconds() - start >= searchTime) break;
        CurrentHost()->idle();
    }
    if (CreateSession() != 0) return -1;
    Printf("Successfully hosted %s\n", NetSessionName());
    return 0;
}

// Lets players arrive for the given time and returns the last player index, so a host with two
// joined players gets 2. -1 means the network is closed.
i32 WHostGamePoll(u32 time) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    // A time of 0 is one drain: outside WConnect nobody waits for a number.
    u32 start = NetMilliseconds();
    for (;;) {
        NetDrain();
        if (S.expected && (u32)(s.lastIndex + 1) == S.expected) break;
        if (!time || NetMilliseconds() - start >= time) break;
        CurrentHost()->idle();
    }
    // Answered once after the wait. The event is a single bit, so several enquiries during one
    // poll share one table sent to all.
    if (s.events & NE_ENQUIRY) WAnswerEnquiry();
    return s.lastIndex;
}

i32 WAnswerEnquiry() {
    NetShared &s = NetState();
    if (!(s.events & NE_ENQUIRY)) return -1;
    Printf("Sending info (enquiry)...\n");
    SendUserIds(0);
    s.events &= ~NE_ENQUIRY;
    return 0;
}

// Starts the game: marks it started, sends the table with the start mark, then builds the host's
// own pipes from that same table.
i32 WHostGameBegin(u16 *pipes) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    // Index 0 is the host itself, so at least index 1 must be filled. For the same reason
    // lastIndex equals the number of joined players.
    if (s.lastIndex < 1) {
        Printf("No players joined the game!\n");
        return -1;
    }
    Printf("%d Users connected...\n", s.lastIndex);
    s.sessionFlags |= 2;
    if (LoudPipes)
        for (i32 i = 0; i <= s.lastIndex; ++i)
            Printf("%s : %d : %d\n", s.players[i].name, (i32)s.players[i].flags,
                   (i32)s.players[i].id);
    s.started = 1;
    SendUserIds(1);
    return WMakePipeList(pipes);
}

// Answers 0 even when the network is closed and nothing was sent.
i32 WSendPlayerList() {
    if (NetworkReady()) SendUserIds(0);
    return 0;
}

// Gives one pipe to every player except the local one, in table order. With three players and
// local index 1, pipe 0 leads to player 0, pipe 1 to player 2, and pipes becomes 0, 1, 65535. Pipe
// numbers thus differ between machines. The caller's array needs room for 12 entries: 11 links and
// the end mark.
i32 WMakePipeList(u16 *pipes) {
    NetShared &s = NetState();
    u16 kind = s.providerKind == HOSTNET_SERIAL ? 0 : s.providerKind == HOSTNET_IPX ? 1 : 2;
    // Emptied first, so a failure below leaves no usable pipes from an earlier session.
    S.linkCount = 0;
    i32 local = -1;
    for (i32 i = 0; i <= s.lastIndex && i < (i32)NET_MAX_PLAYERS && local < 0; ++i) {
        if (LoudPipes) Printf("Checking vs %d\n", (i32)s.players[i].id);
        // An id of 0 means none. Without that test a machine with no session would match a blank
        // record.
        if (s.localId && s.players[i].id == s.localId) local = i;
    }
    Printf("My DpId = %d\n", (i32)s.localId);
    if (local < 0) {
        // Pipes built from a stale index would lead to the wrong players.
        if (pipes) pipes[0] = NO_PIPE;
        return -1;
    }
    s.localIndex = local;
    if (LoudPipes) Printf("Local Player is %d\n", local);
    u32 k = 0;
    for (i32 i = 0; i <= s.lastIndex && i < (i32)NET_MAX_PLAYERS; ++i) {
        if (i == local) continue;
        if (pipes) pipes[k] = (u16)k;
        S.links[k] = {kind, (u16)i};
        ++k;
    }
    if (pipes) pipes[k] = NO_PIPE;
    // Set last, when all the links it covers have been written.
    S.linkCount = k;
    return 0;
}

// Answers 0 even when leaving fails; WCloseSession is the variant that passes the result on.
i32 WHostGameClose() {
    Printf(CloseSession() == 0 ? "Close session succeeded...\n" : "Close session failed...\n");
    return 0;
}

i32 WCloseSession() {
    i32 result = CloseSession();
    Printf(result == 0 ? "Close session succeeded...\n" : "Close session failed...\n");
    return result;
}

// Joins by name and returns before the game starts; WJoinGamePoll waits for that. Events are
// cleared so that a start seen in an earlier session is not taken for this one. A time of 0
// searches without limit.
i32 WJoinGameOpen(const char *session, const char *player, u32 time) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    Printf("Entering Join Game Open\n");
    TakeNames(session, player);
    ClearTable();
    S.linkCount = 0;
    s.status = 0;
    s.events = 0;
    const i32 joined = FindAndJoin(NetMilliseconds(), time, NetPlayerName(),
                                   "Could not join session because of error %x\n");
    // Callers see a time-out and a failed join alike as -1.
    return joined == 0 ? 0 : -1;
}

// Unlike the search in WJoinGameOpen, a time of 0 means one drain and then -1. The start event is
// not cleared here, so a later poll succeeds at once.
i32 WJoinGamePoll(u32 time) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    Printf("Join Game Polling\n");
    u32 start = NetMilliseconds();
    for (;;) {
        NetDrain();
        if (s.events & NE_GAME_STARTED) return 0;
        if (NetMilliseconds() - start >= time) return -1;
        CurrentHost()->idle();
    }
}

i32 WJoinGameClose() {
    CloseSession();
    return 0;
}

// Joins like a player but under a name marked with "$": "Ann" enters as "$Ann". The table and
// pipes of a previous session are dropped first.
i32 WEnquireSession(const char *session, const char *player, u32 time) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    TakeNames(session, player);
    ClearTable();
    S.linkCount = 0;
    s.status = 0;
    s.events = 0;
    // Two extra bytes hold the "$" and the terminator around a name of full length.
    char name[MAXPLAYERNAMELENGTH + 2] = "$";
    strncat(name, NetPlayerName(), MAXPLAYERNAMELENGTH);
    const i32 joined =
        FindAndJoin(NetMilliseconds(), time, name, "Could not enquire of session, because of error %x\n");
    return joined == 0 ? 0 : -1;
}

// Waits for a player list to arrive. A host sends one from WAnswerEnquiry, which WHostGamePoll
// calls, so the answer may come only when the host's current poll ends.
i32 WEnquireGamePoll(u32 time) {
    if (!NetworkReady()) return -1;
    NetShared &s = NetState();
    u32 start = NetMilliseconds();
    for (;;) {
        CurrentHostNet()->ready(time);
        NetDrain();
        if (s.events & NE_PLAYER_LIST) return 0;
        if (NetMilliseconds() - start >= time) return -1;
        CurrentHost()->idle();
    }
}

i32 WEnquireGameClose() {
    CloseSession();
    return 0;
}

i32 WEnumSessions() {
    return NetworkReady() ? Enumerate() : -1;
}

i32 WListSessions() {
    return (i32)S.sessionCount;
}

// Points into the stored list, so the text changes with the next enumeration; copy it to keep it.
const char *WGetSessionName(i32 index) {
    return index >= 0 && (u32)index < S.sessionCount ? S.sessions[index].name : nullptr;
}

// Points into the live player table, which ClearTable wipes. lastIndex is bounded by the table
// size as well, so a too large value cannot index past it.
const char *WGetPlayerName(i32 index) {
    NetShared &s = NetState();
    return index >= 0 && index <= s.lastIndex && index < (i32)NET_MAX_PLAYERS
               ? s.players[index].name
               : nullptr;
}

i32 WGetLastPlayerIndex() {
    return NetState().lastIndex;
}

i32 WLocalPlayer() {
    return NetState().localIndex;
}

void WPrintPipes(const u16 *pipes) {
    NetShared &s = NetState();
    Printf("Number of Players : %d\n", s.lastIndex + 1);
    for (i32 i = 0; i <= s.lastIndex && i < (i32)NET_MAX_PLAYERS; ++i)
        Printf("Player #%d, Name : %s\n", i, s.players[i].name);
    for (u32 k = 0; pipes && k <= NET_MAX_PLAYERS; ++k) {
        if (pipes[k] == NO_PIPE) {
            Printf("..end of pipe list.\n");
            break;
        }
        u16 player = NetLinkPlayer(pipes[k]);
        Printf("Pipe #%d goes to ipx %d\n", (i32)k, (i32)player);
        // A pipe outside the list gives player 65535, which is printed with id 0 instead of being
        // used as an index.
        Printf("..and thence to %d\n",
               player < NET_MAX_PLAYERS ? (i32)s.players[player].id : 0);
    }
}

// Does the whole connect in one blocking call: role 1 joins the first session found, other roles
// host. Returns the last player index, or -1 after releasing the provider address. A time of 0
// sets no limit.
i32 WConnect(i32 kind, u32 expected, u16 *pipes, i32 role, u32 time) {
    NetShared &s = NetState();
    S.expected = expected;
    if (WInitConnection(kind) != 0) {
        WFreeServiceProviderAddress();
        return -1;
    }
    // One limit for the whole connect, from here.
    const u32 start = NetMilliseconds();
    i32 failed = 0;
    if (role == 1) {
        Printf("Joining game...\n");
        s.status = 0;
        s.events = 0;
        ClearTable();
        // A limit also ends the search for a first session, which would
        // otherwise wait for ever on an empty network.
        for (;;) {
            NetDrain();
            Enumerate();
            if (S.sessionCount || Passed(start, time)) break;
            CurrentHost()->idle();
        }
        i32 joined = JOIN_TIMED_OUT;
        if (S.sessionCount) {
            Printf("Joining session : %s\n", S.sessions[0].name);
            // FindAndJoin searches by the name in force, so the first listed session becomes that
            // name, whatever was set before.
            WSetSessionName(S.sessions[0].name);
            joined = FindAndJoin(start, time, NetPlayerName(),
                                 "Could not join session because of error %x\n");
        }
        if (joined == JOIN_TIMED_OUT) Printf("Join session timed out.\n");
        if (joined != 0) {
            failed = 1;
        } else {
            Printf("Connected to Server...\n");
            for (;;) {
                NetDrain();
                if (s.events & NE_GAME_STARTED) break;
                if (Passed(start, time)) {
                    Printf("Found session, but timed out waiting for game to be started.\n");
                    // The join had succeeded, so the session must be left before the failure is
                    // reported.
                    CloseSession();
                    failed = 1;
                    break;
                }
                CurrentHost()->idle();
            }
        }
    } else {
        Printf("Hosting game...\n");
        s.status = NS_PLAYER_IDS;
        s.events = 0;
        Enumerate();
        if (Listed() >= 0) {
            Printf("Host Failed: Session exists.\n");
            failed = 1;
        } else if (CreateSession() != 0) {
            failed = 1;
        } else {
            for (;;) {
                NetDrain();
                // expected includes the host: for 4 players the wait ends at lastIndex 3. The key
                // or the time limit ends it earlier with whoever has joined.
                if (KeyDown(SCAN_P) || (u32)(s.lastIndex + 1) == expected || Passed(start, time))
                    break;
                CurrentHost()->idle();
            }
            // A host left alone closes its session, so that nobody can join a game that will not
            // start.
            if (s.lastIndex < 1) {
                Printf("No players joined the game!\n");
                WHostGameClose();
                failed = 1;
            } else {
                Printf("%d Users connected...\n", s.lastIndex);
                // Same order as in WHostGameBegin: the table with the start mark goes out before
                // the pipes are built, and joiners leave their wait on receiving it.
                s.started = 1;
                SendUserIds(1);
            }
        }
    }
    S.expected = 0;
    if (failed) {
        WFreeServiceProviderAddress();
        return -1;
    }
    Printf("My DpId = %d\n", (i32)s.localId);
    WMakePipeList(pipes);
    return s.lastIndex;
}

// Forgets the session list and pipes without leaving a session; the player table and ids live in
// NetState and are untouched.
void ResetNetSessions() {
    S = SessionState();
}
