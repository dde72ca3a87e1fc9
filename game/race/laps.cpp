// Laps, the pit lane and penalties: each car's lap clock, line crossings,
// wrong-way count and section times, the pit lane's rules and pit stops, and
// the stop-and-go penalty served in the pit box.
#include <cstdio>
#include "engine/core/error.h"
#include "game/presentation/hud.h"
#include "game/presentation/messages.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/ai_drive.h"
#include "game/race/car_collide.h"
#include "game/race/model.h"
#include "game/shell/shell_utilities.h"
#include "game/track/start_lights.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/car_track.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

// Follows each car round the lap and through the pit lane, and turns what it sees into lap times,
// penalties, retirements and finishes. UpdateCarLaps compares LastSection with TrackSection, so
// LastSection must still hold the section the car came from. UpdatePitLaneState decides whether
// the car is in the lane and starts or ends a human's stop; PitLanePenaltyStep serves a penalty
// within that stop. They work together through the car's Flags, Flags2, PenaltyBits and
// HandBrakeFlag, and the open penalty bits hold back a human's repair until they are cleared.
u32 LapTimes[MAX_CARS][MAX_LAPS_KEPT];
u32 SectionTimes[MAX_CARS][MAX_SECTION_TIMES];
u32 BestSectionTimes[MAX_CARS];

namespace {

bool Qualifying() { return GridStartMode == 1; }
bool Race() { return GridStartMode == 2; }
bool Human(const CarControl *c) { return c->CarType == CAR_USER; }
bool Racing(const CarControl *c) { return !(c->Flags & CF_FINISHED); }

// A section's place counted from the pit lane's first section, and the
// place at or past which the lane is treated as its exit half: the start line
// for a lane across it, else the lane's middle.
i32 PitPlace(i32 section) {
    const i32 n = NumSections();
    if (n <= 0) return 0;
    // The remainder keeps the sign of the difference, hence the correction below: with 100
    // sections and the lane starting at 90, section 5 gives -85 and then 15.
    i32 p = (section - CurrentTrackInformation.PitStart) % n;
    return p < 0 ? p + n : p;
}
i32 PitMiddle() {
    const TrackInformation &t = CurrentTrackInformation;
    // For a lane from 90 to 10 of 100 sections the exit half begins at place 10, the line; for one
    // from 10 to 30 it begins at place 11.
    return t.PitStart > t.PitEnd ? PitPlace(0) : (t.PitEnd - t.PitStart) / 2 + 1;
}

void PitText(u16 car, u16 number, const char *extra, i16 priority) {
    char text[64];
    snprintf(text, sizeof text, "%s %s", GameText(number), extra);
    ShowPriorityMessage(car, text, priority);
}

void TimeText(char *out, u32 size, i32 ticks) {
    // Ticks are shown as hundredths: 1234 becomes "12.34". Negative values would print a sign in
    // both halves, so callers pass 0 or more.
    snprintf(out, size, "%d.%02d", ticks / 100, ticks % 100);
}

void StartStopGoServe(CarControl *c) {
    // The length is a 32-bit setting served by a 16-bit count.
    i32 length = GameConfig.StopStartPenaltyLength;
    c->StopGoServeTime = (i16)(length < 0 ? 0 : length > 32767 ? 32767 : length);
    c->Flags2 |= CF2_STOP_AND_GO;
}

void PitStopStep(u16 car) {
    CarControl *c = CarTable[car];
    c->PitStopTime += FrameTicks;
    if (!Human(c) && Racing(c)) {
        // A computer car with an open penalty is released on the first step of its stop, with the
        // penalty cleared but no repair. Otherwise the pit plan is reviewed while PartDamage still
        // holds the damage, since RepairCar wipes it.
        if (CarHasStopStartPenalty(c)) {
            c->PenaltyBits &= PEN_KEPT_WHEN_SERVED;
            EndPitStop(car);
        } else if (c->PitStopTime >= c->PitStopWait) {
            ReviewPitPlan(car, 1);
            RepairCar(car);
            EndPitStop(car);
        }
    } else if (Human(c) && !CarHasStopStartPenalty(c) && c->PitStopWait && c->PitStopTime >= c->PitStopWait) {
        // Zero marks the repair as done, so it happens once per stop. The stop itself goes on
        // until the driver lets go of the handbrake or leaves the lane.
        c->PitStopWait = 0;
        RepairCar(car);
    }
    if (Racing(c)) {
        char time[16];
        TimeText(time, sizeof time, c->PitStopTime);
        PitText(car, TEXT_PIT, time, 7);
    }
}

void LineCrossing(u16 car, CarControl *c) {
    const i32 n = NumSections();
    // Crossing the line in a race before the start sequence is over is a false start and ends the
    // car's race.
    if (Race() && !StartSequenceDone()) {
        RetireCar(car);
        return;
    }
    // Lap 0 is the run from the grid to the line, so it is not timed; nor are qualifying laps
    // through the pits or out-laps.
    const bool timed = !(Qualifying() && (c->InPitLane || (c->Flags & CF_OUT_LAP))) && c->Lap > 0 &&
                       c->Lap <= NumRaceLaps;
    if (timed) {
        // Must come before LastLapClocks is overwritten: a qualifying car is called in when the
        // new lap is slower than the one before.
        if (Qualifying() && (u32)c->LastLapClocks > (u32)c->LapClocks) c->Flags |= CF_CALL_IN;
        c->LastLapClocks = c->LapClocks;
        if (!ReplayMode && c->Lap - 1 < (i32)MAX_LAPS_KEPT) {
            LapTimes[car][c->Lap - 1] = (u32)c->LapClocks;
            // The entry after the newest lap is zeroed, so a time left from earlier is not taken
            // for the lap now being driven.
            if (c->Lap < (i32)MAX_LAPS_KEPT) LapTimes[car][c->Lap] = 0;
        }
        SetLapTimeDisplay(car, c->LastLapClocks);
        CheckBonusChaseEnabling(car, c->LastLapClocks);
        // The comparison is unsigned, so a best lap of -1 would rank as the slowest possible time.
        if ((u32)c->LastLapClocks < (u32)c->BestLapClocks) {
            c->BestLapClocks = c->LastLapClocks;
            RaceVars.BestLapNumber[car] = c->Lap;
            if ((u32)c->BestLapClocks < RaceVars.OverallBestLap) {
                if (!Human(c) && Qualifying()) {
                    c->PitStopWait = 12000;
                    c->Flags |= CF_CALL_IN;
                }
                RaceVars.OverallBestLap = (u32)c->BestLapClocks;
                RaceVars.OverallBestCar = car;
                ShowTrackBestLapMessage(car);
            }
        }
    }
    // Cleared so that rolling back and forth over the line counts once; the car has to reach the
    // halfway sections before the next crossing.
    c->HalfLapFlag = 0;
    if (Racing(c) && c->Lap <= NumRaceLaps) ++c->Lap;
    c->LapClocks = 0;
    c->Flags2 &= ~CF2_LAP;
    if (Qualifying() && Racing(c) && (RaceVars.QualifyingClock == 0 || c->Lap > NumRaceLaps))
        CarFinishRace(car, 1);
    if (c->Lap >= 2 && Human(c) && n > 0) {
        // Rounded down: of 200 sections, 189 visited make 94 and count as a shortcut, 190 make 95
        // and pass. Disqualification is tested first, so it applies even when
        // NoPenaltyForShortcuts is set.
        const i32 share = MarkSectionVisited(c, 0, 1) * 100 / n;
        if (share < 95) {
            if (GameConfig.DisqualifyForShortcuts)
                RetireCar(car);
            else if (!GameConfig.NoPenaltyForShortcuts)
                ImposePenalty(car, PEN_SHORTCUT);
        }
        MarkSectionVisited(c, 1, 0);
    }
    if (Race() && !RaceVars.FirstCarFinished && c->Lap > NumRaceLaps) {
        // Set even if this car still has an open penalty; then no winner is announced, but the
        // race is over for the rest all the same.
        RaceVars.FirstCarFinished = 1;
        if (!CarHasStopStartPenalty(c)) {
            ShowWinnerMessage(car);
            RaceVars.WinnerPlayer = c->PlayerNum;
        }
    }
    // After the first finisher, a car still racing finishes at its own next crossing, however many
    // laps it is behind.
    if (RaceVars.FirstCarFinished && Racing(c)) CarFinishRace(car, 0);
}

// The lane's speeding flag, and the penalty for it once the lane is left.
void PitLaneSpeeding(u16 car, CarControl *c) {
    const i32 limit = CurrentTrackInformation.PitSpeedLimit;
    if (c->InPitLane) {
        // Converts the limit from miles an hour to speed units: 50 becomes 2234. A limit of 0
        // means there is none.
        if (!GameConfig.NoPenaltyForPitLaneSpeeding && limit && c->speed > limit * 160900 / 3600)
            c->Flags2 |= CF2_PIT_SPEEDING;
    } else if ((Qualifying() || Race()) && (c->Flags2 & CF2_PIT_SPEEDING)) {
        // The flag is dropped together with the penalty, so one visit costs one penalty however
        // long the car was too fast.
        c->Flags2 &= ~CF2_PIT_SPEEDING;
        ImposePenalty(car, PEN_PIT_SPEEDING);
    }
}

} // namespace

bool CarHasStopStartPenalty(const CarControl *c) { return (c->PenaltyBits & PEN_OPEN) != 0; }

void ImposePenalty(u16 car, u8 bits) {
    // Bits add up, so different penalties can be open at once. A penalty already held changes
    // nothing here, though its message shows again. PEN_DANGEROUS has no message of its own here;
    // UpdateCarLaps shows one before imposing it.
    CarTable[car]->PenaltyBits |= bits;
    if (bits & PEN_PIT_SPEEDING) ShowPriorityMessage(car, GameText(TEXT_PIT_SPEEDING), 13);
    if (bits & PEN_SHORTCUT) ShowPriorityMessage(car, GameText(TEXT_SHORTCUT), 13);
    if (bits & PEN_STOP_GO) ShowPenaltyMessage(car);
}

void ImposeStopGoPenalty(u16 car) { ImposePenalty(car, PEN_STOP_GO); }

void RetireCar(u16 car) {
    CarControl *c = CarTable[car];
    ShowRetiredMessage(car);
    CarFinishRace(car, 0);
    if (Human(c)) {
        c->Flags |= CF_RETIRED;
        StartCrashTimer(car);
    }
    // Only ever shortens the countdown; a value of 1000 or less stays as it is.
    if (StartCountdown > 1000) StartCountdown = 1000;
}

i16 GetRaceLapCount() {
    switch (GameConfig.RaceType) {
    case 0: return 99;
    case 1: return 6;
    default: break;
    }
    // 666 asks for a race of about 100 km instead of a fixed count: 4500 metres a lap gives 22
    // laps, rounded down. A length of 0 would divide by zero, so it is reported and answered with
    // 88.
    if (GameConfig.Laps != 666) return GameConfig.Laps;
    const i32 length = CurrentTrackInformation.LapLengthInMetres;
    if (length == 0) {
        Error(ERR_MINOR, EC_FILES, "Track %d LapLengthInMetres is 0\n", GameConfig.Track);
        return 88;
    }
    return (i16)(100000 / length);
}

bool CarInPitLaneArea(const CarControl *c) {
    const TrackInformation &t = CurrentTrackInformation;
    if (!t.HasPits || c->TrackSection < 0 || c->TrackSection >= NumSections()) return false;
    // Comparing places rather than section numbers makes the test hold for a lane that runs across
    // the line. The range check above has to come first, as TrackSection indexes RoadEdges below.
    if (PitPlace(c->TrackSection) > PitPlace(t.PitEnd)) return false;
    const RoadEdgeRow &r = RoadEdges[c->TrackSection];
    return t.PitIsOnRight ? c->SectionX > r.RightBarrier + 40 : c->SectionX < r.LeftBarrier - 40;
}

void StartPitStop(u16 car, i32 wait) {
    CarControl *c = CarTable[car];
    c->Flags &= ~CF_CALL_IN;
    // In qualifying this keeps the lap clock from counting towards a timed lap until the car has
    // crossed the line outside the lane.
    c->Flags |= CF_OUT_LAP;
    c->Flags2 = (c->Flags2 | CF2_PIT_STOP) & ~(CF2_APPROACH_BOX | CF2_ENTER_BOX);
    c->PitStopTime = 0;
    c->PitStopWait = wait;
    c->HandBrakeFlag = 1;
}

void EndPitStop(u16 car) {
    CarControl *c = CarTable[car];
    c->HandBrakeFlag = 0;
    c->Flags2 = (c->Flags2 & ~CF2_PIT_STOP) | CF2_PIT_STOP_DONE;
}

void RepairCar(u16 car) {
    CarControl *c = CarTable[car];
    for (auto &part : c->PartDamage) part[0] = part[1] = 0;
    c->FuelDangerFlag = c->TyreDangerFlag = c->DamageDangerFlag = 0;
    c->Flags &= ~CF_WING_LOST;
    if (Human(c) && CarLinks[car].model && CarLinks[car].setup) {
        CarModel *m = CarLinks[car].model;
        // InitCarModel sets the model up afresh from the setup, so the heading is carried across
        // it to leave the car facing as it stood in the box.
        const u16 heading = (u16)m->yag;
        InitCarModel(m, CarLinks[car].setup);
        m->yag = heading;
    }
}

void UpdateCarLaps(u16 car) {
    CarControl *c = CarTable[car];
    const i32 n = NumSections();
    PitLaneSpeeding(car, c);
    if (c->Flags2 & CF2_PIT_STOP) PitStopStep(car);
    if (RaceStarted) RaceVars.CarRaceClock[car] += FrameTicks;
    // Two neighbouring sections count as halfway, 50 and 51 of 100 or 101, which gives a fast car
    // a second chance to be seen there.
    if (n > 0 && (c->TrackSection == n / 2 || c->TrackSection == n / 2 + 1)) c->HalfLapFlag = 1;

    bool lapSteps = true;
    if (Qualifying() && (c->Flags & CF_OUT_LAP)) {
        if (c->LastSection == n - 1 && c->TrackSection == 0 && c->HalfLapFlag) {
            if (!c->InPitLane) {
                c->Flags &= ~CF_OUT_LAP;
                c->HalfLapFlag = 0;
                c->LapClocks = 0;
                ShowTimedLapMessage(car);
            }
            ++c->Lap;
            if (Racing(c) && (RaceVars.QualifyingClock == 0 || c->Lap > NumRaceLaps)) CarFinishRace(car, 1);
        }
        // Skips LineCrossing in this frame. A car crossing inside the lane keeps HalfLapFlag, so
        // its lap would otherwise be counted twice.
        lapSteps = false;
    }
    if (lapSteps) {
        // The window is wide so that a car that jumps sections near the line still counts: with
        // 100 sections it may come from 87..99 and arrive in 0..12.
        if (c->HalfLapFlag && c->LastSection > n - 14 && c->TrackSection < 13) LineCrossing(car, c);
        if (c->Lap > 0 || (Qualifying() && !(c->Flags & CF_OUT_LAP))) {
            c->LapClocks += FrameTicks;
            if (c->LapClocks > LAP_CLOCK_LIMIT) c->LapClocks = LAP_CLOCK_LIMIT;
            c->TimeHoldCount = (i16)(c->TimeHoldCount > FrameTicks ? c->TimeHoldCount - FrameTicks : 0);
        }
    }

    bool retired = false;
    if (!GameConfig.NoPenaltyForDangerousDriving && c->TrackSection != c->LastSection) {
        // True when the car has gone back exactly one section, for example from 43 to 42, also
        // across the line. Any other change of section resets the count.
        if (c->LastSection == WrapSection((i16)(c->TrackSection + 1))) {
            ++c->WrongWayCount;
            // Tested for equality, so one run of wrong-way sections brings one penalty; at 10 the
            // car is retired in whatever session it is.
            if (c->WrongWayCount == 6 && Race()) {
                ShowCarOutMessage(car);
                ImposePenalty(car, PEN_DANGEROUS);
            }
            if (c->WrongWayCount >= 10 && Racing(c)) {
                RetireCar(car);
                retired = true;
            }
        } else {
            c->WrongWayCount = 0;
        }
    }

    // Section times; a section outside the table reads and writes nothing.
    const i16 last = c->LastSection;
    if (last >= 0 && last < n && last < (i16)MAX_SECTION_TIMES) {
        u32 &stored = SectionTimes[car][last];
        if (c->Lap <= 1) {
            BestSectionTimes[car] = (u32)c->LapClocks;
            stored = (u32)c->LapClocks;
        } else if (c->TrackSection != last) {
            BestSectionTimes[car] = (u32)c->LapClocks - stored;
            if (BestSectionTimes[car] < stored) stored = BestSectionTimes[car];
        }
    }
    (void)retired;
}

void UpdatePitLaneState(u16 car) {
    CarControl *c = CarTable[car];
    if (CarInPitLaneArea(c)) {
        // Together with the test in the other branch this enforces the lane's direction: appearing
        // in its exit half from outside, or leaving it in its entry half, retires the car.
        if (!c->InPitLane && PitPlace(c->TrackSection) >= PitMiddle() && Racing(c)) {
            ShowCarOutMessage(car);
            RetireCar(car);
        }
        c->InPitLane = 1;
        c->Flags2 |= CF2_PIT_LANE;
        if (Qualifying()) {
            c->LapClocks = 0;
            c->Flags |= CF_OUT_LAP;
        }
        // What follows is the human's stop, governed by the handbrake: pulled near the box it
        // starts the stop, released it ends it.
        if (!Human(c)) return;
        if (!c->HandBrakeFlag) {
            if (c->Flags2 & CF2_PIT_STOP) EndPitStop(car);
        } else if (!(c->Flags2 & CF2_PIT_STOP)) {
            const PitPointSet &p = PitPoints[car];
            const i64 dx = (i64)c->xp - (i32)p.Box[0], dz = (i64)c->zp - (i32)p.Box[2];
            const i16 turn = TrackSections ? (i16)(c->angleY - TrackSections[c->TrackSection].Heading) : 0;
            // The car must be within 100 units of its box and within 341 of the section's heading,
            // about 30 degrees at 4096 a turn. Squares in 64 bits avoid both a root and an
            // overflow.
            if (dx * dx + dz * dz <= 100 * 100 && turn <= 341 && turn >= -341)
                StartPitStop(car, (i32)Random(400) + 600);
        }
    } else {
        if (c->InPitLane && PitPlace(c->TrackSection) < PitMiddle() && Racing(c)) {
            ShowCarOutMessage(car);
            RetireCar(car);
        }
        c->InPitLane = 0;
        c->Flags2 &= ~CF2_PIT_LANE;
        // Drops the stop without EndPitStop, so driving out does not mark it as done.
        if (Human(c)) c->Flags2 &= ~CF2_PIT_STOP;
    }
}

void PitLanePenaltyStep(u16 car) {
    CarControl *c = CarTable[car];
    if (!CarHasStopStartPenalty(c)) return;
    char time[16];
    if (c->Flags2 & CF2_STOP_AND_GO) {
        if (!c->HandBrakeFlag) {
            // Letting go early ends the serving but leaves the penalty open; the next attempt
            // starts again from the full length.
            c->Flags2 &= ~CF2_STOP_AND_GO;
            ShowPriorityMessage(car, GameText(TEXT_PENALTY_NOT_SERVED), 13);
            return;
        }
        const i32 left = c->StopGoServeTime - (i32)FrameTicks;
        c->StopGoServeTime = (i16)(left > 0 ? left : 0);
        if (left > 0) {
            TimeText(time, sizeof time, left);
            PitText(car, TEXT_STOP_GO, time, 13);
            return;
        }
        // Only the bits outside PEN_KEPT_WHEN_SERVED go. With no open bit left, PitStopStep may
        // then repair the car in the same stop.
        c->PenaltyBits &= PEN_KEPT_WHEN_SERVED;
        c->Flags2 &= ~CF2_STOP_AND_GO;
        ShowPriorityMessage(car, GameText(TEXT_PENALTY_SERVED), 13);
    } else if (c->HandBrakeFlag && (c->Flags2 & CF2_PIT_STOP)) {
        StartStopGoServe(c);
    }
}

i16 GetRaceCarCount() { return (i16)(NumCars - RaceVars.RetiredCount); }

bool PitLaneBusy(u16 car) {
    const CarControl *me = CarTable[car];
    for (i16 other = 0; other < NumCars; ++other) {
        if (other == (i16)car || !CarIsValid(other)) continue;
        const CarControl *o = CarTable[other];
        if (!o->InPitLane && !(o->Flags2 & CF2_PIT_LANE)) continue;
        if (o->PitMode == 6 || o->PitMode == 11 || o->PitMode == 12) continue;
        // Looks at the car's own section and the two behind it, where traffic would run into a car
        // pulling out: at section 40 these are 40, 39 and 38.
        for (i16 back = 0; back < 3; ++back)
            if (o->TrackSection == WrapSection((i16)(me->TrackSection - back))) return true;
    }
    return false;
}

void GarageCarPosition(u16 car, i16 *section, i32 *lateral) {
    const TrackInformation &t = CurrentTrackInformation;
    // Each player number gets the next section along. The section is written even for a track
    // without pits, where only the lateral offset falls back to 0.
    const i16 s = WrapSection((i16)(t.GarageSection + CarTable[car]->PlayerNum));
    *section = s;
    if (!t.HasPits) {
        *lateral = 0;
        return;
    }
    const i32 offset = t.GarageSectionXOffset ? t.GarageSectionXOffset : 300;
    // Places the car beyond the barrier on the pit side: with the default offset, a right barrier
    // at 500 gives 800 and a left one at -500 gives -800.
    const RoadEdgeRow &r = RoadEdges[s];
    *lateral = t.PitIsOnRight ? r.RightBarrier + offset : r.LeftBarrier - offset;
}
