// The front end as the game's program: opening and closing with their files,
// the title slides, the championship kept across races, the results and league
// pages, and the waits that must end.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/sound.h"
#include "game/presentation/cd_music.h"
#include "game/race/race_globals.h"
#include "game/shell/championship.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/message_texts.h"
#include "game/shell/results_pages.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/shell/game_fixture.h"
#include "tools/datagen/front_end_art.h"
#include "tools/smoke_scene.h"

namespace {

std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

// The colour of a presented frame's wallpaper band, -1 for none.
i32 Band(const HeadlessFrame &f) {
    if (f.bits != 16 || f.pixels.empty()) return -1;
    const size_t at = ((size_t)(WALLPAPER_BAND_TOP + 4) * f.width + 100) * 2;
    return at + 1 < f.pixels.size() ? f.pixels[at] | f.pixels[at + 1] << 8 : -1;
}

class FrontEndProgramTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ResetFrontEndState();
        ForgetFrontEndRun();
        OpenGame();
        // The platform entry shows the window, which makes the program active.
        HeadlessSetActive(true);
        Shown();
    }
    void TearDown() override {
        HeadlessClearScript();
        CloseGame();
        ResetFrontEndState();
        ForgetFrontEndRun();
        GameTest::TearDown();
    }
    // Key presses of the scan codes, 150 ms apart from `after` ms from now.
    void Keys(const std::vector<u8> &scans, u32 after = 0) {
        std::vector<HeadlessScriptEvent> events;
        u32 ms = (u32)(HeadlessNow() / 1000) + after + 150;
        for (u8 scan : scans) {
            HeadlessScriptEvent down;
            down.ms = ms;
            down.scan = scan;
            HeadlessScriptEvent up = down;
            up.kind = HEADLESS_SCRIPT_KEY_UP;
            up.ms = ms + 50;
            events.push_back(down);
            events.push_back(up);
            ms += 150;
        }
        HeadlessScriptInput(events);
    }
    // Results of 8 cars: car k finishes in place 7 - k, all on 3 laps, one
    // second apart.
    static RaceResultsRecord EightCarResults() {
        RaceResultsRecord r{};
        for (u16 car = 0; car < 8; ++car) {
            r.FinalPositions[car] = (u16)(7 - car);
            r.TotalLaps[car] = 3;
            r.RaceFinishTime[car] = 20000 + (7 - car) * 100u;
            (&r.Times[0][0])[car * 100] = 6000 + car;
        }
        return r;
    }
    // The files a race of the given kind leaves for the front end.
    void AfterSession(i16 raceType, i16 track, i16 gameType, u32 flags = 0) {
        EditSavedConfig([&](GameConfigRecord &c) {
            c.RaceType = raceType;
            c.Track = track;
            c.GameType = gameType;
            c.Vehicles = 8;
            c.Flags = flags;
        });
        RaceResultsRecord r = EightCarResults();
        ASSERT_EQ(SaveRaceResultsFile(".\\", &r), 0);
    }
    // The keys, then Esc and Y: the menus asked to quit, and the answer.
    void ThenLeave(std::vector<u8> scans, u32 after = 0) {
        scans.push_back(SC_ESCAPE);
        scans.push_back(SC_Y);
        Keys(scans, after);
    }
    // A program that already showed the title slides once (12 s).
    void FirstEntry() {
        ThenLeave({}, 12500);
        ASSERT_EQ(RunFrontEnd(), 0);
        Shown();
    }
    // The race tab's box, then its START item (the generated menu's layout).
    void ClickStart() {
        std::vector<HeadlessScriptEvent> events;
        const u32 t = (u32)(HeadlessNow() / 1000);
        auto mouse = [&](u32 ms, i32 dx, i32 dy, u32 buttons) {
            HeadlessScriptEvent e;
            e.ms = t + ms;
            e.kind = HEADLESS_SCRIPT_MOUSE;
            e.x = dx;
            e.y = dy;
            e.buttons = buttons;
            events.push_back(e);
        };
        mouse(200, 221 - 320, 71 - 240, 0);
        mouse(220, 0, 0, 1);
        mouse(280, 0, 0, 0);
        mouse(500, 217 - 221, 313 - 71, 0);
        mouse(520, 0, 0, 1);
        mouse(580, 0, 0, 0);
        HeadlessScriptInput(events);
    }
    ChampionshipRecord SavedChampionship() {
        ChampionshipRecord c{};
        LoadChampionship(".\\", &c);
        return c;
    }
};

TEST_F(FrontEndProgramTest, ASecondOpeningKeepsBitOneAndTheFontsOpenOnce) {
    ASSERT_EQ(OpenFrontEnd(), 0);
    EXPECT_EQ(GameConfig.Flags & GCF_FRONT_END_OPENED, 0u);
    ASSERT_EQ(CloseFrontEnd(), 0);
    ASSERT_EQ(OpenFrontEnd(), 0);
    EXPECT_EQ(GameConfig.Flags & GCF_FRONT_END_OPENED, GCF_FRONT_END_OPENED);
    ASSERT_EQ(CloseFrontEnd(), 0);
    std::string shown = Shown();
    const size_t first = shown.find("Opening FE Fonts.\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(shown.find("Opening FE Fonts.\n", first + 1), std::string::npos);
}

TEST_F(FrontEndProgramTest, ClosingWithoutValidResultsWritesTheGridAndTheFiles) {
    for (const char *name : {"magdemo.jfg", "champion.txt"}) std::filesystem::remove(dir + "/" + name);
    std::filesystem::remove_all(dir + "/setups");
    std::filesystem::create_directories(dir + "/setups");
    ASSERT_EQ(OpenFrontEnd(), 0);
    GameConfig.Vehicles = 12;
    ASSERT_EQ(CloseFrontEnd(), 0);
    GameConfigRecord saved = SavedConfig();
    EXPECT_EQ(saved.Flags & GCF_NO_VALID_RESULTS, GCF_NO_VALID_RESULTS);
    EXPECT_EQ(FrontEnd.gridValid.valid, 1);
    EXPECT_EQ(FrontEnd.gridValid.cars, 12);
    std::vector<bool> seen(12);
    for (u16 car = 0; car < 12; ++car) {
        ASSERT_LT(saved.Positions[car], 12);
        seen[saved.Positions[car]] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 12);
    // The player's car, not the car numbered as its slot, starts last.
    EXPECT_EQ(saved.Positions[GameConfig.PlayerCars[MyCar]], 11);
    EXPECT_TRUE(Exists("champion.txt"));
    // No one edited a set-up: none is written, not even the defaults.
    EXPECT_FALSE(Exists("setups/racecar.0"));
}

// Players, the steering lock each local player's workshop copy is given (0:
// left as read), and the lock the shared file (track 0, model 0) then holds
// (0: the generated file, untouched).
struct SetupWriteCase {
    i16 players;
    i16 lock1, lock2;
    i16 filed;
    bool racingCopy;
};

TEST_F(FrontEndProgramTest, ClosingWritesOnlyTheSetUpsThePlayersEditedAndPlayerOneWinsAShare) {
    const SetupWriteCase cases[] = {
        {1, 0, 0, 0, false},
        {1, 1000, 0, 1000, true},
        {1, 0, 1200, 0, false},  // no second player: that copy is no one's
        {2, 1000, 0, 1000, true},   // player 2's untouched copy leaves it alone
        {2, 0, 1200, 1200, true},
        {2, 1000, 1200, 1000, true},
    };
    const std::string generated = ReadFile("setups/circuit.0");
    ASSERT_NE(generated.find("StMax="), std::string::npos);
    for (const SetupWriteCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, " << c.lock1 << ", " << c.lock2);
        WriteFile("setups/circuit.0", generated);
        std::filesystem::remove(dir + "/setups/racecar.0");
        ResetFrontEndState();
        ASSERT_EQ(OpenFrontEnd(), 0);
        GameConfig.Players = c.players;
        GameConfig.BikeSetUpTrack[0] = GameConfig.BikeSetUpTrack[1] = 0;
        ASSERT_EQ(CarModelType(0), 0);
        ASSERT_EQ(CarModelType(1), 0);
        if (c.lock1) UpdateActiveCarSetup(0, 0)->StMax = c.lock1;
        if (c.lock2) UpdateActiveCarSetup(1, 0)->StMax = c.lock2;
        ASSERT_EQ(CloseFrontEnd(), 0);
        if (c.filed == 0)
            EXPECT_EQ(ReadFile("setups/circuit.0"), generated);
        else
            EXPECT_NE(ReadFile("setups/circuit.0").find("StMax=" + std::to_string(c.filed) + "\n"),
                      std::string::npos);
        EXPECT_EQ(Exists("setups/racecar.0"), c.racingCopy);
    }
}

TEST_F(FrontEndProgramTest, AnEditAfterAnEarlierOneIsTheOneTheFileKeeps) {
    const std::string generated = ReadFile("setups/circuit.0");
    const size_t at = generated.find("StMax=");
    ASSERT_NE(at, std::string::npos);
    const std::string lock = generated.substr(at, generated.find('\n', at) + 1 - at);
    ASSERT_EQ(OpenFrontEnd(), 0);
    UpdateActiveCarSetup(0, 0)->Fuel = 40;
    ASSERT_EQ(CloseFrontEnd(), 0);
    ASSERT_EQ(OpenFrontEnd(), 0);
    ASSERT_EQ(UpdateActiveCarSetup(0, 0)->Fuel, 40);
    UpdateActiveCarSetup(0, 0)->Fuel = 55;
    ASSERT_EQ(CloseFrontEnd(), 0);
    // A third closing with nothing edited leaves the file as the second left it.
    ASSERT_EQ(OpenFrontEnd(), 0);
    ASSERT_EQ(CloseFrontEnd(), 0);
    for (const char *name : {"setups/circuit.0", "setups/racecar.0"}) {
        const std::string text = ReadFile(name);
        EXPECT_NE(text.find("Fuel=55\n"), std::string::npos) << name << ":\n" << text;
        EXPECT_NE(text.find(lock), std::string::npos) << name;
    }
}

struct StoredCase {
    i16 raceType;
    u32 flags;
    bool results, grid;
    i16 valid;
};

TEST_F(FrontEndProgramTest, ResultsTxtFillsTheRecordOfTheSessionThatWroteIt) {
    const StoredCase cases[] = {
        {2, 0, true, false, 1},
        {2, GCF_NO_VALID_RESULTS, true, false, 0},
        {1, 0, false, true, 1},
        {0, 0, false, false, 0},  // a practice refreshes nothing
    };
    for (const StoredCase &c : cases) {
        ResetFrontEndState();
        AfterSession(c.raceType, 1, 2, c.flags);
        ASSERT_EQ(OpenFrontEnd(), 0);
        const StoredResultsValidity &v = c.results ? FrontEnd.resultsValid : FrontEnd.gridValid;
        if (c.results || c.grid) {
            EXPECT_EQ(v.kind, c.raceType);
            EXPECT_EQ(v.track, 1);
            EXPECT_EQ(v.cars, 8);
            EXPECT_EQ(v.valid, c.valid) << c.raceType;
        }
        EXPECT_EQ(FrontEnd.resultsValid.valid != 0, c.results && c.valid) << c.raceType;
        EXPECT_EQ(FrontEnd.gridValid.valid != 0, c.grid && c.valid) << c.raceType;
        FrontEnd.resultsValid.valid = 1;  // keep the grid and files as they are
        ASSERT_EQ(CloseFrontEnd(), 0);
    }
}

TEST_F(FrontEndProgramTest, TheFirstEntryShowsTheSlidesAndALaterOneDoesNot) {
    const u64 start = HeadlessNow();
    ThenLeave({}, 12500);
    ASSERT_EQ(RunFrontEnd(), 0);
    // Two slides of 600 ticks of the 100 Hz timer, without a sound device to wait for.
    const u64 first = HeadlessNow() - start;
    EXPECT_GE(first, 12000000u);
    EXPECT_LT(first, 13500000u);
    EXPECT_EQ(IsCDPlaying(), -1);
    EXPECT_LE(HeadlessScriptPending(), 1u);  // the menus took Esc and Y
    EXPECT_EQ(CdMusicTrack(), 0);  // a leave stops the music
    const u64 later = HeadlessNow();
    ThenLeave({});
    ASSERT_EQ(RunFrontEnd(), 0);
    EXPECT_LT(HeadlessNow() - later, 1500000u);
}

TEST_F(FrontEndProgramTest, EscCutsEachSlideAndTitle2MakesThreeShorterOnes) {
    ASSERT_EQ(OpenFrontEnd(), 0);
    std::filesystem::remove(dir + "/d/bfs/title2.bif");
    Keys({SC_ESCAPE, SC_ESCAPE});
    u64 start = HeadlessNow();
    ShowTitleSlides();
    EXPECT_LT(HeadlessNow() - start, 1000000u);
    Keys({}, 0);
    start = HeadlessNow();
    ShowTitleSlides();
    EXPECT_GE(HeadlessNow() - start, 12000000u);
    WriteFile("d/bfs/title2.bif", "x");
    start = HeadlessNow();
    ShowTitleSlides();
    const u64 three = HeadlessNow() - start;
    EXPECT_GE(three, 12000000u);
    EXPECT_LT(three, 12500000u);
    ASSERT_EQ(CloseFrontEnd(), 0);
}

TEST_F(FrontEndProgramTest, AChampionshipRaceAddsItsRoundAndTheLastOneEndsTheChampionship) {
    FirstEntry();
    AfterSession(2, 0, 3);
    ChampionshipRecord c{};
    c.Flags = 1;
    ASSERT_EQ(SaveChampionship(".\\", &c), 0);
    ThenLeave({SC_ENTER, SC_ENTER});  // the results, the league
    ASSERT_EQ(RunFrontEnd(), 0);
    c = SavedChampionship();
    EXPECT_EQ(c.CurrentRound, 1);
    EXPECT_EQ(c.TotalScores[7], 8);
    EXPECT_EQ(c.Flags & 3, 0u);
    EXPECT_EQ(SavedConfig().Track, 1);  // the second round's track
    EXPECT_EQ(Shown().find("can not display"), std::string::npos);

    // The second and last round: its results, the final standing, then the
    // picture of the player's place (the player's car 7 won: first), round 0.
    AfterSession(2, 1, 3);
    EditSavedConfig([](GameConfigRecord &g) { g.PlayerCars[MyCar] = 7; });
    c.Flags = 1;
    ASSERT_EQ(SaveChampionship(".\\", &c), 0);
    ThenLeave({SC_ENTER, SC_ENTER, SC_SPACE});
    HeadlessClearFrames();
    HeadlessCapturePixels(true);
    ASSERT_EQ(RunFrontEnd(), 0);
    HeadlessCapturePixels(false);
    std::vector<i32> shown;
    for (const HeadlessFrame &f : HeadlessFrames()) {
        const i32 band = Band(f);
        if (band > 0 && (shown.empty() || shown.back() != band)) shown.push_back(band);
    }
    HeadlessClearFrames();
    const std::vector<i32> pages = {WallpaperBandColour(5), WallpaperBandColour(3), WallpaperBandColour(21)};
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<i32>(shown.begin(), shown.begin() + 3), pages);
    c = SavedChampionship();
    EXPECT_EQ(c.CurrentRound, 0);
    EXPECT_EQ(c.TotalScores[7], 16);
    EXPECT_LE(HeadlessScriptPending(), 1u);  // all but the last release taken
}

TEST_F(FrontEndProgramTest, QualifyingInAChampionshipClearsItsBitAndNothingIsAdded) {
    FirstEntry();
    AfterSession(1, 0, 3);
    ChampionshipRecord c{};
    c.Flags = 3;
    ASSERT_EQ(SaveChampionship(".\\", &c), 0);
    ThenLeave({SC_ENTER});  // the grid's page
    ASSERT_EQ(RunFrontEnd(), 0);
    c = SavedChampionship();
    EXPECT_EQ(c.Flags, 2u);
    EXPECT_EQ(c.CurrentRound, 0);
    EXPECT_EQ(c.TotalScores[7], 0);
}

TEST_F(FrontEndProgramTest, ARoundFromTheFileOutsideTheChampionshipAddsNothingAndBecomesZero) {
    FirstEntry();
    for (i16 round : {20, -1}) {
        AfterSession(2, 0, 3);
        ChampionshipRecord c{};
        c.Flags = 1;
        c.CurrentRound = round;
        for (i16 &s : c.TotalScores) s = 3;
        ASSERT_EQ(SaveChampionship(".\\", &c), 0);
        ThenLeave({SC_ENTER});  // the results; no league of a round that was not added
        ASSERT_EQ(RunFrontEnd(), 0);
        c = SavedChampionship();
        EXPECT_EQ(c.CurrentRound, 0) << round;
        EXPECT_EQ(c.TotalScores[7], 3) << round;
    }
}

TEST_F(FrontEndProgramTest, ANetworkGameReturnPutsBackThePreNetSettings) {
    FirstEntry();
    EditSavedConfig([](GameConfigRecord &c) { c.Multiplayer = 2; });
    ThenLeave({});
    ASSERT_EQ(RunFrontEnd(), 0);
    // The settings from before the network game are back: no longer networked.
    EXPECT_EQ(SavedConfig().Multiplayer, 0);
}

TEST_F(FrontEndProgramTest, TheCdWaitEndsWithEscWhenADevicePlays) {
    CloseGame();
    HeadlessReset();
    HeadlessSetSoundAvailable(true);
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_ENTER); });
    OpenGame();
    HeadlessSetActive(true);
    // Held through the slides and the wait.
    std::vector<HeadlessScriptEvent> events(2);
    events[0].ms = (u32)(HeadlessNow() / 1000) + 13000;
    events[0].scan = SC_ESCAPE;
    events[1] = events[0];
    events[1].ms += 300;
    events[1].kind = HEADLESS_SCRIPT_KEY_UP;
    HeadlessScriptInput(events);
    ThenLeave({}, 13500);
    ASSERT_EQ(RunFrontEnd(), 0);
    EXPECT_LE(HeadlessScriptPending(), 1u);
}

struct RowCase {
    u32 time;
    bool qualifying;
    i16 position;
    const char *text;
};

TEST_F(FrontEndProgramTest, ResultsRowsShowPlacesNamesTimesAndGaps) {
    GameConfig.Vehicles = 8;
    GameConfig.Laps = 3;
    RaceResultsRecord r = EightCarResults();
    r.RaceFinishTime[7] = 365432;  // an hour, one minute, 54.32 s
    ResultsRowText row;
    ASSERT_TRUE(DResultsRowText(&r, 0, false, &row));
    EXPECT_STREQ(row.position, "  1");
    EXPECT_EQ(std::string(row.name), std::string("  ") + DCarName(7));
    EXPECT_STREQ(row.time, "  1:00:54.32");
    r.RaceFinishTime[7] = 20000;
    ASSERT_TRUE(DResultsRowText(&r, 0, false, &row));
    EXPECT_STREQ(row.time, "  3:20.00");
    ASSERT_TRUE(DResultsRowText(&r, 2, false, &row));
    EXPECT_STREQ(row.time, " +0:02.00");
    ASSERT_TRUE(DResultsRowText(&r, 2, true, &row));
    EXPECT_STREQ(row.time, "  1:00.05");  // car 5's best lap
    char league[96];
    ChampionshipRecord c{};
    for (i16 k = 0; k < 24; ++k) c.WhosInPosition[k] = (i16)(23 - k);
    c.WhosInPosition[0] = 7;
    c.TotalScores[7] = 16;
    ASSERT_TRUE(DLeagueRowText(&c, 0, league, sizeof league));
    EXPECT_EQ(std::string(league), std::string("P 1 ") + DCarName(7) + " 16");
    EXPECT_FALSE(DLeagueRowText(&c, 8, league, sizeof league));
    LeagueRowText parts;
    ASSERT_TRUE(DLeagueRowParts(&c, 0, &parts));
    EXPECT_STREQ(parts.position, "  1");
    EXPECT_EQ(std::string(parts.name), std::string("  ") + DCarName(7));
    EXPECT_STREQ(parts.points, "  16");
    EXPECT_FALSE(DLeagueRowParts(&c, 8, &parts));
    // The local players' cars by their names: the slots hold their cars.
    GameConfig.PlayerCars[MyCar] = 5;
    GameConfig.PlayerCars[MyCar2] = 6;
    GameConfig.Players = 2;
    EXPECT_STREQ(DCarName(5), GameConfig.HumanPlayerName1);
    EXPECT_STREQ(DCarName(6), GameConfig.HumanPlayerName2);
    EXPECT_STREQ(DCarName((u16)MyCar), RiderNameEntry(&GameConfig, MyCar));
}

// The race's times as it leaves them: a car's finish clock (0 for a car never
// finished) plus 90 s for each lap the leader was short of the race's 3.
TEST_F(FrontEndProgramTest, ACarOffTheWinnersLapOrRetiredOrInARaceNeverDecidedDidNotFinish) {
    GameConfig.Vehicles = 8;
    GameConfig.Laps = 3;
    const std::string none = std::string("  ") + ClassText(FT_NO_FINISH);
    const char *no = nullptr;  // the text of no finish
    struct Case {
        const char *what;
        std::vector<u16> laps;   // by place, first to eighth
        std::vector<u32> times;
        std::vector<const char *> shown;
    } cases[] = {
        {"all on the winner's lap", {3, 3, 3, 3, 3, 3, 3, 3},
         {20000, 20100, 20200, 20300, 20400, 20500, 20600, 20700},
         {"  3:20.00", " +0:01.00", " +0:02.00", " +0:03.00", " +0:04.00", " +0:05.00", " +0:06.00", " +0:07.00"}},
        {"a car a lap down, a retired car without a lap", {3, 3, 3, 3, 3, 3, 2, 0},
         {20000, 20100, 20200, 20300, 20400, 21293, 20340, 36579},
         {"  3:20.00", " +0:01.00", " +0:02.00", " +0:03.00", " +0:04.00", " +0:12.93", no, no}},
        {"the winner took the flag, the others still running", {3, 2, 2, 2, 2, 2, 1, 1},
         {20000, 0, 0, 0, 0, 0, 0, 0}, {"  3:20.00", no, no, no, no, no, no, no}},
        {"stopped by the time limit a lap short, one retired on the lap", {2, 2, 2, 2, 1, 1, 1, 0},
         {39000, 39000, 39000, 24000, 39000, 39000, 24500, 9500},
         {"  6:30.00", " +0:00.00", " +0:00.00", no, no, no, no, no}},
        {"left from the menu before any finish", {2, 2, 1, 1, 1, 1, 1, 0},
         {9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000}, {no, no, no, no, no, no, no, no}},
        {"the only human retired before any finish", {0, 1, 1, 1, 1, 1, 1, 1},
         {22000, 18000, 18000, 18000, 18000, 18000, 18000, 18000}, {no, no, no, no, no, no, no, no}},
        {"the only human retired on the first lap", {0, 0, 0, 0, 0, 0, 0, 0},
         {27400, 27000, 27000, 27000, 27000, 27000, 27000, 27000}, {no, no, no, no, no, no, no, no}},
        {"the only human retired before any car left the grid", {0, 0, 0, 0, 0, 0, 0, 0},
         {36080, 36000, 36000, 36000, 36000, 36000, 36000, 36000}, {no, no, no, no, no, no, no, no}},
    };
    for (const Case &k : cases) {
        RaceResultsRecord r = EightCarResults();  // car 7 first, car 0 last
        for (u16 place = 0; place < 8; ++place) {
            r.RaceFinishTime[7 - place] = k.times[place];
            r.TotalLaps[7 - place] = k.laps[place];
        }
        for (i16 place = 0; place < 8; ++place) {
            ResultsRowText row;
            ASSERT_TRUE(DResultsRowText(&r, place, false, &row));
            EXPECT_EQ(row.time, k.shown[place] ? std::string(k.shown[place]) : none) << k.what << " " << place;
        }
    }
}

TEST_F(FrontEndProgramTest, InQualifyingACarWithoutALapTimeSaysSo) {
    GameConfig.Vehicles = 8;
    RaceResultsRecord grid = EightCarResults();
    (&grid.Times[0][0])[3 * 100] = 0;
    ResultsRowText gridRow;
    ASSERT_TRUE(DResultsRowText(&grid, 4, true, &gridRow));  // car 3 is fifth
    EXPECT_EQ(gridRow.time, std::string("  ") + ClassText(FT_NO_LAP_TIME));
    ASSERT_TRUE(DResultsRowText(&grid, 3, true, &gridRow));
    EXPECT_STREQ(gridRow.time, "  1:00.04");
}

TEST_F(FrontEndProgramTest, APositionNoCarHoldsLeavesItsRowEmpty) {
    GameConfig.Vehicles = 8;
    RaceResultsRecord r = EightCarResults();
    r.FinalPositions[6] = 0;  // two winners; nobody second
    r.FinalPositions[3] = 300;
    ResultsRowText row;
    EXPECT_FALSE(DResultsRowText(&r, 1, false, &row));
    EXPECT_STREQ(row.position, "");
    EXPECT_STREQ(row.name, "");
    EXPECT_FALSE(DResultsRowText(&r, 4, false, &row));
    EXPECT_NE(Shown().find("DFindCarInPosition can't find player in position 1\n"), std::string::npos);
    // The page draws around the empty rows.
    FrontEnd.results = r;
    FrontEnd.resultsValid = StoredResultsValidity{2, GameConfig.Track, 8, 1};
    ASSERT_EQ(OpenFrontEnd(), 0);
    GameConfig.Vehicles = 8;
    FrontEnd.results = r;
    FrontEnd.resultsValid = StoredResultsValidity{2, GameConfig.Track, 8, 1};
    Keys({SC_ENTER});
    DDisplayResults(0);
    ASSERT_EQ(CloseFrontEnd(), 0);
}

TEST_F(FrontEndProgramTest, PagesTurnByEightAndEndOnEscOrEnter) {
    ASSERT_EQ(OpenFrontEnd(), 0);
    Shown();
    GameConfig.Vehicles = 24;
    for (u16 car = 0; car < 24; ++car) FrontEnd.results.FinalPositions[car] = car;
    FrontEnd.resultsValid = StoredResultsValidity{2, GameConfig.Track, 24, 1};
    for (u8 end : {SC_ENTER, SC_ESCAPE}) {
        Keys({80, 80, 80, 72, end});
        DDisplayResults(0);
        EXPECT_LE(HeadlessScriptPending(), 1u);
    }
    // Stored data of another event are not shown.
    FrontEnd.resultsValid.cars = 12;
    DDisplayResults(0);
    FrontEnd.gridValid = StoredResultsValidity{1, (i16)(GameConfig.Track + 1), 24, 1};
    DDisplayResults(1);
    EXPECT_EQ(Shown(),
              "DDisplayResults can not display last race results\n"
              "DDisplayResults can not display bad grid results\n");
    ASSERT_EQ(CloseFrontEnd(), 0);
}

TEST_F(FrontEndProgramTest, StartingARaceShowsTheLoadingPictureAndReturnsOne) {
    FirstEntry();
    // A championship's second round: the race it starts counts as a round
    // (the first round's recording cleared the bit).
    EditSavedConfig([](GameConfigRecord &g) {
        g.GameType = 3;
        g.RaceType = 2;
    });
    FrontEnd.championship.CurrentRound = 1;
    FrontEnd.championship.Flags = 0;
    ClickStart();
    HeadlessClearFrames();
    HeadlessCapturePixels(true);
    EXPECT_EQ(RunFrontEnd(), 1);
    HeadlessCapturePixels(false);
    // The last frame shown is the loading picture, told by its band.
    const std::vector<HeadlessFrame> &frames = HeadlessFrames();
    ASSERT_FALSE(frames.empty());
    const HeadlessFrame &last = frames.back();
    ASSERT_EQ(last.bits, 16);
    const size_t at = ((size_t)(WALLPAPER_BAND_TOP + 4) * last.width + 100) * 2;
    ASSERT_LT(at + 1, last.pixels.size());
    EXPECT_EQ(last.pixels[at] | last.pixels[at + 1] << 8, WallpaperBandColour(15));
    // The race gathers its results: the bit of no valid results is cleared.
    EXPECT_EQ(SavedConfig().Flags & GCF_NO_VALID_RESULTS, 0u);
    EXPECT_EQ(SavedChampionship().Flags & 1, 1u);
    HeadlessClearFrames();
}

// Music from the disc stops before a race whose data are read from it (an
// install path in game.cfg); with every file local it plays on.
TEST_F(FrontEndProgramTest, StartingARaceStopsTheMusicOnlyWhenDataAreNotAllLocal) {
    FirstEntry();
    const std::string cfg = ReadFile("game.cfg");
    for (bool local : {true, false}) {
        CloseGame();
        WriteFile("game.cfg", local ? cfg : cfg + "ZInstallPath=.\\\n");
        HeadlessSetSoundAvailable(true);
        OpenGame();
        HeadlessSetActive(true);
        EXPECT_EQ(GameCfg.AllDataLocal, local ? 1 : 0);
        HeadlessClearCdCommands();
        ClickStart();
        EXPECT_EQ(RunFrontEnd(), 1) << local;
        const std::vector<std::string> &sent = HeadlessCdCommands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "stop cdaudio"), local ? 0 : 1) << local;
    }
    HeadlessSetSoundAvailable(false);
}

TEST_F(FrontEndProgramTest, TheInGameMenuStartsAtItsLabelAndLeavesOnEscAtOnce) {
    std::filesystem::remove(dir + "/magdemo.jfg");
    Keys({SC_ESCAPE});
    const u64 start = HeadlessNow();
    EnterInGameMenu();
    EXPECT_LT(HeadlessNow() - start, 1000000u);  // no question asked
    EXPECT_EQ(HeadlessScriptPending(), 1u);       // only the release left
    EXPECT_EQ(FrontEnd.inRace, 0);
    EXPECT_TRUE(Exists("magdemo.jfg"));
    ASSERT_EQ(DMenuOpen(), 0);
    const i16 label = DFindMenuLabel("INGAMEMENU");
    ASSERT_GE(label, 0);
    EXPECT_EQ(DCurrentItem(), (u16)label);
    DMenuFree();
    DCloseMenuScreen();
}

TEST_F(FrontEndProgramTest, TheFirstResultsPageOfTwentyFourCarsMatchesItsGolden) {
    // The page's title and headings, the player's car by the player's name and
    // the cars that did not finish (6th to 8th, a lap down) with a text for a gap.
    ASSERT_EQ(OpenFrontEnd(), 0);
    ASSERT_EQ(DMenuOpen(), 0);
    GameConfig.Vehicles = 24;
    GameConfig.Laps = 3;
    RaceResultsRecord r{};
    for (u16 car = 0; car < 24; ++car) {
        r.FinalPositions[car] = (u16)((car * 7) % 24);
        const bool finished = r.FinalPositions[car] < 5;
        r.TotalLaps[car] = finished ? 3 : 2;
        r.RaceFinishTime[car] = finished ? 18000 + r.FinalPositions[car] * 123u : 9000;
    }
    GameConfig.PlayerCars[MyCar] = 14;  // third
    DShowResultsMenu(&r, 0, false);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(FrontEndWindow), "results_page", Goldens()));
    DMenuFree();
    ASSERT_EQ(CloseFrontEnd(), 0);
}

TEST_F(FrontEndProgramTest, TheSplashOfAPlaceShowsItsPictureUntilAKey) {
    ASSERT_EQ(OpenFrontEnd(), 0);
    const i16 places[][2] = {{1, 21}, {2, 20}, {3, 19}, {4, 17}, {24, 17}, {0, 17}};
    for (const auto &p : places) {
        Keys({SC_SPACE});
        DShowSplash(p[0]);
        EXPECT_EQ(DWallPaperIndex(), p[1]) << p[0];
        EXPECT_LE(HeadlessScriptPending(), 1u);
    }
    ASSERT_EQ(CloseFrontEnd(), 0);
}

} // namespace
