// The whole game in-process as qen_game --front-end runs it, played by the
// generated frontend.script: the frames shown go from a title wallpaper to the
// menu's first screen, the race and the results wallpaper, each told by a pixel
// of its band; the grid the race ran is a permutation. And by the generated
// championship.script: two rounds on their tracks, each followed by its
// results and the league, the last by the picture of the place.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/front_end_program.h"
#include "game/shell/championship.h"
#include "game/shell/front_end_state.h"
#include "game/race/race_rules.h"
#include "game/shell/game_main.h"
#include "platform/host/headless/headless.h"
#include "tests/game/shell/game_fixture.h"
#include "tools/datagen/front_end_art.h"

namespace {

struct WholeGameState {
    std::vector<HeadlessScriptEvent> afterRace;  // the script's events after the throttle's release
    u32 throttleUp;
    std::vector<i32> before;  // the bands of the frames before the race, in order
    u32 stepped;
    u32 raceFrames;
    i16 grid[24];
};
WholeGameState W;

// The colour of the frame's band (0 for a buffer not drawn), or -1.
i32 Band(const HeadlessFrame &f) {
    if (f.bits != 16 || f.pixels.empty()) return -1;
    const size_t at = ((size_t)(WALLPAPER_BAND_TOP + 4) * f.width + 100) * 2;
    if (at + 1 >= f.pixels.size()) return -1;
    return f.pixels[at] | f.pixels[at + 1] << 8;
}
i32 BandOf(u32 wallpaper) { return WallpaperBandColour(wallpaper); }

// Pixels are kept only outside the race, and read before they pile up.
void RaceStarts() {
    for (const HeadlessFrame &f : HeadlessFrames()) W.before.push_back(Band(f));
    HeadlessClearFrames();
    HeadlessCapturePixels(false);
    std::copy(GameConfig.Positions, GameConfig.Positions + 24, W.grid);
}

i32 RaceFrame(bool stepped) {
    if (stepped) ++W.stepped;
    if (W.stepped < 300) return 0;
    W.raceFrames = (u32)HeadlessFrames().size();
    HeadlessClearFrames();
    HeadlessCapturePixels(true);
    // The script's steps after the race come as soon as it ends (they wait
    // for a race of 600 frames); the frames kept stay few.
    HeadlessClearScript();
    const u32 now = (u32)(HeadlessNow() / 1000);
    std::vector<HeadlessScriptEvent> rest = W.afterRace;
    for (HeadlessScriptEvent &e : rest) e.ms = now + (e.ms - W.throttleUp);
    HeadlessScriptInput(rest);
    return 1;
}

using WholeGameTest = GameTest;

TEST_F(WholeGameTest, TheScriptPlaysTitlesMenusARaceAndItsResults) {
    W = WholeGameState{};
    std::vector<HeadlessScriptEvent> events;
    ASSERT_EQ(HeadlessReadScript((dir + "/frontend.script").c_str(), &events, nullptr), 0);
    for (const HeadlessScriptEvent &e : events)
        if (e.kind == HEADLESS_SCRIPT_KEY_UP && e.scan == 30) W.throttleUp = e.ms;
    ASSERT_GT(W.throttleUp, 0u);
    for (const HeadlessScriptEvent &e : events)
        if (e.ms > W.throttleUp) W.afterRace.push_back(e);
    HeadlessScriptInput(events);
    RaceLoopStartHook = RaceStarts;
    RaceLoopHook = RaceFrame;
    HeadlessCapturePixels(true);
    ResetFrontEndState();
    ForgetFrontEndRun();
    // As GameMain runs it; the platform entry would show the window.
    OpenGame();
    HeadlessSetActive(true);
    u32 races = 0;
    memset(&EventResults, 0xFF, sizeof EventResults);
    while (RunFrontEnd() == 1) {
        PlayRaceEvent();
        ++races;
    }
    SaveConfigOnExit();
    std::vector<i32> after;
    for (const HeadlessFrame &f : HeadlessFrames()) after.push_back(Band(f));
    HeadlessCapturePixels(false);
    HeadlessClearFrames();
    CloseGame();
    RaceLoopStartHook = nullptr;

    auto runs = [](const std::vector<i32> &v) {
        std::string out;
        for (size_t k = 0; k < v.size(); ++k)
            if (k == 0 || v[k] != v[k - 1]) out += std::to_string(v[k]) + " ";
        return out;
    };
    SCOPED_TRACE("bands before the race " + runs(W.before) + "after " + runs(after));
    EXPECT_EQ(races, 1u);
    // Title slides 1 and 2, then the menus on their first item's wallpaper (0)
    // and the race tab's (7).
    auto title = std::find(W.before.begin(), W.before.end(), BandOf(1));
    ASSERT_NE(title, W.before.end());
    title = std::find(title, W.before.end(), BandOf(2));
    ASSERT_NE(title, W.before.end());
    const auto menu = std::find(title, W.before.end(), BandOf(0));
    ASSERT_NE(menu, W.before.end());
    EXPECT_NE(std::find(menu, W.before.end(), BandOf(7)), W.before.end());
    EXPECT_GT(W.raceFrames, 100u);
    // After the race the results come first.
    const auto shown = std::find_if(after.begin(), after.end(), [](i32 b) { return b > 0; });
    ASSERT_NE(shown, after.end());
    EXPECT_EQ(*shown, BandOf(5));
    std::vector<i16> slots(W.grid, W.grid + 8);
    std::sort(slots.begin(), slots.end());
    for (i16 k = 0; k < 8; ++k) EXPECT_EQ(slots[k], k);
    // The event's own record has every car's place.
    std::vector<u16> places(EventResults.position, EventResults.position + 8);
    std::sort(places.begin(), places.end());
    for (u16 k = 0; k < 8; ++k) EXPECT_EQ(places[k], k);
    EXPECT_TRUE(Exists("results.txt"));
    EXPECT_TRUE(Exists("magdemo.jfg"));
}

// The generated championship.script: two rounds, each race cut short, the
// script's steps after each race brought forward to its end.
struct ChampionshipRunState {
    std::vector<std::vector<HeadlessScriptEvent>> afterRace;  // the events after each race
    std::vector<u32> throttleUps;
    u32 races, stepped;
    std::vector<i16> tracks;              // the track of each race
    std::vector<std::vector<i32>> pages;  // the bands shown after each race, in order
};
ChampionshipRunState C;

void ChampionshipRaceStarts() {
    C.tracks.push_back(GameConfig.Track);
    C.stepped = 0;
    HeadlessClearFrames();
    HeadlessCapturePixels(false);
}

i32 ChampionshipRaceFrame(bool stepped) {
    if (stepped) ++C.stepped;
    if (C.stepped < 120) return 0;
    HeadlessClearScript();
    const u32 now = (u32)(HeadlessNow() / 1000);
    std::vector<HeadlessScriptEvent> rest = C.afterRace[C.races];
    for (HeadlessScriptEvent &e : rest) e.ms = now + (e.ms - C.throttleUps[C.races]);
    HeadlessScriptInput(rest);
    ++C.races;
    C.pages.emplace_back();
    HeadlessCapturePixels(true);
    return 1;
}

// The distinct bands of the frames shown since the last race, kept for it.
void NotePages() {
    if (C.pages.empty()) return;
    for (const HeadlessFrame &f : HeadlessFrames()) {
        const i32 b = Band(f);
        if (b > 0 && (C.pages.back().empty() || C.pages.back().back() != b)) C.pages.back().push_back(b);
    }
    HeadlessClearFrames();
}

TEST_F(WholeGameTest, TheChampionshipScriptPlaysBothRoundsWithTheirResultsAndLeague) {
    C = ChampionshipRunState{};
    std::vector<HeadlessScriptEvent> events;
    ASSERT_EQ(HeadlessReadScript((dir + "/championship.script").c_str(), &events, nullptr), 0);
    for (const HeadlessScriptEvent &e : events)
        if (e.kind == HEADLESS_SCRIPT_KEY_UP && e.scan == 30) C.throttleUps.push_back(e.ms);
    ASSERT_EQ(C.throttleUps.size(), 2u);
    C.afterRace.resize(2);
    for (const HeadlessScriptEvent &e : events)
        for (u32 k = 0; k < 2; ++k)
            if (e.ms > C.throttleUps[k] && (k == 1 || e.ms <= C.throttleUps[1])) C.afterRace[k].push_back(e);
    HeadlessScriptInput(events);
    RaceLoopStartHook = [] {
        NotePages();
        ChampionshipRaceStarts();
    };
    RaceLoopHook = ChampionshipRaceFrame;
    ResetFrontEndState();
    ForgetFrontEndRun();
    OpenGame();
    HeadlessSetActive(true);
    u32 races = 0;
    while (RunFrontEnd() == 1) {
        PlayRaceEvent();
        ++races;
    }
    NotePages();
    HeadlessCapturePixels(false);
    const ChampionshipRecord standing = FrontEnd.championship;
    CloseGame();
    RaceLoopStartHook = nullptr;
    RaceLoopHook = nullptr;

    EXPECT_EQ(races, 2u);
    // Round 1 on the first track of the list, round 2 on the second.
    EXPECT_EQ(C.tracks, (std::vector<i16>{0, 1}));
    ASSERT_EQ(C.pages.size(), 2u);
    // After each race its results, then the league table; after the last
    // one the picture of the player's place.
    const i32 results = BandOf(5), league = BandOf(3);
    ASSERT_GE(C.pages[0].size(), 2u);
    EXPECT_EQ(C.pages[0][0], results);
    EXPECT_EQ(C.pages[0][1], league);
    ASSERT_GE(C.pages[1].size(), 3u);
    EXPECT_EQ(C.pages[1][0], results);
    EXPECT_EQ(C.pages[1][1], league);
    const i32 place = C.pages[1][2];
    EXPECT_TRUE(place == BandOf(21) || place == BandOf(20) || place == BandOf(19) || place == BandOf(17));
    // Both rounds counted; the championship is back at its first round.
    EXPECT_EQ(standing.CurrentRound, 0);
    i32 points = 0, placed[2] = {0, 0};
    for (u16 car = 0; car < 24; ++car) {
        points += standing.TotalScores[car];
        for (u16 round = 0; round < 2; ++round) placed[round] += standing.RaceResults[round][car] >= 0;
    }
    EXPECT_EQ(placed[0], 8);
    EXPECT_EQ(placed[1], 8);
    EXPECT_GT(points, 19);  // more than one round's 8 + 5 + 3 + 2 + 1
    C = ChampionshipRunState{};
}

} // namespace
