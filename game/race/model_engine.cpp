// The handling model's drive train: gear ratios and changes, engine speed,
// clutch slip, torque, engine temperature, fuel and the jump-start check.
#include <cstring>
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_files.h"
#include "game/race/model_math.h"
#include "game/race/model_work.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"

namespace {

// Teeth are paired by column: gear n uses GEAR_DRIVEN[n] with GEAR_DRIVING[n]. The index is the
// 0-based gr_sel, so first gear is 0. ALTERNATE_STEP is how much one unit of the alternate setting
// lowers that gear's ratio.
constexpr i32 GEAR_DRIVEN[6] = {16, 18, 20, 24, 23, 24};
constexpr i32 GEAR_DRIVING[6] = {37, 34, 32, 34, 30, 29};
constexpr i32 FINAL_DRIVEN[10] = {19, 19, 18, 18, 18, 18, 17, 17, 17, 16};
constexpr i32 FINAL_DRIVING[10] = {38, 40, 41, 42, 43, 44, 42, 43, 44, 43};
constexpr i32 ALTERNATE_STEP[6] = {10, 8, 6, 4, 2, 1};

// Flips the setting, since the tables run the other way: 0 picks row 9 (16/43) and 9 picks row 0
// (19/38). Out-of-range settings land on the nearest end.
i32 FinalRow(i32 finalDrive) { return 9 - ClampInt(finalDrive, 0, 9); }

bool GearKeyHeld(const CarControl *c) { return c->UpGearFlag || c->DnGearFlag; }

// The gear word as a signed number: reverse is -1.
i32 GearOf(const CarModel *m) { return (i16)m->gear; }

// One curve point spans 130 rpm: 6500 gives index 50, and 13000 gives 100, which is clamped to 99.
i32 TorqueAt(i32 e) {
    i32 index = (i32)((i64)e * 100 / 13000);
    return TorqueCurve[ClampInt(index, 0, 99)];
}

bool RearSkids(const CarModel *m) { return m->TSkidFlag[2] || m->TSkidFlag[3]; }

} // namespace

// Engine speed is this ratio times road speed, shifted right by 8. Gear 0 with finalDrive 9 and
// alternate 0 gives x of about 188.2 and a ratio of 552. A gear outside 0 to 5 keeps x at 1.0 and
// ends at the 32767 cap.
i16 CalcGearRatio(i32 gear, i32 finalDrive, i32 alternate) {
    double x = 1.0;
    i32 step = 0;
    if (gear >= 0 && gear <= 5) {
        const i32 row = FinalRow(finalDrive);
        x = (double)FINAL_DRIVEN[row] * GEAR_DRIVEN[gear] * 870.58 /
            ((double)FINAL_DRIVING[row] * GEAR_DRIVING[gear]);
        step = ALTERNATE_STEP[gear];
    }
    const i64 ratio = (i64)TruncDouble(104025.0 / x) - (i64)step * alternate;
    // The lower bound of 1 lets CalcGearTopSpeed divide by the result.
    return (i16)ClampInt(ratio, 1, 32767);
}

i32 FinalDriveRatioX1000(i32 index) {
    const i32 row = FinalRow(index);
    return FINAL_DRIVEN[row] * 1000 / FINAL_DRIVING[row];
}

i32 CalcGearTopSpeed(i32 gear, i32 finalDrive, i32 alternate) {
    const i32 ratio = CalcGearRatio(gear, finalDrive, alternate);
    return TruncDouble(94900.0 / ratio * (250.0 / 9.0) * 1.6103059581320451 * 0.6);
}

// The constants are 12250 * 256 and 1920000 = 7500 * 256, so the automatic box shifts up at 12250
// rpm and down at 7500 rpm. A ratio of 552 gives speeds of 5681 and 3478.
void CalcGearChangeSpeeds(CarModel *m) {
    for (u32 i = 0; i < 6; ++i) {
        const i32 r = m->grs[i] < 1 ? 1 : m->grs[i];
        m->GrChgUpSpds[i] = (i16)ClampInt(3136000 / r, -32768, 32767);
        m->GrChgDnSpds[i] = (i16)ClampInt(1920000 / r, -32768, 32767);
    }
    // Keeps the downshift speed at least 570 below the upshift speed of the gear beneath, or the
    // automatic box would hunt between the two. Ratios 552 and 350 give 5681 and 5485, so the
    // second is lowered to 5111.
    for (u32 i = 1; i < 6; ++i)
        if (m->GrChgUpSpds[i - 1] - m->GrChgDnSpds[i] < 570)
            m->GrChgDnSpds[i] = (i16)(m->GrChgUpSpds[i - 1] - 570);
}

void EngineRpmFromWheels(CarModel *m) {
    const i32 s = m->Vw[2] + m->Vw[3];
    const i32 sel = ClampInt(m->gr_sel, 0, 5);
    if (s >= 2)
        m->rpm = (i16)ClampInt(((i64)m->grs[sel] * (s / 2)) >> 8, 0, 16384);
    else
        m->rpm = 0;
    // Must come last, because backward-turning wheels have just set rpm to 0. A mean wheel speed
    // of -1000 gives 4296 + 3000 = 7296.
    if (m->gear == GEAR_REVERSE)
        m->rpm = (i16)ClampInt(AbsI32((s / 2) * 275 / 64) + 3000, 0, 16384);
}

// Works on a signed gear from -1 to 6: key requests first, then the automatic box, then the
// handbrake rules, whose order matters. forward is compared with the speeds from
// CalcGearChangeSpeeds, and stepTicks runs down the downshift delay.
void GearChangeStep(CarControl *c, CarModel *m, i32 forward, i32 throttle, i32 stepTicks) {
    const i32 oldSel = m->gr_sel;
    i32 g = GearOf(m);
    bool up = false, down = false;
    // With both keys down the throttle picks the direction: in a forward gear 3001 or more means
    // up, in neutral 101 or more does, and reverse can only go up.
    if (c->UpGearFlag && c->DnGearFlag) {
        up = (throttle >= 3001 && g > 0) || (throttle >= 101 && g == 0) || g < 0;
        down = (throttle <= 3000 && g > 0) || (throttle <= 100 && g == 0);
    } else {
        up = c->UpGearFlag != 0;
        down = c->DnGearFlag != 0;
    }
    if (up) {
        if (g < 0) {
            g = 0;
            c->HandBrakeFlag = 1;
        } else if (!m->AutoGear || g == 0) {
            // Asking for more than sixth gear changes nothing but starts a throttle cut, which
            // EngineFaults applies.
            if (g < 6)
                ++g;
            else if (!m->ThrottleTimer)
                m->ThrottleTimer = 20;
        }
    } else if (down) {
        // Below speed 446 a down request goes straight to neutral from any forward gear, and from
        // neutral to reverse. At higher speed only the manual box reacts, one gear at a time, and
        // refuses at 14000 rpm or more unless in first.
        if (g >= 0 && c->speed < 446) {
            if (g > 0) {
                g = 0;
                c->HandBrakeFlag = 1;
            } else {
                g = -1;
                c->HandBrakeFlag = 0;
            }
        } else if (!m->AutoGear && g > 0 && (m->rpm < 14000 || g == 1)) {
            --g;
        }
    }
    // sel still belongs to the gear held on entry. GearChanged delays only further downshifts; an
    // upshift is never held back by it.
    if (m->AutoGear && g >= 0) {
        const i32 sel = ClampInt(m->gr_sel, 0, 5);
        if (forward > m->GrChgUpSpds[sel] && g < 6) {
            ++g;
        } else if (forward < m->GrChgDnSpds[sel] && g >= 2 && !m->GearChanged) {
            --g;
            m->GearChanged = 10;
        }
    }
    m->gear = (u16)g;
    // Reverse, neutral and first share ratio 0; sixth gear uses ratio 5.
    m->gr_sel = (i16)(g > 1 ? g - 1 : 0);
    c->ReverseFlag = g < 0;
    if (g > 0 && !GearKeyHeld(c)) c->HandBrakeFlag = 0;
    m->GearChanged = (i16)(m->GearChanged > stepTicks ? m->GearChanged - stepTicks : 0);
    if (m->gr_sel != oldSel) m->ThrottleTimer = 3;
    // Runs after the release above and overrides it when the car is nearly still. A pending
    // launch, with LaunchCount set by CalcEngineTorque, is what lets the car pull away.
    if (AbsI32(forward) < 57 && g >= 0 && !m->LaunchCount) c->HandBrakeFlag = 1;
}

// Runs a gear step with zero ticks, so a pending downshift delay is not used up. Zero speed can
// still drop the automatic box a gear and put the handbrake on.
void ApplyGearMode(u16 car) {
    CarControl *c = CarTable[car];
    CarModel *m = CarLinks[car].model;
    if (!c || !m) return;
    m->AutoGear = c->AutoGearFlag;
    GearChangeStep(c, m, 0, 0, 0);
}

void JumpStartCheck(CarControl *c, CarModel *m) {
    if (RaceStarted) return;
    // With penalties switched off the car is held on the handbrake instead, so the movement test
    // below cannot fire.
    if (GameConfig.NoPenaltyForJumpStarts[0] && !c->HandBrakeFlag) {
        c->HandBrakeFlag = 1;
        m->old_rpm = 0;
        m->LaunchRpm = 0;
    }
    if (AbsI32(MW.forward) > 57 && !c->HandBrakeFlag) {
        c->PenaltyBits &= 1;
        // Bit 0 stays set after the first offence, so moving on before the start does not add a
        // second penalty.
        if (!c->PenaltyBits) {
            c->PenaltyBits |= 1;
            // A draw of 0 gives 1000 and a draw of 14 gives 2400.
            c->StopGoServeTime = (i16)(((i32)Random(15) + 5) * 100 + 500);
            c->PitPenaltyTimer += 1000;
            StartPenaltyCountdown(c->CarIndex);
        }
    }
}

// Returns signed drive torque and leaves the new engine speed in old_rpm, even on the paths past
// the gravel check that return 0, so the engine can rev while the wheels get nothing. Each call
// also advances the launch state by one count.
i32 CalcEngineTorque(i32 forward, i32 throttle, CarModel *m, CarControl *c) {
    if (m->GravelTrapFlag) return 0;
    const bool held = GearKeyHeld(c);
    const bool shiftHeld = c->ShiftHold >= 2 && !m->AutoGear;
    if (m->gear == GEAR_REVERSE) {
        const i32 s = forward < 0 ? forward : 0;
        const i32 e = AbsI32((s * 1100) >> 8) + 2000;
        m->old_rpm = e;
        const i64 torque = (i64)throttle * TorqueAt(e) * 380 / 4095;
        if (shiftHeld || c->HandBrakeFlag || !throttle) return 0;
        return -ClampI32(torque < 0 ? -torque : torque);
    }
    const i32 g = GearOf(m);
    const i32 sel = ClampInt(m->gr_sel, 0, 5);
    const i32 w = (i32)((((i64)(forward > 0 ? forward : 0) * m->grs[sel]) >> 8) > 16384
                            ? 16384
                            : (((i64)(forward > 0 ? forward : 0) * m->grs[sel]) >> 8));
    // Engine speed follows the road speed by at most 200 rpm per call, which smooths gear changes.
    i32 e = ClampInt(w, m->old_rpm - 200, m->old_rpm + 200);
    const bool coupled = MW.surface[2] != SURF_NONE && MW.surface[3] != SURF_NONE &&
                         !m->TSkidFlag[2] && !m->TSkidFlag[3] && g > 0 &&
                         (c->ShiftHold < 2 || m->AutoGear) && !c->HandBrakeFlag;
    // Without a link to the road the throttle alone moves the revs: 4095 adds 309 per call, 1000
    // holds them and 0 takes off 100.
    if (!coupled) e = ClampInt((i64)m->old_rpm + (throttle - 1000) / 10, 2000, 20000);
    if ((m->AutoGear && c->HandBrakeFlag) || (!m->AutoGear && g == 1 && held && forward < 1710)) {
        m->LaunchCount = 45;
        m->LaunchRpm = e < 13000 ? e : 13000;
        m->LaunchFlag = 1;
    } else if (m->LaunchCount >= 1 && g >= 1) {
        // Fades from the launch revs to the road-speed revs as the count falls. At 45, with
        // LaunchRpm 12000 and e 4000, the result is (15 * 4000 + 45 * 12000) / 60 = 10000.
        e = (i32)(((i64)(60 - m->LaunchCount) * e + (i64)m->LaunchRpm * m->LaunchCount) / 60);
        if (throttle > 2000)
            m->LaunchRpm -= RearSkids(m) ? 100 : 20;
        else
            m->LaunchRpm -= (4096 - throttle) / 50 + 20;
        --m->LaunchCount;
        if (m->LaunchRpm < 1000) m->LaunchRpm = m->LaunchCount = 0;
    } else {
        m->LaunchCount = 0;
    }
    if (g != 1)
        m->LaunchFlag = 0;
    else if (throttle > 500 && !m->LaunchFlag && e < 8001)
        e = 8000;
    const i32 limit = g > 0 && (c->ShiftHold < 2 || m->AutoGear) ? 13000 : 15000;
    if (e > limit) e = limit;
    m->old_rpm = e;
    // Off the throttle while rolling forward, the input is inverted, so throttle 0 gives 4095. The
    // result is later halved and negated as engine braking.
    const bool braking = throttle <= 499 && forward >= 1;
    const i32 input = braking ? 4095 - throttle : throttle;
    i64 torque = (i64)TorqueAt(e) * input * GlobalInfo.EngineTorque * 25 / 4095;
    torque = torque * m->grs[sel] / 1200;
    // Torque is trimmed early in a launch: a count of 45 gives 0.8125, and 0 gives the full 1.0.
    const double launch = 0.75 + 0.25 * (60 - m->LaunchCount) / 60.0;
    const double scaled = (double)torque * launch;
    i32 t = TruncDouble(scaled);
    if (shiftHeld || c->HandBrakeFlag || g == 0 || (held && !m->AutoGear && g == 1)) return 0;
    if (braking) return -AbsI32(t / 2);
    if (!throttle) return 0;
    return AbsI32(t);
}

void EngineSubStep(CarControl *c, CarModel *m) {
    // Comes first because it updates old_rpm, which the heating below reads.
    MW.torque = CalcEngineTorque(MW.forward, MW.throttle, m, c);
    if (GameConfig.RFlagEngineTemperature) {
        if (m->old_rpm > 12500)
            m->EngineTemp += 0.004f;
        else if (m->old_rpm > 12000)
            m->EngineTemp += 0.002f;
        else
            m->EngineTemp -= 0.001f;
        // More damage lowers the heating threshold and raises the rate: 3000 starts above 11000
        // rpm and adds 0.03 per sub-step.
        if (GameConfig.RFlagDamageRadiator && m->RadiatorDamage > 1000 &&
            m->old_rpm > 14000 - m->RadiatorDamage)
            m->EngineTemp += (float)(m->RadiatorDamage * 0.00001);
    }
    // NaN fails both tests and lands on the lower bound.
    if (!(m->EngineTemp >= 180.0f)) m->EngineTemp = 180.0f;
    if (m->EngineTemp > 200.0f) m->EngineTemp = 200.0f;
}

// Cuts MW.throttle for a running misfire, then may start a new one. A misfire started here is felt
// from the next call, as the cap has already been applied.
void EngineFaults(CarControl *c, CarModel *m) {
    if (m->ThrottleTimer > 0) {
        if (MW.throttle > 409) MW.throttle = 409;
        m->ThrottleTimer = (i16)(m->ThrottleTimer > MW.subSteps ? m->ThrottleTimer - MW.subSteps : 0);
    }
    if (GameConfig.RFlagFuelConsumption) {
        if (m->RemFuel < 1) MW.throttle = 0;
        // The sum must be beaten by the draw, so less fuel makes a misfire likelier.
        if (m->RemFuel > 0 && m->RemFuel < 0x800000 && !m->ThrottleTimer &&
            (i64)Random(0xC00000) > (i64)m->RemFuel + 0x800000)
            m->ThrottleTimer = (i16)(Random(20) + 2);
    }
    if (GameConfig.RFlagEngineTemperature) {
        // The chance grows with heat: at 195 degrees the draw must be 500 or less, at 190 it must
        // be 0.
        if (!m->ThrottleTimer && m->EngineTemp >= 190.0f &&
            (double)(m->EngineTemp - 190.0f) * 100.0 >= (double)Random(1000))
            m->ThrottleTimer = (i16)(Random(20) + 2);
        if (m->EngineTemp >= 190.0f && c->speed == 0 && !(c->Flags2 & CF2_OUT_OF_RACE) &&
            GameConfig.RFlagDamageRadiator && m->RadiatorDamage >= 3001)
            ShowMessage(c->CarIndex, GameText(TEXT_ENGINE_OVERHEATING), 10);
    }
}

void FuelSubStep(CarControl *c, CarModel *m) {
    m->FuelCon = (MW.throttle + 500) * (m->rpm + 1200) / 10000;
    if (GameConfig.RFlagFuelConsumption) {
        // Warns only on the sub-step that empties the tank, since RemFuel is 0 afterwards.
        if (m->RemFuel && m->FuelCon >= m->RemFuel) ShowFuelWarning(c->CarIndex);
        m->RemFuel = m->RemFuel - m->FuelCon < 0 ? 0 : m->RemFuel - m->FuelCon;
    }
    // Each 0x100000 of fuel adds one unit of mass, so 100 of them give 1436.
    m->mass = (i16)((m->RemFuel >> 20) + 1336);
}
