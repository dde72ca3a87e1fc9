// The game's main routine: start-up, the intro slides, one race event, the
// outro slides and close-down, and the small routines start-up needs.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/game_settings.h"

// The front-end window, 0xFFFF while none is open.
extern u16 FrontEndWindow;
extern u8 GamePalette[768];
extern i16 GamePaletteId;
extern i16 GameShadeTable;
constexpr u32 GAME_TAGGED_FILE_KEY = 0x3B9D1;

// The platform entry's game routine: 1. With GameRunsFrontEnd set it runs the
// front end and the races it chooses until the player leaves; otherwise the
// intro slides, one race event and the outro.
extern u8 GameRunsFrontEnd;
i32 GameMain(u32 argc, char **argv);
// Start-up: returns only when everything opened; a failed start ends the program
// with code 1 (a damaged settings file with 2).
void OpenGame();
// CloseSystem's result.
i32 CloseGame();
// A race event; the finishing order and best laps of its race go into
// EventResults.
struct EventResultRecord;
extern EventResultRecord EventResults;
void PlayRaceEvent();
void ShowIntroSlides(u16 window);
void ShowOutroSlides(u16 window);

// Restores the settings the demo run replaced; nothing unless a demo run set up.
void SaveConfigOnExit();
void SetUpDemoRace();
void EndDemoRace();
// Forgets the settings SetUpDemoRace kept.
void ForgetDemoBackup();

i32 GameOpenSystem(u32 flags);
u16 OpenFrontEndWindow();
void CloseFrontEndWindow();
u16 OpenOtherPathFont(const char *name, u16 id, u16 flags);
u8 *LoadOtherPathLbm(const char *name, u8 *dest, u32 destSize, u16 *width, u16 *height, u16 *bits);

// Default player and rider names into the empty name entries.
void ParseStartupArgs();

// The joystick calibrations and control sets from the settings into the live records.
void ApplyControlSettings();
// The set-ups of the event's players (local, or the network exchange's files).
void LoadPlayerCarSetups();
// The model of local player 0 or 1's car.
i16 CarModelType(u16 player);
// The racing copy of a model's set-up, under the front-end path; -1 when the name
// does not fit (out then empty). out holds SHELL_NAME_BYTES.
i16 GetPlayerCarSetupName(i16 model, const char *trackName, char *out);
i16 MakeNetCarSetupName(const char *basePath, u16 player, char *out);
i32 JoystickTimeoutSetting();
// Players whose set-ups the network exchange saves.
constexpr i16 MAX_NET_PLAYERS = 8;

// Records the driven car's closest approach to each section's centre line; with
// every section recorded, they become the racing line, saved under a new name.
// reset starts the recording again.
void SaveRacingLine(u16 car, u16 reset);

// The general pseudo-random numbers (0..32767) that the grid shuffle draws.
void SeedGeneralRandom(u32 seed);
u16 GeneralRandom();
