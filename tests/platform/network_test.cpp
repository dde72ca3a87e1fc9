// The network pool's open and close, and the session and player name setters.
#include <string>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/net_pool.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

using NetworkTest = QenTest;

TEST_F(NetworkTest, PoolOpensFreeAndClosesCleanly) {
    ASSERT_EQ(OpenQuietSystem(), 0);
    EXPECT_TRUE(SystemFlags & SF_NETWORK_OPEN);
    EXPECT_EQ(NetPoolCount(), 64u); // the system opened it with the default count
    WCloseNetwork();

    // The count is read when the pool opens, so it is set while the pool is closed; the 64 seen
    // above came from the system's own open.
    NumNetworkBuffers = 5;
    ASSERT_EQ(WOpenNetwork(), 0);
    ASSERT_EQ(WOpenNetwork(), 0); // opening again does not leak the first pool
    EXPECT_TRUE(SystemFlags & SF_NETWORK_OPEN);
    ASSERT_EQ(NetPoolCount(), 5u);
    // IsQMalloced answers 0 for a live block and -1 for one already freed, as the same check after
    // the close shows.
    EXPECT_EQ(IsQMalloced(NetPoolBuffer(0)), 0);
    // The buffers share one block that starts at buffer 0: five of 288 bytes need at least 1440.
    EXPECT_GE(QMallocSize(NetPoolBuffer(0)), 5u * 288);
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ((u8)NetPoolBuffer(i)->tag[0], NETBUFFER_FREE) << i;
    EXPECT_EQ(NetPoolBuffer(5), nullptr);

    // Kept from before the close, because NetPoolBuffer(0) answers null afterwards; only the
    // address is checked, nothing is read through it.
    void *pool = NetPoolBuffer(0);
    EXPECT_EQ(WCloseNetwork(), 0);
    EXPECT_EQ(WCloseNetwork(), 0);
    EXPECT_FALSE(SystemFlags & SF_NETWORK_OPEN);
    EXPECT_EQ(IsQMalloced(pool), -1);
    EXPECT_EQ(NetPoolBuffer(0), nullptr);

    HeadlessClearConsole();
    HeadlessFail(HF_NETWORK);
    EXPECT_EQ(WOpenNetwork(), -1);
    EXPECT_EQ(HeadlessConsoleText(), "Error creating a Direct Play Interface...\n");
    // With the forced failure lifted, the refusals below come from the count alone. The largest,
    // 0x7FFFFFFF buffers of 288 bytes, would need more bytes than 32 bits can count.
    HeadlessFail(0);
    for (i32 bad : {0, -3, 0x7FFFFFFF}) {
        NumNetworkBuffers = bad;
        EXPECT_EQ(WOpenNetwork(), -1) << bad;
        EXPECT_FALSE(SystemFlags & SF_NETWORK_OPEN);
    }
}

TEST_F(NetworkTest, NamesKeepTheirLimitsAndWorkBeforeTheSystemOpens) {
    EXPECT_STREQ(NetSessionName(), "Unnamed session");
    EXPECT_STREQ(NetPlayerName(), "Unnamed player");
    EXPECT_EQ(WSetSessionName("Sunday league"), 0);
    EXPECT_EQ(WSetPlayerName("Ann"), 0);
    EXPECT_STREQ(NetSessionName(), "Sunday league");
    EXPECT_STREQ(NetPlayerName(), "Ann");

    ASSERT_EQ(OpenQuietSystem(), 0);
    // The longest name taken and the shortest refused for each setter: 63 and 64 characters for a
    // session, 17 and 18 for a player. The table keeps pointers into these strings, so they must
    // outlive it.
    std::string s63(63, 's'), s64(64, 'S'), p17(17, 'p'), p18(18, 'P');
    struct Case {
        i32 (*set)(const char *);
        const char *(*get)();
        const char *name;
        i32 result;
        const char *message;
    } cases[] = {
        {WSetSessionName, NetSessionName, nullptr, -1, "Session name NULL!\n"},
        {WSetSessionName, NetSessionName, "", -1, "Session name NULL!\n"},
        {WSetSessionName, NetSessionName, "s", 0, ""},
        {WSetSessionName, NetSessionName, s63.c_str(), 0, ""},
        {WSetSessionName, NetSessionName, s64.c_str(), -1,
         "Session name too long.  Increase MAXSESSIONNAMELENGTH.\n"},
        {WSetPlayerName, NetPlayerName, nullptr, -1, "Player name NULL!\n"},
        {WSetPlayerName, NetPlayerName, "", -1, "Player name NULL!\n"},
        {WSetPlayerName, NetPlayerName, p17.c_str(), 0, ""},
        {WSetPlayerName, NetPlayerName, p18.c_str(), -1,
         "Player name too long.  Increase MAXPLAYERNAMELENGTH.\n"},
    };
    // The order of the cases matters, since each starts from the name the last one left: the
    // refused 64 characters must leave the 63 set just before.
    for (const Case &c : cases) {
        // A copy of the text, not the getter's pointer, so that a setter writing over its storage
        // cannot change what is compared.
        std::string before = c.get();
        HeadlessClearConsole();
        EXPECT_EQ(c.set(c.name), c.result) << (c.name ? c.name : "(null)");
        EXPECT_EQ(HeadlessConsoleText(), c.message);
        // A refused name leaves the previous one in place.
        EXPECT_EQ(std::string(c.get()), c.result == 0 ? std::string(c.name) : before);
    }
}

} // namespace
