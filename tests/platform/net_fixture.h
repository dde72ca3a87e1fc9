// A machine of a network session over the in-process hub: the test plays the
// other machines, building their messages with these helpers.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "platform/host/headless/headless.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

class NetTest : public QenTest {
  public:
    void SetUp() override {
        QenTest::SetUp();
        NetHubReset();
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_EQ(WInitConnection(3), 0);
        HeadlessClearConsole();
    }

    // A 401 message of length payload bytes (i, i+1, ... from first).
    static std::vector<u8> Packet(u16 sender, u32 sequence, const char *tag, u32 length,
                                  u8 first = 0) {
        std::vector<u8> bytes(32 + length, 0);
        u32 type = NETPACKET_TYPE;
        memcpy(&bytes[0], &type, 4);
        memcpy(&bytes[4], &length, 4);
        memcpy(&bytes[8], &sender, 2);
        memcpy(&bytes[12], &sequence, 4);
        strncpy((char *)&bytes[16], tag, 15);
        for (u32 i = 0; i < length; ++i) bytes[32 + i] = (u8)(first + i);
        return bytes;
    }

    static NetUserIdBlock UserIds(const std::vector<u32> &ids, u32 started, u32 flags = 0) {
        NetUserIdBlock b;
        memset(&b, 0, sizeof b);
        b.type = NETUSERIDS_TYPE;
        b.count = (u32)ids.size();
        b.started = started;
        b.sessionFlags = flags;
        for (size_t i = 0; i < ids.size(); ++i) {
            b.id[i] = ids[i];
            b.flags[i] = 1;
            snprintf(b.name[i], sizeof b.name[i], "Player%u", ids[i]);
        }
        return b;
    }

    static void Inject(u32 from, const std::vector<u8> &bytes) {
        NetHubInject(from, bytes.data(), (u32)bytes.size());
    }

    // This machine joins "Race" as the player of id local and the host starts
    // a game of the given ids; pipes holds the list made.
    void JoinStarted(const std::vector<u32> &ids, u32 local, u16 *pipes, u32 flags = 0) {
        NetHubListSession("Race", 1);
        NetHubSetNextId(local);
        ASSERT_EQ(WJoinGameOpen("Race", "Me", 20), 0);
        NetUserIdBlock b = UserIds(ids, 1, flags);
        NetHubInject(ids[0], &b, sizeof b);
        ASSERT_EQ(WJoinGamePoll(10), 0);
        ASSERT_EQ(WMakePipeList(pipes), 0);
        HeadlessClearConsole();
        NetHubClearSends();
    }

    static u32 PoolInUse() {
        u32 n = 0;
        for (u32 i = 0; i < NetPoolCount(); ++i) n += (u8)NetPoolBuffer(i)->tag[0] != NETBUFFER_FREE;
        return n;
    }

    std::string NetLogText() { return ReadFile("network.log"); }
};
