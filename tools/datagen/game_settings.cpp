// The game's settings files: "game.cfg", the checksummed settings files and the
// information records, written through the shell's own writers.
#include "tools/datagen/game_settings.h"
#include <cstring>
#include <filesystem>
#include "game/shell/structure_file.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"

namespace {

// Every key at its default; the texts are shown as comments, since an empty
// value is reported as an error.
const char GAME_CFG[] = "; Game settings: installation paths, joystick zones and network values.\n"
                        "IpxResetECBS=0\n"
                        "IpxPreSendCount=1\n"
                        "IpxPostSendCount=1\n"
                        "IpxHeardSendCount=1\n"
                        "IpxDelayScaleFactor=500\n"
                        "IpxLoud=0\n"
                        "IpxDelay=10000\n"
                        "IpxTimeout=300\n"
                        "IpxSyncCheck=1\n"
                        ";HdPath=\n"
                        ";MSmackPath=\n"
                        ";SmackPath=\n"
                        ";OtherPath=\n"
                        ";CdPath=\n"
                        "SerialCount=2\n"
                        "SerialDelay=0\n"
                        "SerialWaitFor=48\n"
                        "CdAudio=1\n"
                        "OnlyUse8Mb=-1\n"
                        "IpxSlaveSend=64\n"
                        "IpxReceiptCount=4\n"
                        "playSmacks=1\n"
                        "Smacksaudio=1\n"
                        "IpxFailCount=100\n"
                        "DeadZonePercentage=5\n"
                        "EndZonePercentage=10\n"
                        ";TracksInstallPath=\n"
                        ";DInstallPath=\n"
                        ";ZInstallPath=\n"
                        ";GibbonPosture=\n";

} // namespace

bool WriteGameSettingsFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/info", ec);
    if (!WriteText(directory + "/game.cfg", GAME_CFG)) return false;
    std::string base = directory + "/";

    GameConfigRecord settings = GeneratedGameConfig();
    SetGameConfigName("magdemo.cfg");
    bool ok = SaveGameConfig(base.c_str(), &settings) == 0;
    SetGameConfigName("original.cfg");
    ok = ok && SaveGameConfig(base.c_str(), &settings) == 0;
    SetGameConfigName(nullptr);

    GlobalInfoRecord global = GeneratedGlobalInfo();
    UserDataRecord user = GeneratedUserData();
    LanguageInfoRecord languages = GeneratedLanguageInfo();
    ok = ok && WriteTextStructure(GlobalInfoFields, &global, (base + "info\\global.txt").c_str()) == 0;
    ok = ok && WriteTextStructure(UserDataFields, &user, (base + "UserData.txt").c_str()) == 0;
    ok = ok && WriteTextStructure(LanguageInfoFields, &languages,
                                  (base + "info\\language.txt").c_str()) == 0;
    return ok;
}

namespace {
DataGenerator reg("game settings", WriteGameSettingsFiles);
} // namespace

GameConfigRecord GeneratedGameConfig() {
    GameConfigRecord r;
    memset(&r, 0, sizeof r);
    r.ScreenWidth = r.WindowWidth = r.GameScreenResolution[0] = 640;
    r.ScreenHeight = r.WindowHeight = r.GameScreenResolution[1] = 480;
    r.ColourDepth = 0;
    r.UseQenRender = 1;
    r.Players = 1;
    r.Vehicles = 8;
    r.Laps = 1;
    r.RaceType = 2;
    // The demo race's difficulty: every computer car's rate is the speed
    // file's own or a shade above it, so the field laps near the lap time the
    // file names; at the lowest the cars run at 80..90% of it.
    r.Difficulty = 4;
    r.Track = 0;
    r.LevelOfDetail = 1;
    // Near cars are drawn whole; every car is drawn.
    r.LimitRenderVehicles = 4;
    r.Debug = 1;
    r.ProgramHasNotRunBefore = 1;
    for (i16 k = 0; k < 32; ++k) r.Positions[k] = k;
    // The local players drive the last cars of the grid.
    r.PlayerCars[8] = (i16)(r.Vehicles - 1);
    r.PlayerCars[9] = (i16)(r.Vehicles - 2);
    r.RandomSeed = 12345;
    // Player 1 drives with keys: comma and full stop steer, A throttle, Z
    // brake, P and L shift, M looks back, left Ctrl changes tyres.
    r.Controls[0] = 3;
    const i16 keys[8] = {51, 52, 30, 44, 25, 38, 50, 29};
    // Player 2 shares the keyboard: V and B steer, H throttle, N brake, J and
    // M shift, Enter looks back, Backspace changes tyres.
    r.Controls[1] = 3;
    const i16 keys2[8] = {47, 48, 35, 49, 36, 50, 28, 14};
    for (i16 k = 0; k < 8; ++k) {
        r.UserControls1[4 * k] = 2;  // a key, read as a button
        r.UserControls1[4 * k + 2] = keys[k];
        r.UserControls2[4 * k] = 2;
        r.UserControls2[4 * k + 2] = keys2[k];
    }
    r.CheckSum = GameConfigCrc(&r);
    return r;
}

GlobalInfoRecord GeneratedGlobalInfo() {
    GlobalInfoRecord r;
    memset(&r, 0, sizeof r);
    // The loading picture shows the race description.
    r.UseLoadingText = 1;
    // Shapes of the car class's "kx.obs".
    strcpy(r.UserPitObject, "pitboard");
    strcpy(r.GridObject, "gridmark");
    strcpy(r.CockpitBodyName, "ckbody");
    strcpy(r.CockpitWheelName0, "ckwheel0");
    strcpy(r.CockpitWheelName1, "ckwheel1");
    strcpy(r.CockpitWheelName2, "ckwheel2");
    strcpy(r.CockpitWheelName3, "ckwheel3");
    // The engine power factor the generated torque curve is tuned for.
    r.EngineTorque = 20;
    // The HUD's large message and panel fonts, under "z\\fonts\\".
    strcpy(r.FullLanguageFont1Name, "msglarge.fff");
    strcpy(r.FullLanguageFont2Name, "panlarge.fff");
    return r;
}

UserDataRecord GeneratedUserData() {
    UserDataRecord r;
    memset(&r, 0, sizeof r);
    strcpy(r.SessionName, "VeskarnNet");
    // Calibrations centred on the platform's axis range 0..65535: minimum,
    // maximum, centre band low and high, for x and then y.
    const i32 centred[8] = {0, 65535, 31768, 33768, 0, 65535, 31768, 33768};
    memcpy(r.Joy1, centred, sizeof centred);
    memcpy(r.Joy2, centred, sizeof centred);
    r.JoystickTimeouts[0] = r.JoystickTimeouts[1] = 4000;
    r.Language = 0;
    return r;
}

LanguageInfoRecord GeneratedLanguageInfo() {
    LanguageInfoRecord r;
    memset(&r, 0, sizeof r);
    strcpy(r.Languages[0].Language, "ENGLISH");
    return r;
}

GameCfgRecord GeneratedGameCfg() {
    GameCfgRecord r;
    SetGameCfgDefaults(&r);
    r.AllDataLocal = 1;
    return r;
}
