// The results and league pages: rows of text eight to a page over their
// wallpaper, paged with the arrow keys until Esc or Enter.
#include "game/shell/results_pages.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/race/race_globals.h"
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/message_texts.h"
#include "platform/platform.h"

namespace {

constexpr u16 WALLPAPER_RESULTS = 5, WALLPAPER_LEAGUE8 = 3, WALLPAPER_LEAGUE4 = 4;
constexpr i32 ROW_TOP = 150, ROW_STEP = 30, COLUMN_POSITION = 90, COLUMN_NAME = 160, COLUMN_TIME = 420;
constexpr u8 SC_UP = 72, SC_DOWN = 80, SC_LEFT = 75, SC_RIGHT = 77, SC_PAGE_UP = 73, SC_PAGE_DOWN = 81;

// A car's best lap of its 100 lap times, 0 when it set none.
u32 BestLap(const RaceResultsRecord *results, u16 car) {
    const u32 *laps = &results->Times[0][0] + car * 100u;
    u32 best = 0;
    for (u32 k = 0; k < 100; ++k)
        if (laps[k] && (best == 0 || laps[k] < best)) best = laps[k];
    return best;
}

// One pass of a screen loop: shown, one vertical blank, the window kept up.
void PresentPass() {
    DumpWindow(FrontEndWindow);
    WWaitVerticalBlank();
    PlenWindowsMaintenance(0);
}

// Key edges of a page: -1 back a page, 1 on, 2 the end (Esc or Enter), 0 none.
i32 PageKey() {
    while (KeyHit()) {
        const u8 scan = (u8)GetKey();
        if (scan == SC_ESCAPE || scan == SC_ENTER) return 2;
        if (scan == SC_UP || scan == SC_LEFT || scan == SC_PAGE_UP) return -1;
        if (scan == SC_DOWN || scan == SC_RIGHT || scan == SC_PAGE_DOWN) return 1;
    }
    return 0;
}

// Pages of 8 over the session's cars until Esc or Enter.
template <typename Draw> void PageThrough(Draw draw) {
    const i16 cars = (i16)SessionCars();
    i16 first = 0;
    DiscardKeys();
    for (;;) {
        draw(first);
        PresentPass();
        const i32 key = PageKey();
        if (key == 2) return;
        if (key < 0 && first >= (i16)RESULTS_PAGE_ROWS) first = (i16)(first - RESULTS_PAGE_ROWS);
        if (key > 0 && first + (i16)RESULTS_PAGE_ROWS < cars) first = (i16)(first + RESULTS_PAGE_ROWS);
    }
}

void DrawOnWindow(const char *text, i32 x, i32 y, u16 slot = DF_TEXT) {
    const u16 font = DFont(slot);
    if (font != 0xFFFF && text[0]) DrawString(text, x, y, font, 0);
}

// A page's title and column headings: the labelled item of the menu
// description and its children, each at its own place and in its own font.
void DrawPageHeadings(const char *label) {
    const i16 page = DFindMenuLabel(label);
    if (page < 0) return;
    auto draw = [](const DMenuItem &item) {
        const u16 slot = item.font >= 0 && item.font < DFONT_SLOTS ? (u16)item.font : (u16)DF_TEXT;
        DrawOnWindow(item.text, item.x >= 0 ? item.x : COLUMN_POSITION, item.y >= 0 ? item.y : ROW_TOP, slot);
    };
    const DMenuItem &title = DMenuItems[page];
    draw(title);
    for (u16 c = 0; c < title.childCount; ++c)
        if (title.children[c] < DNumMenuItems) draw(DMenuItems[title.children[c]]);
}

// Whether the race recorded every car's finish. A car it never finished (still
// running when the session ended) has for its time only the 90 s a lap that
// every car was given for each lap the leader was short of the race's laps:
// that many laps, or one more while no car had yet crossed the line from the
// grid. A finish recorded adds its clock to them.
bool EveryCarStopped(const RaceResultsRecord *results, u16 cars, i32 raceLaps, u16 mostLaps) {
    constexpr u32 LAP_SHORT_TICKS = 9000;
    const u32 shortLaps = raceLaps > mostLaps ? (u32)(raceLaps - mostLaps) : 0;
    for (u16 k = 0; k < cars; ++k) {
        const u32 time = results->RaceFinishTime[k];
        if (time == shortLaps * LAP_SHORT_TICKS || (mostLaps == 0 && time == (shortLaps + 1) * LAP_SHORT_TICKS))
            return false;
    }
    return true;
}

// Whether a car is classified, with a time or a gap: it covered the winner's
// laps and was still running when the race was decided, by the winner taking
// the flag or the time limit stopping every car. A car a lap or more down, a
// car that stopped before the winner did (it retired), and every car of a
// session ended before it was decided (left from the menu, or its last human
// retired) did not finish.
bool Classified(const RaceResultsRecord *results, u16 car) {
    const u16 cars = SessionCars();
    i16 winner = -1;
    u16 mostLaps = 0;
    for (u16 k = 0; k < cars; ++k) {
        if (winner < 0 && results->FinalPositions[k] == 0) winner = (i16)k;
        if (results->TotalLaps[k] > mostLaps) mostLaps = results->TotalLaps[k];
    }
    if (winner < 0 || results->TotalLaps[winner] < mostLaps) return false;
    const i32 raceLaps = GetNumberOfRaceLaps();
    if (results->TotalLaps[winner] < raceLaps && !EveryCarStopped(results, cars, raceLaps, mostLaps))
        return false;
    return results->TotalLaps[car] == results->TotalLaps[winner] &&
           results->RaceFinishTime[car] >= results->RaceFinishTime[winner];
}

} // namespace

const char *DCarName(u16 car) {
    // MyCar and MyCar2 are the local players' slots; the slots hold their cars.
    if (DPlayerCar(0) == (i16)car) return GameConfig.HumanPlayerName1;
    if (GameConfig.Players > 1 && DPlayerCar(1) == (i16)car) return GameConfig.HumanPlayerName2;
    return car < 24 ? RiderNameEntry(&GameConfig, (u32)car) : "";
}

i16 DPlayerCar(u16 player) {
    const u16 slot = player == 0 ? MyCar : MyCar2;
    constexpr u16 slots = sizeof GameConfig.PlayerCars / sizeof GameConfig.PlayerCars[0];
    return slot < slots ? GameConfig.PlayerCars[slot] : -1;
}

void DFormatTime(u32 t, char *out, u32 capacity) {
    const u32 hours = t / 360000, minutes = t / 6000 % 60, seconds = t / 100 % 60, hundredths = t % 100;
    if (hours)
        snprintf(out, capacity, "  %d:%02d:%02d.%02d", (i32)hours, (i32)minutes, (i32)seconds, (i32)hundredths);
    else
        snprintf(out, capacity, "  %d:%02d.%02d", (i32)minutes, (i32)seconds, (i32)hundredths);
}

void DFormatGap(u32 t, char *out, u32 capacity) {
    snprintf(out, capacity, " +%d:%02d.%02d", (i32)(t / 6000), (i32)(t / 100 % 60), (i32)(t % 100));
}

bool DResultsRowText(const RaceResultsRecord *results, i16 position, bool qualifying, ResultsRowText *out) {
    memset(out, 0, sizeof *out);
    const i16 car = DFindCarInPosition(results, position);
    // A position the file left out or doubled stays an empty row.
    if (car < 0) return false;
    snprintf(out->position, sizeof out->position, "  %d", position + 1);
    snprintf(out->name, sizeof out->name, "  %s", DCarName((u16)car));
    if (qualifying) {
        const u32 best = BestLap(results, (u16)car);
        if (best)
            DFormatTime(best, out->time, sizeof out->time);
        else
            snprintf(out->time, sizeof out->time, "  %s", ClassText(FT_NO_LAP_TIME));
        return true;
    }
    const i16 winner = position == 0 ? car : DFindCarInPosition(results, 0);
    const u32 time = results->RaceFinishTime[car];
    if (!Classified(results, (u16)car))
        snprintf(out->time, sizeof out->time, "  %s", ClassText(FT_NO_FINISH));
    else if (position == 0 || winner < 0)
        DFormatTime(time, out->time, sizeof out->time);
    else
        DFormatGap(time > results->RaceFinishTime[winner] ? time - results->RaceFinishTime[winner] : 0, out->time,
                   sizeof out->time);
    return true;
}

bool DLeagueRowText(const ChampionshipRecord *championship, i16 place, char *out, u32 capacity) {
    out[0] = 0;
    LeagueRowText row;
    if (!DLeagueRowParts(championship, place, &row)) return false;
    snprintf(out, capacity, "%s %d %s %d", "P", place + 1, DCarName(row.car), championship->TotalScores[row.car]);
    return true;
}

bool DLeagueRowParts(const ChampionshipRecord *championship, i16 place, LeagueRowText *out) {
    memset(out, 0, sizeof *out);
    if (place < 0 || place >= (i16)SessionCars()) return false;
    const i16 car = championship->WhosInPosition[place];
    if (car < 0 || car >= 24) return false;
    out->car = (u16)car;
    snprintf(out->position, sizeof out->position, "  %d", place + 1);
    snprintf(out->name, sizeof out->name, "  %s", DCarName((u16)car));
    snprintf(out->points, sizeof out->points, "  %d", championship->TotalScores[car]);
    return true;
}

void DShowResultsMenu(const RaceResultsRecord *results, i16 first, bool qualifying) {
    SetWallPaper(WALLPAPER_RESULTS);
    DDrawWallPaper();
    DrawPageHeadings(qualifying ? "GRIDPAGE" : "RESULTSPAGE");
    for (u16 row = 0; row < RESULTS_PAGE_ROWS; ++row) {
        ResultsRowText text;
        if (!DResultsRowText(results, (i16)(first + row), qualifying, &text)) continue;
        const i32 y = ROW_TOP + row * ROW_STEP;
        DrawOnWindow(text.position, COLUMN_POSITION, y);
        DrawOnWindow(text.name, COLUMN_NAME, y);
        DrawOnWindow(text.time, COLUMN_TIME, y);
    }
}

void DShowLeagueMenu(const ChampionshipRecord *championship, i16 first) {
    SetWallPaper(SessionCars() > 4 ? WALLPAPER_LEAGUE8 : WALLPAPER_LEAGUE4);
    DDrawWallPaper();
    DrawPageHeadings("LEAGUEPAGE");
    for (u16 row = 0; row < RESULTS_PAGE_ROWS; ++row) {
        LeagueRowText text;
        if (!DLeagueRowParts(championship, (i16)(first + row), &text)) continue;
        const i32 y = ROW_TOP + row * ROW_STEP;
        DrawOnWindow(text.position, COLUMN_POSITION, y);
        DrawOnWindow(text.name, COLUMN_NAME, y);
        DrawOnWindow(text.points, COLUMN_TIME, y);
    }
}

void DDisplayResults(i16 qualifying) {
    const RaceResultsRecord *record = qualifying ? &FrontEnd.grid : &FrontEnd.results;
    const StoredResultsValidity &v = qualifying ? FrontEnd.gridValid : FrontEnd.resultsValid;
    const bool matches = v.valid && v.kind == (qualifying ? 1 : 2) && v.track == GameConfig.Track &&
                         v.cars == (i16)SessionCars();
    if (!matches) {
        Printf(qualifying ? "DDisplayResults can not display bad grid results\n"
                          : "DDisplayResults can not display last race results\n");
        return;
    }
    PageThrough([&](i16 first) { DShowResultsMenu(record, first, qualifying != 0); });
}

void DDisplayLeague() {
    PageThrough([](i16 first) { DShowLeagueMenu(&FrontEnd.championship, first); });
}
