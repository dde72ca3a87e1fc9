// Keyed items over the hub: pieces and their keys, three rounds, the block
// check, a joiner introducing itself to the host, the waits' limits and the
// handshake's tries.
#include <map>
#include <memory>
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "engine/core/crc32.h"
#include "game/shell/net_items.h"
#include "platform/net_pipes.h"
#include "tests/platform/net_fixture.h"

namespace {

// One packet as the hub saw it go out: the tag in its header, the id it was addressed to (0 for a
// broadcast) and the payload length the header claims, not the size of the packet.
struct Piece {
    std::string tag;
    u32 to;
    size_t bytes;
};

// Decodes each recorded send from its fixed header: payload length at byte 4, tag in the 16 bytes
// from byte 16. strnlen keeps a tag that fills its field from being read past the end.
std::vector<Piece> Pieces() {
    std::vector<Piece> out;
    for (const NetHubSent &s : NetHubSends()) {
        u32 length = 0;
        memcpy(&length, &s.data[4], 4);
        out.push_back({std::string((const char *)&s.data[16], strnlen((const char *)&s.data[16], 16)), s.to, length});
    }
    return out;
}

class NetItemsTest : public NetTest {
  protected:
    // Last sequence number used for each sending player. From increments before use, so a player's
    // first packet carries 1; a test that reopens the network must clear this as well.
    std::map<u16, u32> sequence;
    u16 pipes[13];

    void TearDown() override {
        NetHubSetResponder(nullptr);
        NetTest::TearDown();
    }

    // Builds a packet as player index would send it: a 32-byte header, then n bytes of payload.
    // Copying at most 15 tag characters into zeroed bytes keeps the tag terminated. Hub ids are
    // one above player indexes, hence index + 1.
    void From(u16 index, const std::string &tag, const void *data, u32 n) {
        std::vector<u8> bytes(32 + n, 0);
        const u32 type = NETPACKET_TYPE, seq = ++sequence[index];
        memcpy(&bytes[0], &type, 4);
        memcpy(&bytes[4], &n, 4);
        memcpy(&bytes[8], &index, 2);
        memcpy(&bytes[12], &seq, 4);
        strncpy((char *)&bytes[16], tag.c_str(), 15);
        // With no payload the vector ends at byte 32, so bytes[32] must not be touched, and data
        // may be null.
        if (n) memcpy(&bytes[32], data, n);
        NetHubInject(index + 1u, bytes.data(), (u32)bytes.size());
    }
    // Cuts an item the way the sender does, each tag being the key plus the piece's byte offset:
    // 2244 bytes give K0 to K2200, the last holding 44. An empty item still needs its one packet,
    // tagged with offset 0, because the loop would send none.
    void Item(u16 index, const std::string &key, const void *data, u32 n) {
        if (n == 0) From(index, key + "0", nullptr, 0);
        for (u32 offset = 0; offset < n; offset += 100)
            From(index, key + std::to_string(offset), (const u8 *)data + offset, n - offset < 100 ? n - offset : 100);
    }
};

TEST_F(NetItemsTest, ItemsGoInPiecesOfAHundredThreeTimesOver) {
    JoinStarted({1, 2}, 2, pipes);
    struct Case {
        i32 length;
        u32 pieces;
        size_t last;
        const char *lastKey;
    } cases[] = {{92, 1, 92, "K0"}, {2244, 23, 44, "K2200"}, {100, 1, 100, "K0"}, {101, 2, 1, "K100"}};
    for (const Case &c : cases) {
        std::vector<u8> data((size_t)c.length, 7);
        NetHubClearSends();
        EXPECT_EQ(NetSendData(0, "K", data.data(), c.length, 100), 1);
        const std::vector<Piece> p = Pieces();
        // Each round sends the whole item before the next begins, so 2244 bytes make 23 pieces and
        // 69 sends. It is an assertion because the lines below index into the list.
        ASSERT_EQ(p.size(), 3 * c.pieces) << c.length;
        EXPECT_EQ(p[c.pieces - 1].tag, c.lastKey);
        EXPECT_EQ(p[c.pieces - 1].bytes, c.last);
        EXPECT_EQ(p[2 * c.pieces].tag, "K0");  // the third round starts again
        EXPECT_EQ(p[0].to, 1u);
        NetHubClearSends();
        EXPECT_EQ(NetBroadcastData(2, "K", data.data(), c.length, 100), 1);
        ASSERT_EQ(Pieces().size(), 3 * c.pieces);
        EXPECT_EQ(Pieces()[0].to, 0u);
    }
    NetHubClearSends();
    // One value goes out as two items, first under its own key and then under GENERAL DATA. Both
    // fit one piece, so three rounds each make six sends and the second item starts at p[3].
    NetBroadcastValue("W11", 0x0102);
    const std::vector<Piece> p = Pieces();
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].tag, "W110");
    EXPECT_EQ(p[3].tag, "GENERAL DATA0");
}

TEST_F(NetItemsTest, ItemsArriveWholeAndTheirBlocksCheck) {
    JoinStarted({1, 2}, 2, pipes);
    std::vector<u8> data(2244);
    // The pattern repeats every 256 bytes, which never lines up with the 100-byte pieces within
    // 2244 bytes, so a piece put at the wrong offset would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (u8)(i * 31);
    Item(0, "GAME INFO", data.data(), 2244);
    std::vector<u8> got(2244);
    ASSERT_EQ(NetReceiveData(0, "GAME INFO", got.data(), 2244, 100), 0);
    EXPECT_EQ(got, data);
    const u32 crc = Crc32(data.data(), 2244);
    EXPECT_EQ(NetCheckBlock(got.data(), 2244, crc), 0);
    got[1000] ^= 1;
    EXPECT_EQ(NetCheckBlock(got.data(), 2244, crc), -1);
    u16 w[3] = {};
    const u16 values[3] = {4, 5, 6};
    for (int i = 0; i < 3; ++i) {
        const char *keys[] = {"W11", "W22", "W33"};
        Item(0, keys[i], &values[i], 2);
        Item(0, "GENERAL DATA", &values[i], 2);
    }
    ASSERT_EQ(NetReceiveWeather(w), 0);
    EXPECT_EQ(w[2], 6);
}

TEST_F(NetItemsTest, AWaitForAGoneMachineEnds) {
    JoinStarted({1, 2, 3}, 2, pipes);
    // Hub id 3 is player 2, the one waited for next.
    NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
    u8 buffer[10];
    EXPECT_EQ(NetReceiveData(2, "X", buffer, 10, 100), -1);
    // Nobody answering: two minutes, then -1.
    const u64 start = HeadlessNow();
    EXPECT_EQ(NetReceiveData(0, "X", buffer, 10, 100), -1);
    EXPECT_GE(HeadlessNow() - start, 120000000u);
}

// Nothing answers the handshake: between tries it closes the pipes (giving the
// provider address back, or saying none are open) and waits 800 ms; after its
// tries it is -1, having sent nothing.
TEST_F(NetItemsTest, TheHandshakeGivesUpAfterItsTries) {
    JoinStarted({1, 2}, 2, pipes);
    // Waits fall only between tries: four tries wait three times 800 ms, 2400 in all, and a single
    // try neither waits nor closes anything. The order matters: nothing rejoins between cases, so
    // those expecting the provider address must run before the one that gives it back.
    struct Case {
        u32 tries;
        bool open;
        u64 waitedMs;
        bool addressKept;
        size_t noPipesLines;
    } cases[] = {{0, true, 0, true, 0}, {1, true, 0, true, 0}, {4, true, 2400, false, 0},
                 {3, false, 1600, false, 2}};
    for (const Case &c : cases) {
        if (!c.open) ClearNetworkOpen();
        HeadlessClearConsole();
        const u64 start = HeadlessNow();
        EXPECT_EQ(NetHandshake(0, c.tries), -1) << c.tries;
        const u64 waited = (HeadlessNow() - start) / 1000;
        EXPECT_GE(waited, c.waitedMs) << c.tries;
        EXPECT_LT(waited, c.waitedMs + 50) << c.tries;
        EXPECT_EQ(NetState().providerAddress != nullptr, c.addressKept) << c.tries;
        const std::string text = HeadlessConsoleText();
        size_t lines = 0;
        for (size_t at = text.find("No pipes open..\n"); at != std::string::npos;
             at = text.find("No pipes open..\n", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.noPipesLines) << c.tries;
        EXPECT_TRUE(NetHubSends().empty()) << c.tries;
    }
    SetNetworkOpen();
}

TEST_F(NetItemsTest, AJoinerIntroducesItselfAndTheHostFilesIt) {
    // The joiner's side: player 1, car 5.
    JoinStarted({1, 2}, 2, pipes);
    NetRosterEntry roster[NET_ROSTER_CARS] = {};
    strcpy(roster[5].first, "Ann");
    strcpy(roster[5].surname, "Lee");
    strcpy(roster[5].team, "Blue");
    GameConfig.PlayerCars[0] = 5;
    MyCar = 0;
    CarSetup setup;
    SetDefaultCarSetup(&setup);
    // Queued before the call, since no responder is set to supply it while NetIntroduce runs.
    Item(0, "TRANSMIT", nullptr, 0);
    ASSERT_EQ(NetIntroduce(&setup, roster), 0);
    std::vector<std::string> keys;
    // Folds the three rounds of a one-piece item into one key. An item of several pieces would
    // leave more entries, so the expected list also shows that each item fits a single piece.
    for (const Piece &p : Pieces())
        if (keys.empty() || keys.back() != p.tag) keys.push_back(p.tag);
    EXPECT_EQ(keys, std::vector<std::string>({"INDEX0", "MY CAR0", "MY NEW POS0", "FIRST0", "SURNAME0",
                                              "TEAMNAME0", "WORKSHOP0"}));
}

TEST_F(NetItemsTest, TheHostCollectsNamesIntoTheCarsEntryAndRefusesStrangeCars) {
    // Car 23 is the last one accepted and 24 the first refused; 0xFFFF would be -1 if taken as
    // signed, and must be refused too.
    struct Case {
        u16 car;
        i32 result;
    } cases[] = {{5, 0}, {23, 0}, {24, -1}, {0xFFFF, -1}};
    for (const Case &c : cases) {
        // Each case reopens the network and restarts the sequence numbers, so nothing queued or
        // counted in the previous one carries over. This machine then joins as id 1, player 0, and
        // receives from player 1.
        NetHubReset();
        WCloseNetwork();
        ASSERT_EQ(WOpenNetwork(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        sequence.clear();
        JoinStarted({1, 2}, 1, pipes);
        GameConfig.NetPlayers = 2;
        const u16 index = 1, position = 1;
        char first[20] = "Ann", surname[20] = "Lee", team[20] = "Blue";
        CarSetup setup;
        SetDefaultCarSetup(&setup);
        setup.Fuel = 33;
        Item(1, "INDEX", &index, 2);
        Item(1, "MY CAR", &c.car, 2);
        Item(1, "MY NEW POS", &position, 2);
        Item(1, "FIRST", first, 20);
        Item(1, "SURNAME", surname, 20);
        Item(1, "TEAMNAME", team, 20);
        Item(1, "WORKSHOP", &setup, sizeof setup);
        // The extra zeroed row catches a write one past the last car; the refused cases check that
        // it stays empty.
        NetRosterEntry roster[NET_ROSTER_CARS + 1] = {};
        CarSetup setups[8] = {};
        HeadlessClearConsole();
        EXPECT_EQ(NetCollectPlayers(roster, setups), c.result) << c.car;
        if (c.result == 0) {
            EXPECT_STREQ(roster[c.car].first, "Ann");
            EXPECT_STREQ(roster[c.car].team, "Blue");
            // Names are filed under the car number, but the setup goes under the player's slot, 1
            // here whatever the car.
            EXPECT_EQ(setups[1].Fuel, 33);
            EXPECT_EQ(HeadlessConsoleText(), "received workshop into slot 1\n");
        } else {
            EXPECT_EQ(HeadlessConsoleText(), "Connection failed\n");
            EXPECT_EQ(roster[NET_ROSTER_CARS].first[0], 0);
        }
    }
}

} // namespace
