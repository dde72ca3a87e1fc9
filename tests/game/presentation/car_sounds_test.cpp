// The car sounds on the headless device, from fixtures of car records, a
// camera and the generated circuit: hearing by distance, the grid revs, kerbs,
// gravel, one-shot requests, pass-bys, the surroundings, and the race's own
// numbers left alone.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/core/random.h"
#include "engine/core/system.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_sounds.h"
#include "game/presentation/game_views.h"
#include "game/presentation/replay.h"
#include "game/presentation/sound_effects.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/start_lights.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/game/race/race_fixture.h"

namespace {

class CarSoundTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        // The system again, now with a sound device.
        CloseSystem();
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_TRUE(SystemFlags & SF_SOUND);
        ASSERT_EQ(InitSfx(1), 0);
        UseGeneratedCircuit();
        MakeCars(3, 0x1);
        camera = CameraControl{};
        CameraControls[0] = &camera;
        camera.FollowedCar = 0;
        camera.View = NextViewMatching(0, VF_DRIVING_VIEW, VF_TRACKCAM);
        InGameMenuActive = 0;
        PlayBackPlaying = PlayBackCommand = 0;
        RaceStarted = 1;
        StartGo = 0;
        RaceClock = 1000;
        FrameTicks = 4;
        HalfFrameTicks = 2;
        GameConfig.RaceType = 2;
        GameConfig.Players = 1;
        SplitScreen = 0;
        ResetCarSounds();
        for (i16 car = 0; car < 3; ++car) Place(car, 0, 0, 0, 0);
    }
    void TearDown() override {
        CameraControls[0] = nullptr;
        CloseSfx();
        InitSfx(0);
        SetTimerCallbackFunction(nullptr);
        RaceTest::TearDown();
    }
    static void Place(i16 car, i32 x, i32 z, i16 section, i32 distance) {
        CarControl *c = CarTable[car];
        c->xp = x;
        c->yp = 0;
        c->zp = z;
        c->TrackSection = section;
        c->RaceDistance = distance;
    }
    void Eye(i32 x, i32 y, i32 z) {
        camera.Eye[0] = x;
        camera.Eye[1] = y;
        camera.Eye[2] = z;
    }
    CameraControl camera;
};

// Squares of such distances overflow 32 bits: every far car is silent.
TEST_F(CarSoundTest, HearingFallsWithDistanceAndFarCarsAreSilent) {
    const struct {
        i32 x, y, z, volume;
    } rows[] = {
        {0, 0, 0, 127},          {10000, 0, 0, 63},       {3000, 4000, 0, 95},     {20000, 0, 0, 0},
        {46341, 0, 0, 0},        {-46341, 46341, 0, 0},   {40000, 40000, 40000, 0}, {2000000000, 0, 0, 0},
        {-2000000000, 2000000000, -2000000000, 0},
    };
    for (const auto &r : rows) {
        Eye(r.x, r.y, r.z);
        UpdateCarSound(&camera, false);
        EXPECT_EQ(CarSoundEffectsVolume(0), r.volume) << r.x << " " << r.y << " " << r.z;
    }
}

TEST(SquareRoot, WholeRootsOfSixtyFourBitValues) {
    const struct {
        u64 value;
        u32 root;
    } rows[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {399999999, 19999}, {400000000, 20000},
                {(u64)46341 * 46341, 46341}, {~0ull, 0xFFFFFFFFu}};
    for (const auto &r : rows) EXPECT_EQ(SquareRoot64(r.value), r.root) << r.value;
}

TEST_F(CarSoundTest, GridRevsBuildUpWhileEveryLightIsLit) {
    RaceStarted = 0;
    NumStartLightFacets = 4;
    const_cast<StartSequence &>(CurrentStartSequence()) = StartSequence{0, 100, 100000, 0xFFFF, 0};
    RaceClock = 150;
    for (i32 frame = 0; frame < 40; ++frame) UpdateCarSound(&camera, frame == 0);
    const CarSoundProbe p = CarSoundProbeNow();
    EXPECT_EQ(p.buildUp, 75);
    EXPECT_EQ(p.frequency[17], 24500);
    EXPECT_EQ(p.frequency[18], 24125);
    EXPECT_EQ(p.frequency[19], 20750);
    EXPECT_EQ(p.frequency[20], 23750);
    // The two grid loops play until the race starts.
    EXPECT_TRUE(SfxIsPlaying(19));
    RaceStarted = 1;
    UpdateCarSound(&camera, false);
    EXPECT_FALSE(SfxIsPlaying(19));
}

TEST_F(CarSoundTest, KerbsBumpOnceAsEachSideRidesUp) {
    CarControl *c = CarTable[0];
    const struct {
        u16 left, right;
        u8 kerbLeft, kerbRight;
        bool bump;
    } rows[] = {{0, 0, 0, 0, false}, {1, 0, 1, 0, true}, {1, 1, 1, 1, true},
                {0, 1, 0, 1, false},  {0, 1, 0, 1, false}, {0, 0, 0, 0, false}};
    for (const auto &r : rows) {
        StopSfx(7);
        c->wheelonkerb[0] = r.left;
        c->wheelonkerb[1] = r.right;
        UpdateCarSound(&camera, false);
        const CarSoundProbe p = CarSoundProbeNow();
        EXPECT_EQ(p.kerbLeft, r.kerbLeft) << r.left << r.right;
        EXPECT_EQ(p.kerbRight, r.kerbRight) << r.left << r.right;
        EXPECT_EQ(SfxIsPlaying(7), r.bump) << r.left << r.right;
    }
}

TEST_F(CarSoundTest, GravelRisesBySixteenAFrameAtMost) {
    CarControl *c = CarTable[0];
    c->speed = 3000;
    for (i16 &s : c->wheelsurface) s = 1;
    CarLinks[0].model->TSkidFlag[0] = 1;  // skidding: the gravel wants full volume
    i32 last = 0;
    for (i32 frame = 0; frame < 7; ++frame) {
        UpdateCarSound(&camera, false);
        const i32 v = CarSoundProbeNow().gravelVolume;
        EXPECT_LE(v, last + 16) << frame;
        EXPECT_GT(v, last) << frame;
        last = v;
    }
    for (i16 &s : c->wheelsurface) s = 0;
    UpdateCarSound(&camera, false);
    EXPECT_EQ(CarSoundProbeNow().gravelVolume, last - 16);
}

TEST_F(CarSoundTest, AOneShotRequestSoundsOnceAndIsCleared) {
    CarTable[0]->EffectBlock[0] = SOUND_REQUEST_BUMP_FULL;
    CarTable[1]->EffectBlock[0] = SOUND_REQUEST_BUMP;
    UpdateCarSounds();
    EXPECT_TRUE(SfxIsPlaying(7));
    EXPECT_EQ(CarTable[0]->EffectBlock[0], 0);
    EXPECT_EQ(CarTable[1]->EffectBlock[0], 0);
    StopSfx(7);
    UpdateCarSounds();
    EXPECT_FALSE(SfxIsPlaying(7));
    // With sound off the requests still go: the race steps the same.
    InitSfx(0);
    CarTable[0]->EffectBlock[0] = SOUND_REQUEST_BUMP;
    UpdateCarSounds();
    EXPECT_EQ(CarTable[0]->EffectBlock[0], 0);
}

TEST_F(CarSoundTest, ACarPassingFromBehindFastEnoughIsHeard) {
    const struct {
        i16 faster;
        i32 gap;
        bool heard;
    } rows[] = {{2333, 1500, true}, {2332, 1500, false}, {4000, 2100, false}};
    for (const auto &r : rows) {
        ResetCarSounds();
        for (u16 id : {12, 13, 14}) StopSfx(id);
        CarTable[0]->speed = 1000;
        CarTable[0]->RaceDistance = 200;
        CarTable[1]->speed = (i16)(1000 + r.faster);
        Place(1, r.gap, 0, 0, 100);  // behind
        UpdatePassBySounds(&camera);
        Place(1, r.gap, 0, 0, 300);  // ahead now
        UpdatePassBySounds(&camera);
        const CarSoundProbe p = CarSoundProbeNow();
        EXPECT_EQ(p.cooldown[1], r.heard ? 100 : 0) << r.faster;
        if (!r.heard) continue;
        EXPECT_EQ(p.frequency[13], 41 * 75 + 16000) << r.faster;
        EXPECT_TRUE(SfxIsPlaying(13));
        // The pan sweeps back toward the centre by 3 a step tick.
        const i32 sweep = p.sweep[1];
        EXPECT_EQ(sweep < 0 ? -sweep : sweep, 127);
        UpdateCarSound(&camera, false);
        EXPECT_EQ(CarSoundProbeNow().sweep[1], sweep < 0 ? sweep + 6 : sweep - 6);
        // The cooldown runs out a frame at a time.
        UpdatePassBySounds(&camera);
        EXPECT_EQ(CarSoundProbeNow().cooldown[1], 99);
    }
}

TEST_F(CarSoundTest, SurroundingsFadeWithTheDistanceToTheirSection) {
    i16 levels[16] = {};
    levels[0] = 100;  // CROWD
    levels[1] = 120;  // RCROWD: races only
    SetTrackSoundLevels(levels);
    memset(TrackSoundFlags, 0, sizeof TrackSoundFlags);
    const i16 section = 5;
    SetSectionSoundFlags(section, TRACK_SOUND_CROWD);
    const SplinePoint &p = TrackSections[section].CentrePoint;
    const struct {
        i32 d, loudness;
    } rows[] = {{0, 100}, {1280, 100}, {5120, 50}, {8960, 0}, {20000, 0}};
    for (const auto &r : rows) {
        Place(0, p.X + r.d, p.Z, section, 0);
        Eye(p.X + r.d, 0, p.Z);
        UpdateCarSound(&camera, false);
        EXPECT_EQ(SurroundingsLoudness(9), r.loudness) << r.d;
    }
    // A second kind on the same effect: the louder one is heard, and only in
    // a race.
    SetSectionSoundFlags(section, TRACK_SOUND_CROWD | TRACK_SOUND_RCROWD);
    Place(0, p.X, p.Z, section, 0);
    UpdateCarSound(&camera, false);
    EXPECT_EQ(SurroundingsLoudness(9), 120);
    GameConfig.RaceType = 0;
    UpdateCarSound(&camera, false);
    EXPECT_EQ(SurroundingsLoudness(9), 100);
    // An echo in the car's section.
    SetSectionSoundFlags(section, TRACK_SOUND_TUNNEL);
    for (i32 k = 0; k < 20; ++k) {
        UpdateCarSound(&camera, false);
        const i32 echo = SfxEchoValue.load();
        EXPECT_GE(echo, 200 + (section & 1));
        EXPECT_LE(echo, 290 + (section & 1));
        EXPECT_EQ(echo % 10, section & 1);
    }
}

// Sound variation never draws the race's numbers nor the engine's: another
// camera, or a machine with sound off, steps the same race.
TEST_F(CarSoundTest, SoundLeavesTheRaceAndEngineNumbersAlone) {
    SeedRandomNumber(77);
    std::vector<u32> quiet;
    for (i32 k = 0; k < 8; ++k) quiet.push_back(RandomNumber(1000));
    SeedRandomNumber(77);
    SetRandomIndex(123);
    CarTable[0]->speed = 2000;
    CarTable[0]->wheelonkerb[0] = 1;
    for (i16 &s : CarTable[0]->wheelsurface) s = 1;
    for (i32 frame = 0; frame < 50; ++frame) {
        camera.FollowedCar = (u16)(frame % 3);
        UpdatePassBySounds(&camera);
        UpdateCarSounds();
    }
    EXPECT_EQ(RandomIndex(), 123);
    std::vector<u32> heard;
    for (i32 k = 0; k < 8; ++k) heard.push_back(RandomNumber(1000));
    EXPECT_EQ(heard, quiet);
}

} // namespace
