// Computer drivers' speeds: a computer car has no handling model, only a
// speed that follows a target through the acceleration tables.
#include "game/race/ai_speed.h"
#include <cstring>
#include "engine/core/error.h"
#include "game/race/car_geometry.h"
#include "game/race/car_attitude.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_files.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/ai_decide.h"
#include "game/shell/game_settings.h"
#include "game/shell/units.h"
#include "game/track/car_track.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

// Turns the track's recorded speeds into speed, gear and engine speed for computer cars.
// SetAIMaxSpeeds spreads the field by grid place and difficulty; CalcAICornerSpeed then writes
// TargetSpeed, CalcCarTargetSpeed returns a value cut for damage and the pits, and
// UpdateAICarSpeed moves the speed toward the stored TargetSpeed scaled by AutoRate. Speeds are
// mph times 160900 / 3600, so 100 mph is 4469. ResetAISpeedState clears what SetAIMaxSpeeds fills,
// so it has to come first.
AISpeedState AISpeed;
i32 AICornerFactor;

// Bounds are compared with speed / 44, roughly mph. Neighbouring bands overlap: a car that shifts
// up at 88 goes back down only below 77, so it does not hunt between gears.
GearBand AIGearBands[6] = {{87, 0, 716},    {107, 77, 579},  {128, 97, 487},
                           {145, 117, 428}, {162, 135, 385}, {999, 152, 344}};
GearBand AICalcGearBands[6];

namespace {
struct DifficultyRow {
    i16 spread, threshold;
    u16 low, high;
};
constexpr DifficultyRow DIFFICULTY[5] = {
    {357, 80, 8000, 9000}, {178, 84, 8900, 9500}, {89, 86, 9400, 9750},
    {44, 90, 9750, 10000}, {44, 95, 10050, 10100},
};

const DifficultyRow &Row() {
    const i16 d = GameConfig.Difficulty;
    return DIFFICULTY[(d >= 0 && d <= 4) ? d : 4];
}

bool CarIsCrashingNow(const CarControl *c) {
    return (c->RollFlags & 0x7) || c->SpinTimer > 0 || (c->Flags & CF_OUT_OF_CONTROL);
}
} // namespace

void ResetAISpeedState() {
    memset(&AISpeed, 0, sizeof AISpeed);
    // The factor is 16.16, so this is 1.0; left at zero it would scale the targets to 0.
    for (u32 i = 0; i < MAX_CARS; ++i) AISpeed.SpeedFactor[i] = 0x10000;
}

// Interpolates by grid place: 0 gets HighFactor, n gets LowFactor. With factors 8000 and 9000, 20
// cars and place 5 it is 8000 + 15 * 1000 / 20 = 8750. The factors must be stored already.
i32 AIAutoRate(u16 car) {
    const i32 n = NumCars > 0 ? NumCars : 1;
    const i32 p = GameConfig.Positions[car < 32 ? car : 0];
    return AISpeed.LowFactor + (n - p) * (AISpeed.HighFactor - AISpeed.LowFactor) / n;
}

void SetAIMaxSpeeds() {
    const DifficultyRow &row = Row();
    AISpeed.Spread = row.spread;
    AISpeed.LowFactor = row.low;
    AISpeed.HighFactor = row.high;
    AISpeed.DamageEffects = Random(100) > (u32)row.threshold ? 1 : 0;
    const i32 n = NumCars > 0 ? NumCars : 1;
    for (i16 i = 0; i < NumCars; ++i) {
        CarControl *c = CarTable[i];
        const i32 p = GameConfig.Positions[i];
        Random(NumRaceLaps + 5);
        const i32 factor = (GameConfig.Flags & 0x10) ? 10000 : AIAutoRate((u16)i);
        i32 base = (i32)((i64)CurrentTrackInformation.CarMaximumSpeed * 160900 / 3600);
        if (!base) base = 9385;
        // The front of the grid gets the lower ceiling: spread 357, 20 cars and place 5 give 89 -
        // 357 + 9385 = 9117.
        const i32 top = row.spread * p / n - row.spread + base;
        if (c) {
            c->AIMaxSpeed = top;
            if (GameConfig.Debug) Printf("Car %d MaxSpeed %d mph\n", c->CarIndex, SpeedToMph(top));
            c->AutoRate = c->DefaultAutoRate = (i16)factor;
            c->AIFlags |= AIF_START_LANE;
        }
        const i32 m = p < 13 ? 5 : 3;
        i32 lane = 0;
        if ((p + 1) % m != 0) lane = (i32)Random(200) + (c ? c->SectionX : 0) - 100;
        if (p == 5) lane = CurrentTrackInformation.PoleOnLeft ? 500 : -500;
        if (c) c->AIStartLane = lane;
        AISpeed.StartDelay[i] = p >= 19 ? Random(50) + 25 : 0;
    }
}

void CalcAICornerSpeed(u16 car) {
    CarControl *c = CarTable[car];
    if (CarIsCrashingNow(c)) {
        c->TargetSpeed = 0;
        return;
    }
    if (c->WrongWay) {
        c->TargetSpeed = 134;
        return;
    }
    // Half the distance of a frame's move. The faster of the two places counts, so a car picks up
    // speed slightly early: speed 4000 and 4 ticks look 80 ahead.
    const i32 d = (i32)((i64)(c->speed / 2) * FrameTicks / 100);
    i32 s = TrackSpeedAt(c->TrackSection, c->SectionDist);
    const i32 s2 = TrackSpeedAt(c->TrackSection, c->SectionDist + d);
    if (s2 > s) s = s2;
    const bool curved = SectionIsCurved(c->TrackSection);
    // Up to lap 1 a car off the racing line is slowed everywhere but on a straight with five or
    // more ahead; later only in curves.
    const bool penalise = c->Lap <= 1 ? !(!curved && c->StraightsAhead >= 5) : curved;
    if (penalise) {
        const i32 off = CarOffsetFromRacingLine(c);
        const i32 penalty = (i32)((i64)(off < 0 ? -(i64)off : off) * 89 / 100);
        // An offset of 200 costs 178; a penalty that would leave nothing is not taken.
        if (s > penalty) s -= penalty;
    }
    s = (i32)(((i64)s * AISpeed.SpeedFactor[car]) >> 16);
    if (s > c->AIMaxSpeed) s = c->AIMaxSpeed;
    c->AIFlags &= ~AIF_FAST_STRAIGHT;
    if (s > 4022 && !(c->speed < s && s - c->speed >= 223)) c->AIFlags |= AIF_FAST_STRAIGHT;
    if ((u32)c->AISpeedFactor == 0xFFFFFFFFu)
        c->AISpeedFactor = AI_SPEED_FACTOR_ONE;
    else
        c->AISpeedFactor = ApproachValue(AI_SPEED_FACTOR_ONE, c->AISpeedFactor, 0x10000);
    if ((c->AIFlags & AIF_CAP_4424) && s > 4424) s = 4424;
    if ((GameConfig.Flags & 0x10) && (i16)car == ChaseTargetCar) s = ChaseTargetSpeed(car, s);
    c->TargetSpeed = s;
}

i32 AIPitLaneLimit() {
    const i32 mph = CurrentTrackInformation.PitSpeedLimit;
    // Aims 5 mph under the posted limit: 50 mph gives 45 * 160900 / 3600 = 2011.
    const i32 limit = (i32)((i64)(mph - 5) * 160900 / 3600);
    // A limit of 5 mph or less would stop a car in the lane for good.
    return limit < 446 ? 446 : limit;
}

i32 CalcCarTargetSpeed(u16 car) {
    const CarControl *c = CarTable[car];
    if (c->CarType == CAR_USER) return TrackSpeedAt(c->TrackSection, c->SectionDist);
    const i32 f = c->AISpeedFactor >> 16;
    i32 t = c->TargetSpeed;
    if (f > 100) {
        // A factor above 100 helps only from 5363 up: at 110, 6000 becomes 6600 while 5000 stays.
        if (t >= 5363) t = (i32)((i64)t * f / 100);
    } else {
        t = (i32)((i64)t * f / 100);
    }
    if (AISpeed.DamageEffects) {
        i32 off = 0;
        for (u32 w = 0; w < 4; ++w) off += c->wheelsurface[w] != 0;
        if (off == 2) t -= t / 8;
        if (off == 3) t -= t / 4;
        if (off == 4) t -= t / 2;
    }
    // Minus one means no limit. Later tests override earlier ones, so entering the box wins over
    // the lane.
    i32 limit = -1;
    if (c->Flags & CF_STARTED_IN_BOX) limit = 4469;
    if ((c->InPitLane || (c->Flags2 & CF2_PIT_LANE)) && CurrentTrackInformation.PitSpeedLimit)
        limit = AIPitLaneLimit();
    if (c->Flags2 & CF2_PIT_STOP) return t >= 1 ? 0 : t;
    if (c->Flags2 & CF2_ENTER_BOX) limit = 446;
    if (limit >= 0 && t > limit) t = limit;
    return t;
}

void UpdateAICarSpeed(u16 car) {
    CarControl *c = CarTable[car];
    const i32 steps = FrameTicks / 2;
    i32 limit = (i32)((i64)c->TargetSpeed * c->AutoRate / 10000);
    if (limit < 0) limit = 0;
    if (limit > 8938) limit = 8938;
    bool surface4 = false;
    for (u32 w = 0; w < 4; ++w) {
        if (c->wheelsurface[w] != 0 && c->wheelsurface[w] != 4) c->OffRoadTimer = 50;
        if (c->wheelsurface[w] == 4) surface4 = true;
    }
    if (c->OffRoadTimer > 0) {
        limit /= 2;
        c->OffRoadTimer = (i16)(c->OffRoadTimer > steps ? c->OffRoadTimer - steps : 0);
    }
    // Decided once for the frame. Surface 4 forces slowing even below the limit, so a car in the
    // air cannot gain speed.
    const bool accelerate = limit > c->speed && !surface4;
    const bool decelerate = limit < c->speed || surface4;
    i32 speed = c->speed;
    for (i32 s = 0; s < steps; ++s) {
        i32 i = speed / 44;
        if (i < 1) i = 1;
        if (i > 199) i = 199;
        if (accelerate) {
            const bool below = speed < limit;
            if (speed > 4469)
                speed += c->AutoRate * 20 / 10000;
            else
                speed += (i32)((i64)AccTable[i] * c->AutoRate / 10000);
            if (below && speed > limit) speed = limit;
        } else if (decelerate) {
            const bool above = speed > limit;
            i32 r = DccTable[i];
            // At least 10 comes off in a step, so a table entry near zero cannot hold the speed
            // up.
            if (r > -10) r = -10;
            if (speed >= -r)
                speed += r;
            else
                speed = 0;
            if (above && speed < limit) speed = limit;
        }
    }
    if (speed < 0) speed = 0;
    if (speed > 32767) speed = 32767;
    c->speed = (i16)speed;
    const i32 m = speed / 44;
    i32 g = c->AIGear;
    if (g < 0) g = 0;
    if (g > 5) g = 5;
    // One gear at most per call, so after a sudden stop the gear walks down over several calls.
    if (m > AIGearBands[g].upper && g < 5) ++g;
    else if (m < AIGearBands[g].lower && g > 0) --g;
    c->AIGear = (i16)g;
    c->AIRpm = (i16)(speed < 1787 ? 8000 : AIGearBands[g].factor * speed / 200);
    memmove(c->SpeedHistory + 1, c->SpeedHistory, sizeof c->SpeedHistory - sizeof c->SpeedHistory[0]);
    c->SpeedHistory[0] = (i16)speed;
    c->SpeedMph = (u16)SpeedToMph(speed);
}

i32 ChaseTargetSpeed(u16 car, i32 s) {
    i32 d = 0x7FFFFFFF;
    // A car in range ahead leaves the speed alone; with none ahead and none behind, the target is
    // 0.
    if (FindCarInRange(car, 7, false, &d, true, 0, true) != 0xFFFF) return s;
    const u16 behind = FindCarInRange(car, -7, false, &d, true, 0, true);
    if (behind == 0xFFFF) return 0;
    if (d < 1000) ShowChaseText(behind, CHASE_CLOSE_TEXT);
    if (d > 10000) {
        ShowChaseText(behind, CHASE_LOST_TEXT);
        return 0;
    }
    if (d < 2501) return s;
    // Fades with the gap: at distance 5000 the speed is halved.
    return (i32)((i64)s * 2500 / d);
}

void CalcAIGearBands() {
    for (i32 g = 0; g < 6; ++g) {
        i32 r = CalcGearRatio(g, CurrentTrackInformation.GearBox, 0);
        // Keeps the divisions from zero. A ratio of 400 gives an upper bound of 137 and a lower
        // one of 84.
        if (r < 1) r = 1;
        AICalcGearBands[g] = GearBand{(i16)((3136000 / r) / 57), (i16)((1920000 / r) / 57), (i16)r};
    }
}
