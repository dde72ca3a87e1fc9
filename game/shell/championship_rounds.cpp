// The championship: its rounds from the track list, the points of each race
// and the standing they make.
#include "game/shell/front_end_program.h"
#include "engine/core/error.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"

namespace {

// Rounds as track numbers; rebuilt from the track list at every call, which is
// cheap and never stale after the list is read again.
u16 CollectRounds(i16 tracks[MAX_CHAMPIONSHIP_ROUNDS]) {
    u16 usable = 0;
    while (usable < TRACK_LIST_ENTRIES && (TrackList[usable].Flags & TRACK_ENTRY_USED)) ++usable;
    bool anyFlagged = false;
    for (u16 t = 0; t < usable; ++t)
        if (TrackList[t].Championship != 0) anyFlagged = true;
    u16 rounds = 0;
    for (u16 t = 0; t < usable && rounds < MAX_CHAMPIONSHIP_ROUNDS; ++t)
        if (!anyFlagged || TrackList[t].Championship != 0) tracks[rounds++] = (i16)t;
    return rounds;
}

bool PositionIsValid(u16 position) { return position < 24; }

} // namespace

u16 ChampionshipRounds() {
    i16 tracks[MAX_CHAMPIONSHIP_ROUNDS];
    return CollectRounds(tracks);
}

i16 ChampionshipRoundTrack(i32 round) {
    i16 tracks[MAX_CHAMPIONSHIP_ROUNDS];
    u16 rounds = CollectRounds(tracks);
    return round >= 0 && round < rounds ? tracks[round] : -1;
}

u16 SessionCars() {
    i16 cars = GameConfig.Vehicles;
    return (u16)(cars < 1 ? 1 : cars > 24 ? 24 : cars);
}

i16 DFindCarInPosition(const RaceResultsRecord *results, i16 position) {
    const u16 cars = SessionCars();
    for (u16 car = 0; car < cars; ++car)
        if (results->FinalPositions[car] == (u16)position && PositionIsValid(results->FinalPositions[car]))
            return (i16)car;
    Printf("DFindCarInPosition can't find player in position %d\n", position);
    return -1;
}

void AddRaceToChampionship(const RaceResultsRecord *results, ChampionshipRecord *championship) {
    ChampionshipRecord &c = *championship;
    // A round read from the file may lie anywhere: it would index past the
    // sixteen rows of results.
    if (c.CurrentRound < 0 || c.CurrentRound >= (i16)ChampionshipRounds()) return;
    const u16 cars = SessionCars();
    if (c.CurrentRound == 0)
        for (i16 &score : c.TotalScores) score = 0;
    i16 winner = -1;
    for (u16 car = 0; car < cars; ++car)
        if (results->FinalPositions[car] == 0) winner = (i16)car;
    for (u16 car = 0; car < 24; ++car) {
        const u16 position = results->FinalPositions[car];
        const bool placed = car < cars && PositionIsValid(position);
        c.RaceResults[c.CurrentRound][car] = placed ? (i16)position : -1;
        if (!placed || position >= 5 || winner < 0) continue;
        if (results->TotalLaps[car] != results->TotalLaps[winner]) continue;
        c.TotalScores[car] = (i16)(c.TotalScores[car] + CHAMPIONSHIP_POINTS[position]);
    }
    // Higher score first; equal scores keep the lower car number first.
    for (u16 k = 0; k < 24; ++k) c.WhosInPosition[k] = (i16)k;
    for (u16 k = 1; k < 24; ++k) {
        const i16 car = c.WhosInPosition[k];
        u16 at = k;
        while (at > 0 && c.TotalScores[c.WhosInPosition[at - 1]] < c.TotalScores[car]) {
            c.WhosInPosition[at] = c.WhosInPosition[at - 1];
            --at;
        }
        c.WhosInPosition[at] = car;
    }
}
