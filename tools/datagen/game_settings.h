// The game's settings files of the data set: the records the generator writes,
// so tests can compare what is read back.
#pragma once
#include <string>
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"

GameConfigRecord GeneratedGameConfig();
GlobalInfoRecord GeneratedGlobalInfo();
UserDataRecord GeneratedUserData();
LanguageInfoRecord GeneratedLanguageInfo();
// What "game.cfg" sets: every key at its default.
GameCfgRecord GeneratedGameCfg();
// "game.cfg", "magdemo.jfg", "original.jfg", "UserData.txt", "info\global.txt"
// and "info\language.txt", written through the shell's own writers.
bool WriteGameSettingsFiles(const std::string &directory);
