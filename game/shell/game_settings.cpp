// The settings record: its field table, its file name and its checked load and
// save.
#include "game/shell/game_settings.h"
#include <cstddef>
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/shell/record_layout.h"
#include "game/track/track_list.h"

// Holds the game's settings record and moves it between memory and its file. One field list is
// expanded twice: into the table that the structure reader and writer follow, and into the member
// places checked against it at compile time. Loading and saving both take their path from
// MakeGameConfigName, so a special name has to be set before the first load that needs it. Both
// also rely on GameConfigCrc: a save stamps the record with it and a load compares against it. A
// change to a field in between leaves CheckSum stale until it is calculated again.
GameConfigRecord GameConfig;

// Each row gives a member's name, the bytes of one element and the number of elements:
// X(Metreometers, 4, 24) describes 96 bytes. Rows must keep the order of the members in
// GameConfigRecord. A new field needs a row here, a member there, and new values for
// GAME_CONFIG_ROWS and the byte totals asserted below.
#define GAME_CONFIG_LIST(X) \
    X(CheckSum, 4, 1) \
    X(Metreometers, 4, 24) \
    X(StopStartPenaltyLength, 4, 1) \
    X(Flags, 4, 1) \
    X(ScreenWidth, 2, 1) \
    X(ScreenHeight, 2, 1) \
    X(WindowWidth, 2, 1) \
    X(WindowHeight, 2, 1) \
    X(GameScreenResolution, 2, 2) \
    X(Players, 2, 1) \
    X(NetPlayers, 2, 1) \
    X(Positions, 2, 32) \
    X(PlayerCars, 2, 10) \
    X(ModelTypes, 2, 32) \
    X(DriverModelTypes, 2, 32) \
    X(Laps, 2, 1) \
    X(Weather, 2, 1) \
    X(Damage, 2, 1) \
    X(GravelTraps, 2, 1) \
    X(TyreWear, 2, 1) \
    X(AutoTyres, 2, 1) \
    X(Track, 2, 1) \
    X(RaceType, 2, 1) \
    X(Vehicles, 2, 1) \
    X(Multiplayer, 2, 1) \
    X(Difficulty, 2, 1) \
    X(RequiredPosition, 2, 1) \
    X(OptimisationMode, 2, 1) \
    X(GameType, 2, 1) \
    X(Keys1, 2, 8) \
    X(Keys2, 2, 8) \
    X(Controls, 2, 2) \
    X(ColourDepth, 2, 1) \
    X(GameMode, 2, 1) \
    X(DriverNumbers, 2, 24) \
    X(RiderNamesA, 1, 32) \
    X(RiderNamesB, 1, 32) \
    X(RiderNamesC, 1, 32) \
    X(RiderNamesD, 1, 32) \
    X(RiderNamesE, 1, 32) \
    X(RiderNamesF, 1, 32) \
    X(RiderNamesG, 1, 32) \
    X(RiderNamesH, 1, 32) \
    X(RiderNamesI, 1, 32) \
    X(RiderNamesJ, 1, 32) \
    X(RiderNamesK, 1, 32) \
    X(RiderNamesL, 1, 32) \
    X(RiderNamesM, 1, 32) \
    X(RiderNamesN, 1, 32) \
    X(RiderNamesO, 1, 32) \
    X(RiderNamesP, 1, 32) \
    X(RiderNamesQ, 1, 32) \
    X(RiderNamesR, 1, 32) \
    X(RiderNamesS, 1, 32) \
    X(RiderNamesT, 1, 32) \
    X(RiderNamesU, 1, 32) \
    X(RiderNamesV, 1, 32) \
    X(RiderNamesW, 1, 32) \
    X(RiderNamesX, 1, 32) \
    X(HumanPlayerName1, 1, 32) \
    X(HumanPlayerName2, 1, 32) \
    X(HumanPlayerName3, 1, 32) \
    X(HumanPlayerName4, 1, 32) \
    X(HumanPlayerName5, 1, 32) \
    X(HumanPlayerName6, 1, 32) \
    X(HumanPlayerName7, 1, 32) \
    X(HumanPlayerName8, 1, 32) \
    X(TeamNamesA, 1, 32) \
    X(TeamNamesB, 1, 32) \
    X(TeamNamesC, 1, 32) \
    X(TeamNamesD, 1, 32) \
    X(TeamNamesE, 1, 32) \
    X(TeamNamesF, 1, 32) \
    X(TeamNamesG, 1, 32) \
    X(TeamNamesH, 1, 32) \
    X(TeamNamesI, 1, 32) \
    X(TeamNamesJ, 1, 32) \
    X(TeamNamesK, 1, 32) \
    X(TeamNamesL, 1, 32) \
    X(UserControls1, 2, 32) \
    X(UserControls2, 2, 32) \
    X(RFlagWheelie, 1, 1) \
    X(RFlagFuelConsumption, 1, 1) \
    X(RFlagLoseRearWheel, 1, 1) \
    X(RFlagEngineTemperature, 1, 1) \
    X(RFlagDamageSteer, 1, 1) \
    X(RFlagDamageFaring, 1, 1) \
    X(RFlagDamageFatal, 1, 1) \
    X(RFlagDamageRadiator, 1, 1) \
    X(TrackName, 1, 32) \
    X(ViewOffsets, 2, 8) \
    X(FaringTilt, 2, 1) \
    X(FaringTiltAy, 2, 1) \
    X(FaringDistanceWithTilt, 2, 1) \
    X(CameraSnapBack, 2, 3) \
    X(OppositionLevel, 2, 1) \
    X(OppositionSpread, 2, 1) \
    X(ViewSections, 2, 34) \
    X(NoPenaltyForJumpStarts, 1, 2) \
    X(DisqualifyForShortcuts, 1, 1) \
    X(xxxLanguage, 1, 1) \
    X(CameraView, 1, 8) \
    X(ManualGearBox, 1, 8) \
    X(RaceLine, 1, 8) \
    X(AutoBrake, 1, 8) \
    X(SteeringAssist, 1, 8) \
    X(UseHelp, 1, 8) \
    X(UseMirrors, 1, 8) \
    X(DisplayPanelStatus, 1, 8) \
    X(RFlagGearInhibit, 1, 1) \
    X(NoReplayAfterRace, 1, 1) \
    X(MaxRenderVehicles, 1, 1) \
    X(LimitRenderVehicles, 1, 1) \
    X(SaveSequence, 1, 1) \
    X(SaveScreenSequenceInterval, 1, 1) \
    X(NoPenaltyForShortcuts, 1, 1) \
    X(NoPenaltyForPitLaneSpeeding, 1, 1) \
    X(RemoveStationaryPlayersCount, 4, 1) \
    X(NoPenaltyForDangerousDriving, 1, 1) \
    X(NoSound, 1, 1) \
    X(Debug, 1, 1) \
    X(UseQenRender, 1, 1) \
    X(BikeSetUpTrack, 2, 2) \
    X(LevelOfDetail, 2, 1) \
    X(HardwareDeviceIndex, 2, 1) \
    X(Fog, 1, 1) \
    X(Haze, 1, 1) \
    X(EnableChaseModeChoice, 1, 1) \
    X(EnableBonusModeChoice, 1, 1) \
    X(RandomSeed, 4, 1) \
    X(AttractModeDelay, 4, 1) \
    X(AttractModeCarTotal, 2, 1) \
    X(AttractModeLapTotal, 2, 1) \
    X(DemoTrack, 2, 1) \
    X(SteeringLinearity, 1, 2) \
    X(ProgramHasNotRunBefore, 1, 1) \
    X(RFlagSpinOffRoad, 1, 1)

// Takes a row's three arguments but uses just the name, so the place comes from the struct and not
// from the numbers in the list.
#define GAME_CONFIG_PLACE(name, size, count) QEN_MEMBER_PLACE(GameConfigRecord, name)

// The empty row after the listed ones closes the table; the read and write calls below are given
// no row count.
constexpr FieldRow GameConfigFields[GAME_CONFIG_ROWS + 1] = {GAME_CONFIG_LIST(QEN_FIELD_ROW) FieldRow{}};
namespace {
constexpr MemberPlace GAME_CONFIG_PLACES[] = {GAME_CONFIG_LIST(GAME_CONFIG_PLACE)};
}
static_assert(RowsMatchMembers(GameConfigFields, GAME_CONFIG_PLACES));
static_assert(DescribedBytes(GameConfigFields) == 2242);
// The described bytes add up to exactly the offset of the first undescribed one, so there is no
// padding between the members. A reordering that opens a gap stops the build here.
static_assert(offsetof(GameConfigRecord, TrailingZeros) == 2242);

namespace {

// Static storage starts out zeroed, so the default file name applies until SetGameConfigName is
// called.
struct SettingsNameState {
    char name[SHELL_NAME_BYTES];  // empty: the default name
    // Kept apart from an empty name, so that a rejected name makes loads and saves fail instead of
    // sending them to the default file.
    bool tooLong;
};
SettingsNameState S;

} // namespace

// A name of exactly SHELL_NAME_BYTES characters is already too long, because the terminator needs
// a byte as well. Nothing is reported here; MakeGameConfigName does that when the path is wanted.
// Each call replaces the earlier outcome, so a name that fits clears a previous rejection.
void SetGameConfigName(const char *name) {
    S.name[0] = 0;
    S.tooLong = name && strlen(name) >= sizeof S.name;
    if (name && !S.tooLong) strcpy(S.name, name);
}

// The directory must bring its own trailing separator, since the formats join the parts directly:
// "data/" with "magdemo.cfg" set gives "data/magdemo.cfg".
i16 MakeGameConfigName(const char *directory, char *out) {
    if (S.tooLong) {
        Error(ERR_MINOR, EC_FILES, "File name too long, not used : %s...\n", directory);
        out[0] = 0;
        return -1;
    }
    if (S.name[0]) return MakeShellFileName(out, "%s%s", directory, S.name);
    return MakeShellFileName(out, "%s%sgame.cfg", directory, "OW");
}

// Starts after the four bytes of CheckSum, which cannot cover itself, and runs over the other
// 2,240.
u32 GameConfigCrc(GameConfigRecord *record) {
    // Whatever a caller left in the two bytes beyond the file must not reach the CRC.
    record->TrailingZeros[0] = record->TrailingZeros[1] = 0;
    return Crc32((const u8 *)record + 4, sizeof *record - 4);
}

// A path that cannot be built returns -1 before the record is touched or its CheckSum examined.
// After that the outcome depends on two separate tests, the read's result and the CRC of what is
// then in memory.
i16 LoadGameConfig(const char *directory, GameConfigRecord *record) {
    char name[SHELL_NAME_BYTES], twin[SHELL_NAME_BYTES];
    if (MakeGameConfigName(directory, name) != 0) return -1;
    if (BinaryTwinName(name, twin) < 0) return -1;
    // The fallback file is tried just when neither form of the settings file exists. A damaged
    // file is therefore reported and not quietly replaced by the original settings.
    if (!FileExists(name) && !FileExists(twin)) {
        if (MakeShellFileName(name, "%soriginal.jfg", directory) != 0) return -1;
        // The reports below print twin, so it has to follow the switch to the fallback file.
        strcpy(twin, name);
    }
    u8 read = ReadTextStructure(GameConfigFields, record, name);
    // Calculated even after a failed read, because the answer then tells whether the older record
    // in memory can still be used.
    bool valid = record->CheckSum == GameConfigCrc(record);
    if (read == 0 && valid) return 0;
    // A failed read leaves the record as it was: one already valid in memory is
    // kept, anything else cannot be played with.
    Error(ERR_MINOR, EC_FILES,
          FileExists(twin) ? "Settings file %s is damaged.\n" : "Settings file %s not found.\n",
          twin);
    if (!valid) Error(ERR_FATAL, EC_FILES, "Config file has been tampered with.\n");
    return -1;
}

// Copies from o into config and leaves CheckSum alone, so config needs a new one before it is next
// checked; SaveGameConfig supplies it.
void KeepOwnChoices(GameConfigRecord *config, const GameConfigRecord &o) {
    memcpy(config->Controls, o.Controls, sizeof o.Controls);
    memcpy(config->UserControls1, o.UserControls1, sizeof o.UserControls1);
    memcpy(config->UserControls2, o.UserControls2, sizeof o.UserControls2);
    memcpy(config->ViewOffsets, o.ViewOffsets, sizeof o.ViewOffsets);
    config->ScreenWidth = o.ScreenWidth;
    config->ScreenHeight = o.ScreenHeight;
    config->WindowWidth = o.WindowWidth;
    config->WindowHeight = o.WindowHeight;
    memcpy(config->GameScreenResolution, o.GameScreenResolution, sizeof o.GameScreenResolution);
    config->OptimisationMode = o.OptimisationMode;
    config->NoSound = o.NoSound;
    config->UseQenRender = o.UseQenRender;
    config->LevelOfDetail = o.LevelOfDetail;
    config->HardwareDeviceIndex = o.HardwareDeviceIndex;
    config->ColourDepth = o.ColourDepth;
    config->FaringTilt = o.FaringTilt;
    config->FaringTiltAy = o.FaringTiltAy;
    config->FaringDistanceWithTilt = o.FaringDistanceWithTilt;
    memcpy(config->CameraSnapBack, o.CameraSnapBack, sizeof o.CameraSnapBack);
    memcpy(config->ViewSections, o.ViewSections, sizeof o.ViewSections);
    config->MaxRenderVehicles = o.MaxRenderVehicles;
    config->LimitRenderVehicles = o.LimitRenderVehicles;
    config->SaveSequence = o.SaveSequence;
    config->SaveScreenSequenceInterval = o.SaveScreenSequenceInterval;
    memcpy(config->SteeringLinearity, o.SteeringLinearity, sizeof o.SteeringLinearity);
}

namespace {

// The names of drivers, players and teams lie in one run of 32-byte texts.
constexpr size_t NAMES_START = offsetof(GameConfigRecord, RiderNamesA);
// Riders, players and teams: 44 texts, the last starting 43 * 32 = 1,376 bytes after the first.
// The assertion below holds the struct to that distance, which the loop in EndSettingsTexts
// depends on.
constexpr u32 NAME_TEXTS = 24 + 8 + 12;
static_assert(offsetof(GameConfigRecord, TeamNamesL) == NAMES_START + (NAME_TEXTS - 1) * 32);

} // namespace

// Writes a zero into the last byte of each 32-byte field, so a text that filled its field loses
// its final character and shorter ones stay as they are. CheckSum is not renewed here.
void EndSettingsTexts(GameConfigRecord *config) {
    u8 *bytes = (u8 *)config;
    for (u32 k = 0; k < NAME_TEXTS; ++k) bytes[NAMES_START + k * 32 + 31] = 0;
    config->TrackName[sizeof config->TrackName - 1] = 0;
}

// Does nothing to a record whose track is listed. With an empty list the record also stays
// unchanged.
void KeepListedTrack(const char *directory, GameConfigRecord *record) {
    const i32 first = FirstListedTrack();
    // A list that names no track leaves nothing to race: every track file
    // name would be empty.
    if (first < 0) {
        Error(ERR_FATAL, EC_FILES, "Track list \"%s\" lists no track\n", TrackListPath());
        return;
    }
    if (TrackIsListed(record->Track)) return;
    char name[SHELL_NAME_BYTES], twin[SHELL_NAME_BYTES];
    // The name serves the report alone, so a failure to build it just leaves it blank and the
    // track is still replaced.
    if (MakeGameConfigName(directory, name) != 0 || BinaryTwinName(name, twin) < 0) twin[0] = 0;
    Error(ERR_MINOR, EC_FILES, "Settings file %s names track %d, which the track list lacks: track %d races\n", twin,
          (i32)record->Track, first);
    record->Track = (i16)first;
    // Track lies within the bytes the CRC covers, so without this the next check would take the
    // record for a damaged one.
    record->CheckSum = GameConfigCrc(record);
}

// The path is built first, so a name that does not fit returns -1 with the record unchanged.
i16 SaveGameConfig(const char *directory, GameConfigRecord *record) {
    char name[SHELL_NAME_BYTES];
    if (MakeGameConfigName(directory, name) != 0) return -1;
    // Must come before the write, since CheckSum is itself the first row of the table and goes
    // into the file with the rest.
    record->CheckSum = GameConfigCrc(record);
    return WriteTextStructure(GameConfigFields, record, name);
}
