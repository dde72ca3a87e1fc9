// Car set-ups: the field table as the files lay it out, the defaults, copies
// and the text files.
#include <cstring>
#include <gtest/gtest.h>
#include "game/race/car_setup.h"
#include "game/shell/structure_file.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Checks the car set-up record against CarSetupFields, the table that gives each named field its
// place, and against the functions that fill, copy, write and read it. The tests fill a record
// with a known pattern first, so that a field left alone can be told from one that was set. Text
// files carry only what the table names, while a copy carries the whole record.
class SetupTest : public RaceTest {};

TEST_F(SetupTest, TheGearsTablePlacesEveryField) {
    struct Row {
        const char *name;
        i16 size, count;
        i32 offset;
    };
    // Each offset is the one before plus size times count: six gears of four bytes put xp at 24,
    // and four TPres of two bytes from 46 put StMax at 54.
    const Row rows[] = {{"Gears", 4, 6, 0},         {"xp", 4, 1, 24},
                        {"yp", 4, 1, 28},           {"zp", 4, 1, 32},
                        {"yag", 2, 1, 36},          {"FrntWing", 2, 1, 38},
                        {"RearWing", 2, 1, 40},     {"TGrade", 1, 4, 42},
                        {"TPres", 2, 4, 46},        {"StMax", 2, 1, 54},
                        {"StSkew", 2, 1, 56},       {"rpm_chg_up", 2, 1, 58},
                        {"rpm_chg_dn", 2, 1, 60},   {"Fuel", 2, 1, 62},
                        {"BrkBias", 2, 1, 64},      {"SusStf", 2, 4, 66},
                        {"AutoGear", 2, 1, 74},     {"FinalDrive", 2, 1, 76},
                        {"GearAlternate", 2, 6, 78}};
    for (const Row &r : rows) {
        // Reset for every row, so that sizes left from the row before cannot pass for an answer.
        i16 size = 0, count = 0;
        EXPECT_EQ(FindTextStructureField(CarSetupFields, r.name, &size, &count), r.offset) << r.name;
        EXPECT_EQ(size, r.size) << r.name;
        EXPECT_EQ(count, r.count) << r.name;
    }
    EXPECT_STREQ(CarSetupFields[CAR_SETUP_ROWS].name, "End");
    // The last field starts at 78 and holds six values of two bytes, which ends the described part
    // at 90.
    EXPECT_EQ(TextStructureSize(CarSetupFields), 90u);
}

TEST_F(SetupTest, DefaultsFollowTheHandlingSwitchAndLeavePlaceAndGearboxAlone) {
    for (i16 handling : {0, 1}) {
        HandlingSwitch = handling;
        CarSetup s;
        // Every byte becomes 0x5A, so an untouched field reads 0x5A5A or 0x5A5A5A5A at the end and
        // any write to it shows.
        memset(&s, 0x5A, sizeof s);
        SetDefaultCarSetup(&s);
        const i32 gears[6] = {626, 480, 396, 351, 317, 292};
        EXPECT_EQ(memcmp(s.Gears, gears, sizeof gears), 0);
        // Only the two wings depend on the switch: both are 12287 when it is off, and they part
        // when it is on.
        EXPECT_EQ(s.FrntWing, handling ? 16219 : 12287);
        EXPECT_EQ(s.RearWing, handling ? 11468 : 12287);
        for (u32 w = 0; w < 4; ++w) {
            EXPECT_EQ(s.TGrade[w], 1);
            EXPECT_EQ(s.TPres[w], 20);
            EXPECT_EQ(s.SusStf[w], 0);
        }
        EXPECT_EQ(s.StMax, 1840);
        EXPECT_EQ(s.StSkew, 2);
        EXPECT_EQ(s.rpm_chg_up, 12250);
        EXPECT_EQ(s.rpm_chg_dn, 7500);
        EXPECT_EQ(s.Fuel, 18);
        EXPECT_EQ(s.BrkBias, 8192);
        EXPECT_EQ(s.FinalDrive, 0);
        for (i16 g : s.GearAlternate) EXPECT_EQ(g, 0);
        EXPECT_EQ(s.xp, 0x5A5A5A5A);
        EXPECT_EQ(s.zp, 0x5A5A5A5A);
        EXPECT_EQ(s.yag, 0x5A5A);
        EXPECT_EQ(s.AutoGear, 0x5A5A);
    }
}

TEST_F(SetupTest, ACopyCarriesTheBytesNoRowDescribes) {
    CarSetup a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    SetDefaultCarSetup(&a);
    // No table row covers these bytes, so a copy made field by field would lose them; b starts as
    // zeros, which makes the loss visible.
    a.Undescribed[0] = 0xAB;
    a.Undescribed[1] = 0xCD;
    CopyCarSetup(&a, &b);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
}

TEST_F(SetupTest, TheTextFormReadsBackWhatWasWritten) {
    CarSetup a;
    memset(&a, 0, sizeof a);
    SetDefaultCarSetup(&a);
    // The changed values cover negative numbers, fields of one, two and four bytes, and the last
    // element of two arrays, where a wrong size or count would show.
    a.xp = -123456;
    a.yag = 4095;
    a.TGrade[3] = 3;
    a.GearAlternate[5] = -2;
    a.AutoGear = 1;
    ASSERT_EQ(WriteCarSetup("mine.0", &a), 0);
    CarSetup b;
    memset(&b, 0, sizeof b);
    ASSERT_EQ(ReadCarSetup("mine.0", &b), 0);
    // Compares the 90 bytes that the table describes, as the text form has no names for the rest.
    EXPECT_EQ(memcmp(&a, &b, 90), 0);
}

TEST_F(SetupTest, TheCircuitFileKeepsTheGearboxItDoesNotName) {
    for (i16 gear : {0, 1}) {
        CarSetup s;
        memset(&s, 0, sizeof s);
        // Set before the read and tried with both values, since a reader that cleared the record
        // or filled in a default would still match one of them.
        s.AutoGear = gear;
        ASSERT_EQ(ReadCarSetup("setups\\circuit.0", &s), 0);
        CarSetup expected = GeneratedCircuitSetup();
        expected.AutoGear = gear;
        EXPECT_EQ(memcmp(&s, &expected, sizeof s), 0) << gear;
    }
}

} // namespace
