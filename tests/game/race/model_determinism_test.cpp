// The handling model is bit-identical run to run and build to build: a
// scripted drive through every part of the step ends on a committed CRC.
#include <cstdio>
#include <cstring>
#include "engine/core/crc32.h"
#include "game/race/model.h"
#include "game/race/race_random.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/model_fixture.h"

namespace {

// Checks that the handling model repeats itself bit for bit, and that its field table can name
// where two models differ. ScriptedDrive derives the controls from the frame number, steps one car
// 3000 times and reduces the end state to a CRC. The first test drives twice, comparing the runs
// with each other and then with the committed value, which separates unrepeatable behaviour from a
// changed result. The second checks the comparison and the text dumps on hand-filled structs.
class ModelDeterminism : public ModelTest {
  protected:
    // 3000 frames of throttle, steering sweeps, braking, surfaces, gear keys,
    // wall and barrier hits and frame lengths; the CRC of the model and the
    // car's place.
    u32 ScriptedDrive() {
        GameConfig.RFlagFuelConsumption = GameConfig.RFlagEngineTemperature = 1;
        GameConfig.RFlagDamageRadiator = GameConfig.RFlagDamageSteer = GameConfig.RFlagDamageFaring = 1;
        GameConfig.RFlagLoseRearWheel = GameConfig.RFlagSpinOffRoad = 1;
        GameConfig.TyreWear = 1;
        // Reseeding on every call lets the second drive draw the same random numbers as the first.
        InitRandom(4242);
        OpenModelCars(1, 1);
        CarControl *c = Car();
        for (u32 f = 0; f < 3000; ++f) {
            const u32 phase = f % 600;
            // A triangle wave 400 frames long: -2000 at frame 0, 2000 at frame 200, then back
            // down. Drive gets half of it.
            const i32 sweep = (i32)(f % 400) < 200 ? (i32)(f % 400) * 20 - 2000 : 6000 - (i32)(f % 400) * 20;
            Drive(phase < 420 ? (i16)(4095 - (f % 7) * 300) : 0, phase >= 450 ? 4095 : 0, (i16)(sweep / 2));
            if (f == 1000) c->AutoGearFlag = 0;
            Model()->AutoGear = c->AutoGearFlag;
            // Manual changes start at frame 1000. A down key also needs the braking phase: frame
            // 1125 is 12 * 90 + 45 with phase 525, so it counts.
            c->UpGearFlag = f >= 1000 && f % 90 == 0;
            c->DnGearFlag = f >= 1000 && f % 90 == 45 && phase >= 450;
            const i16 s = (f / 250) % 4 == 3 ? 2 : (f / 250) % 4 == 2 ? 1 : 0;
            Surfaces(0, s, (i16)(f % 1100 > 1050 ? 4 : 0), s);
            c->wheelonkerb[0] = f % 50 < 5;
            if (f % 700 == 350) {
                c->TrackCollFlag = 1;
                c->BounceDir = (u16)((Model()->yag + 2048 + f) & 0xFFF);
                c->Push[0] = c->Push[1] = 0;
            }
            if (f % 500 == 250) BarrierHitResponse(0, (u16)(f & 1), (u16)(f % 5), 0);
            c->SpinTimer = c->SpinTimer > 0 ? c->SpinTimer - 1 : 0;
            if (!c->SpinTimer) c->SpinRate = 0;
            c->KickTimer = c->KickTimer > 0 ? c->KickTimer - 1 : 0;
            Step((u16)(2 + f % 9));
        }
        // The CRC takes the raw bytes of the struct, so reordering or resizing its fields changes
        // the committed value even when the driving is the same.
        u32 crc = Crc32(Model(), sizeof(CarModel));
        const i32 place[4] = {c->xp, c->zp, c->angleY, c->speed};
        return Crc32Continue(crc, place, sizeof place);
    }
};

TEST_F(ModelDeterminism, AScriptedDriveEndsOnItsCrc) {
    const u32 crc = ScriptedDrive();
    // Copied out because the next drive reopens the cars and works on the same model.
    const CarModel first = *Model();
    EXPECT_EQ(ScriptedDrive(), crc);
    EXPECT_EQ(FirstModelDifference(&first, Model()), nullptr);
    // The drive went through the model's parts.
    EXPECT_GT(first.TWear[0], 0);
    EXPECT_GT(first.RadiatorDamage, 0);
    EXPECT_LT(first.RemFuel, 30 << 22);
    EXPECT_GT(first.EngineTemp, 185.0f);
    if (getenv("QEN_PRINT_MODEL")) DumpCarModel(stdout, &first);
    EXPECT_EQ(crc, 0xf8726ae7u) << std::hex << crc;
}

TEST(ModelDump, TheFieldTableNamesTheFirstDifference) {
    CarModel a, b;
    memset(&a, 0, sizeof a);
    b = a;
    EXPECT_EQ(FirstModelDifference(&a, &b), nullptr);
    struct Case {
        u32 offset;
        const char *name;
    } cases[] = {{offsetof(CarModel, TDirt) + 6, "TDirt"}, {offsetof(CarModel, EngineTemp), "EngineTemp"},
                 {offsetof(CarModel, grs) + 20, "grs"},      {offsetof(CarModel, Owner) + 3, "Owner"},
                 {offsetof(CarModel, TyrFkTbl) + 47, "TyrFkTbl"}, {offsetof(CarModel, SteerSkewFlag), "SteerSkewFlag"}};
    for (const Case &k : cases) {
        // Starting from an equal copy leaves one differing byte, which may lie in the middle of an
        // array.
        b = a;
        ((u8 *)&b)[k.offset] = 1;
        EXPECT_STREQ(FirstModelDifference(&a, &b), k.name) << k.offset;
    }
    a.AutoGear = 1;
    a.geoi[0] = -101;
    a.geoi[1] = 101;
    a.xp = 1;
    a.yp = 2;
    a.zp = 3;
    char text[8192] = {};
    // The stream is one byte shorter than the zeroed buffer, so the text stays terminated for
    // strstr.
    FILE *f = fmemopen(text, sizeof text - 1, "w");
    DumpCarModel(f, &a);
    fclose(f);
    EXPECT_NE(strstr(text, "AutoGear : 1\n"), nullptr);
    EXPECT_NE(strstr(text, "geoi : -101 101 0 0 \n"), nullptr);
    EXPECT_NE(strstr(text, "xp,yp,zp : 1,2,3\n"), nullptr);
    CarControl car;
    memset(&car, 0, sizeof car);
    car.speed = -49;
    f = fmemopen(text, sizeof text - 1, "w");
    DumpCarState(f, &car);
    fclose(f);
    EXPECT_NE(strstr(text, "speed : -49\n"), nullptr);
}

} // namespace
