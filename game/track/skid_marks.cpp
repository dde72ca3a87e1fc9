// Skid marks. A car record starts cleared, so every wheel would seem to hold
// trail 0: the loader and the reset mark all wheels as holding none first. A
// trail that could not be opened is never handed to a wheel.
#include "game/track/skid_marks.h"
#include "engine/core/error.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"

// Lays tyre marks as trails of points, each trail held by one wheel. An update decides which
// wheels skid, notes their place in SkidStates, then runs the trail step on all four wheels of the
// car to start, stretch, extend or end the mark. Cars refer to a trail by its index in SkidTrails,
// while that table holds the engine handles; 0xFFFF means none in both. Open trails must be closed
// before they are opened again, since opening overwrites the handles.
u16 SkidTexture = 0xFFFF;
u16 SkidTrails[SKID_TRAILS];
SkidState SkidStates[MAX_CARS][4];
u32 SkidPointsLaid;

namespace {

constexpr u32 SKID_WAIT = 400;
constexpr i16 SKID_SLIDE_SPEED = 178;
constexpr i16 SKID_LOCK_SPEED = 44;
constexpr i16 NO_MARK_SURFACE = 4;
constexpr u16 SKID_NOW = 0x01, SKID_BEFORE = 0x02, SKID_KEPT = 0x04;
constexpr i32 STRETCH_LIMIT = 51;

u16 SkidRingIndex;

void ClearSkidStates() {
    // Clearing the flags is enough: Last is read only while SKID_BEFORE is set, and the step that
    // first sets that bit also fills Last.
    for (auto &car : SkidStates)
        for (SkidState &s : car) s.Flags = 0;
    SkidRingIndex = 0;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarTable[car]) continue;
        for (u16 &t : CarTable[car]->SkidTrail) t = 0xFFFF;
        // All ones means no reset is pending, so this car may mark at once instead of waiting out
        // SKID_WAIT.
        CarTable[car]->SkidResetTime = 0xFFFFFFFF;
    }
}

// Ownership lives only in the cars' SkidTrail entries, so a trail is free exactly when no valid
// car lists its index.
bool TrailHeld(u16 trail) {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        for (u16 t : CarTable[car]->SkidTrail)
            if (t == trail) return true;
    }
    return false;
}

void AddSkidPoint(u16 car, u16 wheel, bool textured, bool add) {
    CarControl *c = CarTable[car];
    u16 &trail = c->SkidTrail[wheel];
    if (trail == 0xFFFF) {
        // The first open trail that no car holds is taken, and the wheel keeps it for later skids.
        // With none free the point is dropped and the wheel tries again at its next one.
        for (u16 n = 0; n < SKID_TRAILS && trail == 0xFFFF; ++n)
            if (SkidTrails[n] != 0xFFFF && !TrailHeld(n)) trail = n;
        if (trail == 0xFFFF) return;
        // A trail just taken has no earlier point of this wheel to update or to join with texture,
        // so its first point is added bare.
        textured = false;
        add = true;
    }
    const i16 handle = (i16)SkidTrails[trail];
    const i32 *p = c->WheelPos[wheel];
    i32 ox = 20, oz = 0;
    // The offset of 20 is turned by the wheel's angle, then added on one side and subtracted on
    // the other, which makes the ribbon 40 wide.
    RotateXZ(c->WheelSteerAngle[wheel], &ox, &oz);
    float left[1][4] = {{(float)(p[0] + ox), (float)p[1], (float)(p[2] + oz), 0.0f}};
    float right[1][4] = {{(float)(p[0] - ox), (float)p[1], (float)(p[2] - oz), 0.0f}};
    const u16 texture = textured ? SkidTexture : 65535;
    if (add) AddTrailPoint(handle, left, right, texture, 1);
    else UpdateTrailPoint(handle, left[0], right[0], texture);
    ++SkidPointsLaid;
    SetRamObjectGroup(nullptr, (u16)(c->TrackSection + 1), (u16)handle);
}

// Sliding and locking count for the rear wheels (2 and 3) only, and sliding also needs a user car
// with HandlingSwitch on. Spinning can mark any wheel of a user car whose model gives it a
// TSkidFlag of 100 or more. Speed is taken without its sign, so reversing counts too.
bool WheelSkids(u16 car, u16 wheel) {
    const CarControl *c = CarTable[car];
    const u32 state = c->WheelState[wheel];
    const i32 speed = c->speed < 0 ? -c->speed : c->speed;
    const bool rear = wheel >= 2, user = c->CarType == CAR_USER;
    if (rear && user && (state & WS_SLIDE) && HandlingSwitch && speed > SKID_SLIDE_SPEED) return true;
    if (rear && speed > SKID_LOCK_SPEED && (state & WS_LOCK)) return true;
    const CarModel *model = CarLinks[car].model;
    return user && (state & WS_SPIN) && model && model->TSkidFlag[wheel] >= 100;
}

void TrailStep(u16 car, u16 wheel) {
    SkidState &s = SkidStates[car][wheel];
    const bool now = s.Flags & SKID_NOW, before = s.Flags & SKID_BEFORE;
    if (!now) {
        // The skid has just ended: one untextured point closes the ribbon, so that the next skid
        // on this trail is not joined to it.
        if (before) AddSkidPoint(car, wheel, false, true);
        s.Flags = 0;
        return;
    }
    if (!before) {
        AddSkidPoint(car, wheel, false, true);
    } else {
        i32 dx = s.Current[0] - s.Last[0], dz = s.Current[2] - s.Last[2];
        if (dx < 0) dx = -dx;
        if (dz < 0) dz = -dz;
        // Short moves only update the point, and Last stays put so that they add up. With dx 30
        // and dz 20 the sum 50 still updates; with dz 21 it reaches 51 and a new point is added.
        if (dx + dz < STRETCH_LIMIT) {
            AddSkidPoint(car, wheel, true, false);
            s.Flags = SKID_BEFORE | SKID_KEPT;
            return;
        }
        AddSkidPoint(car, wheel, true, true);
    }
    // SKID_NOW is dropped here, so the update has to set it afresh each time or the mark ends.
    s.Flags = SKID_BEFORE | SKID_KEPT;
    for (u16 k = 0; k < 4; ++k) s.Last[k] = s.Current[k];
}

} // namespace

i16 OpenSkidTrails(u8 keepTexture) {
    if (!keepTexture) {
        const i16 texture = GetTextureHandle("TRAILTEX");
        SkidTexture = (u16)texture;
        if (texture == -1) Error(ERR_MINOR, EC_TABLES, "%s texture handle error\n", "TRAILTEX");
    }
    for (u16 &t : SkidTrails) t = 0xFFFF;
    // Without the texture every slot stays 0xFFFF, so no wheel can take a trail and no marks are
    // laid.
    if (SkidTexture == 0xFFFF) return -1;
    for (u16 n = 0; n < SKID_TRAILS; ++n) {
        const i16 handle = CreateTrail(SKID_TRAIL_SEGMENTS);
        SkidTrails[n] = (u16)handle;
        if (SkidTrails[n] == 0xFFFF) Error(ERR_MINOR, EC_TABLES, "Could not open Skid Trail %d\n", n);
    }
    return 0;
}

void CloseSkidTrails(u8 keepTexture) {
    if (!keepTexture && SkidTexture != 0xFFFF) {
        FreeTextureHandle(nullptr, SkidTexture);
        SkidTexture = 0xFFFF;
    }
    for (u16 &t : SkidTrails) {
        if (t != 0xFFFF) DestroyTrail((i16)t);
        t = 0xFFFF;
    }
}

void InitSkidMarks() {
    ClearSkidStates();
    SkidPointsLaid = 0;
    OpenSkidTrails(0);
}

void FreeSkidMarks() { CloseSkidTrails(0); }

void ResetSkids() {
    if (GameConfig.Debug) Printf("Resetting skids\n");
    // The wheels let go of their trails before the pool is rebuilt; the texture is kept through
    // both calls.
    ClearSkidStates();
    CloseSkidTrails(1);
    OpenSkidTrails(1);
}

void UpdateSkidMarks() {
    for (i16 n = 0; n < NumCars; ++n) {
        if (!CarIsValid(n)) continue;
        const u16 car = (u16)n;
        CarControl *c = CarTable[car];
        // The unsigned difference gives the ticks since the reset, and marks resume once it
        // reaches 400.
        const bool allowed = c->SkidResetTime == 0xFFFFFFFF || RaceClock - c->SkidResetTime >= SKID_WAIT;
        for (u16 w = 0; w < 4 && allowed; ++w) {
            if (PartDamageOf(car, (u16)(6 + w)) == -1 || c->wheelsurface[w] == NO_MARK_SURFACE) continue;
            if (!WheelSkids(car, w)) continue;
            SkidState &s = SkidStates[car][w];
            s.Flags |= SKID_NOW;
            s.Current[0] = c->WheelPos[w][0];
            s.Current[1] = c->groundheight[w];
            s.Current[2] = c->WheelPos[w][2];
            s.Current[3] = c->WheelPos[w][3];
            s.Section = (u16)c->TrackSection;
            s.Height = (i16)-c->groundheight[w];
            s.Heading = (u16)c->angleY;
        }
        // This runs even for wheels that were skipped or not allowed, because a mark in progress
        // must still get its closing point.
        for (u16 w = 0; w < 4; ++w) TrailStep(car, w);
        c->Flags2 &= ~CF2_SKID_MARKED;
    }
}

bool CarIsAuto(i16 car) { return CarIsValid(car) && CarTable[car]->CarType == CAR_AUTO; }

void ToggleUserCarFlag(i16 car) {
    if (CarIsValid(car) && CarTable[car]->CarType == CAR_USER) CarTable[car]->Flags ^= 0x400000;
}
