// Particle effects: the effect and particle pools, making and ending effects,
// and the step that moves each effect's particles, fires its timed events and
// emits new ones, once a frame.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/random.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

constexpr float PI = 3.14159265358979f;
// The swirl turns a velocity 64 angle units (of 4096) a step.
constexpr float SWIRL_COS = 0.995184727f;
constexpr float SWIRL_SIN = 0.0980171403f;

bool InUse(const Effect &e) {
    return !(e.Flags & EFF_FREE);
}

Effect *EffectOf(i16 index) {
    if (!Effects || index < 0 || index >= MaxEffects) return nullptr;
    Effect *e = &Effects[index];
    return InUse(*e) ? e : nullptr;
}

// The instance still shows the effect: an instance destroyed with its list
// gives its record to the next instance made.
RamObject *Emitter(const Effect &e) {
    RamObject *o = e.Object;
    return o && !(o->Flags & ROF_FREE) && o->Shape == e.Shape ? o : nullptr;
}

// Uniform over [0, 1) in steps of 1/10000.
float Random01() {
    return (float)RandomNumber(10000) * 0.0001f;
}

FloatVector Apply(const Matrix &m, float x, float y, float z) {
    return FloatVector{m.Row[0][0] * x + m.Row[0][1] * y + m.Row[0][2] * z,
                       m.Row[1][0] * x + m.Row[1][1] * y + m.Row[1][2] * z,
                       m.Row[2][0] * x + m.Row[2][1] * y + m.Row[2][2] * z};
}

// The direction made a unit vector, and the frame whose third axis it is: a
// turn about the vertical axis (cosine h = |(dy, dz)|, sine dx) followed by
// one about the first axis (cosine dz / h, sine dy / h). A direction of no
// length leaves the frame unturned, its third axis +z, so that it stays a
// rotation.
void BuildOrientation(Effect &e) {
    FloatVector d{e.Direction.X, e.Direction.Y, e.Direction.Z};
    NormaliseFloatVector(&d);
    e.Direction.X = d.X, e.Direction.Y = d.Y, e.Direction.Z = d.Z;
    Matrix &m = e.Orientation;
    memset(&m, 0, sizeof m);
    if (d.X == 0.0f && d.Y == 0.0f && d.Z == 0.0f) {
        m.Row[0][0] = m.Row[1][1] = m.Row[2][2] = 1.0f;
        return;
    }
    const float h = std::sqrt(d.Y * d.Y + d.Z * d.Z);
    const float c = h > 0.0f ? d.Z / h : 1.0f, s = h > 0.0f ? d.Y / h : 0.0f;
    m.Row[0][0] = h, m.Row[0][1] = 0.0f, m.Row[0][2] = d.X;
    m.Row[1][0] = -s * d.X, m.Row[1][1] = c, m.Row[1][2] = d.Y;
    m.Row[2][0] = -c * d.X, m.Row[2][1] = -s, m.Row[2][2] = d.Z;
}

// The first particle of the run not alive becomes a new one; false when all
// are alive.
bool Emit(Effect &e, const RamObject &emitter, u32 now) {
    Particle *p = e.Particles, *end = e.Particles + e.ParticleCount;
    while (p < end && (p->Flags & PTF_LIVE)) ++p;
    if (p == end) return false;
    const u32 mask = e.Mask;
    FloatVector at = mask & EFM_RELATIVE ? FloatVector{} : emitter.Position;
    if (mask & EFM_SPREAD_X) at.X += e.Spread * (Random01() - 0.5f);
    if (mask & EFM_SPREAD_Y) at.Y += e.Spread * (Random01() - 0.5f);
    if (mask & EFM_SPREAD_Z) at.Z += e.Spread * (Random01() - 0.5f);
    p->Position = FloatVector4{at, 0.0f};

    const float a = e.Cone * Random01() * PI, b = Random01() * 2.0f * PI;
    const float sa = std::sin(a);
    FloatVector v = Apply(e.Orientation, sa * std::sin(b), sa * std::cos(b), std::cos(a));
    NormaliseFloatVector(&v);
    const float speed =
        mask & EFM_SPEED_RANGE ? e.SpeedMin + (e.SpeedMax - e.SpeedMin) * Random01() : e.SpeedMin;
    p->Velocity = FloatVector4{{v.X * speed, v.Y * speed, v.Z * speed}, 0.0f};

    p->Lifetime =
        mask & EFM_LIFE_RANGE ? e.LifeMin + (e.LifeMax - e.LifeMin) * Random01() : e.LifeMin;
    p->Size = e.Size;
    p->Fade = e.Fade;
    p->BirthTick = p->EventTick = now;
    p->LastAge = 0.0f;
    p->TextureIndex = 0;
    p->NextEvent = 0;
    p->Flags = PTF_LIVE | (mask & EFM_ACCELERATE ? PTF_ACCELERATE : 0) |
               (mask & EFM_SIZE_CHANGES ? PTF_SIZE_CHANGES : 0) |
               (mask & EFM_FADE_CHANGES ? PTF_FADE_CHANGES : 0) |
               (mask & EFM_FLICKER ? PTF_FLICKER : 0);
    ++e.LiveCount;
    return true;
}

void SetOrClear(u16 &flags, u16 bit, bool set) {
    flags = set ? (u16)(flags | bit) : (u16)(flags & ~bit);
}

// The particle's events from its next one, each once its time (counted back
// from the lifetime when negative) has passed on its event clock. The pass
// stops at the first event not yet due or at an empty one; a restart starts
// the clock and the events over. The effect's own codes are stepped past.
void ParticleEvents(const Effect &e, Particle &p, u32 now) {
    const float elapsed = (float)(u32)(now - p.EventTick) * TimerInverse;
    for (u16 i = p.NextEvent; i < EFFECT_EVENTS; ++i) {
        const EffectEvent &ev = e.Events[i];
        if (ev.Code == EFE_NONE) return;
        const float due = ev.Time < 0.0f ? p.Lifetime + ev.Time : ev.Time;
        if (due > elapsed) return;
        p.NextEvent = (u8)(i + 1);
        switch (ev.Code) {
        case EFE_ACCEL_OFF:
        case EFE_ACCEL_ON:
            SetOrClear(p.Flags, PTF_ACCELERATE, ev.Code == EFE_ACCEL_ON);
            break;
        case EFE_ACCEL_NORMAL:
        case EFE_ACCEL_REVERSED:
            SetOrClear(p.Flags, PTF_ACCEL_REVERSED, ev.Code == EFE_ACCEL_REVERSED);
            break;
        case EFE_SIZE_ON:
        case EFE_SIZE_OFF:
            SetOrClear(p.Flags, PTF_SIZE_CHANGES, ev.Code == EFE_SIZE_ON);
            break;
        case EFE_SIZE_SHRINKS:
        case EFE_SIZE_GROWS:
            SetOrClear(p.Flags, PTF_SHRINKS, ev.Code == EFE_SIZE_SHRINKS);
            break;
        case EFE_FADE_ON:
        case EFE_FADE_OFF:
            SetOrClear(p.Flags, PTF_FADE_CHANGES, ev.Code == EFE_FADE_ON);
            break;
        case EFE_FADE_FALLS:
        case EFE_FADE_RISES:
            SetOrClear(p.Flags, PTF_FADE_FALLS, ev.Code == EFE_FADE_FALLS);
            break;
        case EFE_TEXTURE:
            p.TextureIndex = ev.Argument;
            break;
        case EFE_RESTART:
            p.EventTick = now;
            p.NextEvent = 0;
            return;
        default:
            break;
        }
    }
}

// The effect's events from its next one whose time the effect's age has
// reached; particle codes are stepped past.
void EffectEvents(Effect &e, float age) {
    for (u16 i = e.NextEvent; i < EFFECT_EVENTS; ++i) {
        const EffectEvent &ev = e.Events[i];
        if (ev.Code == EFE_NONE || ev.Time > age) return;
        e.NextEvent = (u8)(i + 1);
        if (ev.Code == EFE_RAMP_ON) e.Flags |= EFF_RATE_RAMP;
        if (ev.Code == EFE_RAMP_OFF) e.Flags &= (u16)~EFF_RATE_RAMP;
        if (ev.Code == EFE_RATE) e.CurrentRate = ev.Value;
    }
}

// Turns the velocity a fixed step about the emission direction, in the plane
// of the frame's first two axes.
void Swirl(const Matrix &m, FloatVector4 &v) {
    // Into the frame (its transpose, the frame being a rotation), turned, back.
    const float x = m.Row[0][0] * v.X + m.Row[1][0] * v.Y + m.Row[2][0] * v.Z;
    const float y = m.Row[0][1] * v.X + m.Row[1][1] * v.Y + m.Row[2][1] * v.Z;
    const float z = m.Row[0][2] * v.X + m.Row[1][2] * v.Y + m.Row[2][2] * v.Z;
    const FloatVector turned =
        Apply(m, x * SWIRL_COS - y * SWIRL_SIN, x * SWIRL_SIN + y * SWIRL_COS, z);
    v.X = turned.X, v.Y = turned.Y, v.Z = turned.Z;
}

void StepParticle(Effect &e, Particle &p, u32 now) {
    const float age = (float)(u32)(now - p.BirthTick) * TimerInverse;
    const float dt = age - p.LastAge;
    if (e.Mask & EFM_EVENTS) ParticleEvents(e, p, now);
    if (p.Flags & PTF_ACCELERATE) {
        const float k = p.Flags & PTF_ACCEL_REVERSED ? -dt : dt;
        p.Velocity.X += e.Accel.X * k;
        p.Velocity.Y += e.Accel.Y * k;
        p.Velocity.Z += e.Accel.Z * k;
    }
    p.Position.X += p.Velocity.X * dt;
    p.Position.Y += p.Velocity.Y * dt;
    p.Position.Z += p.Velocity.Z * dt;
    if ((e.Mask & EFM_BOUNCE) && p.Position.Y < e.FloorY) {
        p.Velocity.Y = -e.Bounce * p.Velocity.Y;
        p.Position.Y = e.FloorY;
    }
    if (e.Mask & EFM_SWIRL) Swirl(e.Orientation, p.Velocity);
    if (p.Flags & PTF_SIZE_CHANGES) p.Size += e.SizeRate * (p.Flags & PTF_SHRINKS ? -dt : dt);
    if (p.Flags & PTF_FADE_CHANGES) {
        const float fade = p.Fade + e.FadeRate * (p.Flags & PTF_FADE_FALLS ? -dt : dt);
        p.Fade = fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade;
    }
    if (p.Size <= 0.0f || p.Lifetime < age) {
        p.Flags = 0;
        --e.LiveCount;
    }
    p.LastAge = age;
}

// New particles for the time since the last step at the current rate; the
// fraction left over is carried to the next step.
void EmitForStep(Effect &e, const RamObject &emitter, float step, u32 now) {
    if (e.CurrentRate > 0.0f) {
        const float due = step * e.CurrentRate + e.EmissionRemainder;
        const float whole = std::isfinite(due) ? std::trunc(due) : 0.0f;
        e.EmissionRemainder = due - whole;
        for (float k = 0.0f; k < whole && e.LiveCount < e.ParticleCount; k += 1.0f)
            if (!Emit(e, emitter, now)) break;
    }
    if (e.Flags & EFF_RATE_RAMP) {
        const float rate = e.CurrentRate + step * e.RateChange;
        e.CurrentRate = rate > 0.0f ? rate : 0.0f;
    }
}

// One step of one effect: -1 once it has finished (or lost its instance).
i16 StepEffect(Effect &e, u32 now) {
    const RamObject *emitter = Emitter(e);
    if (!emitter) return -1;
    for (Particle *p = e.Particles; p < e.Particles + e.ParticleCount; ++p)
        if (p->Flags & PTF_LIVE) StepParticle(e, *p, now);
    const float age = (float)(u32)(now - e.StartTick) * TimerInverse;
    if (e.Mask & EFM_EVENTS) EffectEvents(e, age);
    if (!(e.Flags & EFF_STOPPED)) {
        EmitForStep(e, *emitter, age - e.LastAge, now);
        if ((e.Mask & EFM_DURATION) && age > e.Duration) e.Flags |= EFF_STOPPED;
    }
    e.LastAge = age;
    return (e.Flags & EFF_STARTED) && e.LiveCount == 0 && age > e.Linger ? -1 : 0;
}

// Every live effect ended and every record of both pools set free.
void EmptyPools() {
    for (i32 i = 0; i < MaxEffects; ++i)
        if (InUse(Effects[i])) DestroyEffectRecord(&Effects[i]);
    for (i32 i = 0; i < MaxEffects; ++i) Effects[i].Flags = EFF_FREE;
    for (i32 i = 0; i < MaxParticles; ++i) Particles[i].Flags = PTF_FREE;
}

// A free shape set up to draw an effect.
void MakeEffectShape(RomObject *shape) {
    shape->Kind = SHAPE_EFFECT;
    shape->Draw = DrawEffect;
    shape->Flags = 0;
    shape->PointCount = 1;
    shape->FacetCount = 1;
    shape->DepthOffset = 0;
    memset(shape->Name, 0, sizeof shape->Name);
    strncpy(shape->Name, "_QENFXROM", NAMECHARS - 1);
}

} // namespace

// Only the open layer keeps pools: its close is what gives them back.
i16 OpenEffects() {
    if (!(SystemFlags & SF_3D_OPEN)) return -1;
    if (Effects && Particles) {
        EmptyPools();
        return 0;
    }
    Release3d(Effects);
    Release3d(Particles);
    Effects = AllocRecords3d<Effect>(MaxEffects, "Memory for effect.\n");
    Particles = AllocRecords3d<Particle>(MaxParticles, "Memory for particles.\n");
    if ((!Effects && MaxEffects > 0) || (!Particles && MaxParticles > 0)) {
        Release3d(Effects);
        Release3d(Particles);
        return -1;
    }
    if (Effects) memset((void *)Effects, 0, (size_t)MaxEffects * sizeof(Effect));
    if (Particles) memset((void *)Particles, 0, (size_t)MaxParticles * sizeof(Particle));
    EmptyPools();
    return 0;
}

Effect *AllocEffect() {
    for (i32 i = 0; Effects && i < MaxEffects; ++i) {
        Effect &e = Effects[i];
        if (!InUse(e)) {
            e.Flags = 0;
            e.Particles = nullptr;
            e.Shape = nullptr;
            e.Object = nullptr;
            return &e;
        }
    }
    Printf("No more Effects - increase MaxEffects.\n");
    return nullptr;
}

Particle *AllocParticles(i16 count) {
    if (!Particles || count <= 0 || count > MaxParticles) return nullptr;
    i32 run = 0;
    for (i32 i = 0; i < MaxParticles; ++i) {
        run = (Particles[i].Flags & PTF_FREE) ? run + 1 : 0;
        if (run < count) continue;
        Particle *first = &Particles[i - count + 1];
        for (i16 k = 0; k < count; ++k) {
            first[k] = Particle{};
            first[k].Position.Z = 20.0f * (float)k;
        }
        return first;
    }
    return nullptr;
}

i16 FreeEffect(Effect *effect) {
    if (!effect || !InUse(*effect)) return -1;
    for (i16 k = 0; effect->Particles && k < effect->ParticleCount; ++k)
        effect->Particles[k].Flags = PTF_FREE;
    effect->Flags = EFF_FREE;
    effect->LiveCount = 0;
    effect->Particles = nullptr;
    return 0;
}

u16 CreateEffect(const EffectParamBlock *params) {
    if (!params || !Effects || !Particles) return NO_EFFECT;
    RomObject *shape = AllocRomObject();
    if (!shape) return NO_EFFECT;
    MakeEffectShape(shape);
    Effect *e = AllocEffect();
    if (!e) {
        ReleaseMadeShape(shape);
        return NO_EFFECT;
    }
    shape->EffectData = e;
    Particle *run = AllocParticles(params->ParticleCount);
    if (!run) {
        e->Flags = EFF_FREE;
        ReleaseMadeShape(shape);
        Printf("No more particles\n");
        return NO_EFFECT;
    }
    *static_cast<EffectParamBlock *>(e) = *params;
    e->Particles = run;
    e->Shape = shape;
    e->LiveCount = 0;
    e->ObjectList = CurrentObjectList;

    const u16 index = (u16)(e - Effects);
    char name[32];
    snprintf(name, sizeof name, "_QENFXRAM%u", (unsigned)index);
    RamObject *o = PlaceMadeInstance(shape, name);
    if (!o) {
        FreeEffect(e);
        ReleaseMadeShape(shape);
        return NO_EFFECT;
    }
    o->Position = FloatVector{params->Position.X, params->Position.Y, params->Position.Z};
    o->DepthBias = (i16)params->DepthBias;
    o->Group = params->Group;

    e->Flags |= EFF_STARTED;
    e->Object = o;
    e->StartTick = ReadTimer();
    e->LastAge = 0.0f;
    e->EmissionRemainder = 0.0f;
    e->NextEvent = 0;
    e->CurrentRate = e->Rate;
    BuildOrientation(*e);
    for (i16 k = 0; k < e->InitialBurst; ++k)
        if (!Emit(*e, *o, e->StartTick)) break;
    return index;
}

i16 DestroyEffectRecord(Effect *effect) {
    if (!effect || !InUse(*effect)) return -1;
    RomObject *shape = effect->Shape;
    if (RamObject *o = Emitter(*effect)) DestroyRamObjectInList(o, effect->ObjectList);
    FreeEffect(effect);
    effect->Shape = nullptr;
    effect->Object = nullptr;
    if (shape) ReleaseMadeShape(shape);
    return 0;
}

i16 DestroyEffect(i16 effect) {
    return DestroyEffectRecord(EffectOf(effect));
}

i16 DestroyAllEffects(u16 release) {
    for (i32 i = 0; Effects && i < MaxEffects; ++i)
        if (InUse(Effects[i])) DestroyEffectRecord(&Effects[i]);
    if (release) {
        Release3d(Effects);
        Release3d(Particles);
    }
    return 0;
}

i16 CloseEffects() {
    return DestroyAllEffects(1);
}

i16 SetEffectPosition(i16 effect, float x, float y, float z) {
    Effect *e = EffectOf(effect);
    RamObject *o = e ? Emitter(*e) : nullptr;
    if (!o) return -1;
    o->Position = FloatVector{x, y, z};
    return 0;
}

i16 SetEffectDirection(i16 effect, float dx, float dy, float dz) {
    Effect *e = EffectOf(effect);
    if (!e) return -1;
    e->Direction.X = dx, e->Direction.Y = dy, e->Direction.Z = dz;
    BuildOrientation(*e);
    return 0;
}

i16 SetEffectGroup(i16 effect, u16 group) {
    Effect *e = EffectOf(effect);
    RamObject *o = e ? Emitter(*e) : nullptr;
    if (!o) return -1;
    o->Group = group;
    return 0;
}

i16 SetEffectFloor(i16 effect, float y) {
    Effect *e = EffectOf(effect);
    if (!e) return -1;
    e->FloorY = y;
    return 0;
}

i16 StopEffectEmission(i16 effect) {
    Effect *e = EffectOf(effect);
    if (!e) return -1;
    e->Flags |= EFF_STOPPED;
    return 0;
}

i16 StepEffects(u16 list) {
    const u32 now = ReadTimer();
    for (i32 i = 0; Effects && i < MaxEffects; ++i) {
        Effect &e = Effects[i];
        if (InUse(e) && e.ObjectList == list && StepEffect(e, now) == -1) DestroyEffectRecord(&e);
    }
    return 0;
}
