// The handling model driven: standing starts through the gears, braking,
// cornering and the power slide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "game/race/model.h"
#include "game/race/race_state.h"
#include "tests/game/race/model_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Drives one car through the handling model and checks how it behaves over many steps, not single
// formulas. A test opens the car, puts it in a gear and, where needed, at a speed, holds the
// controls with Drive and calls Step repeatedly, reading the results from the CarModel and the
// CarControl. The gear-key test instead calls GearChangeStep directly. Tests that start in motion
// set a velocity and its mass product together, so that the two agree.
class ModelDrive : public ModelTest {};

// The generated circuit's set-up, as its file gives it.
void CircuitSetup(CarSetup *s, u16) {
    const CarSetup circuit = GeneratedCircuitSetup();
    // The struct copy overwrites everything, so the position handed in is saved here and put back
    // afterwards.
    const i32 x = s->xp, z = s->zp;
    *s = circuit;
    s->xp = x;
    s->zp = z;
}

TEST_F(ModelDrive, FullThrottleClimbsThroughTheGearsAtTheirChangeSpeeds) {
    editSetup = CircuitSetup;
    OpenModelCars(1, 1);
    EngageFirst();
    Drive(4095, 0, 0);
    u16 gear = Model()->gear;
    ASSERT_EQ(gear, 1);
    // The change is judged on the speed from before the step, so the last kv is kept for
    // comparison. It must be above the gear's entry to change up; equal is not enough. Gear 1 uses
    // entry 0.
    i32 kvBefore = Model()->kv;
    u32 ticks = 4, at60 = 0;
    i32 top = 0;
    for (u32 f = 0; f < 6000; ++f) {
        Step(4);
        ticks += 4;
        ASSERT_LE(Model()->rpm, 16384);
        ASSERT_GE(Model()->gear, gear) << "no change down at full throttle";
        if (Model()->gear != gear) {
            ASSERT_EQ(Model()->gear, gear + 1);
            EXPECT_GT(kvBefore, Model()->GrChgUpSpds[gear - 1]) << gear;
            gear = Model()->gear;
        } else if (gear < 6) {
            EXPECT_LE(kvBefore, Model()->GrChgUpSpds[gear - 1]) << gear;
        }
        kvBefore = Model()->kv;
        if (!at60 && Car()->speed >= MPH60) at60 = ticks;
        top = std::max<i32>(top, Car()->speed);
    }
    EXPECT_EQ(gear, 6);
    // The generated engine's tuning: 0-60 mph in 3 to 6 s, 150 to 220 mph flat out.
    EXPECT_GE(at60, 300u);
    // The bounds of 300 and 600 ticks for 3 to 6 s mean 100 ticks a second.
    EXPECT_LE(at60, 600u);
    EXPECT_GE(top, SpeedOfMph(150));
    EXPECT_LE(top, SpeedOfMph(220));
}

TEST_F(ModelDrive, BothGearKeysFollowTheThrottle) {
    OpenModelCars(1, 0);
    CarControl *c = Car();
    CarModel *m = Model();
    // With both keys down the throttle picks the direction. In a forward gear more than 3000
    // changes up, otherwise down; in neutral more than 100 takes first, otherwise reverse. Reverse
    // goes to neutral at either throttle, and sixth stays in sixth.
    struct Case {
        u16 gear;
        i32 throttle;
        i16 speed;
        u16 want;
    } cases[] = {
        {2, 3001, 2000, 3}, {2, 3000, 2000, 1}, {0, 101, 0, 1},       {0, 100, 0, GEAR_REVERSE},
        {GEAR_REVERSE, 0, 0, 0}, {GEAR_REVERSE, 4095, 0, 0}, {6, 4095, 8000, 6}, {1, 3000, 2000, 0},
    };
    for (const Case &k : cases) {
        m->gear = k.gear;
        m->gr_sel = 0;
        m->rpm = 9000;
        m->ThrottleTimer = 0;
        c->speed = k.speed;
        c->UpGearFlag = c->DnGearFlag = 1;
        // Car speed times 64 / 49 gives the model's speed: 2000 becomes 2612, rounded down.
        GearChangeStep(c, m, k.speed * 64 / 49, k.throttle, 2);
        EXPECT_EQ(m->gear, k.want) << k.gear << " at " << k.throttle;
    }
}

TEST_F(ModelDrive, BrakingFrom150MphStopsTheCarLockingTheFronts) {
    OpenModelCars(1, 1);
    CarModel *m = Model();
    m->gear = 6;
    m->gr_sel = 5;
    Car()->HandBrakeFlag = 0;
    m->zv = (i16)(SpeedOfMph(150) * 64 / 49);
    m->fzv = m->mass * m->zv;
    m->TLongGrip[0] = m->TLongGrip[1] = m->TLongGrip[2] = m->TLongGrip[3] = 1000;
    m->TLatGrip[0] = m->TLatGrip[1] = m->TLatGrip[2] = m->TLatGrip[3] = 1000;
    Drive(0, 4095, 0);
    u32 frames = 0;
    u16 lock = 0;
    u8 skid = 0;
    do {
        Step(4);
        if (getenv("TRACE")) printf("f %u speed %d lock %d skid %d brake %d hb %d gear %d\n", frames, Car()->speed, m->FrontLockCount, m->TSkidFlag[0], Car()->brake, Car()->HandBrakeFlag, m->gear);
        ++frames;
        // The peaks are kept over the whole stop, since the values at standstill need not be the
        // highest.
        lock = std::max(lock, m->FrontLockCount);
        skid = std::max(skid, m->TSkidFlag[0]);
    } while (Car()->speed > 0 && frames < 3000);
    EXPECT_EQ(Car()->speed, 0);
    EXPECT_LT(frames, 3000u);
    EXPECT_GT(lock, 10);
    EXPECT_GT(skid, 10);
    // Released, the lock count starts again.
    Drive(0, 0, 0);
    Step(4);
    EXPECT_EQ(m->FrontLockCount, 0);
}

TEST_F(ModelDrive, ConstantSteerSettlesIntoACircleThatTightensWithTheSteer) {
    double last = 1e30;
    for (i16 steer : {-50, -100, -200, 200}) {
        OpenModelCars(1, 1);
        CarModel *m = Model();
        m->gear = 2;
        m->gr_sel = 1;
        m->zv = 1500;
        m->fzv = m->mass * m->zv;
        Car()->HandBrakeFlag = 0;
        Drive(700, 0, steer);
        double path = 0, turned = 0;
        i32 minSpeed = 0x7FFF, maxSpeed = 0;
        i32 px = m->xp, pz = m->zp, pyag = m->yag;
        for (u32 f = 0; f < 3000; ++f) {
            Step(4);
            // Wraps the heading change into -2048..2047, so passing zero is no jump: from 4090 to
            // 5 gives 11, not -4085.
            const i32 dyag = ((m->yag - pyag + 2048) & 0xFFF) - 2048;
            // The first 1500 frames let the car settle; only the later ones are measured.
            if (f >= 1500) {
                path += std::hypot((double)(m->xp - px), (double)(m->zp - pz));
                turned += dyag;
                minSpeed = std::min<i32>(minSpeed, Car()->speed);
                maxSpeed = std::max<i32>(maxSpeed, Car()->speed);
            }
            px = m->xp;
            pz = m->zp;
            pyag = m->yag;
        }
        // Steady: the speed holds and the heading turns the steering's way.
        EXPECT_LT(maxSpeed - minSpeed, maxSpeed / 50 + 5) << steer;
        EXPECT_GT(turned * -steer, 0) << steer;
        // Arc length over angle gives the radius; 4096 heading units make a full turn.
        const double radius = path / (std::fabs(turned) * 2 * M_PI / 4096);
        // The right-hand case comes last and is compared with the radius kept from steer -200,
        // within 5%.
        if (steer > 0) {
            EXPECT_NEAR(radius, last, last / 20) << "both ways alike";
            continue;
        }
        EXPECT_LT(radius, last) << steer;
        last = radius;
    }
}

TEST_F(ModelDrive, APowerSlideIsBoundedByItsLimit) {
    struct Case {
        i16 handling;
        i16 rearSurface;
        i32 limit;
    } cases[] = {{0, 0, 1616}, {1, 0, 768}, {1, 1, 1616}};
    // The slide latches once past 1600, so the first limit shows as reached
    // within one growth step.
    for (const Case &k : cases) {
        HandlingSwitch = k.handling;
        OpenModelCars(1, 1);
        CarModel *m = Model();
        m->gear = 3;
        m->gr_sel = 2;
        Car()->HandBrakeFlag = 0;
        Surfaces(0, 0, 0, k.rearSurface);
        Drive(4095, 0, 0);
        i32 most = 0;
        for (u32 f = 0; f < 200; ++f) {
            // Thrown sideways at speed every frame, the rear keeps sliding.
            m->zv = 4000;
            // Both velocities and both headings are set again before each step, or the car would
            // straighten up and the slide die away before reaching its limit.
            m->xv = 2500;
            m->fzv = m->mass * m->zv;
            m->fxv = m->mass * m->xv;
            m->yag = 0;
            Car()->angleY = 0;
            Step(4);
            most = std::max(most, std::abs((i32)m->SlideVel));
            ASSERT_LE(std::abs((i32)m->SlideVel), k.limit);
        }
        // The peak must also come within 20 of the limit: for 768 it has to exceed 748. A slide
        // that never grew would otherwise pass.
        EXPECT_GT(most, k.limit - 20) << k.handling << " " << k.rearSurface;
    }
    // The switch is global, so it is put back for the tests that follow.
    HandlingSwitch = 0;
}

} // namespace
