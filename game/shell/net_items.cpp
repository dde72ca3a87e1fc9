// Keyed items: an item travels three times over in pieces of 100 bytes, each
// piece under the item's key followed by its byte offset.
#include "game/shell/net_items.h"
#include <cstdio>
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_screen.h"
#include "platform/host/host.h"
#include "platform/net_pipes.h"
#include "platform/platform.h"

namespace {

// Sends and receives keyed items over the pipes and builds the traffic of a game's set-up from
// them. Senders run through SendPieces and receivers through ReceivePiece, and both make the same
// piece keys, so key and length have to agree at both ends. NetCollectPlayers on player 0 and
// NetIntroduce on the others form a pair that names its items in the same order. Receivers return
// 0, or -1 once the connection is gone or the time limit has passed.
constexpr u32 KEY_BYTES = 16;
constexpr u32 LIMIT_MS = 120000;
constexpr u32 HOST_LOST = 0x4;
constexpr u32 TRANSMIT_SENDS = 6;
constexpr u32 WAIT_MS = 1000;
constexpr u16 HANDSHAKE_OTHER = 7777; // the pipe leads to another player
constexpr u16 HANDSHAKE_OWN = 8888;   // the pipe leads back to this machine
constexpr u32 HANDSHAKE_GAP_MS = 800;

struct ItemState {
    i16 windowState;
};
ItemState I;

u32 NowMs() { return (u32)(CurrentHost()->clockMicroseconds() / 1000); }

void PieceKey(char *out, const char *key, i32 offset) { snprintf(out, KEY_BYTES, "%s%d", key, offset); }

// Polled after each failed wait, which also keeps the window serviced meanwhile. The unsigned
// subtraction stays right when the clock value wraps between start and now.
bool Gone(u32 player, u32 start) {
    I.windowState = PlenWindowsMaintenance(I.windowState);
    const u16 pipe = PipeForPlayer(player);
    return pipe == NO_PIPE || PipeIsDead(pipe) || (WGetNetworkStatus(nullptr) & HOST_LOST) ||
           NowMs() - start > LIMIT_MS;
}

// Sends the whole item round by round instead of repeating each piece in place, so the copies of
// one piece lie apart. 250 bytes under K travel as K0 and K100 with 100 bytes and K200 with 50. A
// length of 0 sends one piece without data, which serves as a bare signal.
template <typename Send>
void SendPieces(const char *key, const void *data, i32 length, Send send) {
    char tag[KEY_BYTES];
    for (u32 round = 0; round < NET_ITEM_SENDS; ++round)
        for (i32 offset = 0; offset < length || (length == 0 && offset == 0); offset += NET_ITEM_PIECE_BYTES) {
            const i32 n = length - offset < NET_ITEM_PIECE_BYTES ? length - offset : NET_ITEM_PIECE_BYTES;
            PieceKey(tag, key, offset);
            send(tag, data ? (const u8 *)data + offset : nullptr, n);
            if (length == 0) break;
        }
}

// A failed wait is repeated until Gone ends it, so wait sets how often the connection is checked,
// not how long the piece may take.
i32 ReceivePiece(u32 player, const char *tag, void *data, i32 n, u32 wait, u32 start) {
    while (ReceivePipe(PipeForPlayer(player), tag, data, n, wait) != 0)
        if (Gone(player, start)) return -1;
    return 0;
}

// Reads the name aside and ends it with a NUL before the copy, so out gets a terminated string
// whatever was sent and is unchanged on failure. out needs room for NET_NAME_ITEM_BYTES.
i32 ReceiveName(u32 player, const char *key, char *out) {
    char name[NET_NAME_ITEM_BYTES];
    if (NetReceiveData(player, key, name, sizeof name, WAIT_MS) != 0) return -1;
    name[sizeof name - 1] = 0;
    memcpy(out, name, sizeof name);
    return 0;
}

// The handshake's values travel nowhere in this game: nothing sends them and
// nothing answers.
void HandshakeSend(u32, u16) {}

i32 HandshakeReceive(u32, u16 *) {
    return -1;
}

i32 Failed() {
    Printf("%s\n", "Connection failed");
    return -1;
}

} // namespace

// The result 1 says only that the pieces were handed to the pipe, not that they arrived.
i32 NetSendData(u32 player, const char *key, const void *data, i32 length, u32) {
    const u16 pipe = PipeForPlayer(player);
    SendPieces(key, data, length, [pipe](const char *tag, const u8 *p, i32 n) { SendPipe(pipe, tag, p, n); });
    return 1;
}

i32 NetBroadcastData(i32, const char *key, const void *data, i32 length, u32) {
    SendPieces(key, data, length, [](const char *tag, const u8 *p, i32 n) { SendPipeToAll(0, tag, p, n); });
    return 1;
}

// start is taken once, so all pieces of the item share one limit. They go straight into data,
// which may be partly written when the result is -1.
i32 NetReceiveData(u32 player, const char *key, void *data, i32 length, u32 wait) {
    const u32 start = NowMs();
    char tag[KEY_BYTES];
    for (i32 offset = 0; offset < length || (length == 0 && offset == 0); offset += NET_ITEM_PIECE_BYTES) {
        const i32 n = length - offset < NET_ITEM_PIECE_BYTES ? length - offset : NET_ITEM_PIECE_BYTES;
        PieceKey(tag, key, offset);
        if (ReceivePiece(player, tag, data ? (u8 *)data + offset : nullptr, n, wait, start) != 0) return -1;
        if (length == 0) break;
    }
    return 0;
}

// Takes one piece from each player before moving to the next offset, with one limit for all.
// buffers is indexed by player number, even when firstPlayer is not 0, and this machine's entry is
// not touched.
i32 NetReceiveFromAll(u32 firstPlayer, const char *key, void *const *buffers, i32 length, u32 wait) {
    const u32 start = NowMs();
    const u32 local = GetLocalPlayer();
    char tag[KEY_BYTES];
    for (i32 offset = 0; offset < length; offset += NET_ITEM_PIECE_BYTES) {
        const i32 n = length - offset < NET_ITEM_PIECE_BYTES ? length - offset : NET_ITEM_PIECE_BYTES;
        PieceKey(tag, key, offset);
        for (u32 p = firstPlayer; p < (u32)GameConfig.NetPlayers && p < 8; ++p) {
            if (p == local) continue;
            if (ReceivePiece(p, tag, (u8 *)buffers[p] + offset, n, wait, start) != 0) return -1;
        }
    }
    return 0;
}

// The value goes out twice, under its own key and under GENERAL DATA, and NetReceiveValue expects
// both in this order.
void NetSendValue(u32 player, const char *key, u16 value) {
    NetSendData(player, key, &value, 2, WAIT_MS);
    NetSendData(player, "GENERAL DATA", &value, 2, WAIT_MS);
}

void NetBroadcastValue(const char *key, u16 value) {
    NetBroadcastData(0, key, &value, 2, WAIT_MS);
    NetBroadcastData(0, "GENERAL DATA", &value, 2, WAIT_MS);
}

i32 NetReceiveValue(const char *key, u16 *value) {
    if (NetReceiveData(0, key, value, 2, WAIT_MS) != 0) return -1;
    return NetReceiveData(0, "GENERAL DATA", value, 2, WAIT_MS);
}

i32 NetReceiveValueFromAll(const char *key, u16 *values) {
    void *buffers[8];
    for (u32 p = 0; p < 8; ++p) buffers[p] = &values[p];
    if (NetReceiveFromAll(0, key, buffers, 2, WAIT_MS) != 0) return -1;
    return NetReceiveFromAll(0, "GENERAL DATA", buffers, 2, WAIT_MS);
}

// Sends eight set-ups as raw memory, so setups needs all eight entries and CarSetup must be laid
// out alike on both machines.
void NetBroadcastWorkshop(const CarSetup *setups) {
    NetBroadcastData(0, "WORKSHOP", setups, 8 * (i32)sizeof(CarSetup), WAIT_MS);
}

i32 NetReceiveWorkshop(CarSetup *setups) {
    return NetReceiveData(0, "WORKSHOP", setups, 8 * (i32)sizeof(CarSetup), WAIT_MS);
}

void NetBroadcastTeamInfo(const NetRosterEntry *roster) {
    NetBroadcastData(0, "TEAM INFO", roster, NET_ROSTER_CARS * (i32)sizeof(NetRosterEntry), WAIT_MS);
}

i32 NetReceiveTeamInfo(NetRosterEntry *roster) {
    return NetReceiveData(0, "TEAM INFO", roster, NET_ROSTER_CARS * (i32)sizeof(NetRosterEntry), WAIT_MS);
}

void NetBroadcastGameInfo() {
    NetBroadcastData(0, "GAME INFO", &GameConfig, sizeof GameConfig, WAIT_MS);
}

i32 NetReceiveGameInfo() {
    // Received aside, so an item that breaks off leaves GameConfig whole.
    GameConfigRecord received;
    if (NetReceiveData(0, "GAME INFO", &received, sizeof received, WAIT_MS) != 0) return -1;
    GameConfig = received;
    return 0;
}

void NetBroadcastWeather(const u16 *values) {
    NetBroadcastValue("W11", values[0]);
    NetBroadcastValue("W22", values[1]);
    NetBroadcastValue("W33", values[2]);
}

i32 NetReceiveWeather(u16 *values) {
    if (NetReceiveValue("W11", &values[0]) != 0 || NetReceiveValue("W22", &values[1]) != 0) return -1;
    return NetReceiveValue("W33", &values[2]);
}

i32 NetCheckBlock(const void *data, u32 length, u32 expected) {
    return Crc32(data, length) == expected ? 0 : -1;
}

// Answers the request of NetCollectPlayers; the items follow in the order in which that method
// receives them.
i32 NetIntroduce(const CarSetup *setup, const NetRosterEntry *roster) {
    if (NetReceiveData(0, "TRANSMIT", nullptr, 0, WAIT_MS) != 0) return -1;
    const u16 local = GetLocalPlayer();
    const u16 car = (u16)GameConfig.PlayerCars[MyCar < 10 ? MyCar : 0];
    NetSendData(0, "INDEX", &local, 2, WAIT_MS);
    NetSendData(0, "MY CAR", &car, 2, WAIT_MS);
    NetSendData(0, "MY NEW POS", &local, 2, WAIT_MS);
    const NetRosterEntry &own = roster[car < NET_ROSTER_CARS ? car : 0];
    NetSendData(0, "FIRST", own.first, NET_NAME_ITEM_BYTES, WAIT_MS);
    NetSendData(0, "SURNAME", own.surname, NET_NAME_ITEM_BYTES, WAIT_MS);
    NetSendData(0, "TEAMNAME", own.team, NET_NAME_ITEM_BYTES, WAIT_MS);
    NetSendData(0, "WORKSHOP", setup, sizeof(CarSetup), WAIT_MS);
    return 0;
}

// Handles the players one after another, from 1 because player 0 is the collecting machine. A
// failure ends the whole collection, and what earlier players sent stays written.
i32 NetCollectPlayers(NetRosterEntry *roster, CarSetup *setups) {
    for (i16 p = 1; p < GameConfig.NetPlayers && p < 8; ++p) {
        const u32 player = (u32)p;
        // The 0 in the key is the offset of a first piece: NetIntroduce waits for TRANSMIT with
        // length 0 and so looks for exactly this key.
        for (u32 i = 0; i < TRANSMIT_SENDS; ++i) SendPipe(PipeForPlayer(player), "TRANSMIT0", nullptr, 0);
        u16 index = 0, car = 0, position = 0;
        if (NetReceiveData(player, "INDEX", &index, 2, WAIT_MS) != 0) return Failed();
        if (NetReceiveData(player, "MY CAR", &car, 2, WAIT_MS) != 0) return Failed();
        if (NetReceiveData(player, "MY NEW POS", &position, 2, WAIT_MS) != 0) return Failed();
        // The car number came off the wire and picks the roster entry written.
        if (car >= NET_ROSTER_CARS) return Failed();
        NetRosterEntry &entry = roster[car];
        if (ReceiveName(player, "FIRST", entry.first) != 0 || ReceiveName(player, "SURNAME", entry.surname) != 0 ||
            ReceiveName(player, "TEAMNAME", entry.team) != 0)
            return Failed();
        Printf("received workshop into slot %d\n", p);
        CarSetup setup;
        if (NetReceiveData(player, "WORKSHOP", &setup, sizeof setup, WAIT_MS) != 0) return Failed();
        // Names are filed under the car number, the set-up under the player number: player 2 with
        // car 7 fills roster[7] and setups[2].
        CopyCarSetup(&setup, &setups[p]);
        ResetPipe(PipeForPlayer(player));
    }
    return 0;
}

void NetSynchCars() {
    char key[KEY_BYTES];
    for (i16 car = 0; car < 24; ++car) snprintf(key, sizeof key, "SYNCH%d", car);
}

i32 NetHandshake(u32 pipe, u32 tries) {
    for (u32 t = 0; t < tries; ++t) {
        // The first try starts at once; each later one closes the pipes and pauses first.
        if (t) {
            ClosePipes(0);
            Wait(HANDSHAKE_GAP_MS);
        }
        const u16 value = GetPipePlayer(pipe) != GetLocalPlayer() ? HANDSHAKE_OTHER : HANDSHAKE_OWN;
        HandshakeSend(pipe, value);
        u16 answer = 0;
        if (HandshakeReceive(pipe, &answer) == 0 && answer == value) return 0;
    }
    return -1;
}
