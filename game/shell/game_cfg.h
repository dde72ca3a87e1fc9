// "game.cfg": installation paths, joystick zones and network timing values, and
// the base path every data file name begins with.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 GAME_CFG_TEXT_BYTES = 256;

// The 30 keys of the file in the file's order, then the two switches that
// ReadConfigFile sets itself.
struct GameCfgRecord {
    i32 IpxResetECBS;
    i32 IpxPreSendCount;
    i32 IpxPostSendCount;
    i32 IpxHeardSendCount;
    i32 IpxDelayScaleFactor;
    i32 IpxLoud;
    i32 IpxDelay;
    i32 IpxTimeout;
    i32 IpxSyncCheck;
    char HdPath[GAME_CFG_TEXT_BYTES];
    char MSmackPath[GAME_CFG_TEXT_BYTES];
    char SmackPath[GAME_CFG_TEXT_BYTES];
    char OtherPath[GAME_CFG_TEXT_BYTES];
    char CdPath[GAME_CFG_TEXT_BYTES];
    i32 SerialCount;
    i32 SerialDelay;
    i32 SerialWaitFor;
    i32 CdAudio;
    i32 OnlyUse8Mb;
    i32 IpxSlaveSend;
    i32 IpxReceiptCount;
    i32 playSmacks;
    i32 Smacksaudio;
    i32 IpxFailCount;
    i32 DeadZonePercentage;
    i32 EndZonePercentage;
    char TracksInstallPath[GAME_CFG_TEXT_BYTES];
    char DInstallPath[GAME_CFG_TEXT_BYTES];
    char ZInstallPath[GAME_CFG_TEXT_BYTES];
    char GibbonPosture[GAME_CFG_TEXT_BYTES];
    i32 NetworkEffects;  // effects in network games; nothing sets it
    i32 AllDataLocal;    // no install path given: every data file under the base path
};

extern GameCfgRecord GameCfg;
// Every data file name begins with it: the start directory unless "HdPath" is given.
extern char BasePath[GAME_CFG_TEXT_BYTES];
// The front end's own reading of game.cfg (ReadGamePaths).
extern char FrontEndHdPath[GAME_CFG_TEXT_BYTES];
extern char FrontEndCdPath[GAME_CFG_TEXT_BYTES];

// The defaults, then "game.cfg" in the working directory; a given "HdPath"
// becomes the BasePath. ParseGameConfig's result.
i16 ReadConfigFile();
// Reads the keys of the file into GameCfg; -1 when the file does not exist.
i16 ParseGameConfig(const char *fileName);
// Sets the defaults of every key and of the two switches.
void SetGameCfgDefaults(GameCfgRecord *record);
// Both front-end paths ".\" unless lines "HdPath=..." or "CdPath=..." give them
// (the first word after the '='); -1 when the file does not exist.
i16 ReadGamePaths(const char *fileName);
