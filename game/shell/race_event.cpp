// One race event: the settings reloaded, the controls and the players' set-ups
// made ready, the race run with the 4 x 7 font, and the settings saved again.
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/core/joystick.h"
#include "engine/display2d/font.h"
#include "game/presentation/hud_fonts.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/race_load.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "game/shell/screen_modes.h"
#include "game/shell/structure_file.h"
#include "game/track/text_lines.h"
#include "game/track/track_list.h"

// Runs one race between a fresh read of the settings and their saving. PlayRaceEvent loads
// GameConfig first, because the controls, the car models and the choice between local and network
// set-ups are taken from it. The controls go to LiveControls and the set-ups to PlayerSetUps
// before RunGame starts, and EventResults is the record RunGame is handed for its results.
EventResultRecord EventResults;

// Player 0 reads the slot MyCar, any other player MyCar2. A car number outside ModelTypes,
// negative ones included, counts as model 0.
i16 CarModelType(u16 player) {
    i32 car = GameConfig.PlayerCars[player == 0 ? MyCar : MyCar2];
    constexpr i32 models = sizeof GameConfig.ModelTypes / sizeof GameConfig.ModelTypes[0];
    return car >= 0 && car < models ? GameConfig.ModelTypes[car] : 0;
}

i16 GetPlayerCarSetupName(i16 model, const char *, char *out) {
    return MakeShellFileName(out, "%ssetups\\racecar.%d", FrontEndHdPath, model);
}

i16 MakeNetCarSetupName(const char *basePath, u16 player, char *out) {
    return MakeShellFileName(out, "%sNcarset.cs%d", basePath, player);
}

// The larger saved timeout wins. When that is 0, the larger of two Joy1 values plus a tenth stands
// in: 600 and 500 give 660. If that is 0 as well the answer is 1000, so the result is never 0.
i32 JoystickTimeoutSetting() {
    i32 a = UserData.JoystickTimeouts[0], b = UserData.JoystickTimeouts[1];
    i32 larger = a > b ? a : b;
    if (larger != 0) return larger;
    i32 x = UserData.Joy1[1], y = UserData.Joy1[5];
    larger = x > y ? x : y;
    larger += larger / 10;
    return larger != 0 ? larger : 1000;
}

void ApplyControlSettings() {
    // The saved calibrations become the live ones before the store copies the
    // live ones back over them.
    static_assert(sizeof JoyCalibration1 <= sizeof UserData.Joy1);
    memcpy(JoyCalibration1.Values, UserData.Joy1, sizeof JoyCalibration1);
    memcpy(JoyCalibration2.Values, UserData.Joy2, sizeof JoyCalibration2);
    StoreJoystickCalibration();
    SetJoystickTimeouts(JoystickTimeoutSetting());
    static_assert(sizeof LiveControls[0] == sizeof GameConfig.UserControls1);
    memcpy(LiveControls[0], GameConfig.UserControls1, sizeof LiveControls[0]);
    memcpy(LiveControls[1], GameConfig.UserControls2, sizeof LiveControls[1]);
}

namespace {

void LoadLocalPlayerSetUp(u16 player, u16 slot) {
    i16 model = CarModelType(player);
    char name[SHELL_NAME_BYTES];
    GetPlayerCarSetupName(model, TrackFileName(), name);
    if (player == 0)
        Printf("MYCAR = %d, model = %d, Loading %s carset up\n", MyCar, model, name);
    else
        Printf("Loading %s carset up\n", name);
    // Without a name the slot keeps the defaults the caller has just put there.
    if (name[0]) ReadCarSetup(name, &PlayerSetUps[slot]);
}

} // namespace

void LoadPlayerCarSetups() {
    if (GameConfig.Multiplayer == 0) {
        // Both local slots get defaults even with one player, and before the files are read, so
        // that a file has the last word.
        for (u16 slot : {MyCar, MyCar2}) {
            SetDefaultCarSetup(&PlayerSetUps[slot]);
            PlayerSetUps[slot].AutoGear = 1;
        }
        LoadLocalPlayerSetUp(0, MyCar);
        if (GameConfig.Players > 1) LoadLocalPlayerSetUp(1, MyCar2);
        return;
    }
    i16 players = GameConfig.NetPlayers;
    if (players > MAX_NET_PLAYERS) {
        Error(ERR_MINOR, EC_TABLES, "Too many network players, %d\n", players);
        players = MAX_NET_PLAYERS;
    }
    for (i16 i = 0; i < players; ++i) {
        SetDefaultCarSetup(&PlayerSetUps[i]);
        char name[SHELL_NAME_BYTES];
        if (MakeNetCarSetupName(BasePath, (u16)i, name) == 0) ReadCarSetup(name, &PlayerSetUps[i]);
    }
}

void PlayRaceEvent() {
    LoadGameConfig(BasePath, &GameConfig);
    ReadTrackList();
    ApplyForcedTrackName();
    KeepListedTrack(BasePath, &GameConfig);
    SetDefaultControls();
    // Has to follow SetDefaultControls, or the defaults would replace the player's saved controls.
    ApplyControlSettings();
    LoadPlayerCarSetups();
    // 0xFFFF means there is no front-end window, so the event opens a screen of its own; as a
    // depth, 0xFFFF asks for the current one. The same test closes the screen after the race.
    if (FrontEndWindow == 0xFFFF) LogOpenScreen((u16)GameConfig.ScreenWidth, (u16)GameConfig.ScreenHeight, 0xFFFF);
    u16 kept = Font4x7;
    Font4x7 = LoadLocalFont("font4x7.fff");
    RunGame(&GameConfig, nullptr, &EventResults);
    if (Font4x7 != 0xFFFF) CloseFont(Font4x7);
    Font4x7 = kept;
    if (FrontEndWindow == 0xFFFF) LogCloseScreen();
    SaveGameConfig(BasePath, &GameConfig);
}
