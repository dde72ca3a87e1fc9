// The game's settings record, GameConfig, kept for the whole run in a
// checksummed settings file, and the routines that load and save it.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

// Bits of GameConfigRecord.Flags.
enum : u32 {
    GCF_FRONT_END_OPENED = 0x1,
    GCF_QUALIFYING = 0x2,
    GCF_NO_VALID_RESULTS = 0x4,
    GCF_QUICK_START = 0x8,
    GCF_PRACTICE = 0x10,
    GCF_CHASE_MODE = 0x40,
    GCF_BONUS_MODE = 0x80,
    GCF_DEMO_RUN = 0x100,
};

// Members in field-table order; the file holds the 2,242 described bytes.
// CheckSum is the CRC-32 of every byte after it, the two trailing zeros included.
struct GameConfigRecord {
    u32 CheckSum;
    i32 Metreometers[24];
    i32 StopStartPenaltyLength;
    u32 Flags;
    i16 ScreenWidth;
    i16 ScreenHeight;
    i16 WindowWidth;
    i16 WindowHeight;
    i16 GameScreenResolution[2];
    i16 Players;
    i16 NetPlayers;
    i16 Positions[32];
    i16 PlayerCars[10];
    i16 ModelTypes[32];
    i16 DriverModelTypes[32];
    i16 Laps;
    i16 Weather;
    i16 Damage;
    i16 GravelTraps;
    i16 TyreWear;
    i16 AutoTyres;
    i16 Track;
    i16 RaceType;
    i16 Vehicles;
    i16 Multiplayer;
    i16 Difficulty;
    i16 RequiredPosition;
    i16 OptimisationMode;
    i16 GameType;
    i16 Keys1[8];
    i16 Keys2[8];
    i16 Controls[2];
    i16 ColourDepth;
    i16 GameMode;
    i16 DriverNumbers[24];
    char RiderNamesA[32];
    char RiderNamesB[32];
    char RiderNamesC[32];
    char RiderNamesD[32];
    char RiderNamesE[32];
    char RiderNamesF[32];
    char RiderNamesG[32];
    char RiderNamesH[32];
    char RiderNamesI[32];
    char RiderNamesJ[32];
    char RiderNamesK[32];
    char RiderNamesL[32];
    char RiderNamesM[32];
    char RiderNamesN[32];
    char RiderNamesO[32];
    char RiderNamesP[32];
    char RiderNamesQ[32];
    char RiderNamesR[32];
    char RiderNamesS[32];
    char RiderNamesT[32];
    char RiderNamesU[32];
    char RiderNamesV[32];
    char RiderNamesW[32];
    char RiderNamesX[32];
    char HumanPlayerName1[32];
    char HumanPlayerName2[32];
    char HumanPlayerName3[32];
    char HumanPlayerName4[32];
    char HumanPlayerName5[32];
    char HumanPlayerName6[32];
    char HumanPlayerName7[32];
    char HumanPlayerName8[32];
    char TeamNamesA[32];
    char TeamNamesB[32];
    char TeamNamesC[32];
    char TeamNamesD[32];
    char TeamNamesE[32];
    char TeamNamesF[32];
    char TeamNamesG[32];
    char TeamNamesH[32];
    char TeamNamesI[32];
    char TeamNamesJ[32];
    char TeamNamesK[32];
    char TeamNamesL[32];
    i16 UserControls1[32];
    i16 UserControls2[32];
    u8 RFlagWheelie;
    u8 RFlagFuelConsumption;
    u8 RFlagLoseRearWheel;
    u8 RFlagEngineTemperature;
    u8 RFlagDamageSteer;
    u8 RFlagDamageFaring;
    u8 RFlagDamageFatal;
    u8 RFlagDamageRadiator;
    char TrackName[32];
    i16 ViewOffsets[8];
    i16 FaringTilt;
    i16 FaringTiltAy;
    i16 FaringDistanceWithTilt;
    i16 CameraSnapBack[3];
    i16 OppositionLevel;
    i16 OppositionSpread;
    i16 ViewSections[34];
    u8 NoPenaltyForJumpStarts[2];
    u8 DisqualifyForShortcuts;
    u8 xxxLanguage;
    u8 CameraView[8];
    u8 ManualGearBox[8];
    u8 RaceLine[8];
    u8 AutoBrake[8];
    u8 SteeringAssist[8];
    u8 UseHelp[8];
    u8 UseMirrors[8];
    u8 DisplayPanelStatus[8];
    u8 RFlagGearInhibit;
    u8 NoReplayAfterRace;
    u8 MaxRenderVehicles;
    u8 LimitRenderVehicles;
    u8 SaveSequence;
    i8 SaveScreenSequenceInterval;
    u8 NoPenaltyForShortcuts;
    u8 NoPenaltyForPitLaneSpeeding;
    i32 RemoveStationaryPlayersCount;
    u8 NoPenaltyForDangerousDriving;
    u8 NoSound;
    u8 Debug;
    u8 UseQenRender;
    i16 BikeSetUpTrack[2];
    i16 LevelOfDetail;
    i16 HardwareDeviceIndex;
    u8 Fog;
    u8 Haze;
    u8 EnableChaseModeChoice;
    u8 EnableBonusModeChoice;
    u32 RandomSeed;
    i32 AttractModeDelay;
    i16 AttractModeCarTotal;
    i16 AttractModeLapTotal;
    i16 DemoTrack;
    u8 SteeringLinearity[2];
    u8 ProgramHasNotRunBefore;
    u8 RFlagSpinOffRoad;
    u8 TrailingZeros[2];  // not in the file; zeroed before each CRC
};
static_assert(sizeof(GameConfigRecord) == 2244);
static_assert(offsetof(GameConfigRecord, RiderNamesX) == offsetof(GameConfigRecord, RiderNamesA) + 23 * 32);
static_assert(offsetof(GameConfigRecord, HumanPlayerName8) == offsetof(GameConfigRecord, HumanPlayerName1) + 7 * 32);

// The 24 rider and 8 player names lie one after another, 32 bytes each; the
// entry is reached through the record's bytes, not past its first field.
inline char *RiderNameEntry(GameConfigRecord *config, u32 index) {
    return (char *)config + offsetof(GameConfigRecord, RiderNamesA) + (size_t)index * 32;
}
inline char *PlayerNameEntry(GameConfigRecord *config, u32 index) {
    return (char *)config + offsetof(GameConfigRecord, HumanPlayerName1) + (size_t)index * 32;
}

constexpr u32 GAME_CONFIG_ROWS = 137;
extern const FieldRow GameConfigFields[GAME_CONFIG_ROWS + 1];
extern GameConfigRecord GameConfig;

// From now on the settings file is this name in the directory given to the load
// and save routines; a null or empty name goes back to the default.
void SetGameConfigName(const char *name);
// The settings file name in the directory ("OWgame.cfg" unless a name was set)
// into out (SHELL_NAME_BYTES); -1 when it does not fit.
i16 MakeGameConfigName(const char *directory, char *out);
// 0, or -1 when the file is missing or damaged and the record in memory (then
// unchanged) still holds a valid CheckSum. A record left without one is fatal.
i16 LoadGameConfig(const char *directory, GameConfigRecord *record);
// The choices each machine keeps for itself when another's settings are taken
// (a network race's host, a replay's header): controls and their bindings,
// screen and window sizes, detail, colour depth, sound, renderer and device,
// the cockpit's views and the steering's linearity, from own.
void KeepOwnChoices(GameConfigRecord *config, const GameConfigRecord &own);
// Ends each name text (drivers, players, teams, forced track) inside its field.
void EndSettingsTexts(GameConfigRecord *config);
// A track number the list does not hold names no track files: the report
// names the number and the settings file of the directory, and the first
// listed track is taken (the record's CheckSum kept valid). A list that holds
// no track is a fatal report naming the list's file.
void KeepListedTrack(const char *directory, GameConfigRecord *record);
// Stores the CheckSum and writes the ".jfg" file; 0 / -1 (old file kept).
i16 SaveGameConfig(const char *directory, GameConfigRecord *record);
// The CRC-32 that CheckSum holds for the record (its trailing bytes are zeroed).
u32 GameConfigCrc(GameConfigRecord *record);
