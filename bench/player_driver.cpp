// The race benchmark's player: his car's limits measured on a level pad, the
// speeds he plans from them along his line, and his stick in the race.
#include "bench/player_driver.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/controls.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/track_place.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/units.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/circuit.h"

namespace {

// The stick's full pull or lean is 1000 thousandths, the model's input 4095
// or 2047 of it.
constexpr i32 STICK = 1000;
// The stick is never pulled past seven tenths for the brake (four while
// turning hard), so that the front wheels do not lock and stop steering.
constexpr i32 BRAKE_PULL = 700, TURNING_BRAKE_PULL = 400;
constexpr i32 PAD_FRAME_TICKS = 4;
// A good driver takes a bend a little below the speed his car holds round
// it: the line he drives is not the circle he planned, and he keeps a margin.
constexpr double BEND_SHARE = 0.94;
// The driver's line lies this share of the way from the racing line to the
// centre line.
constexpr double LINE_TO_CENTRE = 0.4;
// He plans to brake at this share of what the car does at his pull: the
// pull eases while he turns, and follows the speed only as it comes.
constexpr double BRAKING_SHARE = 0.6;
// He steers for the point of his line this far ahead (units, and a unit more
// for each LOOK_AHEAD_PER_SPEED of speed): nearer, the car weaves; farther,
// it cuts inside a long bend.
constexpr i32 LOOK_AHEAD = SECTION_LENGTH, LOOK_AHEAD_PER_SPEED = 2;
constexpr i32 PAD_SPEEDS_MPH[] = {30, 50, 70, 90, 110, 130, 150};

struct Pad {
    i16 car;
    CarControl *c;
    CarModel *m;
    CarControl car0;
    CarModel model0;
};

// The car as it stood, on level road, its gear to find, moving straight
// ahead at `speed`.
void Launch(Pad &p, i32 speed) {
    *p.c = p.car0;
    *p.m = p.model0;
    CarControl *c = p.c;
    CarModel *m = p.m;
    for (u32 w = 0; w < 4; ++w) {
        c->wheelsurface[w] = 0;
        c->wheelonkerb[w] = 0;
    }
    c->RoadGradient = 0;
    c->CarAheadFlag = 0;
    c->TrackCollFlag = 0;
    c->SpinRate = c->SpinTimer = 0;
    c->HandBrakeFlag = 0;
    c->UpGearFlag = c->DnGearFlag = 0;
    m->gear = 1;
    m->gr_sel = 0;
    const i32 kv = speed * 64 / 49;
    m->xv = (i16)(-(i64)kv * Sin(m->yag) >> 16);
    m->zv = (i16)((i64)kv * Cos(m->yag) >> 16);
    m->fxv = m->mass * m->xv;
    m->fzv = m->mass * m->zv;
}

// One pad frame with the pedals holding `speed` and the wheel at `steer`.
void PadFrame(Pad &p, i32 speed, i32 steer, i32 brake = -1) {
    CarControl *c = p.c;
    const i32 error = speed - c->speed;
    c->throttle = (i16)(brake >= 0 ? 0 : std::clamp(1500 + error * 8, 0, 4095));
    c->brake = (i16)(brake >= 0 ? brake : error < -60 ? std::clamp(-error * 4, 0, 2800) : 0);
    c->steer = (i16)steer;
    FrameTicks = PAD_FRAME_TICKS;
    HalfFrameTicks = PAD_FRAME_TICKS / 2;
    StepCarModel((u16)p.car, p.m);
}

// The lateral acceleration of a steady turn at `speed` with `steer` on the
// wheel, from the path and the heading over the turn's second half; 0 when
// the pedals could not hold the speed within a tenth.
double SteadyTurn(Pad &p, i32 speed, i32 steer) {
    constexpr i32 SETTLE = 60, TURN = 150;
    Launch(p, speed);
    for (i32 f = 0; f < SETTLE; ++f) PadFrame(p, speed, 0);
    double path = 0;
    i64 turned = 0;
    i32 low = 0x7FFF, high = 0;
    for (i32 f = 0; f < TURN; ++f) {
        const i32 x = p.m->xp, z = p.m->zp, heading = p.m->YPos;
        PadFrame(p, speed, steer);
        if (f < TURN / 2) continue;
        path += std::hypot((double)(p.m->xp - x), (double)(p.m->zp - z));
        // The fine heading runs 1024 steps to the 12-bit one.
        turned += (i32)((((u32)p.m->YPos - (u32)heading) + 0x200000u) & 0x3FFFFFu) - 0x200000;
        low = std::min<i32>(low, p.c->speed);
        high = std::max<i32>(high, p.c->speed);
    }
    if (low * 10 < speed * 9 || high * 10 > speed * 11) return 0;
    const double seconds = (TURN - TURN / 2) * PAD_FRAME_TICKS / 100.0;
    const double radians = std::fabs((double)turned) / (4096.0 * 1024.0) * 2 * M_PI;
    return path / seconds * radians / seconds;
}

// The deceleration from 130 to 40 mph with the stick at its braking pull.
double Braking(Pad &p) {
    const i32 from = MphToSpeed(130), to = MphToSpeed(40), brake = BRAKE_PULL * 4095 / STICK;
    Launch(p, from);
    for (i32 f = 0; f < 60; ++f) PadFrame(p, from, 0);
    const i32 start = p.c->speed;
    i32 frames = 0;
    while (p.c->speed > to && frames < 2000) {
        PadFrame(p, 0, 0, brake);
        ++frames;
    }
    return (start - p.c->speed) / (frames * PAD_FRAME_TICKS / 100.0);
}

// The driver: his plan (the speed he carries into each section) from his
// car's limits, and his backing away from where the car is stuck (crawling
// off the road or across it): passes stuck so far, and passes of backing left.
struct DriverState {
    i32 entry[MAX_TRACK_SECTIONS];
    i32 sections;
    PlayerCarLimits limits;
    i32 stuck, backing;
};
DriverState Driver;

i32 HeadingError(u16 wanted, i16 heading) {
    return (i32)(((u32)wanted - (u32)(u16)heading + 2048) & 0xFFF) - 2048;
}

// The driver's line at a distance along the track from a section's start:
// the racing line moved toward the centre line (the racing line's apex puts
// the wheels on the kerb, where the off-road rule brakes them).
void LinePoint(i16 section, i32 distance, double out[2]) {
    const i32 n = NumSections();
    while (distance < 0) {
        distance += SECTION_LENGTH;
        section = (i16)((section + n - 1) % n);
    }
    i32 racing[3], centre[3];
    RacingLinePointAt(section, distance, racing);
    CentreLinePointAt(section, distance, centre);
    out[0] = racing[0] + (centre[0] - racing[0]) * LINE_TO_CENTRE;
    out[1] = racing[2] + (centre[2] - racing[2]) * LINE_TO_CENTRE;
}

// The radius of the circle through the line's points two sections before
// and after the given one: the car steering for a point that far ahead runs
// round the line's wiggles, not along them.
double LineRadius(i16 section, i32 distance) {
    double a[2], b[2], c[2];
    LinePoint(section, distance - 2 * SECTION_LENGTH, a);
    LinePoint(section, distance, b);
    LinePoint(section, distance + 2 * SECTION_LENGTH, c);
    return CircleRadius(a, b, c);
}

// Cars pass a car at this lateral distance from it.
constexpr i32 PASSING_GAP = 450;
// A passing car keeps its centre this far inside the road's edges.
constexpr i32 ROAD_MARGIN = 120;
// A car is passed where the road turns less than this over the next three
// sections: not in a bend.
constexpr i32 PASSING_SECTIONS = 3, PASSING_TURN = 200;
// A car that cannot be passed is followed this far behind: closer the
// driver lifts, farther he closes up (the computer car ahead may be waiting
// for him).
constexpr i32 FOLLOW_GAP = 700;

// The nearest moving car less than three sections ahead within 600 of this
// car's lateral place and slower than `speed`, or -1.
i16 CarAheadInLane(i16 car, i32 speed, i32 *outGap) {
    const CarControl *c = CarTable[car];
    const i32 n = NumSections();
    i16 nearest = -1;
    i32 nearestGap = 0x7FFFFFFF;
    for (i16 other = 0; other < NumCars; ++other) {
        const CarControl *o = CarTable[other];
        if (other == car || !o || o->speed < 300 || o->speed >= speed) continue;
        const i32 sections = (o->TrackSection - c->TrackSection + n) % n;
        const i32 gap = sections * SECTION_LENGTH + o->SectionDist - c->SectionDist;
        if (sections > 3 || gap <= 0 || std::abs(o->SectionX - c->SectionX) > 600) continue;
        if (gap < nearestGap) {
            nearestGap = gap;
            nearest = other;
        }
    }
    *outGap = nearestGap;
    return nearest;
}

constexpr i32 NO_PASSING = 0x7FFFFFFF;

constexpr i32 STUCK_SPEED = 400, STUCK_PASSES = 50, BACKING_PASSES = 100, BACKING_THROTTLE = 600;

// Where beside the car ahead this car passes it (a lateral place), or
// NO_PASSING: on a straight, on either side with room, the side it is
// already on first; never in a bend, where the line leaves no room.
i32 PassingPlace(const CarControl *c, const CarControl *o) {
    const i32 n = NumSections();
    i16 left, right;
    RoadEdgeDistances(o->TrackSection, &left, &right);
    const bool roomLeft = o->SectionX - left >= PASSING_GAP + ROAD_MARGIN;
    const bool roomRight = right - o->SectionX >= PASSING_GAP + ROAD_MARGIN;
    const i32 turn = (i32)(((u32)TrackSections[(c->TrackSection + PASSING_SECTIONS) % n].Heading -
                            (u32)TrackSections[c->TrackSection].Heading + 2048) & 0xFFF) - 2048;
    const bool straight = std::abs(turn) < PASSING_TURN;
    if (!straight) return NO_PASSING;
    if (roomLeft && (c->SectionX <= o->SectionX || !roomRight)) return o->SectionX - PASSING_GAP;
    if (roomRight) return o->SectionX + PASSING_GAP;
    return NO_PASSING;
}

} // namespace

void GivePlayerTheJoystick() {
    static_assert(sizeof GameConfig.UserControls1 == sizeof ControlSets[0]);
    memcpy(GameConfig.UserControls1, ControlSets[0], sizeof ControlSets[0]);
    ApplyControlSettings();
}

void AttachPlayerJoystick() {
    HeadlessSetJoystickCount(1);
    // The preset's axes read the lean in proportion.
    JoyCalibration1 = JoystickCalibration{{-STICK, STICK, -20, 20, -STICK, STICK, -20, 20}};
}

PlayerCarLimits MeasurePlayerCar(i16 car) {
    PlayerCarLimits limits{0, 0, 0};
    if (car < 0 || car >= NumCars || !CarTable[car] || !CarLinks[car].model) return limits;
    Pad p{car, CarTable[car], CarLinks[car].model, *CarTable[car], *CarLinks[car].model};
    const u16 ticks = FrameTicks, half = HalfFrameTicks, started = RaceStarted;
    const u32 index = RandomIndex();
    // Off the grid: nothing of the start's rules (the jump start) applies.
    RaceStarted = 1;
    double grip = 1e9, leanSpeed = 1e9;
    for (i32 mph : PAD_SPEEDS_MPH) {
        const i32 speed = MphToSpeed(mph);
        double best = 0;
        i32 bestSteer = 0;
        for (i32 steer = 40; steer <= 2040; steer += 40) {
            const double a = SteadyTurn(p, speed, steer);
            if (a > best) {
                best = a;
                bestSteer = steer;
            } else if (a < best * 0.7) {
                break;
            }
        }
        grip = std::min(grip, best);
        leanSpeed = std::min(leanSpeed, (double)bestSteer * STICK / 2047 * speed);
    }
    limits.braking = (i32)Braking(p);
    limits.grip = (i32)grip;
    limits.leanSpeed = (i32)leanSpeed;
    *p.c = p.car0;
    *p.m = p.model0;
    FrameTicks = ticks;
    HalfFrameTicks = half;
    RaceStarted = started;
    SetRandomIndex(index);
    return limits;
}

void PlanPlayerDrive(const PlayerCarLimits &limits) {
    Driver.stuck = Driver.backing = 0;
    const i32 n = std::min<i32>(NumSections(), (i32)MAX_TRACK_SECTIONS);
    Driver.sections = n;
    Driver.limits = limits;
    if (n < 1 || limits.grip < 1) return;
    for (i32 k = 0; k < n; ++k) {
        double radius = 1e12;
        for (i32 d = 0; d < SECTION_LENGTH; d += SECTION_LENGTH / 4) radius = std::min(radius, LineRadius((i16)k, d));
        Driver.entry[k] = (i32)std::min(std::sqrt(limits.grip * radius) * BEND_SHARE, 32767.0);
    }
    // Twice round, so the braking before the line reaches back over it.
    for (i32 round = 0; round < 2; ++round)
        for (i32 k = n - 1; k >= 0; --k) {
            const double next = Driver.entry[(k + 1) % n];
            const double reach = std::sqrt(next * next + 2.0 * limits.braking * BRAKING_SHARE * SECTION_LENGTH);
            Driver.entry[k] = std::min<i32>(Driver.entry[k], (i32)reach);
        }
}

// The stick leans toward a point 1280 + speed / 2 ahead along the driver's
// line: three thousandths of full lean per unit of heading error taken round
// the 12-bit circle (a 16-bit difference would read a small error across
// heading 0 as a huge one), and no more lean than holds the car's steady turn
// at the speed. The car is held to the planned speeds (braking into the next
// section's at the measured rate), to the speed at which the lean it wants is
// one that holds (it lifts when it runs wide), to a crawl while off the road
// or turned across it, and to the speed of a moving car just ahead in its
// lane, never below 600: the stick is pushed for throttle and pulled for the
// brake in proportion to the difference, centred near it.
void DrivePlayerCar(i16 car, i64 sinceStart) {
    if (car < 0 || car >= NumCars || !CarTable[car]) return;
    const CarControl *c = CarTable[car];
    const i32 n = Driver.sections;
    const PlayerCarLimits &limits = Driver.limits;
    if (n < 1 || limits.leanSpeed < 1 || c->TrackSection < 0 || c->TrackSection >= n) return;
    const i32 speed = c->speed > 0 ? c->speed : 0;
    double line[2];
    LinePoint(c->TrackSection, c->SectionDist + LOOK_AHEAD + speed / LOOK_AHEAD_PER_SPEED, line);
    i32 target[3] = {(i32)line[0], 0, (i32)line[1]};
    const i32 planned = Driver.entry[c->TrackSection];
    // A slower car ahead in the lane is passed where there is room, or
    // followed.
    i32 follow = 0x7FFF;
    i32 gap = 0;
    const i16 slower = CarAheadInLane(car, std::min(planned, speed + 300), &gap);
    if (slower >= 0) {
        const CarControl *o = CarTable[slower];
        const i32 beside = PassingPlace(c, o);
        i16 section, left, right;
        i32 dist, lateral;
        if (beside != NO_PASSING && TrackPlaceOfPoint(target, &section, &dist, &lateral)) {
            RoadEdgeDistances(section, &left, &right);
            SectionPoint(section, std::clamp(beside, left + ROAD_MARGIN, right - ROAD_MARGIN), dist, target);
        } else {
            follow = o->speed + (gap - FOLLOW_GAP) / 2;
        }
    }
    const i32 error = HeadingError(ArcTan2(target[0] - c->xp, -(target[2] - c->zp)), c->angleY);
    const i32 hold = std::clamp(limits.leanSpeed / std::max(speed, 1), 200, STICK);
    const i32 wanted = -error * 3;
    const i32 x = std::clamp(wanted, -hold, hold);

    const double next = Driver.entry[(c->TrackSection + 1) % n];
    const i32 left = std::max(0, SECTION_LENGTH - c->SectionDist);
    i32 limit = std::min<i32>(Driver.entry[c->TrackSection],
                              (i32)std::sqrt(next * next + 2.0 * limits.braking * BRAKING_SHARE * left));
    if (std::abs(wanted) > hold) limit = std::min(limit, limits.leanSpeed / std::abs(wanted));
    const i32 across = HeadingError(RacingLineAngleAt(c->TrackSection, c->SectionDist, nullptr), c->angleY);
    if (!(c->Flags2 & CF2_ON_ROAD) || std::abs(across) > 500) limit = std::min(limit, 900);
    limit = std::max(std::min(limit, follow), 600);
    i32 y = std::clamp((speed - limit) * 4, -STICK, std::abs(x) * 2 > hold ? TURNING_BRAKE_PULL : BRAKE_PULL);
    if (y > -40 && y < 40) y = 0;
    // Stuck off the road or across it (against a barrier, say), he backs
    // away, turning the other way, then drives on; out of a forward gear (at
    // the start, after backing) he shifts up. A gear button is pressed every
    // other pass, as a key is.
    const u16 gear = CarLinks[car].model ? CarLinks[car].model->gear : 1;
    const bool press = sinceStart >= 0 && (sinceStart & 1) == 0;
    const bool stuck = speed < STUCK_SPEED && (!(c->Flags2 & CF2_ON_ROAD) || std::abs(across) > 500);
    // Backing ends once the road is under the car again.
    if (c->Flags2 & CF2_ON_ROAD) Driver.backing = 0;
    if (Driver.backing > 0) {
        --Driver.backing;
        const bool inReverse = gear == GEAR_REVERSE;
        HeadlessSetJoystick(0, inReverse ? -x : 0, inReverse ? -BACKING_THROTTLE : 0, !inReverse && press ? 2 : 0);
        return;
    }
    // A car bouncing off a barrier moves now and then: the count falls back
    // slowly.
    Driver.stuck = sinceStart >= 0 && stuck ? Driver.stuck + 1 : std::max(0, Driver.stuck - 2);
    if (Driver.stuck > STUCK_PASSES) {
        Driver.stuck = 0;
        Driver.backing = BACKING_PASSES;
    }
    HeadlessSetJoystick(0, x, y, (gear == 0 || gear == GEAR_REVERSE) && press ? 1 : 0);
}
