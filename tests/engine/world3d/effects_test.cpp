// Particle effects: making and ending them, emission by rate, timed events,
// motion, the presets, and drawing into a real viewport's polygon list.
#include <cmath>
#include <set>
#include "tests/engine/world3d/effect_fixture.h"

namespace effect_test {
namespace {

// Shared helpers for the effect tests: build a parameter block, create the effect, move the fake
// clock, step, then read the Effects and Particles tables directly. The derived fixtures below
// change only the limits or the starting block.
class EffectsTest : public EffectTest {
  protected:
    // An emitter at (0, 0, 1000) pointing up whose one particle, emitted at
    // once, keeps its place relative to the emitter and lives long.
    EffectParamBlock Still() const {
        // The block is zeroed before the reset because ResetEffectParams leaves some words as they
        // were, LifeMax and Position.W among them. Without the braces those would hold stack
        // contents.
        EffectParamBlock p{};
        ResetEffectParams(&p);
        p.Position.Z = 1000.0f;
        p.Direction.Y = 1.0f;
        // An assignment, so it replaces whatever mask the reset gave. Tests that want more add
        // bits with |=, and those that assign a mask again lose EFM_RELATIVE and get positions in
        // world space.
        p.Mask = EFM_RELATIVE;
        p.SpeedMin = p.SpeedMax = 0.0f;
        p.LifeMin = p.LifeMax = 100.0f;
        // With no rate nothing follows the initial burst, so a test can watch Particles[0] without
        // others joining it.
        p.Rate = 0.0f;
        p.Textures[0] = smoke;
        return p;
    }
    // Creates the effect and records a failure if there was none to give. EXPECT is used because a
    // googletest ASSERT cannot return from a function with a result, so a caller goes on even with
    // a bad number.
    u16 Make(const EffectParamBlock &p) {
        const u16 e = CreateEffect(&p);
        EXPECT_LT(e, (u16)MaxEffects);
        return e;
    }
    // Moves the clock in one jump and steps once: Step(100) is a single step one second long, not
    // a hundred steps of a tick. Tests that need the tick on which something happens call Step(1)
    // in a loop.
    static void Step(u32 ticks, u16 list = 0) {
        Clock += ticks;
        StepEffects(list);
    }
    static bool Ended(u16 e) { return Effects[e].Flags & EFF_FREE; }
    // Counts live particles by birth tick. Called with Clock right after Step, it gives what that
    // step emitted. It reads the effect's run, so it is meant for an effect that has not ended.
    static i32 BornAt(u16 e, u32 tick) {
        i32 n = 0;
        for (i16 k = 0; k < Effects[e].ParticleCount; ++k) {
            const Particle &p = Effects[e].Particles[k];
            n += (p.Flags & PTF_LIVE) && p.BirthTick == tick;
        }
        return n;
    }
    static float Length(const FloatVector4 &v) {
        return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    }
};

// Larger than the 32 particles of the layer's defaults: 40 live at most.
TEST_F(EffectsTest, ARisingEffectEmitsAtItsRateAndEndsOnTheStepItsLastParticleDies) {
    // The census of free records is taken before anything is made. The same count at the end shows
    // that shape, instance, list node, effect and particles all went back.
    const Census before = Count();
    const u16 e = StartRisingEffect(0, 0, 1000, 0);
    ASSERT_LT(e, (u16)MaxEffects);
    EXPECT_EQ(Effects[e].Textures[0], smoke);
    EXPECT_EQ(Effects[e].LiveCount, 0);
    // Kept apart from the effect because the list is searched for it again after the effect has
    // ended, when its record no longer speaks for it.
    const RamObject *instance = Effects[e].Object;
    EXPECT_EQ(InList(instance, 0), 1);

    // Fifteen a second, two ticks a frame; no particle lives less than 2 s.
    i32 emitted = 0;
    // Each frame is 0.02 s and adds 0.3 of a particle, so the first appears on frame 4, where 1.2
    // are due. The emitted total must be the whole part of what is due: at most due, and more than
    // due less one. The 1e-3 allows for float rounding.
    for (i32 frame = 1; frame <= 100; ++frame) {
        Step(2);
        emitted += BornAt(e, Clock);
        const float due = 15.0f * (float)frame * 0.02f;
        EXPECT_LE((float)emitted, due + 1e-3f) << frame;
        EXPECT_GT((float)emitted, due - 1.0f - 1e-3f) << frame;
        EXPECT_EQ(Effects[e].LiveCount, emitted);
        EXPECT_LE(Effects[e].LiveCount, Effects[e].ParticleCount);
    }
    // Emission is stopped so that the live particles can run out. The loop below gives them at
    // most 200 frames, which is 4 s.
    ASSERT_EQ(StopEffectEmission((i16)e), 0);

    // It lasts exactly until the step on which its last particle has outlived
    // its lifetime.
    for (i32 frame = 0; frame < 200 && !Ended(e); ++frame) {
        // The outcome is worked out before the step, at the tick the step will see, because the
        // step may free the particles. A particle whose lifetime equals its age still lives; it
        // dies once its age is greater.
        const u32 next = Clock + 2;
        bool lastStep = true;
        for (i16 k = 0; k < Effects[e].ParticleCount; ++k) {
            const Particle &p = Effects[e].Particles[k];
            if ((p.Flags & PTF_LIVE) && !(p.Lifetime < (float)(next - p.BirthTick) * 0.01f))
                lastStep = false;
        }
        Step(2);
        // Checked on each frame both ways: the effect may not end while a particle lives, nor
        // linger for a step after the last one dies.
        EXPECT_EQ(Ended(e), lastStep) << frame;
        if (!Ended(e)) {
            EXPECT_EQ(BornAt(e, Clock), 0);
        }
    }
    ASSERT_TRUE(Ended(e));
    EXPECT_EQ(InList(instance, 0), 0);
    EXPECT_EQ(Count(), before);
}

TEST_F(EffectsTest, WithoutABurstNothingIsEmittedUntilTheRateHasMadeOneParticle) {
    EffectParamBlock p = Still();
    // Takes away the particle that Still would emit at once, so the count starts from nothing and
    // shows the rate alone.
    p.InitialBurst = 0;
    p.Rate = 15.0f;
    p.ParticleCount = 4;
    const u16 e = Make(p);
    // 0.15 a tick: the seventh tick makes the first.
    for (i32 tick = 1; tick <= 6; ++tick) {
        Step(1);
        EXPECT_EQ(Effects[e].LiveCount, 0) << tick;
    }
    // Six ticks make 0.9 of a particle and the seventh 1.05, so one whole particle comes out.
    Step(1);
    EXPECT_EQ(Effects[e].LiveCount, 1);
}

TEST_F(EffectsTest, AFullRunEmitsNothingMoreButTheRemainderKeepsCounting) {
    EffectParamBlock p = Still();
    p.InitialBurst = 0;
    p.ParticleCount = 2;
    // One second makes 3.5 particles for a run of two. Two are born, the third whole one is
    // dropped, and 0.5 is carried over. The next second makes 0.5 + 3.5 = 4.0, so the remainder is
    // 0 although nothing could be born.
    p.Rate = 3.5f;
    const u16 e = Make(p);
    Step(100);
    EXPECT_EQ(Effects[e].LiveCount, 2);
    EXPECT_FLOAT_EQ(Effects[e].EmissionRemainder, 0.5f);
    Step(100);
    EXPECT_EQ(Effects[e].LiveCount, 2);
    EXPECT_FLOAT_EQ(Effects[e].EmissionRemainder, 0.0f);
}

TEST_F(EffectsTest, AnEventCountedBackFromTheLifetimeFiresThatLongBeforeTheEnd) {
    EffectParamBlock p = Still();
    p.Mask |= EFM_EVENTS;
    // The mask has no EFM_LIFE_RANGE, so LifeMin alone is the lifetime and the LifeMax of 100 is
    // not used.
    p.LifeMin = 2.0f;
    // A negative time counts from the end of the life: 2.0 - 0.75 = 1.25 s, which is tick 125. The
    // loop below checks ticks 1 to 124, and the step after it must fire the event.
    p.Events[0] = EffectEvent{-0.75f, EFE_TEXTURE, 1, 0.0f};
    const u16 e = Make(p);
    const Particle &particle = Effects[e].Particles[0];
    for (i32 tick = 1; tick < 125; ++tick) {
        Step(1);
        ASSERT_EQ(particle.TextureIndex, 0) << tick;
    }
    Step(1);
    EXPECT_EQ(particle.TextureIndex, 1);
}

// Events fall between ticks here: a tick count times TimerInverse (0.01f) may
// round below the time it stands for.

// Each code once due, on a particle whose mask gave it the starting flags:
// the particle's flags (beyond live) and texture, the effect's rate ramp and
// rate. The effect's codes leave the particle alone, and the particle's the
// effect.
TEST_F(EffectsTest, EventCodesActOnTheParticleOrOnTheEffect) {
    // One row: the mask bits the particle starts with, the codes to fire, and what must be seen
    // afterwards. Pairs such as EFE_RAMP_ON, EFE_RAMP_OFF fall due together, so they also show
    // that events run in the order of their slots.
    struct Case {
        u32 mask;
        std::vector<u8> codes; // each due at 0.095 s, in order
        u16 particleFlags;
        u8 texture;
        bool ramp;
        float rate;
    };
    const Case cases[] = {
        {EFM_ACCELERATE, {EFE_ACCEL_OFF}, 0, 0, false, 0},
        {0, {EFE_ACCEL_ON}, PTF_ACCELERATE, 0, false, 0},
        {0, {EFE_ACCEL_REVERSED}, PTF_ACCEL_REVERSED, 0, false, 0},
        {0, {EFE_ACCEL_REVERSED, EFE_ACCEL_NORMAL}, 0, 0, false, 0},
        {0, {EFE_SIZE_ON}, PTF_SIZE_CHANGES, 0, false, 0},
        {EFM_SIZE_CHANGES, {EFE_SIZE_OFF}, 0, 0, false, 0},
        {0, {EFE_SIZE_SHRINKS}, PTF_SHRINKS, 0, false, 0},
        {0, {EFE_SIZE_SHRINKS, EFE_SIZE_GROWS}, 0, 0, false, 0},
        {0, {EFE_FADE_ON}, PTF_FADE_CHANGES, 0, false, 0},
        {EFM_FADE_CHANGES, {EFE_FADE_OFF}, 0, 0, false, 0},
        {0, {EFE_FADE_FALLS}, PTF_FADE_FALLS, 0, false, 0},
        {0, {EFE_FADE_FALLS, EFE_FADE_RISES}, 0, 0, false, 0},
        {EFM_FLICKER, {EFE_TEXTURE}, PTF_FLICKER, 3, false, 0},
        {0, {EFE_RAMP_ON}, 0, 0, true, 0},
        {0, {EFE_RAMP_ON, EFE_RAMP_OFF}, 0, 0, false, 0},
        {0, {EFE_RATE}, 0, 0, false, 7.0f},
    };
    for (const Case &c : cases) {
        EffectParamBlock p = Still();
        p.Mask |= EFM_EVENTS | c.mask;
        // All events get the same two operands and each code takes the one it needs: EFE_TEXTURE
        // the index 3, EFE_RATE the rate 7. The other codes must leave texture and rate at 0.
        for (size_t k = 0; k < c.codes.size(); ++k)
            p.Events[k] = EffectEvent{0.095f, c.codes[k], 3, 7.0f};
        const u16 e = Make(p);
        const Particle &particle = Effects[e].Particles[0];
        // The clock is now at 0.05 s, before the events at 0.095 s, so the flags must still be
        // those the mask gave. The second step reaches 0.10 s and fires them.
        Step(5);
        EXPECT_EQ(particle.Flags, PTF_LIVE | (c.mask & EFM_ACCELERATE ? PTF_ACCELERATE : 0) |
                                      (c.mask & EFM_SIZE_CHANGES ? PTF_SIZE_CHANGES : 0) |
                                      (c.mask & EFM_FADE_CHANGES ? PTF_FADE_CHANGES : 0) |
                                      (c.mask & EFM_FLICKER ? PTF_FLICKER : 0))
            << c.codes[0];
        Step(5);
        EXPECT_EQ(particle.Flags & ~PTF_LIVE, c.particleFlags) << c.codes[0];
        EXPECT_EQ(particle.TextureIndex, c.texture) << c.codes[0];
        EXPECT_EQ((Effects[e].Flags & EFF_RATE_RAMP) != 0, c.ramp) << c.codes[0];
        EXPECT_EQ(Effects[e].CurrentRate, c.rate) << c.codes[0];
        // Gives the record back before the next row. The clock is not set back between rows, which
        // works because event times count from the particle's own birth.
        DestroyEffect((i16)e);
    }
}

// A pass stops at the first event not yet due and at an empty one; a restart
// starts the particle's events over on a clock of its own.
TEST_F(EffectsTest, EventPassesStopAtAnEventNotDueOrEmptyAndARestartStartsOver) {
    struct Case {
        std::vector<EffectEvent> events;
        std::vector<std::pair<u32, u8>> textures; // (ticks after creation, index)
        float rate;                               // at the end
    };
    // In the first row the event due at 0.095 s waits behind the one at 0.495 s. At tick 50 both
    // fire in order, so index 2 is left. In the second, EFE_NONE hides the event at 0.295 s. In
    // the third, the restart on tick 20 leaves index 2 in place and starts the times again: 10
    // ticks later, at 30, index 1 returns, and at 40 index 2. In the fourth, the rate waits for
    // the texture.
    const Case cases[] = {
        {{{0.495f, EFE_TEXTURE, 1, 0}, {0.095f, EFE_TEXTURE, 2, 0}},
         {{20, 0}, {49, 0}, {50, 2}},
         0},
        {{{0.095f, EFE_RATE, 0, 50.0f},
          {0.195f, EFE_TEXTURE, 1, 0},
          {0.0f, EFE_NONE, 0, 0},
          {0.295f, EFE_TEXTURE, 2, 0}},
         {{15, 0}, {20, 1}, {40, 1}},
         50.0f},
        {{{0.095f, EFE_TEXTURE, 1, 0}, {0.195f, EFE_TEXTURE, 2, 0}, {0.195f, EFE_RESTART, 0, 0}},
         {{10, 1}, {20, 2}, {30, 1}, {40, 2}, {50, 1}},
         0},
        {{{0.195f, EFE_TEXTURE, 1, 0}, {0.095f, EFE_RATE, 0, 9.0f}}, {{15, 0}, {20, 1}}, 9.0f},
    };
    for (const Case &c : cases) {
        EffectParamBlock p = Still();
        p.Mask |= EFM_EVENTS;
        // A run of one is full from the start, so the rates of 50 and 9 set by the events add no
        // particles and Particles[0] stays the one under test.
        p.ParticleCount = 1;
        for (size_t k = 0; k < c.events.size(); ++k) p.Events[k] = c.events[k];
        const u16 e = Make(p);
        const u32 start = Clock;
        for (const auto &[ticks, texture] : c.textures) {
            // Set from the creation tick instead of added to, because the ticks in a row count
            // from creation and not from the entry before.
            Clock = start + ticks;
            StepEffects(0);
            EXPECT_EQ(Effects[e].Particles[0].TextureIndex, texture) << ticks;
        }
        EXPECT_EQ(Effects[e].CurrentRate, c.rate);
        DestroyEffect((i16)e);
    }
}

// One step of 0.1 s from rest at the origin, velocity (0, vy, 0).
TEST_F(EffectsTest, ParticlesMoveGrowAndFadeByTheirFlags) {
    struct Case {
        u32 mask;
        float speed; // along the direction (0, 1, 0) or (0, -1, 0)
        float y, vy, size, fade;
    };
    // Velocity is changed before position. With the reset's acceleration of -1000, a speed of 100
    // becomes 100 - 1000 * 0.1 = 0 and the particle does not move; -100 becomes -200 and moves it
    // by -20. In the bounce row it would reach -10, so it is put on the floor at 0 and sent up
    // with three quarters of its speed. Size grows 10 + 50 * 0.1 = 15; fade would be 0.9 + 0.5 =
    // 1.4 and is held at 1.
    const Case cases[] = {
        {0, 100.0f, 10.0f, 100.0f, 10.0f, 0.9f},
        {EFM_ACCELERATE, 100.0f, 0.0f, 0.0f, 10.0f, 0.9f},
        {EFM_ACCELERATE, -100.0f, -20.0f, -200.0f, 10.0f, 0.9f},
        {EFM_BOUNCE, -100.0f, 0.0f, 75.0f, 10.0f, 0.9f},
        {EFM_SIZE_CHANGES, 0.0f, 0.0f, 0.0f, 15.0f, 0.9f},
        {EFM_FADE_CHANGES, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f},
    };
    for (const Case &c : cases) {
        EffectParamBlock p = Still();
        p.Mask |= c.mask;
        // No cone, so the velocity lies exactly along the direction and its Y part is the whole
        // speed.
        p.Cone = 0.0f;
        // Speed is a length here, so the sign in the table becomes the direction and SpeedMin gets
        // the absolute value.
        p.Direction.Y = c.speed < 0 ? -1.0f : 1.0f;
        p.SpeedMin = std::fabs(c.speed);
        // Both rates are set in every row, so the rows without EFM_SIZE_CHANGES or
        // EFM_FADE_CHANGES also show that the rates do nothing without their flag.
        p.SizeRate = 50.0f;
        p.Fade = 0.9f;
        p.FadeRate = 5.0f;
        const u16 e = Make(p);
        const Particle &particle = Effects[e].Particles[0];
        Step(10);
        EXPECT_NEAR(particle.Position.Y, c.y, 1e-3f) << c.mask;
        EXPECT_NEAR(particle.Velocity.Y, c.vy, 1e-3f) << c.mask;
        EXPECT_NEAR(particle.Size, c.size, 1e-4f) << c.mask;
        EXPECT_NEAR(particle.Fade, c.fade, 1e-6f) << c.mask;
        DestroyEffect((i16)e);
    }
}

TEST_F(EffectsTest, ASwirlTurnsTheVelocityAboutTheDirectionKeepingItsSpeed) {
    EffectParamBlock p = Still();
    p.Mask |= EFM_SWIRL;
    // Two units long on purpose: the turn must use the direction's unit vector, or the speed would
    // not stay at 100.
    p.Direction = FloatVector4{{0.0f, 0.0f, 2.0f}, 0.0f};
    // The cone tips the velocity off the axis. A velocity along the axis would have nothing to
    // turn.
    p.Cone = 0.25f;
    p.SpeedMin = 100.0f;
    const u16 e = Make(p);
    const Particle &particle = Effects[e].Particles[0];
    const FloatVector4 before = particle.Velocity;
    Step(1);
    const FloatVector4 after = particle.Velocity;
    EXPECT_NEAR(Length(after), 100.0f, 1e-3f);
    // The part along the axis must not change; only X and Y turn.
    EXPECT_NEAR(after.Z, before.Z, 1e-3f);
    const float turn = std::atan2(after.Y, after.X) - std::atan2(before.Y, before.X);
    // One step turns by a 64th of a circle, about 0.098 radians. The remainder undoes the jump of
    // atan2 at half a turn: from 3.100 to -3.085 the plain difference is -6.185, which becomes
    // 0.098.
    EXPECT_NEAR(std::remainder(turn, 2.0 * M_PI), 2.0 * M_PI / 64.0, 1e-4);
}

// Forty particles at once: within the cone about the direction, within the
// spread box on the axes asked for, at a speed between the two ends even when
// the range runs downwards, with a lifetime in its range.
TEST_F(EffectsTest, ParticlesAreBornInsideTheirConeBoxSpeedAndLifeRanges) {
    EffectParamBlock p = Still();
    // Without EFM_RELATIVE the particles hold world positions, so they are compared with the
    // emitter's place. EFM_SPREAD_Y is left out, so Y must be exactly 200, while X and Z may
    // differ by half the spread, 10.
    p.Mask = EFM_SPREAD_X | EFM_SPREAD_Z | EFM_SPEED_RANGE | EFM_LIFE_RANGE;
    p.Position = FloatVector4{{100.0f, 200.0f, 300.0f}, 0.0f};
    p.Direction = FloatVector4{{1.0f, 1.0f, 0.0f}, 0.0f};
    p.Cone = 0.1f;
    p.Spread = 20.0f;
    p.SpeedMin = 100.0f;
    p.SpeedMax = 50.0f;
    p.LifeMin = 1.0f;
    p.LifeMax = 3.0f;
    p.ParticleCount = p.InitialBurst = 40;
    const u16 e = Make(p);
    ASSERT_EQ(Effects[e].LiveCount, 40);
    // Each of the two equal parts of the unit vector along (1, 1, 0), for the dot product below.
    // The cone is measured in half turns, so 0.1 is 18 degrees.
    const float axis = std::sqrt(0.5f);
    float slowest = 1e9f, shortest = 1e9f, longest = 0.0f;
    for (i16 k = 0; k < 40; ++k) {
        const Particle &q = Effects[e].Particles[k];
        EXPECT_LE(std::fabs(q.Position.X - 100.0f), 10.0f);
        EXPECT_EQ(q.Position.Y, 200.0f);
        EXPECT_LE(std::fabs(q.Position.Z - 300.0f), 10.0f);
        const float speed = Length(q.Velocity);
        EXPECT_GE(speed, 50.0f - 1e-3f);
        EXPECT_LE(speed, 100.0f + 1e-3f);
        slowest = std::min(slowest, speed);
        const float cosine = (q.Velocity.X * axis + q.Velocity.Y * axis) / speed;
        EXPECT_GE(cosine, std::cos(0.1f * (float)M_PI) - 1e-5f);
        shortest = std::min(shortest, q.Lifetime);
        longest = std::max(longest, q.Lifetime);
    }
    // The bounds above would also pass if all forty had the same speed. This and the gap between
    // the lifetimes below show that the ranges are really used.
    EXPECT_LT(slowest, 90.0f);
    EXPECT_GE(shortest, 1.0f);
    EXPECT_LT(longest, 3.0f);
    EXPECT_GT(longest - shortest, 1.0f);
}

TEST_F(EffectsTest, TheNinthEffectIsReportedAndTakesNothing) {
    EffectParamBlock p = Still();
    // Fills the table. The numbers come out in order from 0, so each creation took the first free
    // record.
    for (i32 k = 0; k < MaxEffects; ++k) EXPECT_EQ(CreateEffect(&p), (u16)k);
    // Counted with the table already full, so it shows what the refused call alone took.
    const Census before = Count();
    HeadlessClearConsole();
    EXPECT_EQ(CreateEffect(&p), NO_EFFECT);
    EXPECT_EQ(Console(), "No more Effects - increase MaxEffects.\n");
    EXPECT_EQ(Count(), before);
}

// Without a list node, a record or a current list the effect gives back what
// it took, silently.
TEST_F(EffectsTest, AnEffectWithoutAnInstanceGivesBackItsShapeRecordAndParticles) {
    // What is missing in each pass: list nodes, instance records, or a valid current list.
    // MAXOBJECTLISTS is one past the last list.
    enum Lack { NODES, RECORDS, LIST };
    for (Lack lack : {NODES, RECORDS, LIST}) {
        std::vector<ObjectListNode *> nodes;
        std::vector<RamObject *> records;
        if (lack == NODES)
            while (ObjectListNode *n = TakeObjectListNode()) nodes.push_back(n);
        if (lack == RECORDS)
            while (RamObject *o = AllocRamObject()) records.push_back(o);
        if (lack == LIST) CurrentObjectList = MAXOBJECTLISTS;
        // Taken after the pool has been drained, so the effect is compared with the starved state
        // and not with the full one.
        const Census before = Count();
        HeadlessClearConsole();
        EffectParamBlock p = Still();
        EXPECT_EQ(CreateEffect(&p), NO_EFFECT) << lack;
        EXPECT_EQ(Count(), before) << lack;
        EXPECT_EQ(Console(), "") << lack;
        // What was drained goes back before the next pass, or that pass would fail for the wrong
        // reason. The records were never put in a list, so setting the free flag is enough.
        for (ObjectListNode *n : nodes) ReturnObjectListNode(n);
        for (RamObject *o : records) o->Flags = ROF_FREE;
        CurrentObjectList = 0;
    }
}

// Ended by hand, or by its step, while another list is current.
TEST_F(EffectsTest, AnEffectEndsItsInstanceInItsOwnListWhicheverListIsCurrent) {
    for (bool byStep : {false, true}) {
        const Census before = Count();
        EffectParamBlock p = Still();
        p.LifeMin = 0.1f;
        const u16 e = Make(p);
        RamObject *instance = Effects[e].Object;
        // The effect was made while list 0 was current. If ending it searched the current list,
        // the instance would stay behind in list 0.
        CurrentObjectList = 3;
        if (byStep)
            Step(100);
        else
            EXPECT_EQ(DestroyEffect((i16)e), 0);
        EXPECT_TRUE(Ended(e));
        EXPECT_EQ(InList(instance, 0), 0);
        EXPECT_TRUE(instance->Flags & ROF_FREE);
        EXPECT_EQ(Count(), before);
        CurrentObjectList = 0;
    }
}

TEST_F(EffectsTest, AnEffectWhoseInstanceWasDestroyedWithItsListEndsAlone) {
    const Census before = Count();
    EffectParamBlock p = Still();
    const u16 e = Make(p);
    // Takes the instance away without telling the effect, whose Object still points at the freed
    // record.
    ASSERT_EQ(DestroyAllRamObjects(0), 0);
    // The record goes to the next instance made; the effect must not take it.
    RomObject *box = AllocRomObject();
    RamObject *other = CreateRamObjectFromRom("other", box);
    // Makes sure the trap is set: the new instance must sit in the very record the effect still
    // points at, otherwise the checks below prove nothing.
    ASSERT_EQ(other, Effects[e].Object);
    Step(1);
    EXPECT_TRUE(Ended(e));
    EXPECT_FALSE(other->Flags & ROF_FREE);
    EXPECT_EQ(InList(other, 0), 1);
    EXPECT_FALSE(box->Flags & SHF_FREE);
    // The test gives back its own instance and shape so that the final census can match the first.
    DestroyRamObject("other", -1);
    FreeRomObject(box);
    EXPECT_EQ(Count(), before);
}

class ManyEffectsTest : public EffectsTest {
  protected:
    // googletest calls SetUp on the finished object, so this override is the one used when the
    // limits file is written.
    std::string Limits() const override {
        return "MaxEffects 120\nMaxParticles 200\nMaxObjects 300\n";
    }
};

// Effects 10 and 100 name their instances alike within 11 characters; each
// still ends its own.
TEST_F(ManyEffectsTest, EffectsPast99KeepTheirNamesToElevenCharactersAndTheirOwnInstances) {
    // The prefix _QENFXRAM takes 9 characters, leaving room for two digits: number 100 is cut to
    // 10. Ending effect 100 by name alone could therefore remove the instance of effect 10.
    EffectParamBlock p = Still();
    for (i32 k = 0; k <= 100; ++k) ASSERT_EQ(CreateEffect(&p), (u16)k);
    RamObject *tenth = Effects[10].Object, *hundredth = Effects[100].Object;
    EXPECT_STREQ(tenth->Name, "_QENFXRAM10");
    EXPECT_STREQ(hundredth->Name, "_QENFXRAM10");
    EXPECT_STREQ(Effects[99].Object->Name, "_QENFXRAM99");
    EXPECT_EQ(DestroyEffect(100), 0);
    EXPECT_TRUE(hundredth->Flags & ROF_FREE);
    EXPECT_FALSE(tenth->Flags & ROF_FREE);
    EXPECT_EQ(InList(tenth, 0), 1);
}

// Effect 0 ended; its shape went to a trail. Nothing of effect 0 is left to
// act on.
TEST_F(EffectsTest, AnEndedEffectRefusesEveryRoutine) {
    EffectParamBlock p = Still();
    const u16 first = Make(p), second = Make(p);
    const RomObject *firstShape = Effects[first].Shape;
    const Particle *firstRun = Effects[first].Particles;
    ASSERT_EQ(DestroyEffect((i16)first), 0);
    // The trail takes the shape that effect 0 gave back, as the check two lines down confirms. A
    // routine still acting on effect 0's old shape would damage the trail.
    const i16 trail = CreateTrail(4);
    ASSERT_NE(trail, NO_TRAIL);
    ASSERT_EQ(RamObjectHandles[trail]->Shape, firstShape);
    // A run of one particle fits where the first effect's run began, so the third effect reuses
    // both its record and its particles. Ending it too leaves a record that has been used twice
    // and is free.
    p.ParticleCount = 1;
    const u16 third = CreateEffect(&p);
    ASSERT_EQ(third, first);
    ASSERT_EQ(Effects[third].Particles, firstRun);
    ASSERT_EQ(DestroyEffect((i16)third), 0);
    const Census before = Count();
    const i16 ended = (i16)first;
    EXPECT_EQ(DestroyEffect(ended), -1);
    EXPECT_EQ(SetEffectPosition(ended, 1, 2, 3), -1);
    EXPECT_EQ(SetEffectDirection(ended, 1, 0, 0), -1);
    EXPECT_EQ(SetEffectGroup(ended, 4), -1);
    EXPECT_EQ(SetEffectFloor(ended, 5), -1);
    EXPECT_EQ(StopEffectEmission(ended), -1);
    // The two routines that take a record instead of a number must refuse a free one as well.
    EXPECT_EQ(DestroyEffectRecord(&Effects[first]), -1);
    EXPECT_EQ(FreeEffect(&Effects[first]), -1);
    // The numbers just outside the table on each side.
    for (i16 bad : {(i16)-1, (i16)MaxEffects}) {
        EXPECT_EQ(DestroyEffect(bad), -1);
        EXPECT_EQ(SetEffectPosition(bad, 1, 2, 3), -1);
    }
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(RamObjectHandles[trail]->Shape->Kind, SHAPE_TRAIL);
    EXPECT_FALSE(Ended(second));
}

TEST_F(EffectsTest, TheLiveCountIsWhatWasEmittedSoASmallRunStillEnds) {
    const Census before = Count();
    EffectParamBlock p = Still();
    p.ParticleCount = 4;
    // Ten are asked for and four fit. If ten were counted, four deaths would leave the count at 6
    // and it could not reach nothing.
    p.InitialBurst = 10;
    p.LifeMin = 0.1f;
    const u16 e = Make(p);
    EXPECT_EQ(Effects[e].LiveCount, 4);
    Step(20);
    EXPECT_EQ(Effects[e].LiveCount, 0);
    // The particles have all died by 0.2 s, yet the effect still stands; by 0.6 s it has ended. An
    // empty run does not by itself end an effect on that step.
    EXPECT_FALSE(Ended(e));
    Step(40);
    EXPECT_TRUE(Ended(e));
    EXPECT_EQ(Count(), before);
}

TEST_F(EffectsTest, SettersMoveTheEmitterTurnItsFrameAndStopIt) {
    EffectParamBlock p = Still();
    p.Mask = 0;
    p.Cone = 0.0f;
    p.SpeedMin = 10.0f;
    p.Rate = 100.0f;
    p.InitialBurst = 0;
    p.ParticleCount = 20;
    // This replaces the mask set above, so EFM_RELATIVE stays off and particles carry world
    // positions. The floor check below needs that.
    p.Mask = EFM_BOUNCE;
    const u16 e = Make(p);
    ASSERT_EQ(SetEffectPosition((i16)e, 5, 6, 7), 0);
    ASSERT_EQ(SetEffectDirection((i16)e, 0, 0, -3), 0);
    ASSERT_EQ(SetEffectGroup((i16)e, 9), 0);
    ASSERT_EQ(SetEffectFloor((i16)e, 100), 0);
    // At a rate of 100 one tick makes exactly one particle, born with the new position and
    // direction. The direction of length 3 gives a speed of 10, not 30.
    Step(1);
    ASSERT_EQ(Effects[e].LiveCount, 1);
    const Particle &q = Effects[e].Particles[0];
    EXPECT_EQ(Effects[e].Object->Group, 9);
    EXPECT_EQ(q.Velocity.Z, -10.0f);
    EXPECT_NEAR(q.Velocity.X, 0.0f, 1e-5f);
    // The particle is born under the floor at 100 and stays at 6 on its first step. It meets the
    // floor only when the next step moves it.
    EXPECT_EQ(q.Position.Y, 6.0f);
    Step(1);
    EXPECT_EQ(q.Position.Y, 100.0f); // below the floor: bounced onto it
    ASSERT_EQ(StopEffectEmission((i16)e), 0);
    // Ten ticks at this rate would bring ten more into a run with room for them, so an unchanged
    // count means that emission has stopped.
    const i16 live = Effects[e].LiveCount;
    Step(10);
    EXPECT_EQ(Effects[e].LiveCount, live);
}

TEST_F(EffectsTest, EmissionStopsItselfAfterTheDurationWhenAsked) {
    EffectParamBlock p = Still();
    p.Mask |= EFM_DURATION;
    p.Duration = 0.5f;
    p.Rate = 10.0f;
    p.InitialBurst = 0;
    p.ParticleCount = 50;
    const u16 e = Make(p);
    // Tick 50 is exactly the 0.5 s and does not stop the emission; it takes an age beyond the
    // duration, first reached at tick 51.
    Step(50);
    EXPECT_FALSE(Effects[e].Flags & EFF_STOPPED);
    Step(1);
    EXPECT_TRUE(Effects[e].Flags & EFF_STOPPED);
    const i16 live = Effects[e].LiveCount;
    Step(100);
    EXPECT_EQ(Effects[e].LiveCount, live);
}

TEST_F(EffectsTest, TheRateRampChangesTheRateNoLowerThanNothing) {
    EffectParamBlock p = Still();
    p.Mask |= EFM_EVENTS;
    p.Rate = 10.0f;
    p.RateChange = -4.0f;
    p.InitialBurst = 0;
    p.ParticleCount = 50;
    // A particle's event switches on the ramp of the whole effect. There is no burst, so the
    // particle has to be born in the first step, which emits it, runs its events and then changes
    // the rate.
    p.Events[0] = EffectEvent{0.0f, EFE_RAMP_ON, 0, 0.0f};
    const u16 e = Make(p);
    // One second lowers the rate from 10 to 6. Two more would take it to -2, and it is held at 0.
    Step(100);
    EXPECT_FLOAT_EQ(Effects[e].CurrentRate, 6.0f);
    Step(200);
    EXPECT_EQ(Effects[e].CurrentRate, 0.0f);
}

TEST_F(EffectsTest, OpeningThePoolsAgainEndsEveryEffectAndClosingForgetsThem) {
    const Census before = Count();
    EffectParamBlock p = Still();
    Make(p);
    Make(p);
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    // Opening again with the pools in place reuses their memory, so neither the count of
    // allocations nor the usage may move, while both effects and their instances go.
    EXPECT_EQ(OpenEffects(), 0);
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(ObjectLists[0], nullptr);

    Make(p);
    EXPECT_EQ(CloseEffects(), 0);
    EXPECT_EQ(Effects, nullptr);
    EXPECT_EQ(Particles, nullptr);
    EXPECT_EQ(ObjectLists[0], nullptr);
    // With the pools closed, creating, stepping and ending must do nothing and not reach through
    // the null tables.
    EXPECT_EQ(CreateEffect(&p), NO_EFFECT);
    StepEffects(0);
    EXPECT_EQ(DestroyAllEffects(0), 0);
    // Closing the layer now frees neither pool again.
    EXPECT_EQ(Close3d(0), 0);
    // Pools made outside the layer would outlive its close.
    EXPECT_EQ(OpenEffects(), -1);
    // The refused call must not leave a pool behind either.
    EXPECT_EQ(Effects, nullptr);
    ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
    // Inside an open layer the pools can be closed and opened on their own, and effects can be
    // made again.
    EXPECT_EQ(CloseEffects(), 0);
    EXPECT_EQ(OpenEffects(), 0);
    EXPECT_NE(Effects, nullptr);
    EXPECT_LT(CreateEffect(&p), (u16)MaxEffects);
}

TEST_F(EffectsTest, ParticleRunsAreTakenFirstFitInOnePiece) {
    // A run must have at least one particle and no more than the pool; other lengths give null.
    EXPECT_EQ(AllocParticles(0), nullptr);
    EXPECT_EQ(AllocParticles(-1), nullptr);
    EXPECT_EQ(AllocParticles((i16)(MaxParticles + 1)), nullptr);
    Particle *a = AllocParticles(10);
    Particle *b = AllocParticles(10);
    ASSERT_EQ(a, Particles);
    ASSERT_EQ(b, Particles + 10);
    // A particle that has been taken but not emitted has neither the free nor the live flag.
    EXPECT_EQ(b[3].Flags, 0);
    EXPECT_EQ(b[3].Position.Z, 60.0f);
    // Frees the first ten by their flags, leaving a gap in front of b. Eleven do not fit there and
    // go to 20, ten do, and the last call takes the 33 from 31 to 63. The pool of 64 is then full.
    for (i32 k = 0; k < 10; ++k) a[k].Flags = PTF_FREE;
    EXPECT_EQ(AllocParticles(11), Particles + 20);
    EXPECT_EQ(AllocParticles(10), Particles);
    EXPECT_EQ(AllocParticles((i16)(MaxParticles - 31)), Particles + 31);
    EXPECT_EQ(AllocParticles(1), nullptr);
}

TEST_F(EffectsTest, TheResetKeepsTheWordsItDoesNotName) {
    EffectParamBlock p;
    // Fills the block with a pattern so that a word the reset skips can be told from one it sets.
    // Since all bytes are alike, any skipped float equals the one saved from LifeMax.
    memset(&p, 0x5A, sizeof p);
    const float kept = p.LifeMax;
    ResetEffectParams(&p);
    EXPECT_EQ(p.LifeMax, kept);
    EXPECT_EQ(p.Position.W, kept);
    EXPECT_EQ(p.Events[3].Argument, 0x5A);
    EXPECT_EQ(p.Events[3].Code, EFE_NONE);
    EXPECT_EQ(p.Events[3].Time, 0.0f);
    EXPECT_EQ(p.SizeMax, 10.0f);
    EXPECT_EQ(p.SpeedMax, 1.0f);
    EXPECT_EQ(p.Accel.Y, -1000.0f);
}

// The presets name the texture by handle; one past the table is none.
TEST_F(EffectsTest, PresetsTakeTheirTextureByHandle) {
    // The lambdas in the table capture nothing, so they turn into plain function pointers and hide
    // the presets' different parameters.
    struct Case {
        u16 (*start)(u16 tex);
        u16 tex;
        Texture *texture;
    };
    const Case cases[] = {
        {[](u16 t) { return StartFallingEffect(0, 0, 1000, 0, 3, 4, -50, t); }, 1, spark},
        {[](u16 t) { return StartRisingEffect(0, 0, 1000, t); }, 0, smoke},
        {[](u16 t) { return StartSmallRisingEffect(0, 0, 1000, t); }, 16, nullptr},
        {[](u16 t) { return StartSlowRisingEffect(0, 0, 1000, t); }, 0xFFFF, nullptr},
    };
    for (const Case &c : cases) {
        const u16 e = c.start(c.tex);
        ASSERT_LT(e, (u16)MaxEffects);
        // A handle outside the table does not refuse the effect: it is made with an empty texture
        // slot.
        EXPECT_EQ(Effects[e].Textures[0], c.texture);
        EXPECT_EQ(Effects[e].Object->DepthBias, -2000);
        DestroyEffect((i16)e);
    }
    // The direction (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8). The -50 goes in as the
    // floor.
    const u16 falling = StartFallingEffect(0, 0, 1000, 0, 3, 4, -50, 1);
    EXPECT_FLOAT_EQ(Effects[falling].Direction.Y, 0.6f);
    EXPECT_FLOAT_EQ(Effects[falling].Direction.Z, 0.8f);
    EXPECT_EQ(Effects[falling].FloorY, -50.0f);
}

class DefaultPoolTest : public EffectsTest {
  protected:
    // Leaves out MaxParticles, so the layer falls back on its own default.
    std::string Limits() const override { return "MaxTrails 528\n"; }
};

// The layer's default of 32 particles holds none of the presets' runs.
TEST_F(DefaultPoolTest, EveryPresetNeedsMoreThanThirtyTwoParticles) {
    ASSERT_EQ(MaxParticles, 32);
    const Census before = Count();
    // The plus signs turn the lambdas into function pointers, giving the list a single element
    // type.
    for (u16 (*start)() : {+[] { return StartFallingEffect(0, 0, 1000, 0, 1, 0, 0, 0); },
                           +[] { return StartRisingEffect(0, 0, 1000, 0); },
                           +[] { return StartSmallRisingEffect(0, 0, 1000, 0); },
                           +[] { return StartSlowRisingEffect(0, 0, 1000, 0); }}) {
        HeadlessClearConsole();
        EXPECT_EQ(start(), NO_EFFECT);
        EXPECT_EQ(Console(), "No more particles\n");
        // The particles are refused after other things may have been taken, so the census checks
        // that a failed preset keeps nothing.
        EXPECT_EQ(Count(), before);
    }
}

// Drawing: one particle at a known place in view space, (40, 20, 1000).
class EffectDrawTest : public EffectsTest {
  protected:
    EffectParamBlock Placed() const {
        EffectParamBlock p = Still();
        p.Position = FloatVector4{{40.0f, 20.0f, 1000.0f}, 0.0f};
        p.Fade = 0.5f;
        return p;
    }
};

// Quad corners (x -+ s, y -+ h), triangle below its point; the fade as the
// corners' light, the whole polygon at full brightness, the effect's bias.
TEST_F(EffectDrawTest, ParticlesAreQuadsOrTrianglesAroundTheirPoint) {
    struct Case {
        u32 mask;
        std::vector<std::pair<float, float>> corners; // view x, y
    };
    // The size is 10 and the point (40, 20). An aspect of 2 doubles the height: the quad then runs
    // from 0 to 40 instead of 10 to 30. The triangle's tip is one height below the point and its
    // base two, so 10 and 0 become 0 and -20. Aspect is set in all rows and counts only with
    // EFM_ASPECT.
    const Case cases[] = {
        {0, {{30, 10}, {50, 10}, {50, 30}, {30, 30}}},
        {EFM_ASPECT, {{30, 0}, {50, 0}, {50, 40}, {30, 40}}},
        {EFM_TRIANGLES, {{40, 10}, {50, 0}, {30, 0}}},
        {EFM_TRIANGLES | EFM_ASPECT, {{40, 0}, {50, -20}, {30, -20}}},
    };
    for (const Case &c : cases) {
        EffectParamBlock p = Placed();
        p.Mask |= c.mask;
        p.Aspect = 2.0f;
        // The 16-bit pattern of -2000: 63536 - 65536. The shape's depth offset of 7 is added when
        // drawing, giving -1993.
        p.DepthBias = 63536;
        const u16 e = Make(p);
        Effects[e].Shape->DepthOffset = 7;
        Frame();
        ASSERT_EQ(Polygons.size(), 1u) << c.mask;
        const Added &a = Polygons[0];
        ASSERT_EQ(a.vertices.size(), c.corners.size());
        for (size_t k = 0; k < c.corners.size(); ++k) {
            EXPECT_FLOAT_EQ(a.vertices[k].X, ScreenX(c.corners[k].first, 1000)) << c.mask << k;
            EXPECT_FLOAT_EQ(a.vertices[k].Y, ScreenY(c.corners[k].second, 1000)) << c.mask << k;
            EXPECT_EQ(a.vertices[k].Z, 1000.0f);
            // The fade of 0.5 scaled to 255 is 127.5, cut to 127.
            EXPECT_EQ(a.vertices[k].Intensity, 127);
        }
        EXPECT_EQ(a.texture, smoke);
        EXPECT_EQ(a.shade, 255);
        EXPECT_EQ(a.tag, 0);
        EXPECT_EQ(a.extraByte, 0);
        EXPECT_EQ(a.bias, -2000 + 7);
        EXPECT_EQ(a.flags, 0);
        DestroyEffect((i16)e);
    }
}

// Every particle of an effect goes in with its effect's one bias.
TEST_F(EffectDrawTest, AllParticlesOfAnEffectShareItsKey) {
    EffectParamBlock p = Placed();
    p.ParticleCount = p.InitialBurst = 5;
    p.DepthBias = 100;
    const u16 a = Make(p);
    p.DepthBias = 65436;
    const u16 b = Make(p);
    for (i16 k = 0; k < 5; ++k) {
        // Particles of one effect are put at different depths, so a bias worked out per particle
        // would show up as different keys.
        Effects[a].Particles[k].Position.Z = 100.0f * k;
        Effects[b].Particles[k].Position.Z = -50.0f * k;
    }
    Frame();
    ASSERT_EQ(Polygons.size(), 10u);
    std::multiset<i16> biases;
    // The order in which the effects are drawn is left open; a multiset counts how many polygons
    // carry each bias.
    for (const Added &added : Polygons) biases.insert(added.bias);
    EXPECT_EQ(biases.count(100), 5u);
    EXPECT_EQ(biases.count(-100), 5u);
}

// Half-width 10 at depth 1000 is 3.2 pixels; corners must lie in the port's
// area, left and top inclusive, right and bottom exclusive.
TEST_F(EffectDrawTest, AParticleTouchingThePortsEdgeIsLeftOut) {
    const float cx = (float)vp->Port->CentreX, cy = (float)vp->Port->CentreY;
    const float unit = 1000.0f / 320.0f; // view units a pixel at depth 1000
    struct Case {
        float x, y; // of the corner that comes nearest the edge, in pixels
        bool drawn;
    };
    const Case cases[] = {
        {WIDTH - 0.5f, cy, true},  {(float)WIDTH, cy, false},  {0.0f, cy, true},
        {-0.5f, cy, false},        {cx, 0.0f, true},           {cx, -0.5f, false},
        {cx, HEIGHT - 0.5f, true}, {cx, (float)HEIGHT, false},
    };
    for (const Case &c : cases) {
        EffectParamBlock p = Placed();
        const u16 e = Make(p);
        // The particle's centre put so that its nearest corner lands there.
        const float sx = c.x > cx ? c.x - 3.2f : c.x < cx ? c.x + 3.2f : cx;
        const float sy = c.y > cy ? c.y - 3.2f : c.y < cy ? c.y + 3.2f : cy;
        // The particle sits at the emitter's origin in relative space, so moving the instance
        // moves it. Y changes sign because screen rows run downwards.
        Effects[e].Object->Position = FloatVector{(sx - cx) * unit, -(sy - cy) * unit, 1000.0f};
        Frame();
        EXPECT_EQ(Polygons.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
        // Confirms that the corner really landed at the intended pixel, so the rows test the edge
        // itself and not some place near it.
        if (!Polygons.empty()) {
            float near = 1e9f;
            for (const ScreenVertex &v : Polygons[0].vertices)
                near = std::min(near, c.y == cy ? std::fabs(v.X - c.x) : std::fabs(v.Y - c.y));
            EXPECT_LT(near, 0.01f) << c.x << "," << c.y;
        }
        DestroyEffect((i16)e);
    }
}

// A texture index of 4 or more, or an empty slot, draws nothing.
TEST_F(EffectDrawTest, ParticlesWithoutATextureAreNotDrawn) {
    const std::pair<u8, bool> cases[] = {
        {0, true}, {1, false}, {3, true}, {4, false}, {255, false}};
    for (const auto &[index, drawn] : cases) {
        EffectParamBlock p = Placed();
        p.Mask |= EFM_EVENTS;
        p.Textures[3] = spark;
        p.Events[0] = EffectEvent{0.0f, EFE_TEXTURE, index, 0.0f};
        const u16 e = Make(p);
        // The index is changed by an event, so a step must pass before the frame. Even 4 and 255
        // are stored as given; it is the drawing that has to refuse them.
        Step(1);
        ASSERT_EQ(Effects[e].Particles[0].TextureIndex, index);
        Frame();
        ASSERT_EQ(Polygons.size(), drawn ? 1u : 0u) << (int)index;
        if (drawn) {
            EXPECT_EQ(Polygons[0].texture, index ? spark : smoke);
        }
        DestroyEffect((i16)e);
    }
}

// Near is 10: a particle nearer, or behind the eye, would be projected at
// Near and drawn over everything.
TEST_F(EffectDrawTest, ParticlesNearerThanNearAreNotDrawn) {
    const std::pair<float, bool> cases[] = {
        {1000.0f, true}, {10.0f, true}, {9.9f, false}, {0.0f, false}, {-100.0f, false}};
    for (const auto &[z, drawn] : cases) {
        EffectParamBlock p = Still();
        // Tiny, so that the port's edge cannot hide the result: at depth 10 a half-width of 0.01
        // is 0.32 pixels, while the usual 10 would be 320 and leave the port.
        p.Size = 0.01f;
        p.Position.Z = z;
        const u16 e = Make(p);
        Frame();
        EXPECT_EQ(Polygons.size(), drawn ? 1u : 0u) << z;
        DestroyEffect((i16)e);
    }
}

TEST_F(EffectDrawTest, AFlickeringParticleIsDrawnBetweenItsTwoSizes) {
    EffectParamBlock p = Placed();
    p.Mask |= EFM_FLICKER;
    p.Size = 10.0f;
    p.SizeMax = 20.0f;
    Make(p);
    std::set<float> widths;
    // No step is taken between frames, so a change of width must come from the drawing itself,
    // which picks a size each time.
    for (i32 frame = 0; frame < 20; ++frame) {
        Frame();
        ASSERT_EQ(Polygons.size(), 1u);
        // Half the width in pixels divided by 320 / 1000 gives the size in view units again.
        const float half = (Polygons[0].vertices[1].X - Polygons[0].vertices[0].X) / 2 / 0.32f;
        EXPECT_GE(half, 10.0f - 1e-3f);
        EXPECT_LE(half, 20.0f + 1e-3f);
        widths.insert(half);
    }
    EXPECT_GT(widths.size(), 10u);
}

TEST_F(EffectDrawTest, ParticlesInWorldSpaceAreNotMovedByTheEmitter) {
    EffectParamBlock p = Placed();
    p.Mask &= ~EFM_RELATIVE;
    const u16 e = Make(p);
    // Without EFM_RELATIVE the particle took the emitter's place at birth. Moving the emitter to
    // depth 500 afterwards must leave the left corner at x 30, depth 1000.
    EXPECT_EQ(Effects[e].Particles[0].Position.X, 40.0f);
    ASSERT_EQ(SetEffectPosition((i16)e, 0, 0, 500), 0);
    Frame();
    ASSERT_EQ(Polygons.size(), 1u);
    EXPECT_FLOAT_EQ(Polygons[0].vertices[0].X, ScreenX(30, 1000));
}

// Eight effects of fifty particles, stepped and drawn for a hundred frames.
class FullEffectsTest : public EffectsTest {
  protected:
    // Room for exactly 8 runs of 50, and for their polygons in one frame.
    std::string Limits() const override { return "MaxParticles 400\nMaxPolys 1000\n"; }
};

TEST_F(FullEffectsTest, StepsAndFramesAllocateNothing) {
    for (i32 k = 0; k < 8; ++k) {
        EffectParamBlock p = Still();
        p.Mask = EFM_SPREAD_X | EFM_SPREAD_Y | EFM_EVENTS | EFM_FLICKER | EFM_SWIRL |
                 EFM_SIZE_CHANGES | EFM_FADE_CHANGES | EFM_LIFE_RANGE;
        p.Spread = 300.0f;
        p.ParticleCount = 50;
        p.Rate = 100.0f;
        p.LifeMin = 0.3f;
        p.LifeMax = 0.6f;
        // Restarts each particle's events every 0.2 s or so, so event passes keep running through
        // the whole test. The shortest life, 0.3 s, is long enough to reach it.
        p.Events[0] = EffectEvent{0.2f, EFE_RESTART, 0, 0.0f};
        Make(p);
    }
    // Read after the effects are made, so that only stepping and drawing are measured.
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    size_t drawn = 0;
    for (i32 frame = 0; frame < 100; ++frame) {
        Step(2);
        Frame();
        drawn += Polygons.size();
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
    // At most 400 polygons a frame are possible. Asking for an average above 200 shows that the
    // frames did real work, without which the memory checks would say little.
    EXPECT_GT(drawn, 100u * 200u);
}

} // namespace
} // namespace effect_test
