// The information records read at start-up: global layout, user data and the
// language list, each a text structure file under the base path.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

// "info\global.txt": layout of the cockpit, panel and texts, and the engine
// power factor of the handling model.
struct GlobalInfoRecord {
    i16 FaringLedOffsets[4];
    i16 FaringNeedleOffsets[4];
    char UserPitObject[16];
    i16 DriverOffsets[4];
    char CockpitWheelName0[16];
    char CockpitWheelName1[16];
    char CockpitWheelName2[16];
    char CockpitWheelName3[16];
    char CockpitBodyName[16];
    char GridObject[16];
    i16 TextXY[48];
    i16 TextOffsets[48];
    i16 PanelXY[48];
    i32 EngineTorque;
    char FullLanguageFont1Name[16];
    char FullLanguageFont2Name[16];
    u8 UseLoadingText;
    u8 LapTimeFlags;
    u8 PosLapFlags;
    u8 FilterPanel;
};
static_assert(sizeof(GlobalInfoRecord) == 464);

// "UserData.txt": network session name, saved joystick calibrations (eight
// values used of ten), joystick time-outs and the chosen language.
struct UserDataRecord {
    char SessionName[256];
    i32 Joy1[10];
    i32 Joy2[10];
    i32 JoystickTimeouts[2];
    u8 Language;
    u8 Unused[3];  // not in the file
};
static_assert(sizeof(UserDataRecord) == 348);

// "info\language.txt": each language's name and whether it shows kilometres.
struct LanguageEntry {
    char Language[256];
    u8 UseKM[4];
};
struct LanguageInfoRecord {
    LanguageEntry Languages[16];
};
static_assert(sizeof(LanguageInfoRecord) == 4160);

constexpr u32 GLOBAL_INFO_ROWS = 20, USER_DATA_ROWS = 5, LANGUAGE_INFO_ROWS = 32;
extern const FieldRow GlobalInfoFields[GLOBAL_INFO_ROWS + 1];
// The loaded "info\global.txt".
extern GlobalInfoRecord GlobalInfo;
extern const FieldRow UserDataFields[USER_DATA_ROWS + 1];
extern const FieldRow LanguageInfoFields[LANGUAGE_INFO_ROWS + 1];

// Each reads its file over the record (fields the file lacks keep their values):
// 0, or -1 when the file is missing or cannot be read.
i16 LoadGlobalInfo(const char *basePath, GlobalInfoRecord *record);
i16 LoadLanguageInfo(const char *basePath, LanguageInfoRecord *record);
// The session name is "VeskarnNet" unless the file gives one.
i16 LoadUserData(const char *basePath, UserDataRecord *record);

// The user data and language list read at start-up, beside GlobalInfo.
extern UserDataRecord UserData;
extern LanguageInfoRecord LanguageInfo;
