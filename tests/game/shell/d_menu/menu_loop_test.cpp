// The menu loop driven by the timed input script: tabs, Esc and its
// confirmation, STARTGAME, refused leaves, auto-repeat and sliders, the idle
// pointer, the mouse range, screenshots and a started network game.
#include <cstring>
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "game/presentation/sound_effects.h"
#include "game/race/car_setup.h"
#include "game/race/race_globals.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/network_game.h"
#include "platform/host/net/host_net.h"
#include "platform/host/net/net_hub.h"
#include "platform/net_pool.h"
#include "platform/platform.h"
#include "tests/game/shell/d_menu/front_end_fixture.h"

namespace {

using MenuLoopTest = FrontEndTest;

// The tab's hit box centre as the screen draws it.
void TabCentre(u16 tab, i32 *x, i32 *y) {
    static const i16 POINTS[7][2] = {{215, 65}, {359, 66}, {502, 66}, {218, 98}, {360, 98}, {502, 98}, {97, 397}};
    *x = POINTS[tab][0] + 6;
    *y = POINTS[tab][1] + 6;
}

TEST_F(MenuLoopTest, ATabClickShowsItsScreenWithAClickAndADisabledTabDoesNothing) {
    u16 game = DMenuItems[0].children[1];
    i32 x, y;
    TabCentre(1, &x, &y);
    u32 t = Now();
    Click(t + 100, x, y);
    Key(t + 600, SC_ESCAPE);
    Key(t + 900, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_EQ(DCurrentItem(), game);
    EXPECT_TRUE(SfxIsPlaying(24));

    // A disabled tab: no change, no sound; the race screen's START ends the loop.
    StopSfx(24);
    u16 race = DMenuItems[0].children[0];
    DMenuItems[DMenuItems[0].children[6]].flags |= MF_DISABLEALWAYS;
    DShowInfoMenu(race);
    i32 sx, sy;
    u16 start = 0;
    for (u16 i = 0; i < DNumMenuItems; ++i)
        if (DMenuItems[i].flags & MF_STARTGAME) start = i;
    ASSERT_TRUE(ControlCentre(start, 0, &sx, &sy));
    TabCentre(6, &x, &y);
    t = Now();
    Click(t + 100, x, y);
    Click(t + 400, sx, sy);
    Key(t + 20000, SC_ESCAPE);
    Key(t + 20300, SC_Y);
    EXPECT_EQ(DMenuLoop(race), 1);
    EXPECT_EQ(DCurrentItem(), race);
    EXPECT_FALSE(SfxIsPlaying(24));
    EXPECT_LT(Now(), t + 1000);
}

TEST_F(MenuLoopTest, EscapeAsksAndOnlyYesLeavesButInsideARaceLeavesAtOnce) {
    u32 t = Now();
    Key(t + 100, SC_ESCAPE);
    Key(t + 300, SC_N);
    Key(t + 600, SC_ESCAPE);
    Key(t + 900, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_GE(Now(), t + 900);

    FrontEnd.inRace = 1;
    t = Now();
    Key(t + 100, SC_ESCAPE);
    Key(t + 5000, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_LT(Now(), t + 400);
}

// A tap: down and up at the same moment, between two passes of the loop.
void Tap(u32 atMs, u8 scan) {
    HeadlessScriptEvent down;
    down.ms = atMs;
    down.kind = HEADLESS_SCRIPT_KEY_DOWN;
    down.scan = scan;
    HeadlessScriptEvent up = down;
    up.kind = HEADLESS_SCRIPT_KEY_UP;
    HeadlessScriptInput({down, up});
}

// Esc tapped asks, N tapped answers no: a tap is a press, however quick. Once
// the question has gone, every frame shows the menu again, both buffers of
// the flipped window alike.
TEST_F(MenuLoopTest, TapsAnswerAndAClosedQuestionLeavesEveryFrame) {
    DMenuLoopBegin(0);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(DMenuPass(), 0);
    ASSERT_FALSE(HeadlessFrames().empty());
    const u32 menu = HeadlessFrames().back().crc;
    HeadlessClearFrames();
    const u32 t = Now();
    Tap(t + 100, SC_ESCAPE);
    Tap(t + 300, SC_N);
    Key(t + 5000, SC_N);  // only a question still open would take it
    while (Now() < t + 400) ASSERT_EQ(DMenuPass(), 0);
    EXPECT_LT(Now(), t + 1000);
    bool asked = false;
    for (const HeadlessFrame &f : HeadlessFrames()) asked |= f.crc != menu;
    EXPECT_TRUE(asked);
    HeadlessClearFrames();
    for (int k = 0; k < 4; ++k) ASSERT_EQ(DMenuPass(), 0);
    for (const HeadlessFrame &f : HeadlessFrames()) EXPECT_EQ(f.crc, menu);
    HeadlessClearScript();
}

// One press is one action: an Esc still held when the menu opens, or taken by
// the page before it (a results page ends on Esc), does not ask to quit.
TEST_F(MenuLoopTest, AnEscHeldOrTakenBeforeTheMenuDoesNotAsk) {
    HeadlessPressKey(SC_ESCAPE);
    DForgetKeys();
    u32 t = Now();
    Key(t + 5000, SC_N);  // answers a question, were one asked
    DMenuLoopBegin(0);
    for (int k = 0; k < 6; ++k) ASSERT_EQ(DMenuPass(), 0);
    EXPECT_LT(Now(), t + 1000);
    HeadlessReleaseKey(SC_ESCAPE);
    HeadlessPressKey(SC_ESCAPE);
    HeadlessReleaseKey(SC_ESCAPE);
    while (KeyHit()) GetKey();
    for (int k = 0; k < 6; ++k) ASSERT_EQ(DMenuPass(), 0);
    EXPECT_LT(Now(), t + 1000);
    HeadlessClearScript();
}

TEST_F(MenuLoopTest, ARefusingLeaveKeepsTheItem) {
    // The placeholder handler answers every message with -1, so it refuses.
    u16 game = DMenuItems[0].children[1];
    DMenuItems[game].flags |= MF_HANDLER;
    DMenuItems[game].function = 1;
    i32 x, y;
    TabCentre(2, &x, &y);
    u32 t = Now();
    Click(t + 100, x, y);
    Key(t + 600, SC_ESCAPE);
    Key(t + 900, SC_Y);
    EXPECT_EQ(DMenuLoop(game), 0);
    EXPECT_EQ(DCurrentItem(), game);
    EXPECT_NE(Shown().find("**Error : DDummyControl called\n"), std::string::npos);
}

// Holding the front wing's up button: one step on the press, then after 50
// ticks one a tick; the bar takes the mouse's offset at once.
TEST_F(MenuLoopTest, LongClicksRepeatAfterFiftyTicksAndTheSliderFollowsTheMouse) {
    u16 workshop = DMenuItems[0].children[3];
    u16 wing = 0;
    for (u16 c = 0; c < DMenuItems[workshop].childCount; ++c)
        if (DMenuItems[DMenuItems[workshop].children[c]].function == 98) wing = DMenuItems[workshop].children[c];
    ASSERT_NE(wing, 0);
    struct Case {
        u32 holdMs;
        i32 lowSteps, highSteps;
    };
    for (const Case &k : {Case{300, 1, 1}, Case{1000, 27, 33}}) {
        CarSetup *s = UpdateActiveCarSetup(0, 0);
        s->FrntWing = 0;
        DShowInfoMenu(workshop);
        i32 x, y;
        ASSERT_TRUE(ControlCentre(wing, -8, &x, &y));
        u32 t = Now();
        Hold(t + 100, x, y);
        Release(t + 120 + k.holdMs);
        Key(t + 1500 + k.holdMs, SC_ESCAPE);
        Key(t + 1800 + k.holdMs, SC_Y);
        EXPECT_EQ(DMenuLoop(workshop), 0);
        i32 steps = s->FrntWing / 163;
        EXPECT_GE(steps, k.lowSteps) << k.holdMs;
        EXPECT_LE(steps, k.highSteps) << k.holdMs;
        EXPECT_EQ(s->FrntWing % 163, 0);
    }
    CarSetup *s = UpdateActiveCarSetup(0, 0);
    DShowInfoMenu(workshop);
    const DActiveControl *bar = nullptr;
    for (u16 i = 0; i < DActiveControlCount(); ++i)
        if (DActiveControlAt(i)->item == wing && DActiveControlAt(i)->param == -9) bar = DActiveControlAt(i);
    ASSERT_NE(bar, nullptr);
    u32 t = Now();
    Hold(t + 100, bar->x0 + 37, (bar->y0 + bar->y1) / 2);
    Release(t + 200);
    Key(t + 500, SC_ESCAPE);
    Key(t + 800, SC_Y);
    EXPECT_EQ(DMenuLoop(workshop), 0);
    EXPECT_EQ(s->FrntWing, 37 * 163);
}

TEST_F(MenuLoopTest, AnIdlePointerHighlightsNothingUntilItMoves) {
    i32 x, y;
    TabCentre(2, &x, &y);
    struct Case {
        u32 waitMs;
        bool idle;
    };
    for (const Case &k : {Case{3000, false}, Case{8000, true}}) {
        u32 t = Now();
        Move(t + 100, x, y);
        Key(t + 100 + k.waitMs, SC_ESCAPE);
        Key(t + 300 + k.waitMs, SC_Y);
        EXPECT_EQ(DMenuLoop(0), 0);
        EXPECT_EQ(DMouseIdle(), k.idle) << k.waitMs;
        EXPECT_EQ(DMenuChildAt(), k.idle ? -1 : 2) << k.waitMs;
        // Moving away and back wakes it.
        Move(Now() + 10, x + 1, y);
    }
}

TEST_F(MenuLoopTest, AMoveOutOfRangeIsDroppedOnItsAxisOnly) {
    u32 t = Now();
    HeadlessScriptEvent e;
    e.ms = t + 100;
    e.kind = HEADLESS_SCRIPT_MOUSE;
    e.x = 400;
    e.y = 10;
    HeadlessScriptInput({e});
    e.ms = t + 200;
    e.x = -300;
    e.y = 300;
    HeadlessScriptInput({e});
    Key(t + 400, SC_ESCAPE);
    Key(t + 700, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_EQ(DMouse.x, 20);
    EXPECT_EQ(DMouse.y, 250);
}

TEST_F(MenuLoopTest, TheScreenshotKeySavesOncePerPress) {
    u32 t = Now();
    HeadlessScriptEvent down;
    down.ms = t + 100;
    down.kind = HEADLESS_SCRIPT_KEY_DOWN;
    down.scan = 70;
    HeadlessScriptEvent up = down;
    up.ms = t + 700;
    up.kind = HEADLESS_SCRIPT_KEY_UP;
    HeadlessScriptInput({down, up});
    Key(t + 1000, SC_ESCAPE);
    Key(t + 1300, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    std::string shown = Shown();
    size_t first = shown.find("Saved screenshot snap.raw\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(shown.find("Saved screenshot", first + 1), std::string::npos);
    EXPECT_EQ(ReadFile("snap.raw").size(), 640u * 480 * 2);
}

TEST_F(MenuLoopTest, AFullControlTableDropsTheNewControl) {
    DClearActiveControls();
    for (u16 i = 0; i < 201; ++i) RegisterActiveControlMenu(i, 0, i + 1, 1, 0, 0);
    EXPECT_EQ(DActiveControlCount(), 200);
    EXPECT_EQ(Shown(), "RegisterActiveControlMenu error: ActiveControlNum = 200\n");
}

// Nobody answers the exchange here: it is abandoned and the network closed.
// No race follows: the settings are those from before the exchange, the car
// is the one from before, and the lobby opens again and says what happened.
TEST_F(MenuLoopTest, AnAbandonedNetworkGameGoesBackToTheLobbyAsBefore) {
    GameConfig.Vehicles = 1;
    GameConfig.NetPlayers = 0;
    const u16 car = MyCar;
    NetworkGame.status = NGS_HostedGameStarted;
    NetworkGame.players = 3;
    const u32 t = Now();
    Key(t + 300, SC_ESCAPE);
    Key(t + 600, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_GE(Now(), t + 600);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("Network exchange abandoned\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("After SetUpNetworkGame NetworkGame.status=0\n"), std::string::npos) << shown;
    EXPECT_EQ(GameConfig.NetPlayers, 0);
    EXPECT_EQ(GameConfig.Vehicles, 1);
    EXPECT_EQ(GameConfig.Multiplayer, 0);
    EXPECT_EQ(MyCar, car);
    EXPECT_EQ(NetworkGame.wanted, NGS_Connected);
    EXPECT_TRUE(NetworkGameAbandonedShown());
    ResetNetworkGame();
    EXPECT_FALSE(NetworkGameAbandonedShown());
}

// The network over the in-process hub for one test, the other machines
// played by the test; the transport the program chooses comes back after it.
struct HubNetwork {
    HubNetwork() {
        WCloseNetwork();
        NetHubReset();
        WOpenNetwork();
        NetworkGame = NetworkGameRecord{};
        NetworkFirstUse = 0;
        strcpy(UserData.SessionName, "Race");
    }
    ~HubNetwork() {
        ResetNetworkGame();
        WCloseNetwork();
        HostNetSelect(nullptr);
        WOpenNetwork();
    }
};

// The lobby polls the network where it draws its status: with the pointer at
// rest it is still drawn, and polls, every pass, so a game another machine
// hosts is found without the mouse moving.
TEST_F(MenuLoopTest, TheLobbyFindsAGameWithThePointerAtRest) {
    HubNetwork hub;
    NetHubListSession("Race", 1);
    NetUserIdBlock list;
    memset(&list, 0, sizeof list);
    list.type = NETUSERIDS_TYPE;
    list.count = 1;
    list.id[0] = 1;
    list.flags[0] = 1;
    strcpy(list.name[0], "Hosty");
    NetHubInject(1, &list, sizeof list);
    const u32 t = Now();
    Key(t + 2000, SC_ESCAPE);
    Key(t + 2300, SC_Y);
    EXPECT_EQ(DMenuLoop(Labelled("NETWORK")), 0);
    EXPECT_EQ(NetworkGame.status, NGS_Enquired);
    EXPECT_EQ(LobbyRowFor(&NetworkGame)->title, FT_LOBBY_TITLE_0 + 6);
    EXPECT_EQ(LobbyRowFor(&NetworkGame)->choice[0].wanted, NGS_Joined);
    ASSERT_EQ(NetworkGame.players, 1);
    EXPECT_STREQ(NetworkGame.names[0], "Hosty");
}

// Six failed enquiries show the network off in the lobby; its Find games
// opens it again there, without leaving the tab and coming back.
TEST_F(MenuLoopTest, FindGamesWorksInTheLobbyWithTheNetworkOff) {
    HubNetwork hub;
    NetHubListSession("Race", 1);  // listed, but no host answers
    const u16 lobby = Labelled("NETWORK");
    DShowInfoMenu(lobby);
    i32 x, y;
    ASSERT_TRUE(ControlCentre(WithSlot(67), 0, &x, &y));
    const u32 t = Now();
    Click(t + 1500, x, y);
    Key(t + 1700, SC_ESCAPE);
    Key(t + 2000, SC_Y);
    EXPECT_EQ(DMenuLoop(lobby), 0);
    const std::string shown = Shown();
    const size_t off = shown.find("Calling FENetworkClose because enquire_poll_fails>5\n");
    ASSERT_NE(off, std::string::npos) << shown;
    EXPECT_NE(shown.find("EnquireGameOpen returned AOK\n", off), std::string::npos) << shown;
    EXPECT_EQ(NetworkGame.status, NGS_Enquired);
}

// The name typed in the game tab is the one the player hosts (or joins)
// under, which the other machines' lobbies list.
TEST_F(MenuLoopTest, TheNameTypedInTheGameTabIsTheNameTheLobbyHostsUnder) {
    HubNetwork hub;
    const u16 game = Labelled("GAMEMENU"), lobby = Labelled("NETWORK");
    i32 nameX, nameY, hostX, hostY, tabX, tabY;
    DShowInfoMenu(lobby);
    ASSERT_TRUE(ControlCentre(WithSlot(64), 0, &hostX, &hostY));
    DShowInfoMenu(game);
    ASSERT_TRUE(ControlCentre(WithSlot(40), 0, &nameX, &nameY));
    TabCentre(6, &tabX, &tabY);
    const u32 t = Now();
    Click(t + 100, nameX, nameY);
    for (u32 i = 0; i < 10; ++i) Key(t + 200 + 60 * i, 14);  // Backspace: the old name out
    Key(t + 900, 30);                                           // "ann"
    Key(t + 1000, 49);
    Key(t + 1100, 49);
    Key(t + 1200, SC_ENTER);
    Click(t + 1400, tabX, tabY);
    Click(t + 1700, hostX, hostY);
    Key(t + 2200, SC_ESCAPE);
    Key(t + 2500, SC_Y);
    EXPECT_EQ(DMenuLoop(game), 0);
    EXPECT_STREQ(GameConfig.HumanPlayerName1, "ann");
    EXPECT_EQ(NetworkGame.status, NGS_Hosting);
    ASSERT_EQ(NetworkGame.players, 1);
    EXPECT_STREQ(NetworkGame.names[0], "ann");
}

} // namespace

namespace {

TEST_F(MenuLoopTest, PassesAllocateNothing) {
    DMenuLoopBegin(DMenuItems[0].children[3]);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(DMenuPass(), 0);
    u32 t = Now();
    // The pointer wanders over the workshop, so every pass draws it again.
    for (int i = 0; i < 20; ++i) Move(t + 20 * i, 200 + 10 * i, 150 + 8 * i);
    u64 calls = QMallocCalls();
    for (int i = 0; i < 40; ++i) ASSERT_EQ(DMenuPass(), 0);
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(DMouse.x, 390);
}

} // namespace

namespace {

// Outside language 0 any key answers the confirmation, N meaning no.
TEST_F(MenuLoopTest, AConfirmationInAnotherLanguageTakesAnyKey) {
    UserData.Language = 1;
    u32 t = Now();
    Key(t + 100, SC_ESCAPE);
    Key(t + 300, SC_N);
    Key(t + 600, SC_ESCAPE);
    Key(t + 900, 30);
    Key(t + 20000, SC_ESCAPE);
    Key(t + 20300, SC_Y);
    EXPECT_EQ(DMenuLoop(0), 0);
    EXPECT_LT(Now(), t + 1500);
    UserData.Language = 0;
}

} // namespace
