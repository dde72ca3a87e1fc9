// The pre-race exchange over the hub with scripted peers: who is asked for what
// on which pipe, the chunks, the logs, the merge, the files, and giving up on
// a machine that is gone; blocks from several players, the start signal, and
// the players' files read back and renamed.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "game/shell/network_game.h"
#include "game/track/track_list.h"
#include "platform/net_pipes.h"
#include "tests/platform/net_fixture.h"

namespace {

// One packet from the hub's send record, split into the machine id it went to, its tag and its
// payload, so that tests can compare these without knowing the header.
struct Sent {
    u32 to;
    std::string tag;
    std::vector<u8> payload;
};

// The header takes 32 bytes: the payload length sits at offset 4, the tag in 16 bytes at offset
// 16, and the payload starts at 32. The packet must really hold 32 + length bytes, since the
// length is used as it stands.
Sent Parse(const NetHubSent &s) {
    Sent out;
    out.to = s.to;
    u32 length = 0;
    memcpy(&length, &s.data[4], 4);
    // strnlen stops at 16, so a tag that fills its field without a terminator does not run on into
    // the payload.
    out.tag = std::string((const char *)&s.data[16], strnlen((const char *)&s.data[16], 16));
    out.payload.assign(s.data.begin() + 32, s.data.begin() + 32 + length);
    return out;
}

// Builds a record whose values all follow from the model number, so a merged value shows whose it
// was: model 5 gives model type 105, driver type 205, camera view 5 and fuel 15. The rest is
// copied from GameConfig as it is at the moment of the call, so changes to the global must come
// first if the record is to carry them.
NetPlayerRecord Record(const char *name, i16 model, i16 width) {
    NetPlayerRecord r{};
    r.config = GameConfig;
    strcpy(r.config.HumanPlayerName1, name);
    // Slot 8 holds the player's own choice of car, and the model and driver tables are filled at
    // that same index. The merge tests rely on the pair: PlayerCars[8] = 5 leads to ModelTypes[5]
    // = 105.
    r.config.PlayerCars[8] = model;
    r.config.ModelTypes[model] = (i16)(100 + model);
    r.config.DriverModelTypes[model] = (i16)(200 + model);
    r.config.ScreenWidth = width;
    r.config.CameraView[0] = (u8)(model % 22);
    SetDefaultCarSetup(&r.setup);
    r.setup.Fuel = (i16)(10 + model);
    return r;
}

class NetExchangeTest : public NetTest {
  protected:
    // Last sequence number used for each player number. It is raised before use, so a player's
    // first packet carries 1 and no two packets of one player in a test share a number.
    std::map<u16, u32> sequence;
    std::vector<std::string> lines;

    void SetUp() override {
        NetTest::SetUp();
        NetworkGame = NetworkGameRecord{};
        strcpy(UserData.SessionName, "Race");
        strcpy(GameConfig.HumanPlayerName1, "Host");
        // Both paths are copied whole before they are overwritten below, because they are globals
        // that tests elsewhere may read; TearDown puts them back.
        memcpy(keptBase, BasePath, sizeof keptBase);
        memcpy(keptFrontEnd, FrontEndHdPath, sizeof keptFrontEnd);
        strcpy(BasePath, "");
        strcpy(FrontEndHdPath, "");
        GameConfig.Track = 0;
        GameConfig.Laps = 5;
        GameConfig.Vehicles = 2;
        GameConfig.ScreenWidth = 640;
        keptFlags = TrackList[0].Flags;
        // Marks track 0 as usable, since the merge replaces a track it cannot use and the tests
        // expect track 0 to stand. The old flags were kept one line earlier for TearDown.
        TrackList[0].Flags = TRACK_ENTRY_USED;
    }
    void TearDown() override {
        TrackList[0].Flags = keptFlags;
        memcpy(BasePath, keptBase, sizeof keptBase);
        memcpy(FrontEndHdPath, keptFrontEnd, sizeof keptFrontEnd);
        // The scripted responders capture this fixture, so the hub must let go of them before the
        // fixture is destroyed.
        NetHubSetResponder(nullptr);
        SetNetConfigName(nullptr);
        NetTest::TearDown();
    }

    u32 keptFlags = 0;
    char keptBase[sizeof BasePath];
    char keptFrontEnd[sizeof FrontEndHdPath];
    // Puts one packet on the hub as if machine id had sent it. The index is the player number
    // written in the header, while id is the hub's number for the machine; with the host as id 1
    // and player 0, player 1 is id 2. Offsets must match those in Parse, with the sender's index
    // at 8 and the sequence number at 12.
    void InjectFrom(u16 index, u32 id, const std::string &tag, const void *data, u32 n) {
        // Zero filling matters: strncpy below writes at most 15 characters, so byte 31 stays zero
        // and ends even the longest tag.
        std::vector<u8> bytes(32 + n, 0);
        const u32 type = NETPACKET_TYPE, seq = ++sequence[index];
        memcpy(&bytes[0], &type, 4);
        memcpy(&bytes[4], &n, 4);
        memcpy(&bytes[8], &index, 2);
        memcpy(&bytes[12], &seq, 4);
        strncpy((char *)&bytes[16], tag.c_str(), 15);
        // With no payload the vector ends at byte 32 and data may be null, so neither address may
        // be used.
        if (n) memcpy(&bytes[32], data, n);
        NetHubInject(id, bytes.data(), (u32)bytes.size());
    }

    // Sends a whole player record as chunks. The default skip of -1 equals no offset, so nothing
    // is left out.
    void InjectChunks(u16 index, u32 id, const std::string &key, const NetPlayerRecord &r,
                      i32 skip = -1) {
        InjectBlock(index, id, key, &r, sizeof r, skip);
    }
    // Cuts a block into chunks of 200 bytes, each tagged with the key followed by its byte offset
    // in decimal. A block of 450 bytes under "BLK" goes out as BLK0, BLK200 and BLK400, the last
    // with 50 bytes. The skip argument is a byte offset too, not a chunk number, so it must be a
    // multiple of 200 to drop anything.
    void InjectBlock(u16 index, u32 id, const std::string &key, const void *data, u32 length,
                     i32 skip = -1) {
        for (u32 offset = 0; offset < length; offset += 200) {
            if ((i32)offset == skip) continue;
            const u32 n = length - offset < 200 ? length - offset : 200;
            InjectFrom(index, id, key + std::to_string(offset), (const u8 *)data + offset, n);
        }
    }

    // This machine hosts ids 1.. with the others given, and has started.
    void HostStarted(const std::vector<u32> &others) {
        NetworkGame.status = NGS_Connected;
        NetworkGame.wanted = NGS_Hosting;
        // The host takes id 1, which leaves 2 and up for the others. Player numbers count from 0
        // for the host, so id 2 is player 1.
        NetHubSetNextId(1);
        ASSERT_EQ(ChangeNetworkStatus(), 0);
        // The arrivals are queued first, then polled, then counted by RefreshNetPlayers; the start
        // below must find them in the list already.
        for (u32 id : others) NetHubInjectSystem(HOSTNET_CREATE, id, ("P" + std::to_string(id)).c_str());
        WHostGamePoll(0);
        RefreshNetPlayers();
        NetworkGame.wanted = NGS_HostedGameStarted;
        ASSERT_EQ(ChangeNetworkStatus(), 0);
        GameConfig.Multiplayer = 2;
        GameConfig.NetPlayers = NetworkGame.players;
        // Hosting and starting leave their own text and packets behind. Clearing both here means
        // the tests see just what comes after this helper.
        HeadlessClearConsole();
        NetHubClearSends();
    }

    // The exchange's own lines, in order.
    std::vector<std::string> ExchangeLines() {
        // Beginnings of the lines that are kept; other console output is dropped. None of them is
        // the beginning of another, so a line is added once at most.
        static const char *const texts[] = {
            "Received data from Player", "Sending data to all", "Sending chunk", "Slave has acknowledged",
            "sent all info", "Master has", "Received data for player", "Done Saving",
            "Network exchange abandoned",
        };
        std::vector<std::string> out;
        std::string text = HeadlessConsoleText(), line;
        for (char ch : text) {
            // A line is tested when its newline arrives, so text after the last newline is not
            // reported.
            if (ch != '\n') {
                line += ch;
                continue;
            }
            for (const char *t : texts)
                if (line.rfind(t, 0) == 0) out.push_back(line);
            line.clear();
        }
        return out;
    }

    // Slaves of the given ids answer the host as scripted machines do.
    void ScriptSlaves(const std::vector<u32> &ids, const std::vector<NetPlayerRecord> &records,
                      i32 skipOnce = -1) {
        // The responder outlives this call and may be copied, so the set of answered requests is
        // shared rather than held by value or by reference.
        auto asked = std::make_shared<std::set<std::string>>();
        NetHubSetResponder([this, ids, records, asked, skipOnce](const NetHubSent &s) {
            const Sent m = Parse(s);
            // Answers each pair of destination and tag once, with a key such as "2REQ01". Repeats
            // of a packet are ignored, which keeps the acknowledgements, and so the expected log,
            // to one per slave and record.
            if (!asked->insert(std::to_string(m.to) + m.tag).second) return;
            for (u16 k = 0; k < ids.size(); ++k) {
                const u16 index = (u16)(k + 1);
                if (m.tag == "REQ01" && m.to == ids[k]) {
                    // With an offset given, the first round lacks that chunk and a second,
                    // complete round follows at once. The receiver has to fill the gap from the
                    // second round.
                    InjectChunks(index, ids[k], "GND", records[k], skipOnce);
                    if (skipOnce >= 0) InjectChunks(index, ids[k], "GND", records[k]);
                }
                // Recognises the last chunk of a record, at offset 2200. The length test is needed
                // because "PCKT2200" is player 2 at offset 200 and also ends in 2200, but has only
                // 8 characters. "PCKT12200" has 9, and the substr below takes the 9 - 8 = 1
                // character after PCKT, giving "GOTPCKT1". Every scripted slave acknowledges, as
                // the chunks go to all.
                if (m.tag.rfind("PCKT", 0) == 0 && m.tag.size() > 8 &&
                    m.tag.compare(m.tag.size() - 4, 4, "2200") == 0)
                    InjectFrom(index, ids[k], "GOTPCKT" + m.tag.substr(4, m.tag.size() - 8), nullptr, 0);
            }
        });
    }
};

TEST_F(NetExchangeTest, TheHostAsksEachPlayerByNumberAndSendsEveryRecord) {
    HostStarted({2, 3});
    // An ASSERT that fails inside HostStarted returns from that helper only, so the state it
    // should have reached is checked again here.
    ASSERT_EQ(NetworkGame.status, NGS_HostedGameStarted);
    ASSERT_EQ(GameConfig.NetPlayers, 3);
    const std::vector<NetPlayerRecord> slaves = {Record("Ann", 5, 800), Record("Bob", 9, 1024)};
    ScriptSlaves({2, 3}, slaves);
    EXPECT_EQ(SetUpNetworkGame(), 0);

    std::vector<u32> asked;
    std::vector<std::string> chunks;
    for (const NetHubSent &s : NetHubSends()) {
        const Sent m = Parse(s);
        // Packets may be sent more than once, so only a change of destination is noted; the chunk
        // list below folds repeats of a tag in the same way.
        if (m.tag == "REQ01" && (asked.empty() || asked.back() != m.to)) asked.push_back(m.to);
        if (m.tag.rfind("PCKT1", 0) == 0 && (chunks.empty() || chunks.back() != m.tag)) {
            chunks.push_back(m.tag);
            // Eleven chunks of 200 bytes and one of 140 make up the 2,340 bytes of a record.
            EXPECT_EQ(m.payload.size(), m.tag == "PCKT12200" ? 140u : 200u);
            // Destination 0 addresses all players at once instead of one machine.
            EXPECT_EQ(m.to, 0u);
        }
    }
    // Each request goes to the player it names (ids 2 and 3), never to the host.
    EXPECT_EQ(asked, std::vector<u32>({2, 3}));
    ASSERT_EQ(chunks.size(), 12u);
    EXPECT_EQ(chunks.front(), "PCKT10");
    EXPECT_EQ(chunks.back(), "PCKT12200");
    // There are two acknowledgements after each chunk line because both slaves must confirm a
    // record before the next one is sent. The number in "Sending chunk" is the player's record,
    // not a piece of 200 bytes.
    EXPECT_EQ(ExchangeLines(),
              std::vector<std::string>({"Received data from Player 1", "Received data from Player 2",
                                        "Sending data to all...", "Sending chunk 0",
                                        "Slave has acknowledged receipt of data chunk..",
                                        "Slave has acknowledged receipt of data chunk..", "Sending chunk 1",
                                        "Slave has acknowledged receipt of data chunk..",
                                        "Slave has acknowledged receipt of data chunk..", "Sending chunk 2",
                                        "Slave has acknowledged receipt of data chunk..",
                                        "Slave has acknowledged receipt of data chunk..",
                                        "sent all info to other players.  ok=1.",
                                        "Done Saving Network Player info"}));
    EXPECT_STREQ(GameConfig.HumanPlayerName1, "Host");
    EXPECT_STREQ(GameConfig.HumanPlayerName2, "Ann");
    EXPECT_STREQ(GameConfig.HumanPlayerName3, "Bob");
    // Ann chose model 5 and is player 1, so her type 105 moves from slot 5 of her table to slot 1
    // of the merged one. Bob's 109 goes from slot 9 to slot 2.
    EXPECT_EQ(GameConfig.ModelTypes[1], 105);
    EXPECT_EQ(GameConfig.ModelTypes[2], 109);
    EXPECT_EQ(GameConfig.ScreenWidth, 640);  // the host's own screen
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Exists("NETgame" + std::to_string(i) + ".jfg")) << i;
        EXPECT_TRUE(Exists("Ncarset.cs" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(Exists("munged.jfg"));
    CarSetup setup;
    ASSERT_EQ(ReadCarSetup("Ncarset.cs2", &setup), 0);
    // Bob is player 2 with model 9, and his record was given fuel 10 + 9.
    EXPECT_EQ(setup.Fuel, 19);
}

TEST_F(NetExchangeTest, WithTwoPlayersOnlyPlayerOneIsAsked) {
    HostStarted({2});
    ScriptSlaves({2}, {Record("Ann", 5, 800)});
    EXPECT_EQ(SetUpNetworkGame(), 0);
    std::set<std::string> blocks;
    std::vector<u32> asked;
    for (const NetHubSent &s : NetHubSends()) {
        const Sent m = Parse(s);
        if (m.tag == "REQ01" && (asked.empty() || asked.back() != m.to)) asked.push_back(m.to);
        // The first five characters keep the player digit and drop the offset, so the set holds
        // one entry per record sent.
        if (m.tag.rfind("PCKT", 0) == 0) blocks.insert(m.tag.substr(0, 5));
    }
    EXPECT_EQ(asked, std::vector<u32>({2}));
    EXPECT_EQ(blocks, std::set<std::string>({"PCKT0", "PCKT1"}));
}

TEST_F(NetExchangeTest, AChunkLostOnceIsTakenFromTheNextRound) {
    HostStarted({2});
    const NetPlayerRecord ann = Record("Ann", 5, 800);
    // Bytes 400 to 599, the third chunk, are missing from the first round.
    ScriptSlaves({2}, {ann}, 400);
    EXPECT_EQ(SetUpNetworkGame(), 0);
    EXPECT_STREQ(GameConfig.HumanPlayerName2, "Ann");
    EXPECT_EQ(GameConfig.ModelTypes[1], 105);
}

// A request lost on the way does not hold the exchange until it gives up: the
// request goes out more than once.
TEST_F(NetExchangeTest, ALostRequestIsMadeUpAtOnce) {
    HostStarted({2});
    const NetPlayerRecord ann = Record("Ann", 5, 800);
    auto requests = std::make_shared<int>(0);
    NetHubSetResponder([this, ann, requests](const NetHubSent &s) {
        const Sent m = Parse(s);
        // The && counts REQ01 packets alone. The first gets no answer, the second gets the full
        // record, and later ones are ignored.
        if (m.tag == "REQ01" && ++*requests == 2) InjectChunks(1, 2, "GND", ann);
        if (m.tag.rfind("PCKT", 0) == 0 && m.tag.size() > 8 &&
            m.tag.compare(m.tag.size() - 4, 4, "2200") == 0)
            InjectFrom(1, 2, "GOTPCKT" + m.tag.substr(4, m.tag.size() - 8), nullptr, 0);
    });
    const u64 start = HeadlessNow();
    EXPECT_EQ(SetUpNetworkGame(), 0);
    // HeadlessNow counts microseconds, so this is one minute, half the time after which the
    // exchange gives up.
    EXPECT_LT(HeadlessNow() - start, 60000000u);
    EXPECT_STREQ(GameConfig.HumanPlayerName2, "Ann");
}

TEST_F(NetExchangeTest, ASlaveHearsFromTheHostAndAnswersIt) {
    u16 pipes[13];
    // The host is id 1 and this machine is id 3, which makes it player 2, the owner of the last
    // record below.
    JoinStarted({1, 2, 3}, 3, pipes);
    NetworkGame.status = NGS_JoinedGameStarted;
    GameConfig.NetPlayers = 3;
    // Differs from the 1024 in this machine's record, so the final check can tell the received
    // record from the local setting.
    GameConfig.ScreenWidth = 320;
    NetPlayerRecord records[3] = {Record("Host", 1, 640), Record("Ann", 5, 800), Record("Me", 9, 1024)};
    records[0].config.Laps = 12;
    // Everything the host would say is queued before the exchange begins, so no responder is
    // needed.
    InjectFrom(0, 1, "REQ01", nullptr, 0);
    InjectFrom(0, 1, "GOTREQ01", nullptr, 0);
    for (u16 i = 0; i < 3; ++i) InjectChunks(0, 1, "PCKT" + std::to_string(i), records[i]);
    EXPECT_EQ(SetUpNetworkGame(), 0);
    std::set<u32> to;
    std::set<std::string> acks;
    for (const NetHubSent &s : NetHubSends()) {
        const Sent m = Parse(s);
        if (m.tag.rfind("GND", 0) == 0) to.insert(m.to);
        // Joining tag and destination shows in one comparison that each record was acknowledged
        // and that the answer went to the host alone.
        if (m.tag.rfind("GOTPCKT", 0) == 0) acks.insert(m.tag + "@" + std::to_string(m.to));
    }
    EXPECT_EQ(to, std::set<u32>({1}));
    EXPECT_EQ(acks, std::set<std::string>({"GOTPCKT0@1", "GOTPCKT1@1", "GOTPCKT2@1"}));
    EXPECT_EQ(ExchangeLines(),
              std::vector<std::string>({"Master has requested...",
                                        "Master has sent and acknowledged receipt of my data...",
                                        "Received data for player 0", "Received data for player 1",
                                        "Received data for player 2", "Done Saving Network Player info"}));
    EXPECT_EQ(GameConfig.Laps, 12);         // the host's
    EXPECT_EQ(GameConfig.ScreenWidth, 1024);  // this machine's own record, as sent back
    EXPECT_STREQ(GameConfig.HumanPlayerName3, "Me");
}

TEST_F(NetExchangeTest, ASlaveGoneMidExchangeAbandonsItAndTheSettingsComeBack) {
    HostStarted({2, 3});
    // Taken before the save and before Vehicles changes from 2 to 1, so it is what the reload has
    // to bring back.
    const GameConfigRecord before = GameConfig;
    SavePreNetConfig();
    GameConfig.Vehicles = 1;
    const std::vector<NetPlayerRecord> slaves = {Record("Ann", 5, 800), Record("Bob", 9, 1024)};
    auto asked = std::make_shared<int>(0);
    NetHubSetResponder([this, slaves, asked](const NetHubSent &s) {
        const Sent m = Parse(s);
        // Player 1 answers the first request only; the count goes up just for requests sent to id
        // 2.
        if (m.tag == "REQ01" && m.to == 2 && (*asked)++ == 0) InjectChunks(1, 2, "GND", slaves[0]);
        // Player 2 dies when asked.
        if (m.tag == "REQ01" && m.to == 3) NetHubInjectSystem(HOSTNET_DESTROY, 3, "P3");
    });
    EXPECT_EQ(SetUpNetworkGame(), -1);
    EXPECT_EQ(ExchangeLines(), std::vector<std::string>({"Received data from Player 1",
                                                         "Network exchange abandoned"}));
    EXPECT_EQ(GameConfig.Multiplayer, 0);
    EXPECT_EQ(NetworkGame.status, NGS_Inactive);
    LoadPreNetConfig();
    GameConfigRecord restored = GameConfig;
    // Multiplayer was 2 when the copy was taken and is 0 after the reload, as checked below. It is
    // made equal here so that the memcmp covers the other settings.
    restored.Multiplayer = before.Multiplayer;
    EXPECT_EQ(GameConfig.Vehicles, before.Vehicles);
    EXPECT_EQ(GameConfig.Multiplayer, 0);
    EXPECT_EQ(memcmp(&restored.Metreometers, &before.Metreometers,
                     offsetof(GameConfigRecord, TrailingZeros) - offsetof(GameConfigRecord, Metreometers)),
              0);
}

TEST_F(NetExchangeTest, AnExchangeWithNobodyAnsweringEndsAfterTwoMinutes) {
    HostStarted({2});
    const u64 start = HeadlessNow();
    EXPECT_EQ(SetUpNetworkGame(), -1);
    const u64 took = HeadlessNow() - start;
    // Two minutes in microseconds, with five seconds allowed on top for the last waits.
    EXPECT_GE(took, 120000000u);
    EXPECT_LT(took, 125000000u);
}

TEST_F(NetExchangeTest, MoreThanEightPlayersOrALocalNumberOfEightAbandon) {
    struct Case {
        i16 players;
        // A game of one player is refused as well, along with the counts above eight.
        i32 status;
    } cases[] = {{9, NGS_HostedGameStarted}, {12, NGS_HostedGameStarted}, {1, NGS_HostedGameStarted}};
    for (const Case &c : cases) {
        // Set again for each case, since abandoning an exchange resets the status to inactive.
        NetworkGame.status = c.status;
        GameConfig.NetPlayers = c.players;
        HeadlessClearConsole();
        EXPECT_EQ(SetUpNetworkGame(), -1) << c.players;
        EXPECT_EQ(ExchangeLines(), std::vector<std::string>({"Network exchange abandoned"}));
        EXPECT_TRUE(NetHubSends().empty());
    }
    // Abandoning closed the network: a fresh connection for the joiner.
    ASSERT_EQ(WInitConnection(3), 0);
    u16 pipes[13];
    // As id 9 this machine is player 8, while eight players are numbered 0 to 7. The count of 8
    // set below is itself allowed, so it is the local number that is refused.
    JoinStarted({1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, pipes);
    NetworkGame.status = NGS_JoinedGameStarted;
    GameConfig.NetPlayers = 8;
    EXPECT_EQ(SetUpNetworkGame(), -1);
}

TEST_F(NetExchangeTest, MergeTakesTheHostsRaceEachPlayersCarAndTheLocalScreen) {
    NetPlayerRecord r[3] = {Record("Host", 1, 640), Record("Ann", 5, 800), Record("Bob", 9, 1024)};
    r[0].config.Track = 0;
    r[0].config.Laps = 10;
    r[0].config.RaceType = 2;
    // Ann's own lap count must lose to the host's 10.
    r[1].config.Laps = 3;
    // In a player's own record the personal settings sit in slot 0. The merge moves them to the
    // slot of the player's number, so this one is expected in UseMirrors[1].
    r[1].config.UseMirrors[0] = 1;
    r[1].config.LevelOfDetail = 4;
    r[1].config.Controls[0] = 7;
    r[2].config.AutoBrake[0] = 1;
    GameConfigRecord out{};
    // The last argument is the local player's number. With 1, the screen, detail and controls come
    // from Ann's record, and her controls stay in slot 0.
    MergeNetPlayerConfigs(&out, r, 3, 1);
    struct Case {
        const char *what;
        i32 got, want;
    } cases[] = {
        {"host laps", out.Laps, 10},
        {"host race type", out.RaceType, 2},
        {"car 0", out.PlayerCars[0], 0},
        {"car 2", out.PlayerCars[2], 2},
        {"model 1", out.ModelTypes[1], 105},
        {"driver 2", out.DriverModelTypes[2], 209},
        {"camera 2", out.CameraView[2], 9},
        {"mirrors 1", out.UseMirrors[1], 1},
        {"auto brake 2", out.AutoBrake[2], 1},
        {"local screen", out.ScreenWidth, 800},
        {"local detail", out.LevelOfDetail, 4},
        {"local controls", out.Controls[0], 7},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_STREQ(out.HumanPlayerName1, "Host");
    EXPECT_STREQ(out.HumanPlayerName2, "Ann");
    EXPECT_STREQ(out.HumanPlayerName3, "Bob");
}

TEST_F(NetExchangeTest, RecordsOffTheWireAreBoundedBeforeTheMerge) {
    // Each case damages a record with spoil and says with holds what the merged settings must then
    // be. Fields of the race are read as they are, and most fields of a player are read from slot
    // 1, Ann's.
    struct Case {
        const char *what;
        void (*spoil)(GameConfigRecord &);
        bool (*holds)(const GameConfigRecord &);
    } cases[] = {
        {"car beyond the models",
         [](GameConfigRecord &c) {
             // A model outside the table falls back to model 0, whose type is marked 77 so that
             // the fallback shows up in ModelTypes[1].
             c.PlayerCars[8] = 40;
             c.ModelTypes[0] = 77;
         },
         [](const GameConfigRecord &c) { return c.ModelTypes[1] == 77 && c.PlayerCars[1] == 1; }},
        {"negative car", [](GameConfigRecord &c) { c.PlayerCars[8] = -3; },
         [](const GameConfigRecord &c) { return c.PlayerCars[1] == 1; }},
        {"name without end", [](GameConfigRecord &c) { memset(c.HumanPlayerName1, 'x', 32); },
         [](const GameConfigRecord &c) { return strlen(c.HumanPlayerName2) == 31; }},
        {"too many vehicles", [](GameConfigRecord &c) { c.Vehicles = 30; },
         [](const GameConfigRecord &c) { return c.Vehicles == 24; }},
        {"fewer vehicles than players", [](GameConfigRecord &c) { c.Vehicles = 1; },
         [](const GameConfigRecord &c) { return c.Vehicles == 3; }},
        {"unusable track", [](GameConfigRecord &c) { c.Track = 99; },
         [](const GameConfigRecord &c) { return c.Track == 0; }},
        {"no laps", [](GameConfigRecord &c) { c.Laps = 0; },
         [](const GameConfigRecord &c) { return c.Laps == 1; }},
        {"too many laps", [](GameConfigRecord &c) { c.Laps = 999; },
         [](const GameConfigRecord &c) { return c.Laps == 666; }},
        {"view beyond the views", [](GameConfigRecord &c) { c.CameraView[0] = 200; },
         [](const GameConfigRecord &c) { return c.CameraView[1] == 0; }},
        // Byte tables of eight players are values, not texts: nothing ends them.
        {"player 8's gearbox", [](GameConfigRecord &c) { c.ManualGearBox[7] = 1; },
         [](const GameConfigRecord &c) { return c.ManualGearBox[7] == 1; }},
        {"track name without end", [](GameConfigRecord &c) { memset(c.TrackName, 'T', 32); },
         [](const GameConfigRecord &c) { return strlen(c.TrackName) == 31; }},
    };
    for (const Case &c : cases) {
        NetPlayerRecord r[3] = {Record("Host", 1, 640), Record("Ann", 5, 800), Record("Bob", 9, 1024)};
        // The host's record is spoiled for the race settings and Ann's for the player settings.
        // Bob's stays as built and is the local one in the merge, so the local settings do not
        // come from a damaged record.
        c.spoil(r[0].config);
        c.spoil(r[1].config);
        GameConfigRecord out{};
        MergeNetPlayerConfigs(&out, r, 3, 2);
        EXPECT_TRUE(c.holds(out)) << c.what;
    }
}

TEST_F(NetExchangeTest, PreNetSettingsGoInTheFrontEndDirectory) {
    struct Case {
        const char *directory;
        const char *file;
    } cases[] = {{"fe", "fe/PreNet.jfg"}, {"fe\\", "fe/PreNet.jfg"}, {"", "PreNet.jfg"}};
    std::filesystem::create_directory(dir + "/fe");
    for (const Case &c : cases) {
        // Files of the previous round are removed, otherwise Exists could find an old one and hide
        // a save that went to the wrong place.
        std::filesystem::remove(dir + "/fe/PreNet.jfg");
        std::filesystem::remove(dir + "/PreNet.jfg");
        strcpy(FrontEndHdPath, c.directory);
        GameConfig.Laps = 7;
        SavePreNetConfig();
        EXPECT_TRUE(Exists(c.file)) << c.directory;
        // Changed after the save, so the 7 expected below can only come from the file.
        GameConfig.Laps = 3;
        GameConfig.Multiplayer = 2;
        LoadPreNetConfig();
        EXPECT_EQ(GameConfig.Laps, 7) << c.directory;
        EXPECT_EQ(GameConfig.Multiplayer, 0);
    }
}

// One block from each of the first count - 1 players of the list, each into
// its own buffer; a block that never comes fails the whole receive.
TEST_F(NetExchangeTest, ABlockFromEachOfTheFirstPlayersOfTheList) {
    HostStarted({2, 3, 4});
    std::vector<u8> sent[2], got[3];
    for (u32 k = 0; k < 2; ++k) {
        sent[k].resize(450);
        // The two blocks use steps of 3 and 4, so they differ from each other, and a chunk put at
        // the wrong offset shows too: the first block begins with 1, but its byte 200 is 601
        // modulo 256, or 89.
        for (u32 i = 0; i < 450; ++i) sent[k][i] = (u8)(i * (k + 3) + 1);
    }
    for (std::vector<u8> &g : got) g.assign(450, 0);
    // Players 2 and 1 of the list, whose machines are ids 3 and 2.
    InjectBlock(2, 3, "BLK", sent[0].data(), 450);
    InjectBlock(1, 2, "BLK", sent[1].data(), 450);
    // The order of the list decides the buffer: player 2 fills got[0] and player 1 fills got[1],
    // whatever their numbers.
    const u16 players[] = {2, 1, 3};
    void *const blocks[] = {got[0].data(), got[1].data(), got[2].data()};
    ASSERT_EQ(ReceiveChunkedFromAll(players, "BLK", blocks, 450, 10, 3), 0);
    EXPECT_EQ(got[0], sent[0]);
    EXPECT_EQ(got[1], sent[1]);
    EXPECT_EQ(got[2], std::vector<u8>(450, 0)); // player 3 is beyond count - 1
    // Player 1's block lacks its middle chunk this time.
    InjectBlock(2, 3, "BLK", sent[0].data(), 450);
    InjectBlock(1, 2, "BLK", sent[1].data(), 450, 200);
    const u64 start = HeadlessNow();
    EXPECT_EQ(ReceiveChunkedFromAll(players, "BLK", blocks, 450, 10, 3), -1);
    // 1,000 failed receives of 10 ms each end it, long before the two minutes.
    EXPECT_GE(HeadlessNow() - start, 10000000u);
    EXPECT_LT(HeadlessNow() - start, 15000000u);
    // Receiving is passive: neither the call that succeeds nor the one that fails asks anybody to
    // send again.
    EXPECT_TRUE(NetHubSends().empty());
}

// "SendNow" carries one byte, chunk key "SendNow0", to the one player's
// machine only; receiving it waits for that chunk.
TEST_F(NetExchangeTest, TheStartSignalIsOneByteUnderSendNow) {
    HostStarted({2, 3});
    EXPECT_EQ(SendStartSignal(2, 100), 0);
    // Without this check the loop below would pass even if nothing had been sent.
    ASSERT_FALSE(NetHubSends().empty());
    for (const NetHubSent &s : NetHubSends()) {
        const Sent m = Parse(s);
        EXPECT_EQ(m.tag, "SendNow0");
        // Player 2 is the machine with id 3.
        EXPECT_EQ(m.to, 3u);
        EXPECT_EQ(m.payload, std::vector<u8>({1}));
    }
    // Nothing from player 1 is waiting yet, so the receive runs out of time and fails.
    EXPECT_EQ(ReceiveStartSignal(1, 10), -1);
    const u8 one = 1;
    InjectFrom(1, 2, "SendNow0", &one, 1);
    EXPECT_EQ(ReceiveStartSignal(1, 10), 0);
}

// What the exchange stored reads back: the settings (through their checksum)
// and the set-up, or the default set-up where the player has none; a damaged,
// missing or out-of-range file changes nothing.
TEST_F(NetExchangeTest, StoredPlayerFilesReadBack) {
    NetPlayerRecord r[2] = {Record("Host", 1, 640), Record("Ann", 5, 800)};
    ASSERT_EQ(SaveNetPlayerConfigs("", r, 2), 0);
    NetPlayerRecord back{};
    ASSERT_EQ(LoadNetPlayerConfig("", &back, 1), 0);
    // Everything the file holds, from the field after the checksum.
    const size_t from = offsetof(GameConfigRecord, Metreometers);
    // The comparison stops before TrailingZeros and leaves out the checksum, which Record does not
    // work out; the checksum read back is tested on its own below.
    EXPECT_EQ(memcmp((const u8 *)&back.config + from, (const u8 *)&r[1].config + from,
                     offsetof(GameConfigRecord, TrailingZeros) - from),
              0);
    EXPECT_EQ(back.config.CheckSum, GameConfigCrc(&back.config));
    EXPECT_EQ(back.setup.Fuel, 15);
    GameConfigRecord settings{};
    ASSERT_EQ(LoadNetPlayerSettings("", &settings, 0), 0);
    EXPECT_STREQ(settings.HumanPlayerName1, "Host");

    std::filesystem::remove(dir + "/Ncarset.cs1");
    // A missing set-up file is not a failure: the load still returns 0 and puts in the default
    // set-up.
    ASSERT_EQ(LoadNetPlayerConfig("", &back, 1), 0);
    CarSetup standard{};
    SetDefaultCarSetup(&standard);
    EXPECT_EQ(memcmp(&back.setup, &standard, sizeof standard), 0);

    std::string bytes = ReadFile("NETgame1.jfg");
    // One flipped bit is enough for the checksum to reject the file.
    bytes[100] ^= 0x40;
    WriteFile("NETgame1.jfg", bytes);
    const NetPlayerRecord kept = back;
    // Player 1's file is damaged, player 2 has none because two records were saved, and 8 is past
    // the last player number, 7.
    for (u16 player : {1, 2, 8}) {
        EXPECT_EQ(LoadNetPlayerConfig("", &back, player), -1) << player;
        EXPECT_EQ(LoadNetPlayerSettings("", &settings, player), -1) << player;
    }
    // A failed load must leave the caller's record exactly as it was.
    EXPECT_EQ(memcmp(&back, &kept, sizeof back), 0);
    EXPECT_STREQ(settings.HumanPlayerName1, "Host");
}

TEST_F(NetExchangeTest, ASetNameReplacesTheSettingsFilesNames) {
    char name[SHELL_NAME_BYTES];
    ASSERT_EQ(MakeNetConfigName("base\\", 3, name), 0);
    // The default name is built with .cfg, although the stored settings are found on disk as .jfg.
    EXPECT_STREQ(name, "base\\NETgame3.cfg");
    ASSERT_EQ(SetNetConfigName("LAN"), 0);
    ASSERT_EQ(MakeNetConfigName("base\\", 3, name), 0);
    // A name that was set gets the player number straight after it and no extension.
    EXPECT_STREQ(name, "base\\LAN3");
    NetPlayerRecord r[2] = {Record("Host", 1, 640), Record("Ann", 5, 800)};
    ASSERT_EQ(SaveNetPlayerConfigs("", r, 2), 0);
    EXPECT_TRUE(Exists("LAN1"));
    EXPECT_FALSE(Exists("NETgame1.jfg"));
    GameConfigRecord back{};
    ASSERT_EQ(LoadNetPlayerSettings("", &back, 1), 0);
    EXPECT_STREQ(back.HumanPlayerName1, "Ann");
    EXPECT_EQ(back.ScreenWidth, 800);
    // A name too long for a file name is refused and the one in force stays.
    EXPECT_EQ(SetNetConfigName(std::string(SHELL_NAME_BYTES, 'x').c_str()), -1);
    ASSERT_EQ(MakeNetConfigName("", 0, name), 0);
    EXPECT_STREQ(name, "LAN0");
    ASSERT_EQ(SetNetConfigName(""), 0);
    ASSERT_EQ(MakeNetConfigName("", 0, name), 0);
    EXPECT_STREQ(name, "NETgame0.cfg");
}

} // namespace
