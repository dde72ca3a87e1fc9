// Chase and bonus modes. An arrow without an object still keeps its
// countdowns and random draws, so a race with a failed object draws the same
// numbers as one without; only its object calls are skipped (the handle
// 0xFFFF would otherwise address whichever instance has no name).
#include "game/track/race_bonus.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/world3d/placement.h"
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/distances.h"
#include "engine/world3d/ram_object.h"
#include "game/track/track_animations.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/temp_objects.h"

// Runs the bonus arrows as a cycle of two countdowns, shown and hidden, with BONUS_ACTIVE telling
// which one is running. CreateBonusObjects must come first, since it makes the objects and
// registers the array as race state; UpdateBonuses then moves the cycle on by FrameTicks.
// Collecting an arrow leaves a job in the car's BonusBlock, which DropStep works off over later
// updates, one object at a time. The chase check shares only the test for a racing user car with
// the arrows.
BonusArrow BonusArrows[BONUS_ARROWS];
u32 BonusArrowsPlaced;

namespace {

constexpr u16 HIDDEN_GROUP = 1000;
constexpr i32 ARROW_SHOWN = 3000;
constexpr i32 ARROW_HIDDEN = 1000;
constexpr i32 COLLECT_DISTANCE = 80;
constexpr i16 MOVING_SPEED = 44;
constexpr u16 DROPS = 8, DROP_INTERVAL = 30;
// About a turn of 4096 a second at 100 ticks a second.
constexpr u16 SPIN_PER_TICK = 41;

bool IsRacingUser(i16 car) {
    return CarIsValid(car) && CarTable[car]->CarType == CAR_USER && CarIsRacing(car);
}

void ShowArrow(BonusArrow &a, u16 group) {
    if (a.Handle != 0xFFFF) SetRamObjectGroup(nullptr, group, a.Handle);
}

// Also the expiry of an arrow, with no car.
void CollectBonus(BonusArrow &a, i16 car) {
    if (car >= 0) {
        CarControl *c = CarTable[car];
        c->Flags2 |= CF2_DROPPING_BONUS;
        c->BonusFlags |= BONUS_COLLECTED;
        // A car that collects again while still dropping starts over with 8 drops and an empty
        // timer; the two streams are not added up.
        c->BonusBlock[0] = a.Index;
        c->BonusBlock[1] = 0;
        c->BonusBlock[2] = DROP_INTERVAL;
        c->BonusBlock[3] = DROPS;
        char text[64];
        snprintf(text, sizeof text, "%s", GameText(TEXT_BONUS));
        ShowMessage((u16)car, text, 4);
    }
    // With the active flag cleared below, this countdown reaching zero makes UpdateBonuses place
    // the arrow afresh instead of expiring it.
    a.Countdown = ARROW_HIDDEN;
    a.Flags &= ~BONUS_ACTIVE;
    ShowArrow(a, HIDDEN_GROUP);
}

void SetUpBonus(BonusArrow &a) {
    a.Flags |= BONUS_ACTIVE;
    a.Spin = 0;
    a.Countdown = ARROW_SHOWN;
    Printf("SetUpBonus %d\n", a.Section);
    ++BonusArrowsPlaced;
    if (a.Handle == 0xFFFF) return;
    SetRamObjectGroup(nullptr, (u16)(a.Section + 1), a.Handle);
    SetRamObjectPosition(nullptr, a.x, a.y, a.z, a.Handle);
}

void PlaceArrow(BonusArrow &a) {
    const u32 sections = TrackSections ? NumSections() : 0;
    // Drawn before the test for sections, so each placement makes one draw; without sections the
    // old position stays.
    a.Section = (i16)Random((i32)sections);
    if (sections) {
        const TrackSection &s = TrackSections[a.Section];
        a.x = s.CentrePoint.X;
        a.y = s.CentrePoint.Y;
        a.z = s.CentrePoint.Z;
    }
    SetUpBonus(a);
}

void DropStep(i16 car) {
    CarControl *c = CarTable[car];
    // The timer stands still at speed 44 or below, so a slow or stopped car keeps its remaining
    // drops.
    if (!(c->Flags2 & CF2_DROPPING_BONUS) || !c->BonusBlock[3] || c->speed <= MOVING_SPEED) return;
    c->BonusBlock[1] = (u16)(c->BonusBlock[1] + FrameTicks);
    if (c->BonusBlock[1] < c->BonusBlock[2]) return;
    // The remainder carries over: with the timer at 25 and 10 ticks passing, 35 reaches the
    // interval of 30, one object drops and 5 stay. A longer frame still drops only one object per
    // call.
    c->BonusBlock[1] = (u16)(c->BonusBlock[1] - c->BonusBlock[2]);
    c->BonusFlags |= BONUS_DROPPED;
    i32 dx = 0, dz = -100;
    RotateXZ(c->angleY, &dx, &dz);
    i32 point[4] = {c->xp + dx, c->yp, c->zp + dz, 0};
    SpawnTempSmallObject(c, point, c->BonusBlock[0], nullptr, c->TrackSection);
    // Counted whatever the spawn returned; the last drop ends the job.
    if (--c->BonusBlock[3] == 0) c->Flags2 &= ~CF2_DROPPING_BONUS;
}

} // namespace

void ChaseCaught(u16 car) {
    CarFinishRace(car, 0);
    char text[64];
    snprintf(text, sizeof text, "%s %s", PlayerDisplayName(car), GameText(TEXT_CAUGHT_CHASE_CAR));
    for (i16 user = 0; user < NumCars; ++user)
        if (CarIsValid(user) && CarTable[user]->CarType == CAR_USER) ShowMessage((u16)user, text, 20);
}

// Being caught means sharing a track section with the target; no distance is measured.
void ChaseCatchCheck() {
    if (!CarIsValid(ChaseTargetCar)) return;
    for (i16 car = 0; car < NumCars; ++car)
        if (IsRacingUser(car) && CarTable[car]->TrackSection == CarTable[ChaseTargetCar]->TrackSection)
            ChaseCaught((u16)car);
}

// A replay file's arrows: the objects the loaded race made for them, and
// places on the track's sections.
bool ArrowsFit(const u8 *image, const void *live, u32 bytes) {
    if (bytes != sizeof BonusArrows) return false;
    const BonusArrow *own = (const BonusArrow *)live;
    for (u32 n = 0; n < BONUS_ARROWS; ++n) {
        BonusArrow a;
        memcpy(&a, image + n * sizeof a, sizeof a);
        // Handles must equal the live ones because UpdateBonuses passes them straight to the
        // object calls.
        if (a.Handle != own[n].Handle || a.Index != own[n].Index) return false;
        if (a.Section < -1 || a.Section >= NumSections()) return false;
    }
    return true;
}

void CreateBonusObjects() {
    BonusArrowsPlaced = 0;
    for (u16 n = 0; n < BONUS_ARROWS; ++n) {
        BonusArrow &a = BonusArrows[n];
        a = BonusArrow{};
        // Staggers the arrows at 0, 3000, 6000 and 9000 ticks, so the first is placed on the first
        // update and the others follow one by one.
        a.Countdown = (i32)n * ARROW_SHOWN;
        a.Index = n;
        a.Handle = CreateTempRamObject(0, 0, 0, "ARROWRED", HIDDEN_GROUP, 0);
        if (a.Handle == 0xFFFF) Error(ERR_MINOR, EC_TABLES, "Cannot create bonus object %d\n", n);
    }
    AddRaceStateBlock("bonus", BonusArrows, sizeof BonusArrows, 0, ArrowsFit);
}

// The arrows' objects go with the race: the next one over the same track
// makes its own.
void FreeBonusObjects() {
    for (BonusArrow &a : BonusArrows) {
        if (a.Handle != 0xFFFF) DestroyRamObject(nullptr, (i16)a.Handle);
        // Marks the object as gone, so a second call does not destroy it again.
        a.Handle = 0xFFFF;
    }
}

// Cars drop before arrows are collected, so a new stream starts on the next update. The arrows
// take three passes: timers, collection, then spin and blinking. An arrow collected in the second
// pass is inactive by the third, which therefore cannot bring it back into view.
void UpdateBonuses() {
    for (i16 car = 0; car < NumCars; ++car)
        if (IsRacingUser(car)) DropStep(car);
    for (BonusArrow &a : BonusArrows) {
        if (a.Countdown > 0) {
            a.Countdown -= FrameTicks;
            // Held at zero however long the frame was, since exactly zero triggers the change
            // below.
            if (a.Countdown < 0) a.Countdown = 0;
        }
        if (a.Countdown != 0) continue;
        if (a.Flags & BONUS_ACTIVE) CollectBonus(a, -1);
        else PlaceArrow(a);
    }
    for (BonusArrow &a : BonusArrows) {
        if (!(a.Flags & BONUS_ACTIVE)) continue;
        i16 nearest = -1;
        // The test is strict: a car at exactly 80 collects nothing, and of two equally near cars
        // the lower number wins.
        i32 best = COLLECT_DISTANCE;
        for (i16 car = 0; car < NumCars; ++car) {
            if (!IsRacingUser(car) || CarTable[car]->TrackSection != a.Section) continue;
            const i32 d = Distance2D(CarTable[car]->xp, CarTable[car]->zp, a.x, a.z);
            if (d < best) {
                best = d;
                nearest = car;
            }
        }
        if (nearest >= 0) CollectBonus(a, nearest);
    }
    for (BonusArrow &a : BonusArrows) {
        if (!(a.Flags & BONUS_ACTIVE)) continue;
        // Wrapping at 65536 causes no jump, as that is 16 whole turns of 4096.
        a.Spin = (u16)(a.Spin + FrameTicks * SPIN_PER_TICK);
        bool hidden = false;
        // In its last 1000 ticks the arrow blinks ever faster, hidden while one bit of the
        // countdown is set: spells of 64 ticks down to 500, 32 down to 200, then 16. At 720
        // (0x2D0) bit 0x40 is set and it is hidden; at 700 (0x2BC) it shows. Collection tests only
        // the active flag, so a blinked-out arrow can still be collected.
        if (a.Countdown < 1000) {
            const u32 bit = a.Countdown >= 500 ? 0x40 : a.Countdown >= 200 ? 0x20 : 0x10;
            hidden = (a.Countdown & bit) != 0;
        }
        if (a.Handle == 0xFFFF) continue;
        SetRamObjectAngles(nullptr, 0, a.Spin, 0, a.Handle);
        SetRamObjectGroup(nullptr, hidden ? HIDDEN_GROUP : (u16)(a.Section + 1), a.Handle);
    }
}
