// The front end as a program: the championship's rounds and points, the grid
// of the next race, the results and league pages, the title slides and the
// splash, and the routines that open, run and close the front end.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/championship.h"
#include "game/shell/front_end_state.h"

constexpr u16 MAX_CHAMPIONSHIP_ROUNDS = 16;
// Points of finishing positions 1 to 5; nothing below.
constexpr i16 CHAMPIONSHIP_POINTS[5] = {8, 5, 3, 2, 1};

// The usable track-list entries flagged for the championship, in list order
// (every usable entry when none is flagged), at most 16.
u16 ChampionshipRounds();
// The track that round r races; -1 outside the rounds.
i16 ChampionshipRoundTrack(i32 round);
// The number of cars a session runs: GameConfig.Vehicles held within 1..24.
u16 SessionCars();

// The car that finished in position (0 first); -1 (reported) when none did.
i16 DFindCarInPosition(const RaceResultsRecord *results, i16 position);
// The race's positions become round CurrentRound's results and its points are
// added; nothing unless CurrentRound is one of the rounds.
void AddRaceToChampionship(const RaceResultsRecord *results, ChampionshipRecord *championship);

// GameConfig.Positions (each car's grid slot) from the stored grid, made first
// when none is valid for the current track and number of cars.
void CalcGridPositions(RaceResultsRecord *grid, StoredResultsValidity *tag);

// 1 to run the race the menus set up, 0 to leave the game.
i16 RunFrontEnd();
// 0, or -1 when no sprite port could be opened over the front-end window.
i16 OpenFrontEnd();
i16 CloseFrontEnd();
// The menus inside a race, from the item labelled "INGAMEMENU".
void EnterInGameMenu();
// Title wallpapers 1 and 2 (and 23 when "d\bfs\title2.bif" exists); Esc cuts each.
void ShowTitleSlides();
// The picture of a final place (1, 2, 3, or any other), until a key.
void DShowSplash(i16 position);
// Back to a program that never opened the front end (tests).
void ForgetFrontEndRun();
