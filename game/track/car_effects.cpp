// Car effects. The wheel jitter draws its twelve numbers whatever the
// renderer, so replays and network peers with different renderer settings
// keep the same random order.
#include "game/track/car_effects.h"
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/race/car_control.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/race_bonus.h"
#include "game/track/temp_objects.h"

// Keeps three sorts of effect going: particle effects per rear wheel in CarEffectHandles, animated
// objects in EffectSlots, and the frames of the signs. UpdateEffects is the per-frame step, which
// starts, moves or stops the particles, then advances the signs and ages the slots that
// EmitCarEffect filled. UpdateCarWheelEffects sets the spray flag that EmitCarEffects reads, and
// feeds jittered wheel points to a replaceable hook. InitEffects has to run first, and the counts
// in E must change together with the slots.
EffectSlot EffectSlots[EFFECT_SLOTS];
u16 EffectTexturesA[1] = {0xFFFF};
u16 EffectTexturesB[2] = {0xFFFF, 0xFFFF};
u16 CarEffectHandles[MAX_CARS * 2][CAR_EFFECT_KINDS];
u16 SignFrames[MAX_SIGNS];
u16 SignHandles[MAX_SIGNS];

namespace {

// In the units of units.h this is MphToSpeed(30): 30 x 160900 / 3600 = 1340, truncated.
constexpr i16 SPRAY_TOP_SPEED = 1340;
// SpeedToMph gives 32 for this value: 1431 x 3600 / 160900. The comparison excludes the limit
// itself.
constexpr i16 WHEEL_HOOK_TOP_SPEED = 1431;
constexpr i16 THROW_SPEED = 45;

// Live counts the slots in use and KindCount splits them by kind; index 0 stays unused because
// kind 0 marks a free slot.
struct EffectsState {
    u16 Live;
    u16 KindCount[6];
    u16 EmitCounter;
};
EffectsState E;

void ClearEffectSlot(EffectSlot &s) {
    // Zeroing alone would leave handle 0, which the tests against 0xFFFF take for an object.
    s = EffectSlot{};
    s.Handle = 0xFFFF;
}

void DestroyCarEffectHandles() {
    for (auto &slot : CarEffectHandles)
        for (u16 &h : slot) {
            if (h != 0xFFFF) DestroyEffect((i16)h);
            // Overwriting the handle makes a second call harmless: it finds nothing left to
            // destroy.
            h = 0xFFFF;
        }
}

void EndSlot(EffectSlot &s) {
    // The counts are unsigned, and the tests stop them wrapping from 0 to 65535. Kind and handle
    // are read here, so the slot is cleared last.
    if (E.Live) --E.Live;
    if (s.Kind <= 5 && E.KindCount[s.Kind]) --E.KindCount[s.Kind];
    if (s.Handle != 0xFFFF) {
        if (s.Kind == 4) OrphanRamObject(nullptr, s.Handle);
        DestroyRamObject(nullptr, (i16)s.Handle);
    }
    ClearEffectSlot(s);
}

i16 NoWheelEffect(u16, u16, const i32 *) { return -1; }
// Never null, since SetWheelEffectHook puts NoWheelEffect in place of null; the emitters therefore
// call it without a test.
WheelEffectHook EmitWheelHook = NoWheelEffect;

// The range test comes first because callers go on to index CarTable with the same number.
bool ValidCar(u16 car) { return car < MAX_CARS && CarIsValid((i16)car); }

} // namespace

WheelEffectHook SetWheelEffectHook(WheelEffectHook hook) {
    const WheelEffectHook previous = EmitWheelHook;
    EmitWheelHook = hook ? hook : NoWheelEffect;
    return previous;
}

i16 EmitCarBodyEffect(u16 car) {
    if (!ValidCar(car)) return -1;
    const CarControl *c = CarTable[car];
    if (!(c->Flags & CF_IN_WINDOW)) return -1;
    // A local copy, so a hook must not keep the pointer after it returns.
    const i32 point[3] = {c->xp, c->yp, c->zp};
    return EmitWheelHook(car, EFFECT_BODY, point);
}

i16 EmitWheelEffect(u16 car, u16 wheel) {
    // Wheels 0 to 3 are damage parts 6 to 9. The car and wheel tests stand first to keep the part
    // lookup in range.
    if (!ValidCar(car) || wheel >= 4 || PartDamageOf(car, (u16)(6 + wheel)) == -1) return -1;
    return EmitWheelHook(car, wheel, CarTable[car]->WheelPos[wheel]);
}

// Counts the wheels handed over, not the hook's successes: with one wheel's damage at -1 the
// result is 3, even when the hook answered -1 each time.
i16 EmitAllWheelEffects(u16 car) {
    i16 fed = 0;
    if (!ValidCar(car)) return 0;
    for (u16 w = 0; w < 4; ++w)
        if (PartDamageOf(car, (u16)(6 + w)) != -1) {
            EmitWheelEffect(car, w);
            ++fed;
        }
    return fed;
}

u16 LiveEffectCount() { return E.Live; }
u16 EffectKindCount(u16 kind) { return kind <= 5 ? E.KindCount[kind] : 0; }

// A replay file's effect slots: a kind the counts have room for, a place that
// is a number, and no object, which a file cannot carry (its handle would name
// whatever object the loaded race has there).
bool EffectSlotsFit(const u8 *image, const void *, u32 bytes) {
    if (bytes != sizeof EffectSlots) return false;
    for (u32 n = 0; n < EFFECT_SLOTS; ++n) {
        // Copied out because the image is plain bytes with no promise of alignment. A kind above 5
        // would index past KindCount.
        EffectSlot s;
        memcpy(&s, image + n * sizeof s, sizeof s);
        if (s.Kind > 5 || s.Handle != 0xFFFF) return false;
        for (float v : {s.x, s.y, s.z})
            if (!(v >= -1e9f && v <= 1e9f)) return false;
    }
    return true;
}

void InitEffects() {
    // Must come before ResetEffects: static storage starts at zero, and the reset would try to
    // destroy effect 0 for every entry.
    for (auto &slot : CarEffectHandles)
        for (u16 &h : slot) h = 0xFFFF;
    for (EffectSlot &s : EffectSlots) ClearEffectSlot(s);
    ResetEffects();
    OpenChimneySmoke();
    AddRaceStateBlock("effects", EffectSlots, sizeof EffectSlots, 0, EffectSlotsFit);
}

void ResetEffects() {
    DestroyCarEffectHandles();
    for (EffectSlot &s : EffectSlots) {
        if (s.Handle != 0xFFFF) DestroyRamObject(nullptr, (i16)s.Handle);
        ClearEffectSlot(s);
    }
    // Neighbouring signs start on different frames: 0, 1, 2, 3, 0 and so on.
    for (u16 n = 0; n < MAX_SIGNS; ++n) SignFrames[n] = n % 4;
    E.Live = 0;
    for (u16 &k : E.KindCount) k = 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car))
            for (u16 &w : CarTable[car]->EffectBlock) w = 0;
}

// Leaves CarEffectHandles alone; the particle effects of the wheels are not part of the slots.
void ForgetEffectSlots() {
    for (EffectSlot &s : EffectSlots) ClearEffectSlot(s);
    E.Live = 0;
    for (u16 &k : E.KindCount) k = 0;
}

// Unlike ResetEffects, leaves the sign frames and the cars' EffectBlock words as they are, and
// closes the chimney smoke that InitEffects opened.
void DestroyCarEffects() {
    DestroyCarEffectHandles();
    for (EffectSlot &s : EffectSlots) {
        if (s.Handle != 0xFFFF) DestroyRamObject(nullptr, (i16)s.Handle);
        ClearEffectSlot(s);
    }
    E.Live = 0;
    for (u16 &k : E.KindCount) k = 0;
    CloseChimneySmoke();
}

u16 StartSprayEffect(float x, float y, float z, u16 tex) {
    EffectParamBlock &e = EffectParams;
    // The parameter block is shared, so it is reset before each use; otherwise values from the
    // previous effect could remain in fields not set here.
    ResetEffectParams(&e);
    e.Position.X = x, e.Position.Y = y, e.Position.Z = z;
    e.Mask |= 0xd21;
    e.Direction.X = 0.0f, e.Direction.Y = 1.0f, e.Direction.Z = 0.0f;
    e.Accel.X = 0.0f, e.Accel.Y = 980.0f, e.Accel.Z = 0.0f;
    e.Rate = 15.0f, e.RateChange = -1.0f;
    e.Cone = 0.1f;
    e.Spread = 5.0f;
    e.ParticleCount = 50, e.InitialBurst = 0;
    e.LifeMin = 2.0f, e.LifeMax = 2.5f;
    e.SpeedMin = 30.0f, e.SpeedMax = 50.0f;
    e.Size = 20.0f, e.SizeMax = 10.0f, e.SizeRate = 25.0f;
    e.Fade = 0.1f, e.FadeRate = 1.0f;
    e.Bounce = 0.5f;
    e.DepthBias = 63536;
    e.Aspect = 2.0f;
    e.Duration = 0.6f;
    e.Linger = 0.5f;
    e.Events[0] = {0.75f, 10, 0, 0.0f};
    e.Events[1] = {-0.75f, 11, 0, 0.0f};
    e.Events[2] = {-0.75f, 9, 0, 0.0f};
    // A texture number outside the table gives a null texture instead of a read past its end.
    e.Textures[0] = tex < MAXTEXTUREHANDLES ? TextureHandles[tex] : nullptr;
    return CreateEffect(&e);
}

void UpdateCarEffect(u16 slot, u16 kind, float x, float y, float z, float dx, float dy, float dz,
                     float floorY, u8 on, u16 section, i16 variant) {
    // A reference into the table, so each assignment below updates the stored handle.
    u16 &h = CarEffectHandles[slot][kind];
    // The handle is dropped once the emission is stopped, so switching on again starts a new
    // effect instead of reviving this one.
    if (!on || RacePaused) {
        if (h != 0xFFFF) StopEffectEmission((i16)h);
        h = 0xFFFF;
        return;
    }
    // A running effect is just moved. Direction and variant count when it starts, so a changed
    // variant shows after the next off and on.
    if (h != 0xFFFF) {
        SetEffectPosition((i16)h, x, y, z);
        SetEffectFloor((i16)h, floorY);
    } else if (kind == 0) {
        // The mask matches the size of the texture table: & 0 picks the single entry here, & 1
        // picks one of two for kind 1.
        h = StartSprayEffect(x, y, z, EffectTexturesA[variant & 0]);
    } else if (kind == 1) {
        h = StartFallingEffect(x, y, z, dx, dy, dz, floorY, EffectTexturesB[variant & 1]);
    } else if (kind == 3) {
        h = StartSmallRisingEffect(x, y, z, EffectTexturesA[variant & 0]);
    }
    // Groups are the section plus one, so section 0 is group 1; a section of -1 arrives as 65535
    // and wraps to group 0. Kind 2 has no starter and ends in the report if switched on.
    if (h != 0xFFFF) SetEffectGroup((i16)h, (u16)(section + 1));
    else Error(ERR_MINOR, EC_FILES, "Could not create Particle %d %d\n", slot, kind);
}

void EmitCarEffects() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        const i32 speed = c->speed < 0 ? -c->speed : c->speed;
        for (u16 rear = 0; rear < 2; ++rear) {
            // Rear wheels are 2 and 3. Car 3 with rear 1 gives wheel 3 and slot 7.
            const u16 wheel = (u16)(2 + rear), slot = (u16)(car * 2 + rear);
            const u32 state = c->WheelState[wheel];
            const float x = (float)c->WheelPos[wheel][0], y = (float)c->WheelPos[wheel][1],
                        z = (float)c->WheelPos[wheel][2];
            const u16 section = (u16)c->TrackSection;
            const u8 spray = speed < SPRAY_TOP_SPEED && !(c->Flags & CF_FINISHED) && (state & WS_SPRAY) &&
                             ((c->Flags2 & CF2_SPRAY) || c->WheelEffect[wheel]);
            UpdateCarEffect(slot, 0, x, y, z, 0, 0, 0, 0, spray, section, 0);
            // Uses the signed speed, so a car in reverse throws nothing, while the spray above
            // goes by magnitude.
            const u8 thrown = c->speed >= THROW_SPEED && (state & (WS_THROW | WS_THROW_HEAVY));
            UpdateCarEffect(slot, 1, x, y, z, 0.0f, 100.0f, 0.0f, y, thrown, section,
                            (state & WS_THROW_SECOND) ? 1 : 0);
            // Kinds 2 and 3 are passed as off each time, which releases any handle they hold.
            UpdateCarEffect(slot, 2, x, y, z, 0, 0, 0, 0, 0, section, 0);
            UpdateCarEffect(slot, 3, x, y, z, 0, 0, 0, 0, 0, section, 0);
        }
    }
}

void UpdateEffects() {
    if (RacePaused) return;
    if (GameConfig.Flags & GCF_BONUS_MODE) UpdateBonuses();
    EmitCarEffects();
    StepEffects(CurrentObjectList);
    const u16 signs = AnimatingSignCount < MAX_SIGNS ? AnimatingSignCount : MAX_SIGNS;
    for (u16 n = 0; n < signs; ++n) {
        // Shows the current frame first and then advances it, wrapping from 3 to 0.
        SetRamObjectAnimFrame(nullptr, 0, (u8)SignFrames[n], SignHandles[n]);
        SignFrames[n] = (u16)((SignFrames[n] + 1) & 3);
    }
    // Ending a slot lowers the live count: the walk counts against the
    // frame's starting number.
    const u16 live = E.Live;
    u16 seen = 0;
    for (EffectSlot &s : EffectSlots) {
        if (seen >= live) break;
        if (!s.Kind) continue;
        ++seen;
        // Checked before the frame is shown. With a lifetime of 20, twenty updates show frames 0
        // to 19 and the next one ends the slot.
        if (s.Age >= s.Lifetime) {
            EndSlot(s);
            continue;
        }
        if (s.Handle != 0xFFFF) SetRamObjectFrame(nullptr, s.Age, s.Handle);
        ++s.Age;
    }
}

i16 EmitCarEffect(i16 kind, const float position[3], u16, u16 group) {
    if (GameConfig.Multiplayer && !GameCfg.NetworkEffects) return -1;
    // One call in three gets through: from 0 the counter runs 1, 2, 0. All kinds share it, and it
    // advances before the kind and the free slot are checked, so a call refused later has still
    // used its turn.
    E.EmitCounter = (u16)((E.EmitCounter + 1) % 3);
    if (E.EmitCounter != 0) return -1;
    const char *shape;
    u8 lifetime;
    switch (kind) {
    case 1: shape = "smoke", lifetime = 20; break;
    case 2: shape = "smokeb", lifetime = 20; break;
    case 3: shape = "bang", lifetime = 1; break;
    case 5: shape = "spray", lifetime = 1; break;
    default: return -1;
    }
    i16 free = -1;
    for (u16 n = 0; n < EFFECT_SLOTS && free < 0; ++n)
        if (!EffectSlots[n].Kind) free = (i16)n;
    if (free < 0) return -1;
    // A missing shape is reported by nothing here: creating would stop on a key.
    if (!FindRomObject(shape)) return -1;
    RamObject *object = CreateRamObject(shape, shape);
    if (!object) return -1;
    const u16 handle = GetRamObjectHandle(object->Name);
    if (handle == 0xFFFF) {
        // With no handle the object has to be removed by its pointer. No slot or count has been
        // touched yet, so leaving here needs no undoing.
        DestroyRamObjectInList(object, CurrentObjectList);
        return -1;
    }
    EffectSlot &s = EffectSlots[free];
    s.Kind = (u8)kind;
    s.Age = 0;
    s.Lifetime = lifetime;
    s.x = position[0], s.y = position[1], s.z = position[2];
    s.Handle = handle;
    SetRamObjectPosition(nullptr, (i32)s.x, (i32)s.y, (i32)s.z, handle);
    OrRamObjectFlags(nullptr, kind == 5 ? 1 : 3, handle);
    SetRamObjectGroup(nullptr, group, handle);
    SetRamObjectFrame(nullptr, 0, handle);
    ++E.Live;
    ++E.KindCount[kind];
    return 0;
}

// Does not test the car; the caller must pass one that CarTable holds.
bool CarIsMoving(u16 car) {
    const i32 speed = CarTable[car]->speed;
    return (speed < 0 ? -speed : speed) >= MOVING_SPEED;
}

void UpdateCarWheelEffects(u16 car) {
    CarControl *c = CarTable[car];
    // Cleared on every call, before the speed test can return, so the flag follows the car's
    // present model even when it stands still.
    c->Flags2 &= ~CF2_SPRAY;
    const CarModel *model = CarLinks[car].model;
    if (c->CarType == CAR_USER && model && (model->SprayFlags[0] || model->SprayFlags[1])) c->Flags2 |= CF2_SPRAY;
    const i32 speed = c->speed < 0 ? -c->speed : c->speed;
    if (speed < MOVING_SPEED || speed >= WHEEL_HOOK_TOP_SPEED) return;
    i32 points[4][3];
    for (u16 w = 0; w < 4; ++w) {
        // The order x, z, y is part of the random sequence; swapping these lines gives each
        // coordinate a different number.
        points[w][0] = c->WheelPos[w][0] + (i32)Random(100) - 50;
        points[w][2] = c->WheelPos[w][2] + (i32)Random(100) - 50;
        points[w][1] = c->WheelPos[w][1] - 32 + (i32)Random(25);
    }
    // A separate loop, so a wheel with damage -1 still uses its three random numbers and the hook
    // runs after all twelve are drawn.
    for (u16 w = 0; w < 4; ++w)
        if (PartDamageOf(car, (u16)(6 + w)) != -1) EmitWheelHook(car, w, points[w]);
}
