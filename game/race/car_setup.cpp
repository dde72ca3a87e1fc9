// Car set-ups: the field table, the defaults, copies and the set-up files.
#include "game/race/car_setup.h"
#include <cstring>
#include "game/shell/record_layout.h"

// Describes the set-up record once as a list of name, element size and count, and expands that
// list into both the field table and the member places it is checked against. The text reader and
// writer walk the same table, so a field missing from the list would be neither loaded nor saved.
// The defaults and the whole-record copy work on the struct directly.
#define CAR_SETUP_LIST(X) \
    X(Gears, 4, 6) \
    X(xp, 4, 1) \
    X(yp, 4, 1) \
    X(zp, 4, 1) \
    X(yag, 2, 1) \
    X(FrntWing, 2, 1) \
    X(RearWing, 2, 1) \
    X(TGrade, 1, 4) \
    X(TPres, 2, 4) \
    X(StMax, 2, 1) \
    X(StSkew, 2, 1) \
    X(rpm_chg_up, 2, 1) \
    X(rpm_chg_dn, 2, 1) \
    X(Fuel, 2, 1) \
    X(BrkBias, 2, 1) \
    X(SusStf, 2, 4) \
    X(AutoGear, 2, 1) \
    X(FinalDrive, 2, 1) \
    X(GearAlternate, 2, 6)

constexpr FieldRow CarSetupFields[CAR_SETUP_ROWS + 1] = {
    CAR_SETUP_LIST(QEN_FIELD_ROW) FieldRow{"End", 0, 0}};

#define CAR_SETUP_PLACE(name, size, count) QEN_MEMBER_PLACE(CarSetup, name)
namespace {
constexpr MemberPlace CAR_SETUP_PLACES[] = {CAR_SETUP_LIST(CAR_SETUP_PLACE)};
} // namespace
// A member reordered or resized in the struct without its row stops the build here.
static_assert(RowsMatchMembers(CarSetupFields, CAR_SETUP_PLACES));
// The rows cover 90 of the 92 bytes; the last two are the undescribed ones.
static_assert(DescribedBytes(CarSetupFields) == 90);

i16 HandlingSwitch = 0;

void SetDefaultCarSetup(CarSetup *setup) {
    static const i32 gears[6] = {626, 480, 396, 351, 317, 292};
    memcpy(setup->Gears, gears, sizeof gears);
    if (HandlingSwitch) {
        setup->FrntWing = 16219;
        setup->RearWing = 11468;
    } else {
        setup->FrntWing = setup->RearWing = 12287;
    }
    for (u32 w = 0; w < 4; ++w) {
        setup->TGrade[w] = 1;
        setup->TPres[w] = 20;
        setup->SusStf[w] = 0;
    }
    setup->StMax = 1840;
    setup->StSkew = 2;
    setup->rpm_chg_up = 12250;
    setup->rpm_chg_dn = 7500;
    setup->Fuel = 18;
    setup->BrkBias = 8192;
    setup->FinalDrive = 0;
    for (i16 &step : setup->GearAlternate) step = 0;
}

void CopyCarSetup(const CarSetup *source, CarSetup *destination) {
    // memmove allows source and destination to be the same record.
    memmove(destination, source, sizeof *destination);
}

u8 ReadCarSetup(const char *fileName, CarSetup *setup) {
    return ReadTextStructure(CarSetupFields, setup, fileName);
}

i16 WriteCarSetup(const char *fileName, const CarSetup *setup) {
    return WriteTextStructure(CarSetupFields, setup, fileName);
}
