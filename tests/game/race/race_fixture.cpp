// Fixture of the race tests.
#include "tests/game/race/race_fixture.h"
#include <cstring>
#include <unistd.h>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/game_views.h"
#include "game/presentation/screen_fades.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "platform/host/headless/headless.h"
#include "engine/core/qmalloc.h"
#include "game/race/car_control.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_splines.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

void RaceTest::SetUp() {
    QenTest::SetUp();
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    ASSERT_EQ(OpenQuietSystem(), 0);
    ASSERT_TRUE(CopyGeneratedDataSet(dir));
    HeadlessClearConsole();
    // The race's frame words as the program starts (a race run earlier in the
    // process leaves its user car, its window and its clocks).
    ResetRaceState();
    strcpy(BasePath, ".\\");
    memset(&GameCfg, 0, sizeof GameCfg);
    GameConfig = GeneratedGameConfig();
    GlobalInfo = GeneratedGlobalInfo();
    ResetRandom();
    // No fade left running by an earlier race and no hashed blocks of an
    // earlier session: a race opens so.
    ResetFades();
    ClearRaceStateBlocks();
    // The game's views as the program starts: a race loaded earlier leaves
    // its views file's flags, which choose the cars' views.
    memset(GameViews, 0, sizeof GameViews);
    HandlingSwitch = 0;
    NumCars = 0;
    GridStartMode = 2;
    SplitScreen = NetworkRace = HumanCarsOnly = 0;
    ChaseTargetCar = 0;
    // The players' set-ups as the race event makes them (the defaults, then
    // each local player's racing copy, which the data set does not have): a
    // human car is never opened with an all-zero set-up, which no program makes.
    memset(PlayerSetUps, 0, sizeof PlayerSetUps);
    // No current track (a race run earlier in the process read the list), so
    // opening cars reads no track set-up file unless a test asks.
    memset(TrackList, 0, sizeof TrackList);
    // Nor its records: a race run earlier leaves its track's information, whose
    // grid side and width place the grid.
    memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
    memset(&CurrentTrackInformation, 0, sizeof CurrentTrackInformation);
    LoadPlayerCarSetups();
    HeadlessClearConsole();
}

void RaceTest::TearDown() {
    // As the race's unloading leaves them: the blocks a session registered
    // would be hashed again by the next race, and a session's end fades.
    ClearRaceStateBlocks();
    ResetFades();
    CloseCars();
    CloseTrackSplines();
    ReleaseTrackSections();
    memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
    memset(&CurrentTrackInformation, 0, sizeof CurrentTrackInformation);
    CloseChimneySmoke();
    if (SystemFlags & SF_3D_OPEN) Close3d(0);
    QenTest::TearDown();
    HeadlessSetStarvedHandler(nullptr);
}

std::string RaceTest::Shown() {
    std::string text = HeadlessConsoleText();
    HeadlessClearConsole();
    return text;
}

void RaceTest::OpenCarWorld() {
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"), 0);
    i16 list = OpenObjectList();
    ASSERT_GE(list, 0);
    CurrentObjectList = (u16)list;
    LoadVehicleTextures();
    ASSERT_EQ(ReadVehicleRomObjects(), 0);
    HeadlessClearConsole();
}

void RaceTest::SetEvent(i16 vehicles, i16 humanCar, i16 raceType) {
    GameConfig.Vehicles = vehicles;
    GameConfig.RaceType = raceType;
    GameConfig.PlayerCars[8] = humanCar;
    GameConfig.PlayerCars[9] = -1;
    NumCars = vehicles;
    GridStartMode = raceType;
}

void RaceTest::OpenEvent(i16 vehicles, i16 humanCar, i16 raceType) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    SetEvent(vehicles, humanCar, raceType);
    OpenCars("", 1);
}

void RaceEchoToStderr() {
    dup2(2, 1);
    HeadlessSetEcho(true);
}

void RaceTest::UseSections(const std::vector<TrackSection> &rows) {
    ReleaseTrackSections();
    CurrentTrackInfo.NumSections = (u32)rows.size();
    TrackSections = (TrackSection *)QMalloc((u32)(rows.size() * sizeof(TrackSection)), "test sections");
    memcpy(TrackSections, rows.data(), rows.size() * sizeof(TrackSection));
}

void RaceTest::UseStraight(u32 n) {
    std::vector<TrackSection> rows(n);
    for (u32 i = 0; i < n; ++i) {
        memset(&rows[i], 0, sizeof rows[i]);
        rows[i].CentrePoint = {0, 0, (i32)(1280 * i), 0};
        rows[i].RacingPoint = rows[i].CentrePoint;
        rows[i].PitPoint = {-2000, 0, (i32)(1280 * i), 0};
    }
    UseSections(rows);
}

void RaceTest::UseGeneratedCircuit() {
    const CircuitModel c = MakeCircuit(CIRCUIT_DATA_SET_M);
    UseSections(c.sections);
    CurrentTrackInfo = c.info;
    CurrentTrackInformation = c.information;
}

void RaceTest::MakeCars(i16 count, u32 humanMask) {
    NumCars = count;
    for (i16 car = 0; car < count; ++car) {
        const u16 kind = (humanMask >> car) & 1 ? CAR_USER : CAR_AUTO;
        ASSERT_NE(AllocCarControl((u16)car, kind), nullptr);
        ClearCarControl((u16)car, kind);
        CarTable[car]->CarType = kind;
        CarTable[car]->CarIndex = (u16)car;
    }
    CarsSetUpFlag = 1;
}
