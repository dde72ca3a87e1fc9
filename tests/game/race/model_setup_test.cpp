// The handling model's start: the track's set-up file, the clamps of a
// foreign set-up, the gearbox, and each car's own grip table.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_math.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/model_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Opens one or two cars through the shared fixture and compares the model's starting values with
// the set-up that should have produced them. In a plain race that set-up comes from the track's
// file; with NetworkRace set the file is left alone and the values from editSetup reach the model.
// Edits must be in place before OpenModelCars, which builds the model and leaves its messages in
// opened. NetworkRace is a global, so the tests that set it clear it at their end.
class ModelSetup : public ModelTest {};

TEST_F(ModelSetup, TheTracksFileGivesTheModelItsValues) {
    OpenModelCars(1, 1);
    EXPECT_NE(opened.find("Using setups\\circuit.0\n"), std::string::npos) << opened;
    const CarSetup file = GeneratedCircuitSetup();
    const CarModel *m = Model();
    EXPECT_EQ(m->FWingAng, file.FrntWing);
    EXPECT_EQ(m->RWingAng, file.RearWing);
    // These come from the file: without it grs[5] is 388, as the next test shows, so 356 proves
    // the file was read.
    EXPECT_EQ(m->grs[0], 682);
    EXPECT_EQ(m->grs[5], 356);
    EXPECT_EQ(m->BrkBias, file.BrkBias);
    EXPECT_EQ(m->StMaxCopy, file.StMax);
    EXPECT_EQ(m->mass, (file.Fuel + 334) * 4);
    EXPECT_EQ(m->EngineTemp, 185.0f);
    EXPECT_EQ(m->AmbientTemp, (i32)(293u << 16));
    EXPECT_EQ(m->gear, 0);
    EXPECT_EQ(Car()->HandBrakeFlag, 1);
}

TEST_F(ModelSetup, AMissingFileKeepsTheSetUp) {
    // The line naming the file is logged even when the file is gone, so only the values below tell
    // whether it was read.
    ASSERT_EQ(std::remove("setups/circuit.0"), 0);
    OpenModelCars(1, 1);
    EXPECT_NE(opened.find("Using setups\\circuit.0\n"), std::string::npos);
    EXPECT_EQ(Model()->FWingAng, 12287);
    EXPECT_EQ(Model()->grs[5], 388);
}

TEST_F(ModelSetup, ANetworkRaceDrivesTheExchangedSetUp) {
    NetworkRace = 1;
    editSetup = [](CarSetup *s, u16) { s->FrntWing = 0; s->RearWing = 9000; };
    OpenModelCars(1, 1);
    EXPECT_EQ(opened.find("Using"), std::string::npos);
    // No wing still leaves the model its least angle.
    EXPECT_EQ(Model()->FWingAng, 2500);
    EXPECT_EQ(Model()->RWingAng, 9000);
    EXPECT_EQ(Model()->grs[5], 388);
    NetworkRace = 0;
}

TEST_F(ModelSetup, TheGearboxIsThePlayersNotTheFiles) {
    for (i16 fileAuto : {0, 1})
        for (u16 automatic : {0, 1}) {
            // Both file values meet both choices of the player, so in two of the four passes they
            // disagree and the model must side with the player.
            CarSetup file = GeneratedCircuitSetup();
            file.AutoGear = fileAuto;
            ASSERT_EQ(WriteCarSetup("setups\\circuit.0", &file), 0);
            OpenModelCars(1, automatic);
            EXPECT_EQ(Model()->AutoGear, automatic) << fileAuto;
            EXPECT_EQ(Model()->gr_sel, 0);
            EXPECT_EQ(Car()->HandBrakeFlag, 1);
            // The shift resolution's copy each frame keeps it.
            Drive(4095, 0, 0);
            Car()->UpGearFlag = 1;
            Steps(50);
            EXPECT_EQ(Model()->AutoGear, automatic);
        }
}

TEST_F(ModelSetup, ForeignSetUpValuesAreClampedAndReported) {
    NetworkRace = 1;
    GameConfig.RFlagFuelConsumption = 1;
    GameConfig.TyreWear = 1;
    // Bounds are tried just outside as well as far out. Fuel 512 becomes 511, and -334, which
    // would give a mass of (-334 + 334) * 4 = 0, becomes 0.
    struct Case {
        const char *field;
        i32 value, want;
    } cases[] = {
        {"Fuel", 600, 511},   {"Fuel", 512, 511},         {"Fuel", -334, 0},        {"Fuel", -400, 0},
        {"TGrade", 9, 3},     {"TGrade", 255, 3},         {"FinalDrive", 10, 9},    {"FinalDrive", -1, 0},
        {"BrkBias", 20000, 16384}, {"BrkBias", -1, 0},
    };
    // The lambda below captures nothing, so it reaches the current case through a static.
    static const Case *current;
    for (const Case &k : cases) {
        current = &k;
        editSetup = [](CarSetup *s, u16) {
            if (!strcmp(current->field, "Fuel")) s->Fuel = (i16)current->value;
            if (!strcmp(current->field, "TGrade")) s->TGrade[2] = (u8)current->value;
            if (!strcmp(current->field, "FinalDrive")) s->FinalDrive = (i16)current->value;
            if (!strcmp(current->field, "BrkBias")) s->BrkBias = (i16)current->value;
        };
        OpenModelCars(1, 1);
        char line[64];
        // The report carries the value as it came in, 600 and not 511, while the set-up read back
        // below holds the clamped one.
        snprintf(line, sizeof line, "Bad car set-up value %s %d\n", k.field, k.value);
        EXPECT_NE(opened.find(line), std::string::npos) << opened;
        const CarSetup *s = Setup();
        const i32 got = !strcmp(k.field, "Fuel")     ? s->Fuel
                        : !strcmp(k.field, "TGrade") ? s->TGrade[2]
                        : !strcmp(k.field, "FinalDrive") ? s->FinalDrive
                                                         : s->BrkBias;
        EXPECT_EQ(got, k.want) << k.field << " " << k.value;
        // The mass with no fuel is (0 + 334) * 4 = 1336, the least a clamped set-up can give.
        EXPECT_GE(Model()->mass, 1336);
        EXPECT_GE(Model()->RemFuel, 0);
        Drive(4095, 0, 0);
        Steps(20);
        EXPECT_GE(Model()->mass, 1336);
    }
    // An in-range set-up goes through untouched and unreported.
    editSetup = nullptr;
    OpenModelCars(1, 1);
    CarSetup defaults;
    // memcmp also compares padding, so the bytes are zeroed before the defaults are filled in.
    memset(&defaults, 0, sizeof defaults);
    SetDefaultCarSetup(&defaults);
    // Taking xp and zp from the live set-up leaves them out of the comparison.
    defaults.xp = Setup()->xp;
    defaults.zp = Setup()->zp;
    EXPECT_EQ(memcmp(Setup(), &defaults, sizeof defaults), 0);
    EXPECT_EQ(opened.find("Bad car"), std::string::npos);
    NetworkRace = 0;
}

TEST_F(ModelSetup, EachCarSteersByItsOwnGripTable) {
    NetworkRace = 1;
    editSetup = [](CarSetup *s, u16 car) { s->Fuel = car ? 500 : 0; };
    OpenModelCars(2, 1);
    const i32 *a = CarGripTable(0), *b = CarGripTable(1);
    ASSERT_NE(a, b);
    EXPECT_NE(memcmp(a, b, GRIP_TABLE_BYTES), 0);
    for (u16 car : {0, 1}) {
        const i32 *t = CarGripTable(car);
        const SteerEntry *steer = CarSteerTable(car);
        const i32 mass = (Setup(car)->Fuel + 334) * 4;
        // Car 0 has mass 1336 and car 1 (500 + 334) * 4 = 3336. Both divide by 4 exactly, so the
        // sine term is scaled by 334 and 834.
        EXPECT_EQ(t[10 * GRIP_COLUMNS + 100], ((FineSin(steer[2048 + 1000].angle) * 570) >> 16) * mass / 4);
        for (u32 r = 0; r < GRIP_ROWS; ++r) {
            EXPECT_EQ(t[r * GRIP_COLUMNS], 0) << r;
            for (u32 c = 1; c < GRIP_USED_COLUMNS && r + 1 < GRIP_ROWS; ++c)
                ASSERT_GE(t[(r + 1) * GRIP_COLUMNS + c], t[r * GRIP_COLUMNS + c]) << r << " " << c;
        }
        // Equal rows would pass the check above, so one column must really grow.
        EXPECT_GT(t[199 * GRIP_COLUMNS + 204], t[1 * GRIP_COLUMNS + 204]);
    }
    NetworkRace = 0;
}

TEST_F(ModelSetup, TheSteeringTableFollowsTheLock) {
    NetworkRace = 1;
    for (i16 lock : {1840, 1000, 3000, -500}) {
        static i16 current;
        current = lock;
        editSetup = [](CarSetup *s, u16) { s->StMax = current; };
        OpenModelCars(1, 1);
        const SteerEntry *t = CarSteerTable(0);
        for (i32 i = 0; i < 4096; i += 5) {
            // Entry 2048 is straight ahead and the cast cuts toward zero: with lock 1000, entry 0
            // is -1000 and entry 4095 is 999.5 cut to 999. A negative lock mirrors the table.
            const double a = (double)lock * (i - 2048) / 2048;
            ASSERT_EQ(t[i].angle, (i32)a) << lock << " " << i;
            // A full turn is 16384 angle units and a cosine of one is also 16384; one unit is left
            // for rounding.
            ASSERT_LE(std::abs(t[i].cosine - (i32)(std::cos(t[i].angle * 2 * M_PI / 16384) * 16384)), 1)
                << lock << " " << i;
        }
    }
    NetworkRace = 0;
}

} // namespace
