// The results and league pages of the front end: the text of each row, the
// pages drawn eight rows at a time, and the loops that show them.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/championship.h"

constexpr u16 RESULTS_PAGE_ROWS = 8;

// The texts of one results row; all empty when no car holds the position.
struct ResultsRowText {
    char position[16];
    char name[40];
    char time[40];
};
// The row of position (0 first): the winner's (or in qualifying every car's)
// time, the others' gap to the winner; a car that did not finish (fewer laps
// than the winner, retired, or in a race ended before it was decided; in
// qualifying, no lap time) says so in place of a time. False when no car
// holds the position.
bool DResultsRowText(const RaceResultsRecord *results, i16 position, bool qualifying, ResultsRowText *out);
// "%s %d %s %d": "P", the place, the driver and the points; false past
// the cars of the session.
bool DLeagueRowText(const ChampionshipRecord *championship, i16 place, char *out, u32 capacity);
// The same row as the page draws it, in the columns of the results rows.
struct LeagueRowText {
    u16 car;
    char position[16];
    char name[40];
    char points[16];
};
bool DLeagueRowParts(const ChampionshipRecord *championship, i16 place, LeagueRowText *out);
// A car's name as the pages show it (the local players' names for their cars).
const char *DCarName(u16 car);
// The car a local player (0 or 1) drives, -1 when the slot is out of range.
i16 DPlayerCar(u16 player);
// Times in hundredths: "  %d:%02d.%02d", from an hour "  %d:%02d:%02d.%02d".
void DFormatTime(u32 hundredths, char *out, u32 capacity);
void DFormatGap(u32 hundredths, char *out, u32 capacity);

// Draws the page's title and headings (the menu description's "RESULTSPAGE",
// "GRIDPAGE" or "LEAGUEPAGE") and 8 rows from first onto the front-end window.
void DShowResultsMenu(const RaceResultsRecord *results, i16 first, bool qualifying);
void DShowLeagueMenu(const ChampionshipRecord *championship, i16 first);
// Page through the stored results (or grid) and the league until Esc or Enter.
void DDisplayResults(i16 qualifying);
void DDisplayLeague();
