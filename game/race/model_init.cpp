// The handling model's start values from a car set-up: the set-up file of
// the track, the clamps that keep a foreign set-up inside the model's
// tables, the steering and grip tables, and new tyres.
#include <cstring>
#include "engine/core/error.h"
#include "game/race/car_control.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_files.h"
#include "game/race/model_math.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"

namespace {

// Both grip tables are indexed by TGrade; grade 0 grips most.
constexpr i16 FRONT_GRIP[4] = {10000, 9900, 9800, 9700};
constexpr i16 REAR_GRIP[4] = {10000, 9950, 9900, 9850};
// The x values of the three curves must ascend, as CurveLookup expects. Each curve is odd about
// zero: halfway between -100 and 100 this one gives 0.
constexpr CurvePoint BRAKE_CURVE[4] = {{-16384, 80000}, {-100, 20000}, {100, -20000}, {16384, -80000}};
constexpr CurvePoint LATERAL_CURVE[6] = {{-16384, 51200}, {-2400, 66800}, {-400, 98000},
                                         {400, -98000},   {2400, -66800}, {16384, -51200}};
constexpr CurvePoint SECOND_CURVE[6] = {{-16384, 91000}, {-1500, 84000}, {-300, 78000},
                                        {300, -78000},   {1500, -84000}, {16384, -91000}};
// 339 K in 16.16, which is 66 degrees Celsius by TempToKelvin.
constexpr u32 TYRE_START_KELVIN = (339u) << 16;

// The value is reported before it is replaced, so the log shows what the set-up held. The nearest
// bound is then written back into the set-up itself.
template <typename T>
void ClampField(T &field, i32 low, i32 high, const char *name) {
    if (field >= low && field <= high) return;
    Error(ERR_MINOR, EC_TABLES, "Bad car set-up value %s %d\n", name, (i32)field);
    field = (T)(field < low ? low : high);
}

} // namespace

// These limits protect later arithmetic. TGrade indexes the four-entry grip tables, and 511 is the
// largest Fuel that InitCarModel can shift left by 22 without overflowing an i32.
void ClampCarSetup(CarSetup *setup) {
    ClampField(setup->Fuel, 0, 511, "Fuel");
    for (u8 &g : setup->TGrade) ClampField(g, 0, 3, "TGrade");
    ClampField(setup->FinalDrive, 0, 9, "FinalDrive");
    ClampField(setup->BrkBias, 0, 16384, "BrkBias");
}

SteerEntry *CarSteerTable(u16 car) {
    return car < MAX_CARS ? (SteerEntry *)CarLinks[car].steerTable : nullptr;
}

i32 *CarGripTable(u16 car) { return car < MAX_CARS ? CarLinks[car].gripTable : nullptr; }

// Works from m->TGrade, which must be filled first. With tyre wear off it overwrites all the
// grades with 3, so the grips become 9700 in front and 9850 at the rear. Wheels 0 and 1 are the
// front pair.
void ResetTyres(CarModel *m) {
    m->TyreDist = 20.0f;
    if (!GameConfig.TyreWear)
        for (u8 &g : m->TGrade) g = 3;
    for (u32 w = 0; w < 4; ++w) {
        m->TSkidFlag[w] = 0;
        m->ITmp[w] = m->MTmp[w] = m->OTmp[w] = (i32)TYRE_START_KELVIN;
        // The grade is limited only for the lookup; the model's own TGrade keeps its value.
        const u32 g = m->TGrade[w] <= 3 ? m->TGrade[w] : 3;
        m->TGrip[w] = w < 2 ? FRONT_GRIP[g] : REAR_GRIP[g];
        m->TWear[w] = m->TWorn[w] = 0;
        m->TWearRteSlow[w] = 0;
        m->TDirt[w] = 0;
    }
    m->FGrip = (i16)((m->TGrip[0] + m->TGrip[1]) / 2);
    m->RGrip = (i16)((m->TGrip[2] + m->TGrip[3]) / 2);
    m->TDirtDir = m->SpinTurnFlag = 0;
    m->GearChanged = m->ThrottleTimer = 0;
}

// Entry i holds the wheel angle for steering input i - 2048, so entry 2048 is straight ahead. With
// StMax 1000, entry 3072 holds 500. Owner must be valid, because it finds the table; without a
// table only StMaxCopy is set.
void BuildSteerTable(CarModel *m, const CarSetup *setup) {
    m->StMaxCopy = setup->StMax;
    SteerEntry *table = CarSteerTable((u16)m->Owner);
    if (!table) return;
    for (i32 i = 0; i < 4096; ++i) {
        // The float formula's truncation, exactly, in integers.
        const i32 a = (i32)((i64)setup->StMax * (i - 2048) / 2048);
        table[i].angle = (i16)a;
        // A quarter of the 16.16 cosine, so 1.0 is stored as 16384 and fits an i16.
        table[i].cosine = (i16)ClampInt(FineCos(a) / 4, -32768, 32767);
    }
}

// Row r stands for a speed of 57 * r and column c for a steering input of 10 * c; an entry is sine
// times speed times a quarter of the mass. It needs the steering table and m->mass, so both must
// be ready first.
void BuildGripTable(CarModel *m) {
    i32 *grip = CarGripTable((u16)m->Owner);
    const SteerEntry *steer = CarSteerTable((u16)m->Owner);
    if (!grip || !steer) return;
    for (u32 r = 0; r < GRIP_ROWS; ++r) {
        const i64 v = 57 * (i64)r;
        i32 *row = grip + r * GRIP_COLUMNS;
        for (u32 c = 0; c < GRIP_COLUMNS; ++c) {
            if (c >= GRIP_USED_COLUMNS) {
                row[c] = 0;
                continue;
            }
            // The used columns may not go past 205, or this index leaves the 4096 steering
            // entries.
            const i32 angle = steer[2048 + 10 * c].angle;
            row[c] = ClampI32(((FineSin(angle) * v) >> 16) * m->mass / 4);
        }
    }
}

// Fills the model in dependency order, since later steps read what earlier ones wrote. The
// caller's setup is changed too: outside a network race the track's file is read into it, and its
// values are clamped in place.
void InitCarModel(CarModel *m, CarSetup *setup) {
    const u16 car = (u16)m->Owner;
    // Each machine of a network race drives the set-ups exchanged before it.
    if (!NetworkRace) {
        char name[300];
        snprintf(name, sizeof name, "setups%c%s.0", '\\', TrackFileName());
        Printf("Using %s\n", name);
        ReadCarSetup(name, setup);
    }
    char torque[256];
    ModelFileName(torque, "torque.raw");
    LoadRawSample(TorqueCurve, torque);

    // Done after the file is read, so set-ups from the file and from the network both pass through
    // the limits before use.
    ClampCarSetup(setup);

    // Owner is carried over the clearing because the steering and grip tables are found through
    // it.
    const u32 owner = m->Owner;
    memset(m, 0, sizeof *m);
    m->Owner = owner;
    m->gear = 0;
    m->EngineTemp = 185.0f;
    constexpr i16 GEOI[4] = {-101, 101, -101, 101}, GEOK[4] = {133, 133, -133, -133};
    for (u32 w = 0; w < 4; ++w) {
        m->geoi[w] = GEOI[w];
        m->geok[w] = GEOK[w];
    }
    m->xp = setup->xp;
    m->yp = setup->yp;
    m->zp = setup->zp;
    m->yag = (i16)(setup->yag & 0xFFF);
    // The heading with ten more bits of fraction, the form StepCarModel keeps it in.
    m->YPos = (i32)((u32)m->yag * 1024);
    memcpy(m->BrkTbl, BRAKE_CURVE, sizeof BRAKE_CURVE);
    memcpy(m->TyrFkTbl, LATERAL_CURVE, sizeof LATERAL_CURVE);
    memcpy(m->TyrFiTbl, SECOND_CURVE, sizeof SECOND_CURVE);
    m->BrkBias = setup->BrkBias;
    m->cd = 7800;
    m->FWingCd = m->RWingCd = 5000;
    m->FWingCl = m->RWingCl = 30000;
    // Fuel 100 gives 1736. The clamped maximum of 511 gives 3380, well inside the i16.
    m->mass = (i16)((setup->Fuel + 334) * 4);
    m->RemFuel = GameConfig.RFlagFuelConsumption ? (i32)setup->Fuel << 22 : 1;
    for (i32 i = 0; i < 6; ++i) m->grs[i] = CalcGearRatio(i, setup->FinalDrive, setup->GearAlternate[i]);
    // Called once all six ratios are set. The set-up's change revs are written after it, so they
    // are the ones that stand.
    CalcGearChangeSpeeds(m);
    m->rpm_chg_up = setup->rpm_chg_up;
    m->rpm_chg_dn = setup->rpm_chg_dn;
    BuildSteerTable(m, setup);
    m->FWingAng = setup->FrntWing > 2500 ? setup->FrntWing : 2500;
    m->RWingAng = setup->RearWing > 2500 ? setup->RearWing : 2500;
    // The grades must be in the model before ResetTyres turns them into grip.
    memcpy(m->TGrade, setup->TGrade, 4);
    ResetTyres(m);
    m->AmbientTemp = (i32)TempToKelvin(20);
    m->SusStf[0] = 16384;
    m->SusStf[1] = m->SusStf[2] = m->SusStf[3] = 16383;
    m->SteerSkewFlag = m->SteeringAssistFlag = m->BrakeAssistFlag = 1;
    // The player's gearbox: the car's flag, never the track's file.
    m->AutoGear = car < MAX_CARS && CarTable[car] ? CarTable[car]->AutoGearFlag : (u16)(setup->AutoGear != 0);
    for (i32 &t : m->TTmp) t = (i32)TYRE_START_KELVIN;
    // Comes last because it reads the mass and the steering table built above.
    BuildGripTable(m);
}
