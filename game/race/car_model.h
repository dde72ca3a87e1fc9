// The handling-model record a human car owns beside its CarControl. A plain
// image: explicit pad members, no pointer (the steering table is linked
// through CarLinks), so replays copy it and the race hash reads it.
#pragma once
#include <cstddef>
#include <type_traits>
#include "engine/core/qtypes.h"

struct CurvePoint {
    i32 x, y;
};

struct CarModel {
    i16 TDirt[4];
    i16 TDirtDir;
    i16 SpinTurnFlag;
    i32 xp, yp, zp;
    i16 xv, zv;
    i16 xa, za;
    i32 ya;
    i32 SpareA;
    i16 xag, yag, zag;
    u16 Pad0;
    i32 fxv, fyv, fzv;
    i32 YVel;
    i32 YPos;
    i16 mass;
    i16 SlideVel;
    u8 SlideLatch;
    u8 SpareB[3];
    i32 ITmp[4], MTmp[4], OTmp[4];
    i16 TPres[4], STPres[4];
    i16 TGrip[4];
    i32 TWear[4];
    i16 FGrip, RGrip;
    i16 gr_sel;
    u16 gear;
    u8 TSkidFlag[4];  // the grip-loss bytes the track's effects read
    i16 RearSpinCount;
    i16 TLongGrip[4];
    i16 TLatGrip[4];
    i16 SpareC;
    i32 RemFuel;
    i16 GravelTrapFlag;
    i16 GrassLoss;
    i16 KickSteer;
    i16 KickTimer;
    // Two words the track's spray reads (nothing sets them), then four spare.
    i16 SprayFlags[2];
    i16 SpareD[4];
    u16 FrontLockCount, RearLockCount;
    u8 SkidState;
    u8 SpareE;
    i16 BumpPitch, BumpRoll, BumpPitchTarget, BumpRollTarget;
    i16 StMaxCopy;
    u16 HoldTimer;
    i16 wy;
    i16 Vw[4];
    i16 rpm;
    u16 Pad2;
    i32 old_rpm;
    float EngineTemp;
    i32 LaunchRpm;
    i16 LaunchCount;
    u8 LaunchFlag;
    u8 Pad3;
    i16 kv;
    i16 TargKv;
    i32 TTmp[4];
    i16 GearChanged;
    i16 ThrottleTimer;
    u16 AutoGear;
    i16 geoi[4];
    i16 geok[4];
    i16 SpareF;
    i32 fxa, fya, fza;
    i32 YAcc;
    i16 CarIAcc, CarKAcc;
    CurvePoint TyrFkTbl[6];
    CurvePoint TyrFiTbl[6];
    i16 InflPres[4];
    i32 TWorn[4];
    i16 TWearRteSlow[4];
    i16 TWearRteFast[4];
    float TyreDist;
    u8 TGrade[4];
    CurvePoint BrkTbl[4];
    i16 BrkBias;
    i16 rpm_chg_up, rpm_chg_dn;
    i16 SpareG;
    i32 grs[6];
    i16 GrChgUpSpds[6], GrChgDnSpds[6];
    i32 RadiatorDamage;
    i16 SteerDamage;
    u16 Pad4;
    i32 SpareH;
    i16 SpareI;
    i16 FaringDamage;
    i16 SpareJ;
    u16 Pad5;
    i32 cd;
    i16 FWingAng, RWingAng;
    i32 FWingCd, FWingCl, RWingCd, RWingCl;
    i16 SusStf[4];
    i32 FuelCon;
    i32 DispXAng, DispYAng, DispZAng;
    i16 SteerSkewFlag, SteeringAssistFlag, BrakeAssistFlag;
    u16 Silent;       // non-zero: the engine sounds without its throttle layer
    i32 AmbientTemp;  // Kelvin 16.16
    u8 Reserved[4];
    u32 Owner;        // the car number; a replay refresh copies every byte before it
};
// Refreshes copy the model up to Owner.
constexpr u32 CAR_MODEL_REFRESH_BYTES = 648;
static_assert(sizeof(CarModel) == 652);
static_assert(std::has_unique_object_representations_v<CurvePoint>);
// Floats leave has_unique_object_representations false: their places are
// pinned instead, with those of the words around them.
static_assert(offsetof(CarModel, RemFuel) == 196);
static_assert(offsetof(CarModel, EngineTemp) == 256);
static_assert(offsetof(CarModel, AutoGear) == 292);
static_assert(offsetof(CarModel, TyreDist) == 468);
static_assert(offsetof(CarModel, TGrade) == 472);
static_assert(offsetof(CarModel, SteerSkewFlag) == 632);
static_assert(offsetof(CarModel, Silent) == 638);
static_assert(offsetof(CarModel, AmbientTemp) == 640);
static_assert(offsetof(CarModel, Owner) == CAR_MODEL_REFRESH_BYTES);
