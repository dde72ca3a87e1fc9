// Car effects and skid marks with scripted cars: when spray and thrown
// particles run, the wheel jitter's draws, the effect slots, and the trails
// the skidding wheels take and lay.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/error.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"
#include "game/race/car_control.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/car_effects.h"
#include "game/track/race_world.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Each test starts from an opened car world, a straight of 40 track sections, a fixed random seed,
// two small shapes for the effects and an emptied console. A test makes its cars with MakeCars,
// scripts them with Moving, runs an update and reads the global effect tables.
class CarEffectsTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
        UseStraight(40);
        InitRandom(9);
        FrameTicks = 2;
        RaceClock = 0;
        RacePaused = 0;
        GameConfig.Flags = 0;
        GameConfig.Multiplayer = 0;
        ClearRaceStateBlocks();
        // Two one-triangle shapes, three points and one face each, read in before InitEffects
        // runs.
        WriteFile("fx.obs", "smoke\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n"
                            "bang\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n");
        ASSERT_EQ(ReadRom("fx.obs"), 0);
        InitEffects();
        // Shown also empties the console, so a later Shown() == "" speaks only of what the test
        // itself caused.
        Shown();
    }
    void TearDown() override {
        // The effects go first, while the cars and the 3D layer still exist; RaceTest::TearDown
        // closes both.
        DestroyCarEffects();
        ClearRaceStateBlocks();
        RaceTest::TearDown();
    }
    // Gives all four wheels the same state word and spreads them along x: wheel w stands at (100 *
    // w, 10, 1000), so wheel 2 is at x 200. The car's flags are left alone, and the car is
    // returned for the test to set them.
    CarControl *Moving(i16 car, i16 speed, u32 wheelState) {
        CarControl *c = CarTable[car];
        c->speed = speed;
        for (u16 w = 0; w < 4; ++w) {
            c->WheelState[w] = wheelState;
            c->WheelPos[w][0] = 100 * w;
            c->WheelPos[w][1] = 10;
            c->WheelPos[w][2] = 1000;
        }
        return c;
    }
    // The handle table has two rows for each car, one for each rear wheel: car 0 owns rows 0 and
    // 1, car 1 rows 2 and 3. Row 0 follows wheel 2. Kind 0 is the spray and kind 1 the thrown
    // particles; 0xFFFF means that none is running.
    u16 Handle(i16 car, u16 rear, u16 kind) { return CarEffectHandles[car * 2 + rear][kind]; }
};

TEST_F(CarEffectsTest, SprayRunsBelow1340UntilTheCarFinishes) {
    MakeCars(1, 0b1);
    CarControl *c = Moving(0, 1339, WS_SPRAY);
    c->Flags2 |= CF2_SPRAY;
    EmitCarEffects();
    const u16 h = Handle(0, 0, 0);
    ASSERT_NE(h, 0xFFFF);
    EXPECT_NE(Handle(0, 1, 0), 0xFFFF);
    ASSERT_NE(Effects[h].Object, nullptr);
    EXPECT_EQ(Effects[h].Object->Group, 1);
    EXPECT_EQ(Effects[h].ParticleCount, 50);
    EXPECT_EQ(Effects[h].Accel.Y, 980.0f);
    EXPECT_EQ(Effects[h].DepthBias, 63536);
    c->TrackSection = 6;
    EmitCarEffects();
    // A running spray is kept from frame to frame and not started anew: the handle is the same and
    // the effect stands at wheel 2's x of 200.
    EXPECT_EQ(Handle(0, 0, 0), h);
    EXPECT_EQ(Effects[h].Position.X, 200.0f);
    c->speed = 1340;
    EmitCarEffects();
    EXPECT_EQ(Handle(0, 0, 0), 0xFFFF);
    // The limit is a signed comparison, so a car reversing at 1000 is below 1340 and sprays.
    c->speed = -1000;
    EmitCarEffects();
    EXPECT_NE(Handle(0, 0, 0), 0xFFFF);
    c->Flags |= CF_FINISHED;
    EmitCarEffects();
    EXPECT_EQ(Handle(0, 0, 0), 0xFFFF);
    // Without the model's spray or the wheel's own word nothing is thrown.
    c->Flags &= ~CF_FINISHED;
    c->Flags2 &= ~CF2_SPRAY;
    EmitCarEffects();
    EXPECT_EQ(Handle(0, 0, 0), 0xFFFF);
    // WheelEffect works wheel by wheel: setting it for wheel 2 starts the first row's spray and
    // leaves the second row's off.
    c->WheelEffect[2] = 1;
    EmitCarEffects();
    EXPECT_NE(Handle(0, 0, 0), 0xFFFF);
    EXPECT_EQ(Handle(0, 1, 0), 0xFFFF);
    EXPECT_EQ(Shown(), "");
}

TEST_F(CarEffectsTest, ThrownParticlesStartAt45WithTheirTexture) {
    MakeCars(1, 0b1);
    const i16 tex = GetTextureHandle("owred");
    ASSERT_GE(tex, 0);
    // A plain throw finds no texture in entry 0, so its effect's texture is null; only the second
    // entry holds a real handle.
    EffectTexturesB[0] = 0xFFFF;
    EffectTexturesB[1] = (u16)tex;
    struct Case {
        i16 speed;
        u32 state;
        bool on;
        bool second;
    };
    // 45 is the lowest speed that throws, and reversing never does, unlike the spray.
    // WS_THROW_SECOND only picks the second texture: alone it throws nothing.
    for (const Case &k : {Case{44, WS_THROW, false, false}, Case{45, WS_THROW, true, false},
                          Case{45, WS_THROW_HEAVY, true, false}, Case{45, WS_THROW | WS_THROW_SECOND, true, true},
                          Case{45, WS_THROW_SECOND, false, false}, Case{-500, WS_THROW, false, false}}) {
        Moving(0, k.speed, k.state);
        EmitCarEffects();
        const u16 h = Handle(0, 0, 1);
        EXPECT_EQ(h != 0xFFFF, k.on) << k.speed << " " << k.state;
        if (h != 0xFFFF) {
            EXPECT_EQ(Effects[h].Textures[0], k.second ? TextureHandles[tex] : nullptr);
            // The floor is the height of the wheel, the y of 10 that Moving sets.
            EXPECT_EQ(Effects[h].FloorY, 10.0f);
        }
        // Stopping the car ends the effect, so the next case can't pass on a handle left by this
        // one.
        Moving(0, 0, 0);
        EmitCarEffects();
    }
    // The texture table is global and outlives the test, so the handle is given back and the entry
    // emptied.
    FreeTextureHandle(nullptr, (u16)tex);
    EffectTexturesB[1] = 0xFFFF;
}

// The draws are counted by how far the random index moves. Both renderers must use up the same
// number, or the draws that follow would differ between them.
TEST_F(CarEffectsTest, TheWheelJitterDrawsTwelveNumbersWhateverTheRenderer) {
    MakeCars(1, 0b1);
    EXPECT_FALSE(CarIsMoving(0));
    struct Case {
        i16 speed;
        u16 draws;
    };
    for (u8 qen : {0, 1}) {
        GameConfig.UseQenRender = qen;
        // Two limits meet here: a car counts as moving from 44 in either direction, but the jitter
        // draws only from 44 to 1430. At 1431 the car is moving and yet nothing is drawn.
        for (const Case &k : {Case{43, 0}, Case{44, 12}, Case{-44, 12}, Case{1430, 12}, Case{1431, 0}, Case{-1431, 0}}) {
            Moving(0, k.speed, 0);
            EXPECT_EQ(CarIsMoving(0), k.speed >= 44 || k.speed <= -44) << k.speed;
            const u16 before = RandomIndex();
            UpdateCarWheelEffects(0);
            EXPECT_EQ((u16)(RandomIndex() - before), k.draws) << k.speed << " renderer " << (int)qen;
        }
    }
    GameConfig.UseQenRender = 0;
}

TEST_F(CarEffectsTest, EveryThirdEffectIsMadeAndLivesItsFrames) {
    MakeCars(1, 0b1);
    const float at[3] = {10.0f, 20.0f, 30.0f};
    std::vector<i16> results;
    for (int k = 0; k < 6; ++k) results.push_back(EmitCarEffect(3, at, 0, 5));
    // Two calls of three are turned down with -1. The 0 reports success and isn't a slot number,
    // since both effects made here are alive together.
    EXPECT_EQ(results, (std::vector<i16>{-1, -1, 0, -1, -1, 0}));
    EXPECT_EQ(LiveEffectCount(), 2);
    EXPECT_EQ(EffectKindCount(3), 2);
    EffectSlot &s = EffectSlots[0];
    EXPECT_EQ(s.Kind, 3);
    EXPECT_EQ(s.Lifetime, 1);
    RamObject *o = AddressRamObject(nullptr, s.Handle);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Group, 5);
    EXPECT_EQ(o->Position.X, 10.0f);
    // With a lifetime of 1 the effect survives the first update, at age 1, and is removed by the
    // second, which sets its kind back to 0.
    UpdateEffects();
    EXPECT_EQ(s.Kind, 3);
    EXPECT_EQ(s.Age, 1);
    EXPECT_EQ(o->TextureFrame, 0);
    UpdateEffects();
    EXPECT_EQ(s.Kind, 0);
    EXPECT_EQ(LiveEffectCount(), 0);
    EXPECT_EQ(EffectKindCount(3), 0);
    // In a network game only with network effects.
    GameConfig.Multiplayer = 1;
    // Six refused calls are two full rounds of three, so the next success falls on the third call
    // below whether or not refused calls are counted.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(EmitCarEffect(3, at, 0, 5), -1);
    GameCfg.NetworkEffects = 1;
    results.clear();
    for (int k = 0; k < 3; ++k) results.push_back(EmitCarEffect(1, at, 0, 5));
    EXPECT_EQ(results, (std::vector<i16>{-1, -1, 0}));
    EXPECT_EQ(EffectSlots[0].Lifetime, 20);
    GameCfg.NetworkEffects = 0;
    GameConfig.Multiplayer = 0;
}

TEST_F(CarEffectsTest, AnEffectThatCannotBeMadeIsReportedAndTriedAgain) {
    MakeCars(1, 0b1);
    std::vector<u16> taken;
    // Uses up the whole pool of 16 effects so that the car's own spray can't be started.
    for (;;) {
        const u16 h = StartSmallRisingEffect(0, 0, 0, 0xFFFF);
        if (h == NO_EFFECT) break;
        taken.push_back(h);
    }
    ASSERT_EQ(taken.size(), 16u);
    Shown();
    CarControl *c = Moving(0, 100, WS_SPRAY);
    c->Flags2 |= CF2_SPRAY;
    EmitCarEffects();
    const std::string shown = Shown();
    // Both rear wheels ask for a spray, so the failure is reported once for each.
    EXPECT_NE(shown.find("Could not create Particle 0 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Could not create Particle 1 0\n"), std::string::npos) << shown;
    EXPECT_EQ(Handle(0, 0, 0), 0xFFFF);
    // A failed start leaves the handle at 0xFFFF, and the next frame tries again. The one freed
    // place goes to the first rear wheel.
    DestroyEffect((i16)taken.back());
    EmitCarEffects();
    EXPECT_NE(Handle(0, 0, 0), 0xFFFF);
}

TEST_F(CarEffectsTest, ResetClearsTheSlotsAndCountsTheSignsFromTheirIndex) {
    MakeCars(1, 0b1);
    // Fills in a value that the reset has to replace: afterwards sign 5, for example, must be at
    // frame 1.
    for (u16 &f : SignFrames) f = 3;
    CarTable[0]->EffectBlock[5] = 9;
    ResetEffects();
    for (u16 n = 0; n < MAX_SIGNS; ++n) EXPECT_EQ(SignFrames[n], n % 4);
    EXPECT_EQ(CarTable[0]->EffectBlock[5], 0);
    EXPECT_EQ(LiveEffectCount(), 0);
}

// Adds the texture that InitSkidMarks looks up by name; without it no trail opens. Tests call
// InitSkidMarks themselves, after MakeCars, because it also marks the wheels of the cars as free.
class SkidTest : public CarEffectsTest {
  protected:
    void SetUp() override {
        CarEffectsTest::SetUp();
        WriteFile("skid.tex", "TRAILTEX\nTEX_FLAT\n5\n");
        ASSERT_EQ(ReadTextures("skid.tex", 9, 1), 0);
        Shown();
    }
    void TearDown() override {
        // The trails are world objects, so they are freed before the base class closes the 3D
        // layer.
        FreeSkidMarks();
        CarEffectsTest::TearDown();
    }
    // A rear wheel locked at speed 100.
    void Lock(i16 car, u16 wheel, i32 x, i32 z) {
        CarControl *c = CarTable[car];
        c->speed = 100;
        c->WheelState[wheel] = WS_LOCK;
        c->WheelPos[wheel][0] = x;
        c->WheelPos[wheel][2] = z;
    }
    // Goes from a trail's number through its handle to the object's shape, which holds the ring of
    // points. Null if the object isn't there.
    const RomObject *TrailShape(u16 trail) {
        const RamObject *o = AddressRamObject(nullptr, SkidTrails[trail]);
        return o ? o->Shape : nullptr;
    }
    // The ring wraps: with size 8, start 6 and 4 points used, the newest is at (6 + 4 - 1) % 8 =
    // 1. The trail must be open and hold at least one point.
    const TrailPoint &Newest(u16 trail) {
        const RomObject *s = TrailShape(trail);
        return s->TrailRing[(s->RingStart + s->RingUsed - 1) % s->RingSize];
    }
};

TEST_F(SkidTest, TheLoaderMarksEveryWheelFreeAndOpensSixteenTrails) {
    MakeCars(2, 0b1);
    InitSkidMarks();
    EXPECT_NE(SkidTexture, 0xFFFF);
    for (u16 t : SkidTrails) EXPECT_NE(t, 0xFFFF);
    for (i16 car = 0; car < 2; ++car) {
        for (u16 t : CarTable[car]->SkidTrail) EXPECT_EQ(t, 0xFFFF);
        EXPECT_EQ(CarTable[car]->SkidResetTime, 0xFFFFFFFFu);
    }
    // The first two wheels that skid take trails 0 and 1.
    Lock(1, 3, 0, 0);
    UpdateSkidMarks();
    Lock(0, 2, 500, 0);
    UpdateSkidMarks();
    EXPECT_EQ(CarTable[1]->SkidTrail[3], 0);
    EXPECT_EQ(CarTable[0]->SkidTrail[2], 1);
    EXPECT_EQ(CarTable[0]->SkidTrail[0], 0xFFFF);
    EXPECT_EQ(Shown(), "");
}

TEST_F(SkidTest, SixteenWheelsTakeEveryTrailAndASeventeenthLaysNothing) {
    // Nine cars with two locked wheels each make 18 requests for 16 trails. Cars 0 to 7 take them
    // all and car 8 goes without.
    MakeCars(9, 0);
    InitSkidMarks();
    for (i16 car = 0; car < 9; ++car) {
        Lock(car, 2, 100 * car, 0);
        Lock(car, 3, 100 * car + 50, 0);
        CarTable[car]->TrackSection = car;
    }
    UpdateSkidMarks();
    std::vector<bool> used(16, false);
    u32 held = 0;
    for (i16 car = 0; car < 9; ++car)
        for (u16 w : {2, 3})
            if (CarTable[car]->SkidTrail[w] != 0xFFFF) {
                used[CarTable[car]->SkidTrail[w]] = true;
                ++held;
            }
    EXPECT_EQ(held, 16u);
    // Sixteen holders and sixteen different trails together prove that no trail is shared by two
    // wheels.
    EXPECT_EQ(std::count(used.begin(), used.end(), true), 16);
    EXPECT_EQ(CarTable[8]->SkidTrail[2], 0xFFFF);
    // Each trail is drawn with the section its car is in.
    const RamObject *o = AddressRamObject(nullptr, SkidTrails[CarTable[3]->SkidTrail[2]]);
    ASSERT_NE(o, nullptr);
    // The draw group is the section number plus one: car 3 is in section 3, hence 4.
    EXPECT_EQ(o->Group, 4);
}

TEST_F(SkidTest, AStretchStartsUntexturedAndShortMovesStretchTheNewestPoint) {
    MakeCars(1, 0);
    InitSkidMarks();
    Lock(0, 2, 0, 0);
    UpdateSkidMarks();
    const u16 trail = CarTable[0]->SkidTrail[2];
    ASSERT_NE(trail, 0xFFFF);
    EXPECT_EQ(TrailShape(trail)->RingUsed, 1);
    EXPECT_EQ(Newest(trail).Texture, nullptr);
    // A move this short adds no point. The newest one is moved to the wheel and now gets its
    // texture; its left edge lies 20 units from the wheel's x of 30.
    Lock(0, 2, 30, 20);
    UpdateSkidMarks();
    EXPECT_EQ(TrailShape(trail)->RingUsed, 1);
    EXPECT_NE(Newest(trail).Texture, nullptr);
    EXPECT_EQ(Newest(trail).Left.X, 50.0f);
    Lock(0, 2, 30, 51);
    UpdateSkidMarks();
    EXPECT_EQ(TrailShape(trail)->RingUsed, 2);
    EXPECT_NE(Newest(trail).Texture, nullptr);
    // The wheel lets go: an untextured point ends the stretch.
    CarTable[0]->WheelState[2] = 0;
    UpdateSkidMarks();
    EXPECT_EQ(TrailShape(trail)->RingUsed, 3);
    EXPECT_EQ(Newest(trail).Texture, nullptr);
    // The wheel has already given up its trail, so a further update doesn't lay a second end
    // point.
    UpdateSkidMarks();
    EXPECT_EQ(TrailShape(trail)->RingUsed, 3);
}

TEST_F(SkidTest, OnlyWheelsThatMayMarkDoSo) {
    struct Case {
        const char *what;
        u16 wheel;
        u32 state;
        i16 speed, surface, damage;
        u32 resetAgo;
        i16 sSwitch;
        bool user, marks;
    };
    // Rows sit on either side of a limit: a locked rear wheel marks from speed 45, a slide from
    // 179, and a reset holds marks back until 400 ticks of the race clock have passed. A slide
    // also needs HandlingSwitch set and a user's car. A resetAgo of 0xFFFFFFFF means that no reset
    // time is written.
    const Case cases[] = {
        {"locked rear", 2, WS_LOCK, 45, 0, 0, 0xFFFFFFFF, 0, false, true},
        {"locked rear at 44", 2, WS_LOCK, 44, 0, 0, 0xFFFFFFFF, 0, false, false},
        {"locked front", 0, WS_LOCK, 500, 0, 0, 0xFFFFFFFF, 0, false, false},
        {"surface 4", 2, WS_LOCK, 500, 4, 0, 0xFFFFFFFF, 0, false, false},
        {"wheel lost", 2, WS_LOCK, 500, 0, -1, 0xFFFFFFFF, 0, false, false},
        {"reset 399 ago", 2, WS_LOCK, 500, 0, 0, 399, 0, false, false},
        {"reset 400 ago", 2, WS_LOCK, 500, 0, 0, 400, 0, false, true},
        {"slide at 179", 3, WS_SLIDE, 179, 0, 0, 0xFFFFFFFF, 1, true, true},
        {"slide at 178", 3, WS_SLIDE, 178, 0, 0, 0xFFFFFFFF, 1, true, false},
        {"slide without S", 3, WS_SLIDE, 500, 0, 0, 0xFFFFFFFF, 0, true, false},
        {"slide of a computer car", 3, WS_SLIDE, 500, 0, 0, 0xFFFFFFFF, 1, false, false},
    };
    for (const Case &k : cases) {
        CloseCars();
        MakeCars(1, k.user ? 0b1 : 0);
        InitSkidMarks();
        // Set well above the largest resetAgo in use, so the subtraction below stays positive:
        // 1000 - 400 = 600.
        RaceClock = 1000;
        CarControl *c = CarTable[0];
        c->speed = k.speed;
        c->WheelState[k.wheel] = k.state;
        c->wheelsurface[k.wheel] = k.surface;
        // The wheels' damage words start at part 2, so wheel 2 is part 4. A value of -1 means the
        // wheel is gone.
        c->PartDamage[k.wheel + 2][0] = k.damage;
        if (k.resetAgo != 0xFFFFFFFF) c->SkidResetTime = RaceClock - k.resetAgo;
        HandlingSwitch = k.sSwitch;
        UpdateSkidMarks();
        EXPECT_EQ(c->SkidTrail[k.wheel] != 0xFFFF, k.marks) << k.what;
        FreeSkidMarks();
    }
    HandlingSwitch = 0;
}

TEST_F(SkidTest, ATrailThatDidNotOpenIsNeverTaken) {
    MakeCars(1, 0);
    InitSkidMarks();
    // The trail is really destroyed before its entry is blanked, so the entry looks like one that
    // failed to open and no object is left behind.
    DestroyTrail((i16)SkidTrails[0]);
    SkidTrails[0] = 0xFFFF;
    Lock(0, 2, 0, 0);
    UpdateSkidMarks();
    EXPECT_EQ(CarTable[0]->SkidTrail[2], 1);
}

TEST_F(SkidTest, WithoutTheTextureNoTrailOpens) {
    MakeCars(1, 0);
    const i16 tex = GetTextureHandle("TRAILTEX");
    ASSERT_GE(tex, 0);
    FreeTextureHandle(nullptr, (u16)tex);
    // The lookup goes by name, so renaming the texture hides it. The new name is as long as the
    // old one and therefore fits.
    strcpy(FindTexture("TRAILTEX")->Name, "OTHERTEX");
    InitSkidMarks();
    EXPECT_EQ(Shown(), "TRAILTEX texture handle error\n");
    for (u16 t : SkidTrails) EXPECT_EQ(t, 0xFFFF);
    Lock(0, 2, 0, 0);
    UpdateSkidMarks();
    EXPECT_EQ(CarTable[0]->SkidTrail[2], 0xFFFF);
}

TEST_F(SkidTest, AResetFreesTheWheelsAndSaysSoWhenDebugging) {
    MakeCars(1, 0);
    InitSkidMarks();
    Lock(0, 2, 0, 0);
    UpdateSkidMarks();
    ASSERT_NE(CarTable[0]->SkidTrail[2], 0xFFFF);
    GameConfig.Debug = 1;
    ResetSkids();
    GameConfig.Debug = 0;
    EXPECT_EQ(Shown(), "Resetting skids\n");
    EXPECT_EQ(CarTable[0]->SkidTrail[2], 0xFFFF);
    // The reset releases the wheels but leaves sixteen open trails and the texture, so cars can
    // mark again without another InitSkidMarks.
    for (u16 t : SkidTrails) EXPECT_NE(t, 0xFFFF);
    EXPECT_NE(SkidTexture, 0xFFFF);
}

// What reaches the renderer's wheel emitter: the routines feed it a wheel's
// point, the body's, or every wheel's, as the moving car's jitter does.
struct Fed {
    u16 car, wheel;
    i32 x, y, z;
    bool operator==(const Fed &) const = default;
};
// The hook is a free function with no object of its own, so it records into this shared list,
// which the test clears before each step.
std::vector<Fed> FedPoints;
i16 RecordWheelEffect(u16 car, u16 wheel, const i32 *p) {
    FedPoints.push_back(Fed{car, wheel, p[0], p[1], p[2]});
    // Any value other than -1 would do: it shows that the emitters hand back the hook's own
    // result.
    return 7;
}

TEST_F(CarEffectsTest, TheBodyAndWheelEmittersFeedTheRenderersHook) {
    MakeCars(2, 0b1);
    CarControl *c = Moving(1, 100, 0);
    c->xp = 5, c->yp = 6, c->zp = 7;
    const WheelEffectHook none = SetWheelEffectHook(RecordWheelEffect);
    EXPECT_EQ(none(1, 0, &c->xp), -1);  // the one installed at start does nothing
    FedPoints.clear();
    EXPECT_EQ(EmitWheelEffect(1, 2), 7);
    // Wheel 4 and car MAX_CARS are just out of range. They are refused before the hook is called,
    // so only wheel 2's point is recorded.
    EXPECT_EQ(EmitWheelEffect(1, 4), -1);
    EXPECT_EQ(EmitWheelEffect(MAX_CARS, 0), -1);
    EXPECT_EQ(FedPoints, (std::vector<Fed>{{1, 2, 200, 10, 1000}}));

    FedPoints.clear();
    c->PartDamage[2 + 3][0] = -1;  // the rear right wheel's damage word
    // The result is the number of wheels fed. The lost wheel is skipped here and refused when
    // asked for by itself.
    EXPECT_EQ(EmitAllWheelEffects(1), 3);
    EXPECT_EQ(FedPoints, (std::vector<Fed>{{1, 0, 0, 10, 1000}, {1, 1, 100, 10, 1000}, {1, 2, 200, 10, 1000}}));
    EXPECT_EQ(EmitWheelEffect(1, 3), -1);

    FedPoints.clear();
    c->Flags = 0;
    EXPECT_EQ(EmitCarBodyEffect(1), -1);
    c->Flags = CF_IN_WINDOW;
    EXPECT_EQ(EmitCarBodyEffect(1), 7);
    EXPECT_EQ(FedPoints, (std::vector<Fed>{{1, EFFECT_BODY, 5, 6, 7}}));

    // The moving car's jittered wheels reach the same hook.
    FedPoints.clear();
    UpdateCarWheelEffects(1);
    // Three and not four, because the rear right wheel is still marked as lost.
    EXPECT_EQ(FedPoints.size(), 3u);
    // The hook is global, so it is taken out before the test ends. With none set an emitter
    // returns -1 and the list stays at three points.
    SetWheelEffectHook(nullptr);
    EXPECT_EQ(EmitWheelEffect(1, 0), -1);
    EXPECT_EQ(FedPoints.size(), 3u);
}

} // namespace
