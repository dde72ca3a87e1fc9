// Items of the generated menu as the screen shows them: every text fits what
// its handler passes, the track screen's shown track, the thumbnail, the lobby's
// wanted statuses and the credits.
#include <cstring>
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/network_game.h"
#include "game/track/track_list.h"
#include "tests/game/shell/d_menu/front_end_fixture.h"
#include "tools/smoke_scene.h"

namespace {

// Calls menu items through their handlers, as the screen does, and checks the text they return or
// the settings and requests they leave behind. Text and Activate send one message each to an item
// that the fixture finds by handler slot or label. Other tests draw an info menu into the
// front-end window, copy its pixels and count those that are white or that changed. The tests work
// on global records such as GameConfig, FrontEnd, NetworkGame and DMouse, so the state a check
// depends on is set just before the call.
struct FrontEndItemsTest : FrontEndTest {
    std::string Text(u16 item) {
        char out[DMENU_OUT_BYTES];
        DCallHandler(&DMenuItems[item], 0, DM_TEXT, out);
        return out;
    }
    void Activate(u16 item, i16 param) {
        char out[DMENU_OUT_BYTES];
        DCallHandler(&DMenuItems[item], param, DM_ACTIVATE, out);
    }
};

// A text that does not fit its handler is reported in the printed output, not in the result, so
// the loop drops the texts and one search at the end covers all four game types.
TEST_F(FrontEndItemsTest, EveryGeneratedTextFitsItsHandler) {
    GameConfig.TyreWear = 1;
    for (i16 type = 0; type < 4; ++type) {
        GameConfig.GameType = type;
        for (u16 i = 0; i < DNumMenuItems; ++i) {
            if (!(DMenuItems[i].flags & MF_HANDLER)) continue;
            i16 slot = DMenuItems[i].function;
            // These slots answer a text request with an error report of their own, so they have no
            // wording to check.
            if (slot == 1 || slot == 11 || slot == 21 || slot == 78 || slot == 79) continue;
            Text(i);
        }
    }
    EXPECT_EQ(Shown().find("does not match"), std::string::npos);
}

TEST_F(FrontEndItemsTest, TheTrackScreenStepsItsShownTrackAndTakesIt) {
    i16 usable = DCountUsableTracks();
    // The wrap and the steps below need two different tracks, 0 and 1.
    ASSERT_GE(usable, 2);
    DSelectTrack(0);
    u16 name = WithSlot(88), previous = WithSlot(89), next = WithSlot(90), take = WithSlot(93);
    EXPECT_EQ(Text(name), TrackList[0].RealName);
    Activate(previous, 0);
    EXPECT_EQ(FrontEnd.tracks.shownTrack, usable - 1);
    EXPECT_EQ(Text(name), TrackList[usable - 1].RealName);
    // Two steps forward from the last track: the first wraps to 0, the second reaches 1.
    Activate(next, 0);
    Activate(next, 0);
    EXPECT_EQ(FrontEnd.tracks.shownTrack, 1);
    // Browsing moves only the shown track; the chosen one stays 0 until the take item is
    // activated.
    EXPECT_EQ(GameConfig.Track, 0);
    Activate(take, 0);
    EXPECT_EQ(GameConfig.Track, 1);
    EXPECT_STREQ(GameConfig.TrackName, TrackList[1].RealName);
    // Slot 8: stops at the ends, wraps otherwise.
    u16 track = WithSlot(8);
    Activate(track, DP_UP);
    // With exactly two usable tracks, track 1 is already the last and stays; with three or more
    // the step reaches 2.
    EXPECT_EQ(GameConfig.Track, usable > 2 ? 2 : 1);
    DSelectTrack(0);
    Activate(track, DP_DOWN);
    EXPECT_EQ(GameConfig.Track, 0);
    DSelectTrack((i16)(usable - 1));
    Activate(track, 0);
    EXPECT_EQ(GameConfig.Track, 0);
}

TEST_F(FrontEndItemsTest, TheThumbnailIsTheIconsGlyphOrACaption) {
    u16 thumbnail = WithSlot(77);
    DSelectTrack(1);
    // With no track being browsed, the thumbnail follows the selected track, here 1.
    FrontEnd.tracks.shownTrack = -1;
    u16 icon = TrackList[1].Icon;
    ASSERT_EQ(icon & 0xFF, 'Q');
    // The text request itself draws the glyph, so the window is emptied first and the pixel read
    // below can only come from that call.
    ClearWindow(FrontEndWindow);
    EXPECT_EQ(Text(thumbnail), "");
    // The picture glyph's green field is drawn where the item puts it.
    RgbImage image = WindowRgb(FrontEndWindow);
    // Three bytes a pixel, 640 pixels a row: two pixels inside the item's corner at (420, 160),
    // and p[1] is its green byte.
    const u8 *p = &image.pixels[((size_t)(160 + 2) * 640 + 420 + 2) * 3];
    EXPECT_GT(p[1], 100);
    TrackList[1].Icon = 0;
    EXPECT_EQ(Text(thumbnail), "No Track Thumbnail");
    // The track list is shared, so the icon goes back once the caption has been seen.
    TrackList[1].Icon = icon;
}

TEST_F(FrontEndItemsTest, LobbyItemsAskForAStatus) {
    struct Case {
        i16 slot;
        i32 status, wanted;
    };
    for (const Case &c : {Case{64, 1, NGS_Hosting}, Case{65, 4, NGS_Joined}, Case{66, 2, NGS_Connected},
                          Case{66, 0, NGS_NoRequest}, Case{67, 1, NGS_Enquired},
                          Case{68, 2, NGS_HostedGameStarted}}) {
        NetworkGame.status = c.status;
        // Cleared for each case, so a request left by the previous slot cannot pass for this
        // one's.
        NetworkGame.wanted = NGS_NoRequest;
        Activate(WithSlot(c.slot), 0);
        EXPECT_EQ(NetworkGame.wanted, c.wanted) << c.slot;
    }
    NetworkGame.status = 0;
    NetworkGame.wanted = 0;
    char out[DMENU_OUT_BYTES];
    u16 network = DMenuItems[0].children[6];
    // Drops what was printed so far, because the enter and leave lines are compared exactly.
    Shown();
    DCallHandler(&DMenuItems[network], 0, DM_ENTER, out);
    EXPECT_EQ(NetworkGame.wanted, NGS_Connected);
    DCallHandler(&DMenuItems[network], 0, DM_LEAVE, out);
    EXPECT_EQ(Shown(), "Network menu entered\nNetwork menu exited\n");
    memset(&NetworkGame, 0, sizeof NetworkGame);
}

TEST_F(FrontEndItemsTest, TheCreditsScreenShowsItsTextPairs) {
    u16 credits = Labelled("CREDITS");
    DShowInfoMenu(credits);
    RgbImage image = WindowRgb(FrontEndWindow);
    // The first pair's lines are drawn white over the wallpaper.
    u32 white = 0;
    for (i32 y = 150; y < 175; ++y)
        for (i32 x = 200; x < 330; ++x) {
            // A pixel counts when all three channels exceed 240; more than 100 of the 130 x 25
            // region must do so.
            const u8 *p = &image.pixels[((size_t)y * 640 + x) * 3];
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    EXPECT_GT(white, 100u);
}

} // namespace

namespace {

// Pixels of a region that differ between two pictures.
u32 Differing(const RgbImage &a, const RgbImage &b, i32 x0, i32 y0, i32 x1, i32 y1) {
    u32 n = 0;
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) {
            // Both pictures must be 640 pixels wide; x1 and y1 lie just outside the region.
            size_t at = ((size_t)y * 640 + x) * 3;
            n += memcmp(&a.pixels[at], &b.pixels[at], 3) != 0;
        }
    return n;
}

TEST_F(FrontEndItemsTest, TheInfoMenuFollowsThePointerAndTheStatusMenuStaysOutOfRaces) {
    u16 game = DMenuItems[0].children[1];
    DMouse.idleCount = 0;
    DMouse.x = 600;
    DMouse.y = 400;
    DShowInfoMenu(game);
    RgbImage away = WindowRgb(FrontEndWindow);
    DMouse.x = 100;
    DMouse.y = 100;
    DShowInfoMenu(game);
    RgbImage over = WindowRgb(FrontEndWindow);
    // The info menu's lines at (20, 240) appear only with the pointer in the
    // info area; a confirmation hides them.
    EXPECT_GT(Differing(away, over, 20, 240, 180, 270), 50u);
    DConfirmShowing = true;
    DShowInfoMenu(game);
    DConfirmShowing = false;
    // The pointer is still over the info area here, so an unchanged region shows that the
    // confirmation alone hid the lines.
    EXPECT_EQ(Differing(away, WindowRgb(FrontEndWindow), 20, 240, 180, 270), 0u);
    // The status line at (20, 440): drawn outside a race, not inside one (where
    // the wallpaper is the workshop's).
    DMouse.x = 600;
    FrontEnd.inRace = 1;
    DShowInfoMenu(game);
    RgbImage inRace = WindowRgb(FrontEndWindow);
    FrontEnd.inRace = 0;
    // Gives the second picture the wallpaper of the race picture. The top 30 rows must then match,
    // which shows that the difference at the status line is text and not background.
    SetWallPaper(6);
    DShowInfoMenu(DMenuItems[0].children[3]);
    RgbImage workshop = WindowRgb(FrontEndWindow);
    EXPECT_EQ(Differing(inRace, workshop, 0, 0, 640, 30), 0u); // the same band
    EXPECT_GT(Differing(inRace, workshop, 20, 440, 120, 455), 50u);
}

} // namespace
