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
#include "game/presentation/track_files.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"
#include "game/shell/pending_shell3.h"
#include "game/shell/pending_startup.h"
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
// Module 1's format of a default driver name (one number).
constexpr u32 RIDER_NAME_FORMAT_TEXT = 6;
// The menu flags of the items a loop starts from after a race and after a
// network game.
constexpr u32 MF_RMENU_START_FLAG = 0x80, MF_LOBBY_START_FLAG = 0x400000;

struct ProgramState {
    u8 openedBefore;  // in this run: every program start shows the title slides
    u8 firstOpenDone;
    u8 fontsOpen;
    u16 port;  // the sprite port over the front-end window
};
ProgramState P = {0, 0, 0, 0xFFFF};

void PresentPass() {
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
    const char *format = ClassText(RIDER_NAME_FORMAT_TEXT);
    for (u16 k = 0; k < 24; ++k) {
        char *name = GameConfig.RiderNamesA + k * sizeof GameConfig.RiderNamesA;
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

void WriteEditedSetups() {
    for (u16 player = 0; player < 2; ++player) {
        char name[SHELL_NAME_BYTES];
        if (GetPlayerCarSetupName(CarModelType(player), TrackFileName(), name) == 0)
            WriteCarSetup(name, &FrontEnd.setups[player].setup);
    }
}

void ClosePort() {
    if (P.port != 0xFFFF) CloseSpritePort(P.port);
    P.port = 0xFFFF;
}

// The local player's place in the final standing (0 first), or 23 when absent.
i16 PlayerStanding() {
    for (i16 k = 0; k < 24; ++k)
        if (FrontEnd.championship.WhosInPosition[k] == (i16)MyCar) return k;
    return 23;
}

// After a race: the championship's bookkeeping of step 4.
bool RecordChampionshipRace() {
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
    if (c.CurrentRound >= (i16)ChampionshipRounds()) {
        DDisplayLeague();
        DShowSplash(PlayerStanding() + 1);
    }
    return true;
}

} // namespace

u16 FrontEndSpritePort() { return P.port; }

void ForgetFrontEndRun() { P = ProgramState{0, 0, 0, 0xFFFF}; }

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
        ResetNetworkGame();
        P.firstOpenDone = 1;
    } else if (!FrontEnd.inRace) {
        FENetworkClose();
    }
    P.port = OpenSpritePort(0, 0, 640, 480, FrontEndWindow);
    if (P.port == 0xFFFF) return -1;
    SetCurrentSpritePort(P.port);
    ReadGamePaths("game.cfg");
    if (!P.fontsOpen) {
        Printf("Opening FE Fonts.\n");
        OpenFrontEndFonts();
        P.fontsOpen = 1;
    }
    InitKeyNames();
    SetDefaultControls();
    WriteDefaultDriverNames();
    LoadGameConfig(FrontEndHdPath, &GameConfig);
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
    if (!FrontEnd.resultsValid.valid) GameConfig.Flags |= GCF_NO_VALID_RESULTS;
    CalcGridPositions(&FrontEnd.grid, &FrontEnd.gridValid);
    SaveGameConfig(FrontEndHdPath, &GameConfig);
    SaveChampionship(FrontEndHdPath, &FrontEnd.championship);
    WriteEditedSetups();
    ClosePort();
    return 0;
}

void EnterInGameMenu() {
    FrontEnd.inRace = 1;
    OpenFrontEnd();
    DMenuOpen();
    DMenuLoop(DFindMenuLabel("INGAMEMENU"));
    DMenuFree();
    SaveGameConfig(FrontEndHdPath, &GameConfig);
    WriteEditedSetups();
    ClosePort();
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
    bool championshipRace = false;
    if (afterRace) {
        championshipRace = RecordChampionshipRace();
        if (GameConfig.RaceType == 1 || GameConfig.RaceType == 2) DDisplayResults(GameConfig.RaceType == 1);
        if (championshipRace) DDisplayLeague();
    }
    ChampionshipRecord &c = FrontEnd.championship;
    if (c.CurrentRound < 0 || c.CurrentRound >= (i16)ChampionshipRounds()) c.CurrentRound = 0;
    // The next round's track, once the results of the last one were shown on theirs.
    if (championshipRace && c.CurrentRound > 0) GameConfig.Track = ChampionshipRoundTrack(c.CurrentRound);

    i16 start = 0;
    if (raceJustRun && networked) {
        start = DFirstMenuItemFlagged(MF_LOBBY_START_FLAG);
        LoadPreNetConfig();
        GameConfig.Multiplayer = 0;
    } else if (raceJustRun) {
        start = DFirstMenuItemFlagged(MF_RMENU_START_FLAG);
    }
    if (start < 0) start = 0;
    DMenuLoop(start);
    DMenuFree();
    SetUpDemoRace();

    const i16 result = FrontEnd.result;
    if (result == FRONT_END_RACE) {
        SetWallPaper(WALLPAPER_LOADING);
        DumpWindow(FrontEndWindow);
    } else {
        StopCdMusic();
        FENetworkClose();
    }
    CloseFrontEnd();
    return result;
}
