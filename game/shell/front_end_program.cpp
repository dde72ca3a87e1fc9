// The front end as the game's program: opened with the settings, stored
// results and championship, the title slides on the first entry, the results
// of the session just run, the menus, and closed with the grid and the files
// written for the race the menus chose.
#include "game/shell/front_end_program.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/sound.h"
#include "engine/core/timer.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/track_files.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/key_names.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/info_records.h"
#include "game/shell/results_pages.h"
#include "game/shell/structure_file.h"
#include "game/track/text_lines.h"
#include "game/track/track_list.h"
#include "platform/platform.h"

namespace {

constexpr i16 WALLPAPER_TITLE0 = 1, WALLPAPER_TITLE1 = 2, WALLPAPER_TITLE2 = 23, WALLPAPER_LOADING = 15;
// The front end's own music: CD track 2 for 343 seconds, again and again.
constexpr u16 FRONT_END_CD_TRACK = 2;
constexpr u32 FRONT_END_CD_TICKS = 34300;

struct ProgramState {
    u8 openedBefore;  // in this run: every program start shows the title slides
    u8 firstOpenDone;
};
ProgramState P;

// The wallpaper drawn again for every pass: a flipped screen shows the other
// buffer each time.
void PresentPass() {
    DDrawWallPaper();
    DumpWindow(FrontEndWindow);
    WWaitVerticalBlank();
    PlenWindowsMaintenance(0);
}

bool EscapePressed() {
    bool escape = false;
    while (KeyHit())
        if (GetKey() == SC_ESCAPE) escape = true;
    return escape;
}

// A wallpaper shown for ticks of the 100 Hz timer, or until Esc.
void ShowSlide(i16 wallpaper, u32 ticks) {
    SetWallPaper(wallpaper);
    const u32 start = ReadTimer();
    DiscardKeys();
    while (ReadTimer() - start < ticks) {
        PresentPass();
        if (EscapePressed()) return;
    }
}

void WriteDefaultDriverNames() {
    EnsureFrontTexts();
    const char *format = ClassText(FT_RIDER_NAME_FORMAT);
    for (u16 k = 0; k < 24; ++k) {
        char *name = RiderNameEntry(&GameConfig, (u32)k);
        if (FormatCheckedText(name, sizeof GameConfig.RiderNamesA, format, "d", k + 1) < 0) name[0] = 0;
    }
}

bool FrontEndFileExists(const char *name) {
    char path[SHELL_NAME_BYTES];
    return MakeShellFileName(path, "%s%s", FrontEndHdPath, name) == 0 && FileExists(path);
}

// The session that wrote results.txt: its results, or its grid in qualifying.
// A practice writes the file too, but its times are no session's results.
void LoadStoredResults() {
    if (!FrontEndFileExists("results.txt")) return;
    const i16 kind = GameConfig.RaceType;
    if (kind != 1 && kind != 2) return;
    RaceResultsRecord &record = kind == 2 ? FrontEnd.results : FrontEnd.grid;
    StoredResultsValidity &validity = kind == 2 ? FrontEnd.resultsValid : FrontEnd.gridValid;
    if (LoadRaceResults(FrontEndHdPath, &record) != 0) return;
    validity = StoredResultsValidity{kind, GameConfig.Track, (i16)SessionCars(),
                                     (i16)((GameConfig.Flags & GCF_NO_VALID_RESULTS) ? 0 : 1)};
}

// Only the local players' set-ups: a second player's copy is no one's with one
// player. Where both players edited one file (same track and model), player 1's
// is written last and is the one the file keeps.
void WriteEditedSetups() {
    if (GameConfig.Players > 1) UpdateActiveCarSetup(1, 1);
    UpdateActiveCarSetup(0, 1);
}

// The first item with any of the flags, or -1.
i16 FirstItemFlagged(u32 flags) {
    for (u16 k = 0; DMenuItems && k < DNumMenuItems; ++k)
        if (DMenuItems[k].flags & flags) return (i16)k;
    return -1;
}

// The local player's place in the final standing (0 first), or 23 when absent.
i16 PlayerStanding() {
    for (i16 k = 0; k < 24; ++k)
        if (FrontEnd.championship.WhosInPosition[k] == DPlayerCar(0)) return k;
    return 23;
}

// After a race: the championship's bookkeeping of step 4. A championship
// race sets over when it was the last round.
bool RecordChampionshipRace(bool *over) {
    *over = false;
    ChampionshipRecord &c = FrontEnd.championship;
    const bool championship = GameConfig.GameType == 3;
    if (GameConfig.RaceType == 1 && championship) c.Flags &= ~1u;
    if (GameConfig.RaceType != 2) return false;
    GameConfig.Flags &= ~(u32)GCF_QUALIFYING;
    if (!championship || !(c.Flags & 1) || (GameConfig.Flags & GCF_NO_VALID_RESULTS)) return false;
    // A round the file put outside the championship is no round to add or
    // finish: the round is then started again.
    if (c.CurrentRound < 0 || c.CurrentRound >= (i16)ChampionshipRounds()) return false;
    AddRaceToChampionship(&FrontEnd.results, &c);
    c.Flags &= ~3u;
    ++c.CurrentRound;
    *over = c.CurrentRound >= (i16)ChampionshipRounds();
    return true;
}

} // namespace

void ForgetFrontEndRun() { P = ProgramState{}; }

void ShowTitleSlides() {
    const bool third = FrontEndFileExists("d\\bfs\\title2.bif");
    const u32 ticks = third ? 400 : 600;
    ShowSlide(WALLPAPER_TITLE0, ticks);
    ShowSlide(WALLPAPER_TITLE1, ticks);
    if (third) ShowSlide(WALLPAPER_TITLE2, ticks);
}

void DShowSplash(i16 position) {
    SetWallPaper(position == 1 ? 21 : position == 2 ? 20 : position == 3 ? 19 : 17);
    DiscardKeys();
    for (;;) {
        PresentPass();
        if (KeyHit()) {
            GetKey();
            return;
        }
    }
}

i16 OpenFrontEnd() {
    if (!P.firstOpenDone) {
        if (Font4x7 == 0xFFFF) Font4x7 = LoadLocalFont("font4x7.fff");
        ReadTrackList();
        FrontEnd.tracks.usableTracks = DCountUsableTracks();
        ResetNetworkGame();
        P.firstOpenDone = 1;
    } else if (!FrontEnd.inRace) {
        FENetworkClose();
    }
    if (DOpenMenuScreen() != 0) return -1;
    ReadGamePaths("game.cfg");
    if (DFont(DF_TEXT) == 0xFFFF) {
        Printf("Opening FE Fonts.\n");
        if (DOpenFrontEndFonts() != 0) return -1;
    }
    InitKeyNames(UserData.Language);
    SetDefaultControls();
    WriteDefaultDriverNames();
    LoadGameConfig(FrontEndHdPath, &GameConfig);
    KeepListedTrack(FrontEndHdPath, &GameConfig);
    DSelectTrack(GameConfig.Track);
    StoreJoystickCalibration();
    LoadBestLaps();
    if (FrontEndFileExists("champion.txt")) LoadChampionship(FrontEndHdPath, &FrontEnd.championship);
    LoadStoredResults();
    if (P.openedBefore)
        GameConfig.Flags |= GCF_FRONT_END_OPENED;
    else
        GameConfig.Flags &= ~(u32)GCF_FRONT_END_OPENED;
    P.openedBefore = 1;
    return 0;
}

i16 CloseFrontEnd() {
    // The race the menus start gathers its own results (the race loader sets
    // the bit again when it cannot run); otherwise the front end's own tell
    // whether any are valid.
    if (FrontEnd.result == FRONT_END_RACE)
        GameConfig.Flags &= ~(u32)GCF_NO_VALID_RESULTS;
    else if (!FrontEnd.resultsValid.valid)
        GameConfig.Flags |= GCF_NO_VALID_RESULTS;
    CalcGridPositions(&FrontEnd.grid, &FrontEnd.gridValid);
    SaveGameConfig(FrontEndHdPath, &GameConfig);
    SaveChampionship(FrontEndHdPath, &FrontEnd.championship);
    WriteEditedSetups();
    DCloseMenuScreen();
    return 0;
}

void EnterInGameMenu() {
    FrontEnd.inRace = 1;
    OpenFrontEnd();
    DMenuOpen();
    const i16 start = DFindMenuLabel("INGAMEMENU");
    DMenuLoop((u16)(start < 0 ? 0 : start));
    DMenuFree();
    SaveGameConfig(FrontEndHdPath, &GameConfig);
    WriteEditedSetups();
    DCloseMenuScreen();
    FrontEnd.inRace = 0;
}

i16 RunFrontEnd() {
    FrontEnd.inRace = 0;
    FrontEnd.result = FRONT_END_LEAVE;
    FrontEnd.quit = 0;
    if (OpenFrontEnd() != 0) Error(ERR_FATAL, EC_WINDOWS, "Can't open window!");
    bool raceJustRun = false;
    if (!(GameConfig.Flags & GCF_FRONT_END_OPENED) || (GameConfig.Flags & GCF_DEMO_RUN)) {
        PlayCDTracks(3, 4);
        ShowTitleSlides();
        // Without a sound device the CD never answers 1: nothing to wait for.
        DiscardKeys();
        while (IsCDPlaying() == 1 && !KeyDown(SC_ESCAPE)) PresentPass();
        // The Esc that cut the last slide or the wait is no press for the menus.
        while (KeyDown(SC_ESCAPE)) PresentPass();
        PlayCdTrackTimed(FRONT_END_CD_TRACK, FRONT_END_CD_TICKS, FRONT_END_CD_TRACK, FRONT_END_CD_TICKS);
    } else {
        if (CdMusicTrack() == 0)
            PlayCdTrackTimed(FRONT_END_CD_TRACK, FRONT_END_CD_TICKS, FRONT_END_CD_TRACK, FRONT_END_CD_TICKS);
        raceJustRun = true;
    }
    DMenuOpen();
    GameConfig.RandomSeed = ReadTimer();

    const bool networked = GameConfig.Multiplayer != 0;
    const bool afterRace = raceJustRun && !(GameConfig.Flags & GCF_DEMO_RUN) && !networked;
    bool championshipRace = false, championshipOver = false;
    if (afterRace) {
        championshipRace = RecordChampionshipRace(&championshipOver);
        if (GameConfig.RaceType == 1 || GameConfig.RaceType == 2) DDisplayResults(GameConfig.RaceType == 1);
        // The last round's results and the final standing come before the
        // picture of the player's place, as a player reads them.
        if (championshipRace) DDisplayLeague();
        if (championshipOver) DShowSplash(PlayerStanding() + 1);
    }
    ChampionshipRecord &c = FrontEnd.championship;
    if (c.CurrentRound < 0 || c.CurrentRound >= (i16)ChampionshipRounds()) c.CurrentRound = 0;
    // The next round's track (the first after the last round), once the
    // results of the last one were shown on theirs. Its name goes with it: the
    // race event takes the track by its name.
    if (championshipRace && ChampionshipRoundTrack(c.CurrentRound) >= 0)
        DSelectTrack(ChampionshipRoundTrack(c.CurrentRound));

    i16 start = 0;
    if (raceJustRun && networked) {
        start = FirstItemFlagged(MF_LOBBYMENU);
        LoadPreNetConfig();
        GameConfig.Multiplayer = 0;
    } else if (raceJustRun) {
        start = FirstItemFlagged(MF_RMENU);
    }
    if (start < 0) start = 0;
    DMenuLoop((u16)start);
    DMenuFree();
    SetUpDemoRace();

    const i16 result = FrontEnd.result;
    // A race of a championship is one of its rounds: the bit that lets its
    // results count is set for each (recording a round clears it, and so
    // does a qualifying session), else only the first round would count.
    if (result == FRONT_END_RACE && GameConfig.GameType == 3 && GameConfig.RaceType == 2 &&
        !(GameConfig.Flags & GCF_DEMO_RUN) && GameConfig.Multiplayer == 0)
        FrontEnd.championship.Flags |= 1u;
    if (result == FRONT_END_RACE) {
        // Data read from the disc need the drive for the race.
        if (!GameCfg.AllDataLocal) StopCdMusic();
        SetWallPaper(WALLPAPER_LOADING);
        DDrawWallPaper();
        DumpWindow(FrontEndWindow);
    } else {
        StopCdMusic();
        FENetworkClose();
    }
    CloseFrontEnd();
    return result;
}
