// The race's sounds each frame. Everything kept per camera and per car lives
// in this file's record, never in the car records: what is heard depends on
// the camera, and the race must step the same whoever watches. Variation comes
// from a generator of its own for the same reason.
#include "game/presentation/car_sounds.h"
#include <atomic>
#include <cstring>
#include "game/presentation/camera_control.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/game_views.h"
#include "game/presentation/replay.h"
#include "game/presentation/sound_effects.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/start_lights.h"
#include "game/track/track_cameras.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"

namespace {

// Turns the followed car's state and its surroundings into volumes, pitches and pans for sound
// effects. UpdateCarSounds runs CameraStep for the first camera and, in split screen, for the
// second; the step scales by the camera's distance to the car, then goes through surroundings,
// grid, engine and tyres. A trackside view replaces the engine and tyre part with silence.
// UpdatePassBySounds starts the effects of passing cars, and PanSweep in the camera step moves
// them across. Everything remembered between frames is in the record C, which is reset when the
// race clock goes back.
constexpr i32 HEARING = 20000;
constexpr u16 ID_GEAR = 30, ID_INCAR = 34, ID_SKID2 = 35, ID_LANDING = 36, ID_CROWD = 9;
constexpr u16 ID_PA = 32, ID_FUEL = 33, ID_SLOW_BY = 12, ID_FAST_BY = 13;
// Markers in the table of kinds, not effect ids: they lie far past the per-id arrays, so they must
// be tested before an id is used as an index.
constexpr u16 NO_ID = 0xFFFF, ECHO = 0xFFFE;
constexpr u32 SOUND_KINDS = 16;

struct CameraIds {
    u16 skid, gravel, engine, bump, engine2;
};
// The two rows share no id, so in split screen one camera's loops do not overwrite the other's.
constexpr CameraIds IDS[2] = {{1, 2, 3, 7, 15}, {4, 5, 6, 8, 16}};

// The track's sound kinds: effect id (or echo) and flags (4: races only).
struct SoundKind {
    u16 id, flags;
};
// The index is the bit number in a section's sound flags: kind 6 answers to bit 0x40 and plays
// effect 38. The order must therefore stay in step with the track's flags and with
// TrackSoundLevels.
constexpr SoundKind KINDS[SOUND_KINDS] = {
    {ID_CROWD, 0}, {ID_CROWD, 4}, {ECHO, 2}, {ECHO, 2}, {NO_ID, 0}, {NO_ID, 0}, {38, 0}, {38, 4},
    {37, 0},       {37, 4},       {ID_PA, 0}, {ID_PA, 4}, {NO_ID, 0}, {NO_ID, 0}, {NO_ID, 0}, {NO_ID, 0},
};

// The two forms of a camera's step. The live one leaves the engine's smoothing
// to the timer hook; the in-frame one smooths the engine itself, always on the
// second camera's ids, with volumes that do not follow the hearing distance and
// rules of its own for the pans and the skid.
struct StepForm {
    bool live;
    i16 rightPan;  // the right side of gravel, knock and skid
    // Live, a volume of 127 at an effects volume of 64 gives 64; in the frame form it stays 127.
    i32 Heard(i32 volume, i32 effectsVolume) const { return live ? volume * effectsVolume / 127 : volume; }
};
constexpr StepForm LIVE = {true, 128};
// -128 is this form's own right side; the pan setter holds it at fully left.
constexpr StepForm IN_FRAME = {false, -128};

struct CameraSound {
    i16 heardCar;
    i16 lastGear;
    u8 kerbLeft, kerbRight;
    u8 knock;
    // Ticks left until the next single rev on the grid; zero or less lets one start.
    i32 gridTimer;
    u8 gridAlternate;
    i32 buildUp;
    i32 gravelVolume, skidVolume;
    i32 effectsVolume, lastEffectsVolume;
};

struct EngineSound {
    // Modes 5 and 4 hold the old pitch while the gear effect sounds, 3 starts the burst, 1 lets it
    // fall, and 0 follows the revs.
    i32 mode, revFrequency, burstTop;
    i32 throttle;
};

struct CarSoundState {
    CameraSound camera[2];
    EngineSound engine[SFX_IDS];
    u16 cooldown[MAX_CARS];
    u8 behind[MAX_CARS];
    u16 alternate;
    // One signed position for each of the three pass-by effects. Positive values fall from 127 to
    // 0 and are the pan itself; negative ones rise from -127 and get 128 added. Zero means the
    // sweep is over.
    i32 sweep[3];
    i32 loudness[SFX_IDS];
    i32 frequency[SFX_IDS];
    i32 echo;  // the surroundings' echo value, split screen or not
    bool started;
    u32 lastClock;
    u32 random;
};
CarSoundState C;

bool SoundOn() { return SfxSoundState() != 0xFF; }

template <typename T> T Relaxed(T &value) { return std::atomic_ref<T>(value).load(std::memory_order_relaxed); }

// While this holds, SetVolume leaves volumes as they are, though PlayOnce still starts its effect
// and sets its pan.
bool ReplayHeld() { return Relaxed(PlayBackPlaying) && Relaxed(PlayBackCommand); }

i32 Abs(i32 v) { return v < 0 ? -v : v; }
i32 Min(i32 a, i32 b) { return a < b ? a : b; }
i32 Max(i32 a, i32 b) { return a > b ? a : b; }
i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Distances in 64 bits: squares of track coordinates overflow 32.
u32 Distance(i64 dx, i64 dy, i64 dz) {
    return SquareRoot64((u64)(dx * dx) + (u64)(dy * dy) + (u64)(dz * dz));
}

// The test for null matters when the second slot is empty: a null camera would otherwise match it
// and give 1.
u16 CameraIndex(const CameraControl *camera) { return camera == CameraControls[1] && camera ? 1 : 0; }

bool TrackCam(const CameraControl *camera) { return ViewFlags(camera->View) & VF_TRACKCAM; }

// Half a frame's ticks, rounded down when taken from FrameTicks: 5 gives 2. All ramps below scale
// with it so that they last equally long at different frame rates.
i32 StepTicks() { return HalfFrameTicks ? HalfFrameTicks : FrameTicks >> 1; }

void Frequency(u16 id, i32 hertz) {
    // The copy is for CarSoundProbeNow. The live engine's pitch is stored in SfxEngine instead and
    // does not pass through here.
    C.frequency[id] = hertz;
    SetSfxFrequency(id, hertz);
}

void SetVolume(u16 id, i32 volume) {
    if (!ReplayHeld()) SetSfxVolume(id, (i16)Clamp(volume, 0, 127));
}

void PlayOnce(u16 id, i32 volume, i32 pan) {
    PlaySfx(id, 0);
    SetVolume(id, volume);
    SetSfxPan(id, (i16)pan);
}

// The surroundings: the nearest section with each kind's bit, the largest
// loudness per effect, and the echo value.
void Surroundings(const CarControl *c) {
    // -1 means no kind asked for this effect, and the last loop then leaves it alone. 0 means it
    // was asked for but is out of earshot, so it is still sent, with no volume.
    for (i32 &l : C.loudness) l = -1;
    i32 echo = 0;
    const i32 sections = NumSections();
    if (sections > 0 && TrackSections) {
        const i16 here = c->TrackSection;
        for (u32 kind = 0; kind < SOUND_KINDS; ++kind) {
            const SoundKind &k = KINDS[kind];
            if (k.id == NO_ID || ((k.flags & 4) && GameConfig.RaceType != 2)) continue;
            const u16 bit = (u16)(1u << kind);
            if (k.id == ECHO) {
                // The value is 200 to 290 in tens, plus 1 in odd sections: section 7 with a draw
                // of 3 gives 231. EnginePans reads that low bit.
                if (SectionSoundFlags(here) & bit) echo = (20 + (i32)SoundRandom(10)) * 10 + (here & 1);
                continue;
            }
            i32 found = -1;
            // Searches outward up to 12 sections each way, the one ahead first at equal steps.
            // Step 0 has no second side, so it is looked at once.
            for (i32 step = 0; step <= 12 && found < 0; ++step)
                for (i32 sign : {1, -1}) {
                    if (step == 0 && sign < 0) continue;
                    const i16 s = WrapSection((i16)(here + sign * step));
                    if (SectionSoundFlags(s) & bit) {
                        found = s;
                        break;
                    }
                }
            i32 loud = 0;
            if (found >= 0) {
                const SplinePoint &p = TrackSections[found].CentrePoint;
                const u32 far = Distance((i64)c->xp - p.X, 0, (i64)c->zp - p.Z);
                // Full loudness up to 1280 units, then a straight fade to nothing at 8960. At
                // 5120, d is 3840 and a level of 127 gives 63. The cap comes before the cast so
                // that a huge distance cannot turn negative.
                const i32 d = far > 100000 ? 100000 : (i32)far - 1280;
                i32 level = TrackSoundLevels[kind] ? TrackSoundLevels[kind] : 127;
                if (d < 7680) loud = (7680 - Max(d, 0)) * level / 7680;
            }
            // Several kinds share an effect, such as the two crowd kinds; the loudest wins
            // whatever their order.
            if (loud > C.loudness[k.id]) C.loudness[k.id] = loud;
        }
    }
    for (u16 id = 0; id < SFX_IDS; ++id)
        if (C.loudness[id] >= 0) UCSfx(id, 1, (i16)C.loudness[id]);
    // The engine pans of the in-frame form read this copy, which split screen does not zero as it
    // does the shared value.
    C.echo = echo;
    SfxEchoValue.store(SplitScreen ? 0 : echo, std::memory_order_relaxed);
}

// Revs on the grid and the release at the signal.
void Grid(CameraSound &cs, const CameraControl *camera, const CarControl *c, i32 far) {
    // The closest other car by |dx| + |dz|, capped at the hearing distance. Cars still cooling
    // down from a pass-by are left out.
    i32 nearest = HEARING;
    for (i16 other = 0; other < NumCars; ++other) {
        if (other == (i16)camera->FollowedCar || !CarIsValid(other) || C.cooldown[other]) continue;
        const CarControl *o = CarTable[other];
        nearest = Min(nearest, Min(HEARING, Abs(o->xp - c->xp) + Abs(o->zp - c->zp)));
    }
    // Grid loudness rises as the nearest car comes closer. With nearest 5000 and far 107, which is
    // far's value when the camera is at the car, 75 * 107 / 127 gives 63.
    const i32 g = (HEARING - nearest) * 100 / HEARING * far / 127;
    const bool race = GameConfig.RaceType == 2;
    if (race && StartGo) {
        PlayOnce(21, g * 64 / 100, 64);
        PlayOnce(22, g * 64 / 100, 64);
    }
    if (!race || RaceStarted) {
        UCSfx(19, 0, 0);
        UCSfx(20, 0, 0);
        return;
    }
    const bool lit = AllStartLightsLit();
    const i32 quieter = TrackCam(camera) ? 32 : 0;
    // The build-up stops at 75 ticks, where effects 17 to 20 stand at 24500, 24125, 20750 and
    // 23750 hertz. At 0 all four formulas give 20000, so the pitch does not jump when the lights
    // come on.
    if (lit) cs.buildUp = Min(cs.buildUp + StepTicks(), 75);
    const i32 b = cs.buildUp;
    Frequency(17, lit ? 20000 + 60 * b : 20000);
    Frequency(18, lit ? 20000 + 55 * b : 20000);
    Frequency(19, lit ? (b + 2000) * 10 : 20000);
    Frequency(20, lit ? (b + 400) * 50 : 20000);
    UCSfx(19, 1, (i16)Max(g * 127 / 200 - quieter, 0));
    UCSfx(20, 1, (i16)Max(g * 100 / 200 - quieter, 0));
    SetSfxPan(19, 74);
    SetSfxPan(20, 54);
    // Playback keeps the two loops above but starts no single revs.
    if (PlayBackPlaying) return;
    cs.gridTimer -= FrameTicks;
    if (cs.gridTimer > 0) return;
    const u16 id = cs.gridAlternate ? 18 : 17;
    cs.gridAlternate ^= 1;
    i32 volume = g;
    // Nine draws in ten vary the loudness: 76 to 95 per cent of g, or 108 to 127 per cent once all
    // lights are lit. A g of 60 with the lights lit and a draw of 10 gives 70.
    if (SoundRandom(100) < 90) volume = g * (76 + (i32)SoundRandom(20) + (lit ? 32 : 0)) / 100;
    PlayOnce(id, Max(volume - quieter, 0), (c->RacePos & 1) ? 127 : 0);
    // The next rev comes after 1 to 39 ticks with the lights lit, 1 to 79 before, so the grid
    // sounds busier near the start.
    cs.gridTimer = 1 + (i32)SoundRandom(lit ? 39 : 79);
}

void OneShots(const CameraIds &ids, const CarControl *c) {
    // Several bits can be set at once; each is tested in turn, and a later one on the same effect
    // starts it again with its own volume and pan. SoundWords[1] is read as the pan for the low
    // bump alone.
    const u16 request = c->EffectBlock[0];
    const i32 volume = c->SoundWords[0];
    if (request & SOUND_REQUEST_BUMP) PlayOnce(ids.bump, volume, 64);
    if (request & SOUND_REQUEST_LANDING_LOW) {
        PlayOnce(ID_LANDING, volume, 64);
        Frequency(ID_LANDING, 11000);
    }
    if (request & SOUND_REQUEST_BUMP_LOW) {
        PlayOnce(ids.bump, volume, c->SoundWords[1]);
        Frequency(ids.bump, 11000);
    }
    if (request & SOUND_REQUEST_BUMP_FULL) PlayOnce(ids.bump, 127, 64);
    if (request & SOUND_REQUEST_LANDING_FULL) PlayOnce(ID_LANDING, 127, 64);
}

// First to sixth gear add 0 to 1250 hertz, fourth for example 750. Neutral, reverse and anything
// out of range add nothing.
i32 GearOffset(i32 gear) { return gear >= 1 && gear <= 6 ? 250 * (gear - 1) : 0; }

// The engine layers' pans: the echo's low bit moves them apart. The live form
// pans both, outside split screen only; the in-frame form only the second
// layer, and further.
void EnginePans(const CameraIds &ids, const CarControl *c, const StepForm &form) {
    // The second layer sits at 64, or at 112 in odd echo sections; the wrong way round these
    // become 16 and 64. Without echo it stays in the middle.
    if (!form.live) {
        const i32 side = 48 * (C.echo & 1);
        SetSfxPan(ids.engine2, (i16)(!C.echo ? 64 : c->WrongWay ? 16 + side : 64 + side));
        return;
    }
    const i32 echo = SfxEchoValue.load(std::memory_order_relaxed);
    i32 pan = 64, pan2 = 64;
    if (echo && !SplitScreen) {
        // In odd echo sections the layers go to 53 and 75, swapped for a car facing the wrong way;
        // otherwise both stay at 64.
        const i32 side = 11 * (echo & 1);
        pan = c->WrongWay ? 64 + side : 64 - side;
        pan2 = c->WrongWay ? 64 - side : 64 + side;
    }
    SetSfxPan(ids.engine, (i16)pan);
    SetSfxPan(ids.engine2, (i16)pan2);
}

// The in-frame form moves the engine itself, as the timer hook would over the
// frame's ticks but without the kick, and sets its volume at once.
void SmoothInFrame(u16 id, i32 target) {
    SfxEngineValues &v = SfxEngine[id];
    i32 f = v.Frequency.load(std::memory_order_relaxed);
    // The step grows with the pitch: at 20000 hertz and 2 ticks it is 5 * 78 * 2 = 780. The floor
    // of 2 keeps a pitch near zero moving, by 10 hertz a tick.
    const i32 limit = 5 * Max(Abs(f) >> 8, 2) * StepTicks();
    f += Clamp(target - f, -limit, limit);
    v.Frequency.store(f, std::memory_order_relaxed);
    Frequency(id, f);
    const i16 volume = v.TargetVolume.load(std::memory_order_relaxed);
    v.Volume.store(volume, std::memory_order_relaxed);
    SetVolume(id, (v.VolumeBase.load(std::memory_order_relaxed) >> 2) + volume);
}

void Engine(CameraSound &cs, const CameraIds &ids, i16 car, bool first, const StepForm &form) {
    const CarControl *c = CarTable[car];
    const CarModel *m = CarLinks[car].model;
    EngineSound &e = C.engine[ids.engine];
    SfxEngineValues &v = SfxEngine[ids.engine];
    i32 gear, rev, throttle;
    if (m) {
        gear = m->gr_sel;
        rev = Abs(m->rpm);
        throttle = c->throttle;
    } else {
        gear = c->AIGear;
        rev = Abs(c->EngineSoundPitch);
        // A car without a model has no throttle to read, so one is made up: it falls while the car
        // slows by more than 134 and rises otherwise. At 2 ticks the change is 409, so the way
        // from 2047 to 4095 takes six steps.
        const i32 change = 4095 * StepTicks() / 20;
        e.throttle = Clamp(e.throttle + (c->oldDspeed < -134 ? -change : change), 2047, 4095);
        throttle = e.throttle;
    }
    const bool changed = first || cs.heardCar != car;
    if (changed) {
        // Taking the new car's gear as the last one keeps a change of car from sounding like a
        // downshift.
        cs.lastGear = (i16)gear;
        v.TargetFrequency.store(8000, std::memory_order_relaxed);
    }
    EnginePans(ids, c, form);
    const i32 r = Max(rev, 1500);
    // The pitch wobbles by up to 999 hertz below 4000 revs and by up to 249 above. At 6000 revs in
    // third gear it is 9000 + 500 plus the wobble.
    const i32 normal = r * 3 / 2 + GearOffset(gear) + (i32)SoundRandom(r < 4000 ? 1000 : 250);
    // Only a shift down gets the gear effect. The pitch aimed at in the last step is saved and
    // held until that effect ends, so this must run before the new target is stored.
    if (gear < cs.lastGear) {
        e.mode = 5;
        PlayOnce(ID_GEAR,
                 form.live ? cs.effectsVolume * 15 / 127 : v.Volume.load(std::memory_order_relaxed) * 3 / 4, 64);
        e.revFrequency = v.TargetFrequency.load(std::memory_order_relaxed);
    }
    i32 target = normal;
    if (e.mode > 3) {
        if (e.mode > 4) --e.mode;
        target = e.revFrequency + (i32)SoundRandom(250);
        if (!SfxIsPlaying(ID_GEAR)) e.mode = 3;
    }
    // Once the gear effect is over, the pitch jumps to 29000 and drops 800 hertz a tick until it
    // meets the pitch of the revs. With that at 9500, the fall takes about 25 ticks.
    if (e.mode == 3) {
        v.Kick.store(8192, std::memory_order_relaxed);
        e.mode = 1;
        e.revFrequency = 29000;
        e.burstTop = 29000 + (i32)SoundRandom(1000);
    } else if (e.mode == 2) {
        e.revFrequency += 1000 * StepTicks();
        if (e.revFrequency >= e.burstTop) e.mode = 1;
    } else if (e.mode == 1) {
        e.revFrequency -= 800 * StepTicks();
        if (e.revFrequency <= normal) e.mode = 0;
    }
    if (e.mode == 1 || e.mode == 2) target = e.revFrequency;
    v.TargetFrequency.store(target, std::memory_order_relaxed);

    const i32 ev = cs.effectsVolume;
    const i32 f = v.Frequency.load(std::memory_order_relaxed);
    // At 16000 hertz l1 is 44, so full throttle gives a base of min(128, 102) = 102. Below l1 of
    // 10 the second term turns negative, which the store holds at 0.
    i32 l1 = f * 83 / 32000 + 3;
    i32 base = form.Heard(Min(throttle * 128 / 4095, 3 * (l1 - 10)), ev);
    if (m && m->Silent) base = 0;
    // An empty tank silences both parts of the engine, while Silent above takes away the base
    // alone. At difficulty 0 the fuel does not matter.
    if (m && m->RemFuel < 1 && GameConfig.Difficulty != 0) base = l1 = 0;
    v.VolumeBase.store((u16)Max(base, 0), std::memory_order_relaxed);
    v.TargetVolume.store((i16)form.Heard(l1, ev), std::memory_order_relaxed);
    // A new car or a new distance is heard at once, not glided to; the
    // in-frame form does not follow the distance.
    if (!SfxRunning() || changed || (form.live && ev != cs.lastEffectsVolume)) {
        v.Frequency.store(target, std::memory_order_relaxed);
        v.Volume.store(v.TargetVolume.load(std::memory_order_relaxed), std::memory_order_relaxed);
        // The jump also ends a gear change or burst in progress, so its held pitch is not carried
        // on.
        e.mode = 0;
    }
    UCSfx(ids.engine, 1, -1);
    UCSfx(ids.engine2, 1, -1);
    if (!form.live) SmoothInFrame(ids.engine, target);
}

// Skids: the live form hears a spin as well as the tyres and stops at once;
// the in-frame form hears the tyres alone, louder with speed, and fades.
void Skid(CameraSound &cs, const CameraIds &ids, const CarControl *c, const CarModel *m, const StepForm &form) {
    const i32 spin = form.live ? c->SpinRate : 0;
    // Bit 1 is the left side and bit 2 the right; a negative spin counts as left. With both set
    // the skid is heard in the middle.
    const i32 state = ((m->TSkidFlag[0] || m->TSkidFlag[2] || spin < 0) ? 1 : 0) |
                      ((m->TSkidFlag[1] || m->TSkidFlag[3] || spin > 0) ? 2 : 0);
    i32 volume = 0;
    if (state) {
        i32 raw;
        if (!form.live)
            raw = c->speed * 64 / 10000 + (i32)SoundRandom(32) + 32;
        else if (spin)
            raw = form.Heard((i32)SoundRandom(32) + 2 * Abs(spin) + 32, cs.effectsVolume);
        else
            raw = form.Heard((m->TSkidFlag[0] + m->TSkidFlag[1] + m->TSkidFlag[2] + m->TSkidFlag[3]) >> 1,
                             cs.effectsVolume);
        // A skid swells by at most 20 a tick from its last volume: starting silent, with 2 ticks,
        // it reaches 40 at most in the first step.
        volume = Clamp(Min(raw, cs.skidVolume + 20 * StepTicks()), 0, 127);
    } else if (!form.live) {
        volume = Max(cs.skidVolume - 2, 0);
    }
    cs.skidVolume = volume;
    SetSfxPan(ids.skid, (i16)(state == 1 ? 0 : state == 2 ? form.rightPan : 64));
    UCSfx(ids.skid, (u16)state, (i16)volume);
    if (form.live) UCSfx(ID_SKID2, m->RearSpinCount ? 1 : 0, (i16)Min(m->RearSpinCount, 40));
}

// Pits: the announcer now and then, the refuelling loop while it runs.
void Pits(const CarControl *c) {
    if (c->PitMode < 1 || c->PitMode > 6) return;
    // Drawn again every step in pit mode 2, so the chance builds up over the stop; the playing
    // test keeps one call from cutting off another.
    if (GameConfig.RaceType == 2 && c->PitMode == 2 && SoundRandom(100) < 15 && !SfxIsPlaying(ID_PA))
        PlayOnce(ID_PA, 42, (i32)SoundRandom(127));
    if (c->PitMode == 6) {
        // Started only when not already playing, or each frame would restart it. The flag is
        // looked at in pit mode 6 alone, so the loop is stopped from here only while that mode
        // lasts.
        if ((c->Flags & 0x400) && !SfxIsPlaying(ID_FUEL)) PlayOnce(ID_FUEL, 60, 100);
        if (!(c->Flags & 0x400) && SfxIsPlaying(ID_FUEL)) StopSfx(ID_FUEL);
    }
}

void Effects(CameraSound &cs, const CameraIds &ids, i16 car, const StepForm &form) {
    const CarControl *c = CarTable[car];
    const CarModel *m = CarLinks[car].model;
    const i32 ev = cs.effectsVolume;
    i32 gravelState = 0;
    if (m) {
        // Kerbs: one bump as each side rides up.
        const i32 kerb = ((c->wheelonkerb[0] || c->wheelonkerb[2]) ? 1 : 0) | ((c->wheelonkerb[1] || c->wheelonkerb[3]) ? 2 : 0);
        // From 64 at rest, plus 32 at speed 5000, which makes 96 before the distance is applied.
        const i32 b = form.Heard(c->speed * 128 / 20000 + 64, ev);
        // The flags remember which sides are already up. Leaving one side clears that side alone,
        // so the next time it climbs the bump is heard again, while staying on a kerb makes no
        // further sound.
        if (kerb == 1) {
            cs.kerbRight = 0;
            if (!cs.kerbLeft) PlayOnce(ids.bump, b, 0), cs.kerbLeft = 1;
        } else if (kerb == 2) {
            cs.kerbLeft = 0;
            if (!cs.kerbRight) PlayOnce(ids.bump, b, 128), cs.kerbRight = 1;
        } else if (kerb == 3) {
            if (!(cs.kerbLeft && cs.kerbRight)) PlayOnce(ids.bump, b, 64);
            cs.kerbLeft = cs.kerbRight = 1;
        } else {
            cs.kerbLeft = cs.kerbRight = 0;
        }
        // Gravel.
        auto loose = [&](u16 w) { return c->wheelsurface[w] == 1 || c->wheelsurface[w] == 2; };
        gravelState = ((loose(0) || loose(2)) ? 1 : 0) | ((loose(1) || loose(3)) ? 2 : 0);
        const bool skidding = m->TSkidFlag[0] || m->TSkidFlag[1] || m->TSkidFlag[2] || m->TSkidFlag[3];
        i32 volume;
        // Without fuel the gravel effect runs on any surface, by speed alone. Setting the state to
        // 1 also skips the knock and the skid below.
        if (m->RemFuel < 1 && GameConfig.Difficulty != 0) {
            gravelState = 1;
            volume = form.Heard(c->speed * 70 / 10000, ev);
        } else if (gravelState) {
            const SfxEngineValues &v = SfxEngine[ids.engine];
            i32 g = 0;
            if (c->speed > 44)
                g = v.Volume.load(std::memory_order_relaxed) + (i32)SoundRandom(20) +
                    (v.VolumeBase.load(std::memory_order_relaxed) >> 3);
            if (skidding) g = 127;
            // Gravel swells by at most 16 a step and fades by the same amount, so it dies from
            // full in eight steps.
            volume = Min(form.Heard(g, ev), cs.gravelVolume + 16);
        } else {
            volume = Max(cs.gravelVolume - 16, 0);
        }
        cs.gravelVolume = Clamp(volume, 0, 127);
        SetSfxPan(ids.gravel, (i16)(gravelState == 1 ? 0 : gravelState == 2 ? form.rightPan : 64));
        UCSfx(ids.gravel, (u16)gravelState, (i16)cs.gravelVolume);
    }
    // Wheel knock: a damaged wheel thumps once a turn (the odometer's bit 7).
    if (!gravelState) {
        const bool left = c->PartDamage[2][1] >= 1 || c->PartDamage[4][1] >= 1;
        const bool right = c->PartDamage[3][1] >= 1 || c->PartDamage[5][1] >= 1;
        const u8 knock = (c->Odometer & 0x80) ? 1 : 0;
        if (left || right) {
            SetSfxPan(ids.gravel, (i16)(left && right ? 64 : left ? 0 : form.rightPan));
            UCSfx(ids.gravel, 1, (i16)(knock != cs.knock ? form.Heard(127, ev) : 0));
        }
        // Kept up for undamaged cars too, so that new damage does not begin with a false thump.
        cs.knock = knock;
    }
    if (m && !gravelState) {
        Skid(cs, ids, c, m, form);
    } else if (!ReplayHeld()) {
        // Forgetting the volume makes the next skid swell from silence again.
        cs.skidVolume = 0;
        SetSfxVolume(ids.skid, 0);
        if (form.live) SetSfxVolume(ID_SKID2, 0);
    }
    if (form.live) Pits(c);
}

void PanSweep() {
    for (u16 k = 0; k < 3; ++k) {
        i32 &p = C.sweep[k];
        if (!p || !SfxIsPlaying((u16)(ID_SLOW_BY + k))) continue;
        // The pan is set before the position moves, and Max and Min stop it exactly at 0. A whole
        // sweep takes about 43 ticks.
        if (p > 0) {
            SetSfxPan((u16)(ID_SLOW_BY + k), (i16)p);
            p = Max(p - 3 * StepTicks(), 0);
        } else {
            SetSfxPan((u16)(ID_SLOW_BY + k), (i16)(p + 128));
            p = Min(p + 3 * StepTicks(), 0);
        }
    }
}

u16 PassByEffect(const CarControl *c) {
    const i16 ahead = WrapSection((i16)(c->TrackSection + 1));
    // The slow effect is for a spot where the next section's curvature is more than 44 higher;
    // elsewhere effects 13 and 14 take turns. The result stays within 12 to 14, as the sweep index
    // requires.
    if (SectionCurvature(ahead) - SectionCurvature(c->TrackSection) > 44 && !SfxIsPlaying(ID_SLOW_BY))
        return ID_SLOW_BY;
    return (u16)(ID_FAST_BY + C.alternate);
}

void StartPassBy(u16 effect, i32 volume, i32 frequency) {
    PlaySfx(effect, 0);
    // Goes round SetVolume, so neither its clamp nor the held replay applies; callers must pass 0
    // to 127.
    SetSfxVolume(effect, (i16)volume);
    Frequency(effect, frequency);
    C.sweep[effect - ID_SLOW_BY] = SoundRandom(100) < 51 ? -127 : 127;
    C.alternate ^= 1;
}

} // namespace

void SeedSoundRandom(u32 seed) { C.random = seed; }

u32 SoundRandom(u32 n) {
    // The state wraps at 32 bits. The low eight bits are dropped because they repeat after short
    // periods in such a generator. The state moves on even when n is 0.
    C.random = C.random * 1664525u + 1013904223u;
    return n ? (C.random >> 8) % n : 0;
}

// Works out the root one binary digit at a time, starting at the largest power of four not above
// the value, and rounds down: 10 leaves 6 with root 4, then 1 with root 3. Zero gives 0.
u32 SquareRoot64(u64 value) {
    u64 root = 0, bit = 1ull << 62;
    while (bit > value) bit >>= 2;
    while (bit) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return (u32)root;
}

void ResetCarSounds() {
    const u32 seed = C.random;
    // The seed outlives the reset, so a new race does not repeat the last one's variation.
    // heardCar becomes 0 here, a real car number, which is why UpdateCarSounds then sets it to -1.
    C = CarSoundState{};
    C.random = seed;
}

i32 CarSoundEffectsVolume(u16 camera) { return camera < 2 ? C.camera[camera].effectsVolume : 0; }
i32 SurroundingsLoudness(u16 id) { return id < SFX_IDS ? C.loudness[id] : -1; }

// The header writes these array lengths as plain numbers, and the probe copies by the size of its
// own arrays, so a change of either limit must be made in both places.
static_assert(sizeof(CarSoundProbe::frequency) == sizeof(i32) * SFX_IDS);
static_assert(sizeof(CarSoundProbe::cooldown) == sizeof(u16) * MAX_CARS);

CarSoundProbe CarSoundProbeNow() {
    CarSoundProbe p{};
    memcpy(p.frequency, C.frequency, sizeof p.frequency);
    memcpy(p.cooldown, C.cooldown, sizeof p.cooldown);
    memcpy(p.sweep, C.sweep, sizeof p.sweep);
    p.kerbLeft = C.camera[0].kerbLeft;
    p.kerbRight = C.camera[0].kerbRight;
    p.gravelVolume = C.camera[0].gravelVolume;
    p.buildUp = C.camera[0].buildUp;
    return p;
}

namespace {

void ClearEngineVolumes(u16 id) {
    SfxEngine[id].Volume.store(0, std::memory_order_relaxed);
    SfxEngine[id].TargetVolume.store(0, std::memory_order_relaxed);
    SfxEngine[id].VolumeBase.store(0, std::memory_order_relaxed);
}

// A trackside view hears no car close up.
void Trackside(const CameraIds &ids, const StepForm &form) {
    if (form.live) {
        for (u16 id : {ids.gravel, ID_INCAR, ids.skid, ids.bump, ID_LANDING, ID_SKID2}) StopSfx(id);
        ClearEngineVolumes(ids.engine);
        ClearEngineVolumes(ids.engine2);
        return;
    }
    for (u16 id : {ids.gravel, ID_CROWD, ids.engine, ids.engine2, ids.skid}) StopSfx(id);
    ClearEngineVolumes(ids.engine);
}

void CameraStep(CameraControl *camera, bool first, const StepForm &form) {
    if (!camera) return;
    const u16 k = CameraIndex(camera);
    CameraSound &cs = C.camera[k];
    const CameraIds &ids = IDS[form.live ? k : 1];
    const i16 car = (i16)camera->FollowedCar;
    // This form takes and clears the requests itself, before any other step. In the live form they
    // are cleared when UpdateCarSounds returns.
    if (!form.live && CarIsValid(car)) {
        OneShots(ids, CarTable[car]);
        CarTable[car]->EffectBlock[0] = 0;
    }
    if (GameConfig.RaceType == 2) {
        // Track 4 runs for 31200 ticks, then track 5 in spans of 26000. Every step with the clock
        // below 11 starts the first span anew, so it is timed from the last of them.
        if (RaceClock < 11) PlayCdTrackTimed(4, 31200, 5, 26000);
        UpdateCdMusic();
    } else if (RaceClock < 11) {
        StopCdMusic();
    }
    PanSweep();
    if (first) {
        cs.gridTimer = cs.buildUp = 0;
        cs.gridAlternate = 0;
        SfxEngine[ids.engine].VolumeBase.store(0, std::memory_order_relaxed);
        SfxEngine[ids.engine].Volume.store(0, std::memory_order_relaxed);
        C.engine[ids.engine].mode = 0;
        StopSfx(ids.engine);
        StopSfx(ids.engine2);
        if (!form.live) {
            for (u16 id : {ids.skid, ids.gravel, ID_CROWD}) StopSfx(id);
            ClearEngineVolumes(ids.engine);
        }
    }
    // Music and pan sweeps above go on without a valid car; everything below reads its record.
    if (!CarIsValid(car)) return;
    const CarControl *c = CarTable[car];
    const u32 distance =
        Distance((i64)camera->Eye[0] - c->xp, (i64)camera->Eye[1] - c->yp, (i64)camera->Eye[2] - c->zp);
    // Compared unsigned before the cast, so a very large distance cannot come out negative. At
    // 5000, h is 15000, the effects volume 95 and far 80.
    const i32 d = distance > (u32)HEARING ? HEARING : (i32)distance;
    const i32 h = HEARING - d;
    cs.effectsVolume = Min(h * 127 / HEARING, 127);
    const i32 far = Min((i32)((i64)h * 10795 / 2000000), 127);
    Surroundings(c);
    Grid(cs, camera, c, far);
    if (TrackCam(camera)) {
        Trackside(ids, form);
    } else {
        if (form.live) OneShots(ids, c);
        Engine(cs, ids, car, first, form);
        Effects(cs, ids, car, form);
    }
    const CarModel *m = CarLinks[car].model;
    // Stored after Engine has compared it, and in trackside views too, so a shift made while the
    // engine was silent is not heard on coming back to the car.
    cs.lastGear = (i16)(m ? m->gr_sel : c->AIGear);
    cs.heardCar = car;
    // Set last: until then Engine sees that sound is not running and jumps straight to its values.
    SetSfxRunning(1);
    if (form.live) cs.lastEffectsVolume = cs.effectsVolume;
}

} // namespace

void UpdateCarSound(CameraControl *camera, bool first) { CameraStep(camera, first, LIVE); }

void UpdateCarSoundInFrame(CameraControl *camera, bool first) { CameraStep(camera, first, IN_FRAME); }

void UpdateCarSounds() {
    // The requests go whether heard or not: the race must not step
    // differently with sound off.
    struct Clear {
        // A destructor, so the early return below clears the requests too, and a full step has
        // read them before they go.
        ~Clear() {
            for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car)
                if (CarTable[car]) CarTable[car]->EffectBlock[0] = 0;
        }
    } clear;
    if (Relaxed(InGameMenuActive) || !SoundOn()) return;
    // A clock that went back is a new race: its first frame.
    const bool first = !C.started || RaceClock < C.lastClock;
    if (first) {
        ResetCarSounds();
        for (CameraSound &cs : C.camera) cs.heardCar = -1;
    }
    UpdateCarSound(CameraControls[0], first);
    if (SplitScreen) UpdateCarSound(CameraControls[1], first);
    C.started = true;
    C.lastClock = RaceClock;
}

void UpdatePassBySounds(CameraControl *camera) {
    if (!SoundOn() || !camera || !CarIsValid((i16)camera->FollowedCar)) return;
    const i16 followed = (i16)camera->FollowedCar;
    const CarControl *c = CarTable[followed];
    if (TrackCam(camera)) {
        const u16 home = SectionCameraHome(camera->CameraSection);
        for (i16 other = 0; other < NumCars; ++other) {
            if (!CarIsValid(other)) continue;
            const CarControl *o = CarTable[other];
            if (C.cooldown[other]) {
                --C.cooldown[other];
                continue;
            }
            if (home == 0xFFFF || o->TrackSection != (i16)home || Abs(o->speed) < 1340) continue;
            // Chosen afresh for each car, because every start switches the alternate effect.
            const u16 effect = PassByEffect(c);
            if (SfxIsPlaying(effect)) continue;
            // A speed of 5000 gives 87 * 75 + 16000 = 22525 hertz.
            StartPassBy(effect, (i32)SoundRandom(127), (o->speed * 9 / 512) * 75 + 16000);
            C.cooldown[other] = 20;
        }
        return;
    }
    const u16 effect = PassByEffect(c);
    for (i16 other = 0; other < NumCars; ++other) {
        if (other == followed || !CarIsValid(other)) continue;
        const CarControl *o = CarTable[other];
        const u8 behindNow = o->RaceDistance < c->RaceDistance ? 1 : 0;
        if (C.cooldown[other]) {
            // The cooldown counts calls, not ticks, and Grid leaves out the car while it runs.
            --C.cooldown[other];
        } else if (!behindNow && C.behind[other] &&
                   Distance((i64)o->xp - c->xp, (i64)o->yp - c->yp, (i64)o->zp - c->zp) <= 2000) {
            // The closing speed: the difference of the two, or half their sum when the followed
            // car faces the other way. The threshold of 41 means a difference of at least 2333,
            // heard at 19075 hertz.
            const i32 r = c->WrongWay ? ((o->speed + c->speed) * 9) >> 10 : ((o->speed - c->speed) * 9) >> 9;
            if (r >= 41 && !SfxIsPlaying(effect)) {
                StartPassBy(effect, 127, Abs(r) * 75 + 16000);
                C.cooldown[other] = 100;
            }
        }
        // Updated during the cooldown as well, so a pass made in that time is not reported late.
        C.behind[other] = behindNow;
    }
}
