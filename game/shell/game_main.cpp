// The game's main routine: start-up in its fixed order, the slides around one
// race event, the demo run's settings put back, and close-down.
#include "game/shell/game_main.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/display2d/font.h"
#include "engine/display2d/iff_picture.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/slides.h"
#include "game/race/race_globals.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_program.h"
#include "game/shell/game_cfg.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/presentation/sound_effects.h"
#include "game/shell/screen_modes.h"
#include "game/shell/structure_file.h"
#include "game/track/track_graphics.h"
#include "platform/sound.h"

u16 FrontEndWindow = 0xFFFF;
u8 GamePalette[768];
i16 GamePaletteId = -1;
i16 GameShadeTable = -1;

namespace {

struct MainState {
    GameConfigRecord backup; // the settings a demo run replaced
    u8 backupTaken;
};
MainState G;

// A start that cannot go on: what opened is closed and the program ends with a
// failure code, so that whatever started it does not take it for success.
[[noreturn]] void EndFailedStart(bool systemOpen) {
    if (systemOpen) {
        Close2d();
        Close3d(0);
        CloseSystem();
    }
    exit(1);
}

// The last track the intro alternates with 0.
constexpr i16 LAST_INTRO_TRACK = 1;

} // namespace

i32 GameOpenSystem(u32 flags) { return OpenSystem(flags | OS_RGB565 | OS_RGB32); }

u16 OpenFrontEndWindow() {
    FrontEndWindow = LogOpenWindow(640, 480, 0, 0, 16);
    return FrontEndWindow;
}

void CloseFrontEndWindow() {
    if (FrontEndWindow == 0xFFFF) return;
    LogCloseWindow(FrontEndWindow);
    FrontEndWindow = 0xFFFF;
}

u16 OpenOtherPathFont(const char *name, u16 id, u16 flags) {
    char path[SHELL_NAME_BYTES];
    if (MakeShellFileName(path, "%s%s", GameCfg.OtherPath, name) != 0) return 0xFFFF;
    return OpenFont(path, id, flags);
}

u8 *LoadOtherPathLbm(const char *name, u8 *dest, u32 destSize, u16 *width, u16 *height, u16 *bits) {
    char path[SHELL_NAME_BYTES];
    if (MakeShellFileName(path, "%s%s", GameCfg.OtherPath, name) != 0) return nullptr;
    return LoadLbm(path, dest, destSize, width, height, bits);
}

void OpenGame() {
    if (GameConfig.Debug) Printf("OpenSystem()\n");
    if (GameOpenSystem(0) == -1) {
        // The console went with the failed open: the error stream takes the report.
        fputs("OpenSystem returned ERR\n", stderr);
        EndFailedStart(false);
    }
    TaggedFileKey = GAME_TAGGED_FILE_KEY;
    ReadConfigFile();
    if (GameConfig.Debug) Printf("Open2d()\n");
    Open2d("config2d.dat");
    if (GameConfig.Debug) Printf("Open3d()\n");
    Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat");
    LoadGlobalInfo(BasePath, &GlobalInfo);
    LoadLanguageInfo(BasePath, &LanguageInfo);
    LoadUserData(BasePath, &UserData);
    SetGameConfigName("magdemo.cfg");
    if (LoadGameConfig(BasePath, &GameConfig) == -1) EndFailedStart(true);
    if (ChooseStartResolution() == -1) EndFailedStart(true);
    if (ColourModeBits(GameConfig.ColourDepth) == 8) {
        Printf("SetUpRender()\n");
        SetUpRender();
    }
    MyCar = 8;
    MyCar2 = 9;
    ReadGameText();
    GameConfig.ProgramHasNotRunBefore = 0;
    ParseStartupArgs();
    SaveGameConfig(BasePath, &GameConfig);
    SetMinimumChar(14);
    InitSfx(GameConfig.NoSound == 0);
    WOpenCDAudio();
    GamePaletteId = OpenPalette(GamePalette);
    SetCurrentPalette(GamePaletteId);
    GameShadeTable = NewShadeTable();
    SetTimerFrequency(100);
    SeedGeneralRandom(ReadTimer() & 0xFFFF);
    SetTextTransparent();
    LogOpenScreen(640, 480, 16);
    OpenFrontEndWindow();
}

i32 CloseGame() {
    if (FrontEndWindow != 0xFFFF) {
        LogCloseScreen();
        CloseFrontEndWindow();
    }
    // The front end's fonts stay open for the run; its screen closes with it.
    DCloseMenuScreen();
    DCloseFrontEndFonts();
    FreeGameText();
    FreeClassText();
    if (GameShadeTable >= 0) FreeShadeTable(GameShadeTable);
    if (GamePaletteId >= 0) ClosePalette(GamePaletteId);
    GameShadeTable = GamePaletteId = -1;
    CloseAllHudFonts();
    Close2d();
    Close3d(0);
    CloseSfx();
    WStopCDAudio();
    WCloseCDAudio();
    return CloseSystem();
}

void ShowIntroSlides(u16 window) {
    ShowDemoPictures(window, 1);
    LoadGameConfig(BasePath, &GameConfig);
    strcpy(GameConfig.TrackName, "Magazine Demo");
    // Successive runs alternate the first two tracks; any other track (the front
    // end offers more) starts the alternation again.
    i32 next = GameConfig.Track + 1;
    GameConfig.Track = (i16)(next >= 0 && next <= LAST_INTRO_TRACK ? next : 0);
    SaveGameConfig(BasePath, &GameConfig);
}

void ShowOutroSlides(u16 window) {
    ShowDemoPictures(window, 0);
    GetKey();
}

void SaveConfigOnExit() {
    if (!(GameConfig.Flags & GCF_DEMO_RUN) || !G.backupTaken) return;
    GameConfig = G.backup;
    SaveGameConfig(BasePath, &GameConfig);
}

void SetUpDemoRace() {
    GameConfigRecord &c = GameConfig;
    if (!(c.Flags & GCF_DEMO_RUN)) return;
    c.DemoTrack = (i16)(c.DemoTrack + 1 >= 10 || c.DemoTrack < 0 ? 0 : c.DemoTrack + 1);
    G.backup = c;
    G.backupTaken = 1;
    c.Track = c.DemoTrack;
    c.TrackName[0] = 0;
    c.Vehicles = 12;
    c.RaceType = 2;
    c.Fog = 2;
    c.Laps = 1;
    c.Players = 1;
    c.GameType = 2;
    c.Difficulty = 4;
    SaveGameConfig(BasePath, &GameConfig);
}

void EndDemoRace() { GameConfig.Flags &= ~GCF_DEMO_RUN; }

void ForgetDemoBackup() { G = MainState(); }

u8 GameRunsFrontEnd;

i32 GameMain(u32, char **) {
    if (GameRunsFrontEnd) {
        // No intro slides: their forced track name would override the menu's track.
        OpenGame();
        while (RunFrontEnd() == 1) PlayRaceEvent();
        SaveConfigOnExit();
        CloseGame();
        return 1;
    }
    OpenGame();
    ShowIntroSlides(FrontEndWindow);
    PlayRaceEvent();
    SaveConfigOnExit();
    ShowOutroSlides(FrontEndWindow);
    CloseGame();
    return 1;
}
