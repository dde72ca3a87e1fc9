// The timing-point messages: in a race, at each quarter of the lap, the gaps
// to the car ahead and to the car behind (priorities 1 and 2 of the two
// slots); in qualifying and practice the lap clock against the best splits
// and the previous lap.
#include "game/presentation/split_times.h"
#include <cstdio>
#include <cstring>
#include "game/presentation/lap_time_text.h"
#include "game/presentation/messages.h"
#include "game/presentation/track_files.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"

namespace {

// The laps-between text for L >= 1: "one lap" or "%d laps".
void LapsText(char *out, i32 laps, u32 one, u32 many) {
    if (laps == 1) snprintf(out, MESSAGE_PART_BYTES, "%s", GameText(one));
    else FormatGameText(out, MESSAGE_PART_BYTES, many, "d", (int)laps);
}

void PostTop(u16 slot, i16 priority, u32 caption, const char *name, const char *value) {
    // A refused claim leaves the slot's present message untouched, so the claim must come before
    // any part is added.
    if (ClaimMessage(slot, priority) != 0) return;
    StartMessage(slot, MESSAGE_TICKS);
    AddMessagePart(slot, -1, -3, GameText(caption), HudFont);
    AddMessagePart(slot, -1, -3, name, HudFont);
    AddMessagePart(slot, -1, -3, " ", HudFont);
    AddMessagePart(slot, -1, -3, value, HudFont);
}

void RaceSplit(u16 car, u16 point) {
    const CarControl *c = CarTable[car];
    // The time is stored before any early return, because the next car behind subtracts it when it
    // reaches the same point.
    CarSplitTimes[car][point] = RaceClock;
    if (point == 0 && c->CarType == CAR_USER && c->Lap >= 2) {
        const i32 track = GameConfig.Track;
        const bool none = track < 0 || track >= (i32)BEST_LAP_TRACKS || !(TrackBestLaps[track].Used & 1);
        if (none || (u32)c->LastLapClocks < TrackBestLaps[track].LapClocks) RecordBestLap(track, car);
    }
    if (c->RacePos <= 1) return;
    // Positions not yet settled leave no car ahead: the car counts as leading.
    const u16 ahead = CarAtRacePosition((i16)(c->RacePos - 1));
    if (ahead == 0xFFFF || ahead == car || !CarIsValid((i16)ahead)) return;
    const CarControl *a = CarTable[ahead];
    // The car ahead passed earlier, so the gap is negative: times of 5000 and 5300 give -300 for
    // this car and 300 for the one ahead.
    const i32 gap = (i32)(CarSplitTimes[ahead][point] - RaceClock);
    // A lap difference replaces the time: laps 7 and 5 give two laps.
    const i32 laps = a->Lap > c->Lap ? a->Lap - c->Lap : 0;
    char own[MESSAGE_PART_BYTES], other[MESSAGE_PART_BYTES], aheadName[40], carName[40];
    snprintf(aheadName, sizeof aheadName, "%s", PlayerDisplayName(ahead));
    snprintf(carName, sizeof carName, "%s", PlayerDisplayName(car));
    // In split screen only this car's slot is written, without a name and with the gap made
    // positive.
    if (SplitScreen) {
        if (laps == 0) FormatLapTime(gap < 0 ? -gap : gap, own, false);
        else LapsText(own, laps, 280, 281);
        if (ClaimMessage(car, 1) != 0) return;
        StartMessage(car, MESSAGE_TICKS);
        AddMessagePart(car, -1, -1, GameText(269), HudFont);
        AddMessagePart(car, -1, -1, own, HudFont);
        return;
    }
    if (laps == 0) {
        FormatLapTime(gap, own, true);
        FormatLapTime(-gap, other, true);
    } else {
        LapsText(own, laps, 280, 281);
        LapsText(other, laps, 278, 279);
    }
    PostTop(car, 1, 269, aheadName, own);
    PostTop(ahead, 2, 270, carName, other);
}

// The split's difference to a reference, as one more caption and time.
void AddDifference(u16 car, u32 caption, u32 split, u32 reference) {
    char text[MESSAGE_PART_BYTES];
    // The unsigned difference wraps when the split is faster, and the cast restores the sign: 2900
    // against 3000 gives -100.
    FormatLapTime((i32)(split - reference), text, true);
    AddMessagePart(car, -1, -3, GameText(caption), HudFont);
    AddMessagePart(car, -1, -3, text, HudFont);
}

void SessionSplit(u16 car, u16 point) {
    const CarControl *c = CarTable[car];
    const bool qualifying = GridStartMode == 1;
    // Point 0 closes a lap, so its split is the whole lap just finished; the other points read the
    // running lap clock.
    const u32 split = point == 0 ? (u32)c->LastLapClocks : (u32)c->LapClocks;
    // Last lap's split must be read before the next line overwrites it, as the final comparison
    // below needs it.
    const u32 previous = CarSplitTimes[car][point];
    CarSplitTimes[car][point] = split;
    const bool hasBest = (u32)c->BestLapClocks != NO_BEST_LAP;
    if (point == 0 && hasBest && c->LastLapClocks == c->BestLapClocks) {
        // The finished lap is the car's best, so its whole row becomes the reference. The row is
        // complete because point 0 was stored just above.
        memcpy(CarBestSplits[car], CarSplitTimes[car], sizeof CarBestSplits[car]);
        const i32 track = GameConfig.Track;
        const bool inTable = track >= 0 && track < (i32)BEST_LAP_TRACKS;
        // Qualifying laps count from the first, practice laps from Lap 2. The range test comes
        // before the table is read, so a track outside it is never used as an index.
        if (c->CarType == CAR_USER && inTable && (qualifying || c->Lap >= 2) &&
            (!(TrackBestLaps[track].Used & 1) || (u32)c->LastLapClocks < TrackBestLaps[track].LapClocks))
            RecordBestLap(track, car);
    }
    // Splits and best laps are already recorded here, so a refused message loses only the display.
    if (ClaimMessage(car, 1) != 0) return;
    StartMessage(car, MESSAGE_TICKS);
    AddMessagePart(car, -1, -3, GameText(271), HudFont);
    const u16 fastest = RaceVars.OverallBestCar;
    const bool hasFastest = fastest < MESSAGE_SLOTS && CarIsValid((i16)fastest) &&
                            (u32)CarTable[fastest]->BestLapClocks != NO_BEST_LAP;
    if (qualifying) {
        // A zero split means no time has been recorded at that point, so no difference is shown.
        if (hasFastest && CarBestSplits[fastest][point])
            AddDifference(car, 272, split, CarBestSplits[fastest][point]);
        // When this car holds the fastest lap, its own best would only repeat the difference
        // above.
        if (hasBest && (!hasFastest || fastest != car) && CarBestSplits[car][point])
            AddDifference(car, 274, split, CarBestSplits[car][point]);
        return;
    }
    if (hasBest && CarBestSplits[car][point]) AddDifference(car, 274, split, CarBestSplits[car][point]);
    // Point 0 needs Lap 3 where the others need Lap 2, because its time belongs to the lap just
    // ended and must have another finished lap before it.
    if ((point != 0 && c->Lap >= 2) || c->Lap >= 3) AddDifference(car, 275, split, previous);
}

}  // namespace

// Rows are cars and columns are timing points; zero marks a split not yet set.
u32 CarBestSplits[24][4];

void ShowSplitTime(u16 car, i16 point) {
    // Both routines below index by car and point without further checks, so this test must stay
    // ahead of them.
    if (!CarIsValid((i16)car) || point < 0 || point > 3) return;
    if (GridStartMode == 2) RaceSplit(car, (u16)point);
    else SessionSplit(car, (u16)point);
}
