// The car sounds on the headless device, from fixtures of car records, a
// camera and the generated circuit: hearing by distance, the grid revs, kerbs,
// gravel, one-shot requests, pass-bys, the surroundings, the race's own
// numbers left alone, a silent model, and the step's in-frame form as the
// device's voices were told it.
#include <gtest/gtest.h>
#include <climits>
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

// Runs the car sound step on a headless sound device and checks the outcome through the sound
// probe, the playing state of effect ids, the shared engine values and, for the in-frame form, the
// log of calls the voices received. Three cars and a camera stand at the origin in a driving view,
// and tests alter single inputs from there. The step remembers gear, kerbs, volumes and cooldowns
// between calls, so tests either rely on that memory by calling it repeatedly or reset it first.
// Views, camera slot and sound state are global and are restored at the end.
class CarSoundTest : public RaceTest {
  public:
    void SetUp() override {
        RaceTest::SetUp();
        // The system again, now with a sound device.
        CloseSystem();
        // The device must be made available between closing and reopening the system, since the
        // sound flag checked below is settled when the system opens.
        HeadlessSetSoundAvailable(true);
        ASSERT_EQ(OpenQuietSystem(), 0);
        ASSERT_TRUE(SystemFlags & SF_SOUND);
        ASSERT_EQ(InitSfx(1), 0);
        UseGeneratedCircuit();
        MakeFuelledCars();
        // Value-initialising clears the fields, which leaves the eye at the origin, exactly where
        // the cars are placed, so hearing starts at full volume.
        camera = CameraControl{};
        CameraControls[0] = &camera;
        camera.FollowedCar = 0;
        // Picks a driving view that is not a track camera, as a track camera silences the followed
        // car's engine, gravel and skid.
        camera.View = NextViewMatching(0, VF_DRIVING_VIEW, VF_TRACKCAM);
        InGameMenuActive = 0;
        PlayBackPlaying = PlayBackCommand = 0;
        RaceStarted = 1;
        StartGo = 0;
        RaceClock = 1000;
        // The half value is the number of ticks the sound step works with: a pass-by pan moving 3
        // a tick changes by 6 a call.
        FrameTicks = 4;
        HalfFrameTicks = 2;
        GameConfig.RaceType = 2;
        GameConfig.Players = 1;
        SplitScreen = 0;
        ResetCarSounds();
        for (i16 car = 0; car < 3; ++car) Place(car, 0, 0, 0, 0);
    }
    void TearDown() override {
        // TrackCamView overwrites this entry of the global view table, so the flags saved at
        // construction go back in.
        GameViews[TRACK_VIEW].Flags = trackViewFlags;
        // The camera belongs to the fixture, so the global slot is emptied before the fixture is
        // destroyed.
        CameraControls[0] = nullptr;
        CloseSfx();
        InitSfx(0);
        SetTimerCallbackFunction(nullptr);
        RaceTest::TearDown();
    }
    // Three cars, the first a player's, with fuel in the tanks: above the
    // lowest difficulty (the generated settings race at the demo race's) an
    // empty tank stops the engine's sound and gives a rolling car the gravel
    // voice.
    void MakeFuelledCars() {
        MakeCars(3, 0x1);
        // The fuel is stored shifted left by 22 bits; 30 << 22 is 125829120, which still fits in
        // 32 bits. A car without a model is passed over.
        for (i16 car = 0; car < 3; ++car)
            if (CarLinks[car].model) CarLinks[car].model->RemFuel = 30 << 22;
    }
    // Sets the place and the distance raced and nothing else; speed, surfaces and damage stay as
    // the test left them.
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
    // The crowd loud where car 0 and the eye are: the surroundings keep it
    // playing, so only a step's own rule stops it.
    void CrowdAround() {
        i16 levels[16] = {};
        levels[0] = 100;
        SetTrackSoundLevels(levels);
        // Clears the circuit's own sound flags first, so section 0's crowd is the one sound source
        // around.
        memset(TrackSoundFlags, 0, sizeof TrackSoundFlags);
        SetSectionSoundFlags(0, TRACK_SOUND_CROWD);
        // Car and eye both go to the section's centre point, where the crowd has its full level.
        const SplinePoint &p = TrackSections[0].CentrePoint;
        Place(0, p.X, p.Z, 0, 0);
        Eye(p.X, 0, p.Z);
    }
    // Makes the view a track camera whatever its flags were, so the test does not depend on the
    // circuit's cameras.
    void TrackCamView() {
        GameViews[TRACK_VIEW].Flags = VF_TRACKCAM;
        camera.View = TRACK_VIEW;
    }
    static constexpr u16 TRACK_VIEW = 17;
    CameraControl camera;
    // The initialiser runs when the fixture is constructed, before SetUp, so it holds the flags
    // from before the test touched them.
    u32 trackViewFlags = GameViews[TRACK_VIEW].Flags;
};

// Squares of such distances overflow 32 bits: every far car is silent.
TEST_F(CarSoundTest, HearingFallsWithDistanceAndFarCarsAreSilent) {
    // Volume is 127 x (20000 - d) / 20000 rounded down: 10000 gives 63, and 3000 by 4000 is 5000
    // away and gives 95. At 46341 the square just passes the signed 32-bit range. Two such squares
    // wrap to 9266 in 32 bits, a root of 96, which would make a far car sound close.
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
    // Roots are rounded down: 399999999, one below 20000 squared, gives 19999. The cast widens
    // before multiplying, because 46341 squared no longer fits a signed 32-bit int. The last row
    // checks the largest input, whose root fills 32 bits.
    const struct {
        u64 value;
        u32 root;
    } rows[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {399999999, 19999}, {400000000, 20000},
                {(u64)46341 * 46341, 46341}, {~0ull, 0xFFFFFFFFu}};
    for (const auto &r : rows) EXPECT_EQ(SquareRoot64(r.value), r.root) << r.value;
}

TEST_F(CarSoundTest, GridRevsBuildUpWhileEveryLightIsLit) {
    // The revs belong to the time before the start, so the race must count as not started.
    RaceStarted = 0;
    NumStartLightFacets = 4;
    // The current sequence is handed out read-only, so the cast lets the test write its own in
    // place. The clock is then set to 150, between the sequence's 100 and 100000.
    const_cast<StartSequence &>(CurrentStartSequence()) = StartSequence{0, 100, 100000, 0xFFFF, 0};
    RaceClock = 150;
    // The pitch depends on a build-up kept from frame to frame, so one call would not show it. The
    // first-frame argument is true just once, for frame 0.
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
    // The rows form one sequence, since the step compares each side with the frame before. The
    // right side rising while the left stays up bumps again; a side coming down, or staying up,
    // makes no sound.
    const struct {
        u16 left, right;
        u8 kerbLeft, kerbRight;
        bool bump;
    } rows[] = {{0, 0, 0, 0, false}, {1, 0, 1, 0, true}, {1, 1, 1, 1, true},
                {0, 1, 0, 1, false},  {0, 1, 0, 1, false}, {0, 0, 0, 0, false}};
    for (const auto &r : rows) {
        // Stopped before each step, so if effect 7 is playing afterwards, this step started it.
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
    // Seven frames of at most 16 reach no more than 112, so the volume is still climbing in the
    // last frame and the strictly-greater check can hold throughout.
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
    // Off the gravel the volume steps down by the same 16 and does not drop to silence at once.
    EXPECT_EQ(CarSoundProbeNow().gravelVolume, last - 16);
}

TEST_F(CarSoundTest, AOneShotRequestSoundsOnceAndIsCleared) {
    CarTable[0]->EffectBlock[0] = SOUND_REQUEST_BUMP_FULL;
    // Car 1 is not the followed car, yet its request is cleared too, so it cannot sound later when
    // the camera changes.
    CarTable[1]->EffectBlock[0] = SOUND_REQUEST_BUMP;
    UpdateCarSounds();
    EXPECT_TRUE(SfxIsPlaying(7));
    EXPECT_EQ(CarTable[0]->EffectBlock[0], 0);
    EXPECT_EQ(CarTable[1]->EffectBlock[0], 0);
    // Stopping the effect separates the two updates: were the request still pending, the second
    // one would start it again.
    StopSfx(7);
    UpdateCarSounds();
    EXPECT_FALSE(SfxIsPlaying(7));
    // With sound off the requests still go: the race steps the same.
    InitSfx(0);
    // Requests live in the car record, which is race state. Clearing them must not depend on
    // whether sound is available.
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
    // The first two rows sit either side of the speed threshold, 2333 against 2332. The third is
    // fast enough, but its gap of 2100 is too wide.
    for (const auto &r : rows) {
        ResetCarSounds();
        for (u16 id : {12, 13, 14}) StopSfx(id);
        CarTable[0]->speed = 1000;
        // A pass is a change of order between two calls: car 1 is at 100 against 200 in the first
        // call and at 300 in the second. The gap is along x, to the side.
        CarTable[0]->RaceDistance = 200;
        CarTable[1]->speed = (i16)(1000 + r.faster);
        Place(1, r.gap, 0, 0, 100);  // behind
        UpdatePassBySounds(&camera);
        Place(1, r.gap, 0, 0, 300);  // ahead now
        UpdatePassBySounds(&camera);
        const CarSoundProbe p = CarSoundProbeNow();
        EXPECT_EQ(p.cooldown[1], r.heard ? 100 : 0) << r.faster;
        // Rows without a pass have no sound or sweep to check, and a zero cooldown already proved
        // that nothing was triggered.
        if (!r.heard) continue;
        EXPECT_EQ(p.frequency[13], 41 * 75 + 16000) << r.faster;
        EXPECT_TRUE(SfxIsPlaying(13));
        // The pan sweeps back toward the centre by 3 a step tick.
        const i32 sweep = p.sweep[1];
        // The sign tells the side the pan starts from, so the check takes the size alone; 127 is
        // the full swing.
        EXPECT_EQ(sweep < 0 ? -sweep : sweep, 127);
        UpdateCarSound(&camera, false);
        // Two ticks at 3 each take 6 off, so 127 becomes 121 and -127 becomes -121.
        EXPECT_EQ(CarSoundProbeNow().sweep[1], sweep < 0 ? sweep + 6 : sweep - 6);
        // The cooldown runs out a frame at a time.
        UpdatePassBySounds(&camera);
        // One call of the pass-by update takes one off 100. The car sound step in between did not
        // count.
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
    // The level holds up to 1280 and then falls in a straight line to nothing at 8960. At 5120,
    // halfway between, (8960 - 5120) / 7680 leaves half of 100.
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
    // The two kinds share effect 9, and the louder level of 120 is taken, not the sum of 220.
    EXPECT_EQ(SurroundingsLoudness(9), 120);
    // Race type 0 does not count as a race here, so the race-only crowd drops out and the plain
    // crowd's 100 remains.
    GameConfig.RaceType = 0;
    UpdateCarSound(&camera, false);
    EXPECT_EQ(SurroundingsLoudness(9), 100);
    // An echo in the car's section.
    SetSectionSoundFlags(section, TRACK_SOUND_TUNNEL);
    // The echo varies from call to call, so it is sampled twenty times and checked as a range.
    // Section 5 is odd, so values run from 201 to 291 in steps of ten: the last digit carries the
    // section's low bit.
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
    // These eight numbers are the reference. The same seed is set again below, so drawing even one
    // number during the sound steps would shift the second series.
    std::vector<u32> quiet;
    for (i32 k = 0; k < 8; ++k) quiet.push_back(RandomNumber(1000));
    SeedRandomNumber(77);
    SetRandomIndex(123);
    // Speed, a kerb and gravel under the wheels bring several sound rules into play, so the check
    // covers more than an idle car.
    CarTable[0]->speed = 2000;
    CarTable[0]->wheelonkerb[0] = 1;
    for (i16 &s : CarTable[0]->wheelsurface) s = 1;
    for (i32 frame = 0; frame < 50; ++frame) {
        // Following the three cars in turn also covers the step's handling of a change of camera
        // target.
        camera.FollowedCar = (u16)(frame % 3);
        UpdatePassBySounds(&camera);
        UpdateCarSounds();
    }
    EXPECT_EQ(RandomIndex(), 123);
    std::vector<u32> heard;
    for (i32 k = 0; k < 8; ++k) heard.push_back(RandomNumber(1000));
    EXPECT_EQ(heard, quiet);
}

// A silent model's engine keeps its plain level but loses the throttle's part,
// in both forms of the step.
TEST_F(CarSoundTest, ASilentModelLosesTheThrottlePartOfItsEngine) {
    // The live step drives engine 3 and the in-frame form engine 6, so each row names the engine
    // to look at along with the step to call.
    const struct {
        void (*step)(CameraControl *, bool);
        u16 engine;
        u16 silent;
        u16 base;
    } rows[] = {{UpdateCarSound, 3, 0, 39}, {UpdateCarSound, 3, 1, 0},
                {UpdateCarSoundInFrame, 6, 0, 39}, {UpdateCarSoundInFrame, 6, 1, 0}};
    CarLinks[0].model->rpm = 10000;
    CarTable[0]->throttle = 4095;
    for (const auto &r : rows) {
        ResetCarSounds();
        SfxEngineValues &v = SfxEngine[r.engine];
        v.Frequency = 8000;  // level 8000 x 83 / 32000 + 3 = 23, throttle part 3 x (23 - 10)
        CarLinks[0].model->Silent = r.silent;
        r.step(&camera, false);
        EXPECT_EQ(v.VolumeBase.load(), r.base) << r.engine << " " << r.silent;
        // The target volume is the plain level, which comes from the frequency, so it stays 23
        // with the model silent or not; just the base of 39 drops to 0.
        EXPECT_EQ(v.TargetVolume.load(), 23) << r.engine << " " << r.silent;
    }
}

// What the device's voices were told: an effect id's slot, a call and a value.
constexpr i32 ANY = INT_MIN;
// One expected voice call. The id is an effect id and is turned into the device's slot when it is
// looked up.
struct Told {
    u16 id;
    HeadlessVoiceCall call;
    i32 value;
};

// Searches the whole log, so the order and number of matching calls do not matter. With ANY as the
// value, the slot and the kind of call are enough to match.
bool WasTold(const Told &t) {
    for (const HeadlessVoiceEvent &e : HeadlessVoiceLog())
        if ((i32)e.slot == SfxSlot(t.id) && e.call == t.call && (t.value == ANY || e.value == t.value)) return true;
    return false;
}

// An effect's volume 0..127 and pan 0..128 in the device's units.
i32 Db(i32 volume) { return volume == 0 ? -10000 : (volume - 127) * 2600 / 127; }
// Pan 0 maps to -1500, 64 to 0 and 128 to 1500. Negative pans are held at 0, so Pan(-128) and
// Pan(0) give the same value, the far left.
i32 Pan(i32 pan) { return (pan < 0 ? 0 : pan) * 3000 / 128 - 1500; }

// The in-frame form, one row for each way it differs from the live step. The
// followed car is camera 1's, whose live ids would be 3, 15, 2, 1 and 7.
TEST_F(CarSoundTest, TheInFrameFormDiffersFromTheLiveStepAsItsRulesSay) {
    using T = CarSoundTest;
    // The arranging lambdas reach the fixture through a reference to its base class, which works
    // because its helpers are public; protected ones could not be called that way from a test
    // body.
    const struct {
        const char *difference;
        void (*arrange)(T &);
        bool first;
        std::vector<Told> told, untold;
    } rows[] = {
        {"camera 2's ids and the car's one-shots", [](T &) { CarTable[0]->EffectBlock[0] = SOUND_REQUEST_BUMP_FULL; },
         false, {{6, VOICE_PLAY, 1}, {16, VOICE_PLAY, 1}, {8, VOICE_PLAY, 0}, {8, VOICE_VOLUME, Db(127)}},
         {{3, VOICE_PLAY, ANY}, {15, VOICE_PLAY, ANY}, {7, VOICE_PLAY, ANY}}},
        {"one-shots at its start, trackside too",
         [](T &t) {
             // A track camera stops the followed car's engine, so the bump still being played
             // shows that requests are handled before that rule.
             t.TrackCamView();
             CarTable[0]->EffectBlock[0] = SOUND_REQUEST_BUMP_FULL;
         },
         false, {{8, VOICE_PLAY, 0}}, {}},
        {"first frame: skid, gravel and crowd stop",
         [](T &t) {
             t.CrowdAround();
             CarTable[0]->wheelsurface[0] = 1;  // gravel and skid stay wanted
             CarLinks[0].model->TSkidFlag[0] = 1;
         },
         true, {{4, VOICE_STOP, 0}, {5, VOICE_STOP, 0}, {9, VOICE_STOP, 0}, {6, VOICE_STOP, 0}}, {}},
        {"trackside: gravel, crowd, both layers and skid stop",
         [](T &t) {
             // The crowd is made loud at the car's own place first, so its stop can come from the
             // trackside rule and not from distance.
             t.CrowdAround();
             t.TrackCamView();
         },
         false, {{5, VOICE_STOP, 0}, {9, VOICE_STOP, 0}, {6, VOICE_STOP, 0}, {16, VOICE_STOP, 0}, {4, VOICE_STOP, 0}},
         {{6, VOICE_PLAY, ANY}}},
        {"no effects-volume factor: the kerb bump at 64, half the hearing",
         [](T &t) {
             // At 10000 hearing is 63. The bump's own 64 reaches the voice without any further
             // scaling, and the left kerb puts it far left.
             t.Eye(10000, 0, 0);
             CarTable[0]->wheelonkerb[0] = 1;
         },
         false, {{8, VOICE_VOLUME, Db(64)}, {8, VOICE_PAN, Pan(0)}}, {}},
        {"engine moved in the frame without the kick; no jump at a new distance",
         [](T &t) {
             CarLinks[0].model->rpm = 10000;  // a target near 15000
             CarTable[0]->throttle = 4095;
             // This first step settles the target frequency and lets the car count as already
             // followed. The values written afterwards then meet a step that moves toward that
             // target instead of jumping to it.
             UpdateCarSoundInFrame(&t.camera, false);
             t.Eye(10000, 0, 0);
             SfxEngine[6].Frequency = 8000;
             // The kick is set high on purpose: 8000 >> 8 is 31, and 5 x 31 x 2 adds 310, so the
             // expected 8310 shows that no kick was added.
             SfxEngine[6].Kick = 8192;
         },
         // 8000 + 5 x (8000 >> 8) x 2 ticks; volume (39 >> 2) + 23.
         false, {{6, VOICE_FREQUENCY, 8310}, {6, VOICE_VOLUME, Db(32)}}, {{16, VOICE_FREQUENCY, ANY}}},
        {"silent model: the volume without its throttle part",
         [](T &t) {
             CarLinks[0].model->rpm = 10000;
             CarLinks[0].model->Silent = 1;
             CarTable[0]->throttle = 4095;
             UpdateCarSoundInFrame(&t.camera, false);
             SfxEngine[6].Frequency = 8000;
         },
         false, {{6, VOICE_VOLUME, Db(23)}}, {{6, VOICE_VOLUME, Db(32)}}},
        {"gear sound at 3/4 of the engine's current volume",
         [](T &t) {
             // A gear sound needs a change between two steps, so the first one runs in gear 3 and
             // the second finds gear 2. The engine volume of 100 then gives 75.
             CarLinks[0].model->gr_sel = 3;
             UpdateCarSoundInFrame(&t.camera, false);
             SfxEngine[6].Volume = 100;
             CarLinks[0].model->gr_sel = 2;
         },
         false, {{30, VOICE_PLAY, 0}, {30, VOICE_VOLUME, Db(75)}}, {}},
        {"engine pans: only the second layer, in split screen too",
         [](T &) {
             // Sound flags left by earlier rows are cleared, leaving the tunnel in section 0 as
             // the source of the echo.
             memset(TrackSoundFlags, 0, sizeof TrackSoundFlags);
             SetSectionSoundFlags(0, TRACK_SOUND_TUNNEL);  // an echo in an even section
             SplitScreen = 1;
             CarTable[0]->WrongWay = 1;
         },
         false, {{16, VOICE_PAN, Pan(16)}}, {{6, VOICE_PAN, ANY}}},
        {"gravel's right side is -128, held fully left",
         [](T &) {
             // Wheel 1 is on the right, but its pan of -128 is held at the left end by the
             // conversion. The untold row rules out a call at the far right.
             CarTable[0]->wheelsurface[1] = 1;
             CarLinks[0].model->TSkidFlag[0] = 1;
         },
         false, {{5, VOICE_PAN, Pan(-128)}}, {{5, VOICE_PAN, Pan(128)}}},
        {"knock: right side -128, volume 127 at half the hearing",
         [](T &t) {
             // With the eye at 10000, a volume scaled by hearing would be near half. The knock is
             // expected at the full 127 all the same.
             t.Eye(10000, 0, 0);
             CarTable[0]->PartDamage[3][1] = 1;
             CarTable[0]->Odometer = 0x80;
         },
         false, {{5, VOICE_PAN, Pan(-128)}, {5, VOICE_VOLUME, Db(127)}}, {}},
        {"skid from the tyres alone, by speed; no second skid, no pits",
         [](T &) {
             CarTable[0]->speed = 20000;  // 128 + 32 and more: held at 0 + 20 x 2 ticks
             CarTable[0]->SpinRate = -50;
             CarLinks[0].model->TSkidFlag[1] = 10;
             // The rear spin, the pit mode and the flag set here are conditions the in-frame form
             // must ignore; ids 35 and 33 in the untold list would show otherwise.
             CarLinks[0].model->RearSpinCount = 10;
             CarTable[0]->PitMode = 6;
             CarTable[0]->Flags |= 0x400;
         },
         false, {{4, VOICE_PAN, Pan(-128)}, {4, VOICE_VOLUME, Db(40)}},
         {{35, VOICE_PLAY, ANY}, {35, VOICE_VOLUME, ANY}, {33, VOICE_PLAY, ANY}}},
        {"skid fades by 2 a frame",
         [](T &t) {
             CarTable[0]->speed = 20000;
             CarLinks[0].model->TSkidFlag[1] = 10;
             UpdateCarSoundInFrame(&t.camera, false);  // 40
             // With the tyre quiet, three frames take 2 each off the 40, leaving 34. The skid then
             // returns and adds 20 x 2, giving the expected 74.
             CarLinks[0].model->TSkidFlag[1] = 0;
             for (i32 frame = 0; frame < 3; ++frame) UpdateCarSoundInFrame(&t.camera, false);  // 34
             CarLinks[0].model->TSkidFlag[1] = 10;
         },
         false, {{4, VOICE_VOLUME, Db(74)}}, {}},
        {"end: the gear and the car kept, the sound running",
         [](T &t) {
             CarLinks[0].model->rpm = 10000;
             CarLinks[0].model->gr_sel = 3;
             // The second step must remember both facts from this one. Gear 3 kept makes gear 2 a
             // change, and the car kept lets the frequency move on from 8000 to 8310.
             UpdateCarSoundInFrame(&t.camera, false);
             CarLinks[0].model->gr_sel = 2;
             SfxEngine[6].Frequency = 8000;
         },
         false, {{30, VOICE_PLAY, 0}, {6, VOICE_FREQUENCY, 8310}}, {}},
    };
    for (const auto &r : rows) {
        // Rows alter car records and models freely, so the cars are built afresh and placed again
        // before each one.
        MakeFuelledCars();
        for (i16 car = 0; car < 3; ++car) Place(car, 0, 0, 0, 0);
        camera.View = NextViewMatching(0, VF_DRIVING_VIEW, VF_TRACKCAM);
        Eye(0, 0, 0);
        SplitScreen = 0;
        ResetCarSounds();
        // Engine values are shared by the fixture's tests and rows, so they are zeroed; otherwise
        // a frequency from the last row would shape this one's volumes.
        for (SfxEngineValues &v : SfxEngine) {
            v.Frequency = v.TargetFrequency = v.Kick = 0;
            v.Volume = v.TargetVolume = 0;
            v.VolumeBase = 0;
        }
        for (u16 id = 0; id < SFX_IDS; ++id) StopSfx(id);
        // Set to 0 so that the check at the end of the row proves the step itself marked the sound
        // as running.
        SetSfxRunning(0);
        r.arrange(*this);
        // Some arrangements run steps of their own. Clearing the log after them leaves just the
        // calls of the one step under test.
        HeadlessClearVoiceLog();
        UpdateCarSoundInFrame(&camera, r.first);
        for (const Told &t : r.told)
            EXPECT_TRUE(WasTold(t)) << r.difference << ": id " << t.id << " call " << (int)t.call << " " << t.value;
        for (const Told &t : r.untold)
            EXPECT_FALSE(WasTold(t)) << r.difference << ": id " << t.id << " call " << (int)t.call << " " << t.value;
        // Rows that set a request must find it cleared, trackside or not; for the others the block
        // simply has to stay at zero.
        EXPECT_EQ(CarTable[0]->EffectBlock[0], 0) << r.difference;
        EXPECT_EQ(SfxRunning(), 1) << r.difference;
    }
}

} // namespace
