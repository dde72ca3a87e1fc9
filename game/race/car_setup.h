// Car set-ups: the 92-byte record a player edits, its "Gears" field table, the
// default set-up and the set-up files.
#pragma once
#include <type_traits>
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

struct CarSetup {
    i32 Gears[6];
    i32 xp, yp, zp;
    i16 yag;
    i16 FrntWing, RearWing;
    u8 TGrade[4];
    i16 TPres[4];
    i16 StMax;
    i16 StSkew;
    i16 rpm_chg_up, rpm_chg_dn;
    i16 Fuel;
    i16 BrkBias;
    i16 SusStf[4];
    i16 AutoGear;
    i16 FinalDrive;
    i16 GearAlternate[6];
    u8 Undescribed[2];  // no row names them; copies carry them
};
static_assert(sizeof(CarSetup) == 92);
static_assert(std::has_unique_object_representations_v<CarSetup>);

constexpr u32 CAR_SETUP_ROWS = 19;
extern const FieldRow CarSetupFields[CAR_SETUP_ROWS + 1];

// Switch S: the handling variant, which gives the default set-up other wings.
extern i16 HandlingSwitch;

// The defaults of every field but the position, heading and AutoGear.
void SetDefaultCarSetup(CarSetup *setup);
// The whole record, the undescribed bytes included.
void CopyCarSetup(const CarSetup *source, CarSetup *destination);
// Holds the fields the handling model indexes tables with inside those tables,
// reporting each one out of range ("Bad car set-up value %s %d\n").
void ClampCarSetup(CarSetup *setup);
// Through the structure-file reader and writer: 0 / 255 and 0 / -1.
u8 ReadCarSetup(const char *fileName, CarSetup *setup);
i16 WriteCarSetup(const char *fileName, const CarSetup *setup);
