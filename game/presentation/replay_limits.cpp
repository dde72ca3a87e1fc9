// What a replay file may put back into the loaded race. A file is bound to a
// race loaded with its settings, so a snapshot keeps what that race gave each
// car when it was opened (its kind, number and model); everything else must
// lie within what a race can hold: sections and laps of the loaded track,
// places within reach of it, controls, clocks and counts a race reaches, and
// the few words the race divides by or indexes with. Words the race only
// compares, clamps or writes again before reading are taken as they are.
#include "game/presentation/replay_limits.h"
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/skid_marks.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

namespace {

// Picks the test ValueFits applies to a value. RANGE and FINITE use the rule's own lo and hi, SAME
// compares bytes with the loaded car, and the kinds from SECTION to TRAIL take their limits from
// the loaded race, track or skid table.
enum Kind : u8 {
    // Even an untested word needs a row with this kind, because CoverOnce wants every byte of the
    // checked part named, padding included.
    ANY,      // taken as it is
    RANGE,    // lo..hi
    SAME,     // the loaded car's own
    SECTION,  // a section of the loaded track
    WORLD,    // a coordinate within reach of the loaded track
    LAPS,     // 0..the race's laps + 1
    PLACE,    // 0..the car count
    TRAIL,    // a skid trail of the table, or none (0xFFFF)
    FINITE,   // a float within lo..hi
};

// One row of a table: where a run of equal-sized values lies in a record and what each of them may
// be. ImageFits walks the rows over raw bytes, so a row has to carry the size and signedness that
// the C++ type would otherwise give.
struct Rule {
    const char *name;
    u16 offset;
    u8 size;     // bytes of one value
    // ValueAt knows sizes 1 and 2 and reads anything else as four bytes.
    u8 count;    // values
    u8 stride;   // values from one to the next
    u8 kind;
    bool sign;
    // Both ends are allowed values. They are i64 so that the full span of an i32 and of a u32 can
    // be compared without a change of sign. Kinds that do not read them carry 0, 0.
    i64 lo, hi;
};

// Finds the number type a field is made of by stripping its array dimensions, so that a
// two-dimensional i32 array counts as a plain run of i32.
template <typename T> struct Scalar {
    using type = std::remove_all_extents_t<T>;
};
// Stripping the dimensions of a curve table would leave the struct CurvePoint, which ValueAt
// cannot read as one number. These tables are therefore treated as runs of i32, with the bounds
// applied to each. A table of another length needs its own specialization.
template <> struct Scalar<CurvePoint[6]> {
    using type = i32;
};
template <> struct Scalar<CurvePoint[4]> {
    using type = i32;
};

// Builds a row at compile time from the field's declared type, so size and sign follow the struct
// when a field's type changes. first, count and stride are in values, not bytes.
template <typename Field>
constexpr Rule MakeRule(const char *name, u32 offset, u32 first, u32 count, u32 stride, Kind kind, i64 lo, i64 hi) {
    using S = typename Scalar<Field>::type;
    constexpr u32 bytes = sizeof(Field), each = sizeof(S);
    // A count of 0 stands for the whole field: a field of four u16 has 8 bytes, and 8 / 2 gives 4
    // values.
    const u32 values = count ? count : bytes / each;
    // The casts narrow without a warning. A field of more than 255 values would lose part of its
    // count here, which leaves bytes without a row and makes CoverOnce return false.
    return Rule{name, (u16)(offset + first * sizeof(S)), (u8)sizeof(S), (u8)values, (u8)stride, (u8)kind,
                std::is_signed_v<S>, lo, hi};
}

// A whole field, or count of its values from first, stride apart.
#define FIELD(R, f, kind, lo, hi) MakeRule<decltype(R::f)>(#f, offsetof(R, f), 0, 0, 1, kind, lo, hi)
// Lets rows with different limits interleave in one array. PartDamage is split this way: first 0,
// count 2, stride 2 takes values 0 and 2; first 1, count 6 takes 1, 3, 5, 7, 9 and 11; first 4,
// count 4 takes 4, 6, 8 and 10. Together they name each of the twelve once.
#define PART(R, f, first, count, stride, kind, lo, hi) \
    MakeRule<decltype(R::f)>(#f, offsetof(R, f), first, count, stride, kind, lo, hi)
// The field's name is also turned into text, which is what a refusal shows the user, as in "car
// Lap 900".
#define C(f, kind, lo, hi) FIELD(CarControl, f, kind, lo, hi)
#define M(f, kind, lo, hi) FIELD(CarModel, f, kind, lo, hi)

// TIME_MOST is half the positive range of an i32, so a counter put back at its limit can still run
// on for almost as long again before it overflows.
constexpr i64 I16_MAX = 32767, TIME_MOST = 1 << 30, LATERAL_MOST = 1 << 22, SPEED_MOST = 32767;

// The view block (the first CAR_VIEW_BLOCK_BYTES) is not put back.
const Rule CAR_RULES[] = {
    C(StoppedCount, RANGE, 0, TIME_MOST),
    C(CrashTimer, ANY, 0, 0),
    PART(CarControl, PartDamage, 0, 2, 2, RANGE, 0, I16_MAX),  // the wings: scraped on past lost
    PART(CarControl, PartDamage, 1, 6, 2, ANY, 0, 0),          // the danger words
    PART(CarControl, PartDamage, 4, 4, 2, RANGE, 0, 100),      // the wheels
    C(TrackCollFlag, ANY, 0, 0),
    C(Pad0, ANY, 0, 0),
    C(Push, ANY, 0, 0),
    C(BounceVel, ANY, 0, 0),
    C(BounceDir, ANY, 0, 0),
    C(CarAheadFlag, ANY, 0, 0),
    C(Pad1, ANY, 0, 0),
    C(CarAheadDist, ANY, 0, 0),
    C(CarAheadZp, ANY, 0, 0),
    C(CarAheadVX, ANY, 0, 0),
    C(CarAheadVZ, ANY, 0, 0),
    C(xp, WORLD, 0, 0),
    C(yp, WORLD, 0, 0),
    C(zp, WORLD, 0, 0),
    C(wp, ANY, 0, 0),
    C(FrameStart, ANY, 0, 0),
    C(FrameStartHeading, ANY, 0, 0),
    C(Pad2, ANY, 0, 0),
    C(StartPos, ANY, 0, 0),
    C(CarType, SAME, 0, 0),
    C(PlayerNum, SAME, 0, 0),
    C(ModelNum, SAME, 0, 0),
    C(Pad3, ANY, 0, 0),
    C(Flags, ANY, 0, 0),
    C(Flags2, ANY, 0, 0),
    C(ModelSteer, RANGE, -4095, 4095),
    C(SteerStraight, ANY, 0, 0),
    C(CarTrackAngle, ANY, 0, 0),
    C(OldPerc, ANY, 0, 0),
    C(DefaultAutoRate, ANY, 0, 0),
    C(angleX, RANGE, 0, 4095),
    C(angleY, RANGE, 0, 4095),
    C(angleZ, RANGE, 0, 4095),
    C(speed, RANGE, -SPEED_MOST, SPEED_MOST),
    C(Pad4, ANY, 0, 0),
    C(dist, RANGE, -65536, 65536),
    C(dx, RANGE, -65536, 65536),
    C(dz, RANGE, -65536, 65536),
    C(sin, RANGE, -65536, 65536),
    C(cos, RANGE, -65536, 65536),
    C(CarIndex, SAME, 0, 0),
    C(FamilyHandle, ANY, 0, 0),
    C(Controller, ANY, 0, 0),
    C(JoyNum, ANY, 0, 0),
    C(lastgearkey, ANY, 0, 0),
    C(WrongWay, ANY, 0, 0),
    C(WrongWayCount, ANY, 0, 0),
    C(CarCollFlag, ANY, 0, 0),
    C(OtherCarIndex, ANY, 0, 0),
    C(cornercode, ANY, 0, 0),
    C(CrashFlag, ANY, 0, 0),
    C(SpinRate, ANY, 0, 0),
    C(AutoBrakeFlag, ANY, 0, 0),
    C(SteeringAssistFlag, ANY, 0, 0),
    C(PadA, ANY, 0, 0),
    C(AutoBrakeOnOffTick, ANY, 0, 0),
    C(AutoBrakeOnOffFlag, ANY, 0, 0),
    C(AutoTyreFlag, ANY, 0, 0),
    C(TargetSpeed, RANGE, -100000, 100000),
    C(oldDspeed, ANY, 0, 0),
    C(AutoRate, ANY, 0, 0),
    C(OverLapFlag, ANY, 0, 0),
    C(Pad5, ANY, 0, 0),
    C(RaceDistance, ANY, 0, 0),
    C(TrackSection, SECTION, 0, 0),
    C(Pad6, ANY, 0, 0),
    C(SectionDist, RANGE, -LATERAL_MOST, LATERAL_MOST),
    C(SectionX, RANGE, -LATERAL_MOST, LATERAL_MOST),
    C(Lap, LAPS, 0, 0),
    C(Pad7, ANY, 0, 0),
    C(LapClocks, RANGE, 0, TIME_MOST),
    C(LastLapClocks, RANGE, 0, 0x7FFFFFFF),
    C(BestLapClocks, RANGE, 0, 0x7FFFFFFF),
    C(RacePos, PLACE, 0, 0),
    C(TimeHoldCount, ANY, 0, 0),
    C(LastSection, SECTION, 0, 0),
    C(HalfLapFlag, ANY, 0, 0),
    C(AutoGearFlag, ANY, 0, 0),
    C(HelpHoldCount, ANY, 0, 0),
    C(HelpNum, ANY, 0, 0),
    C(VX, ANY, 0, 0),
    C(VZ, ANY, 0, 0),
    C(FuelDangerFlag, ANY, 0, 0),
    C(TyreDangerFlag, ANY, 0, 0),
    C(DamageDangerFlag, ANY, 0, 0),
    C(InPitLane, ANY, 0, 0),
    C(PitMode, RANGE, 0, 12),
    C(Pad8, ANY, 0, 0),
    C(PitStart, ANY, 0, 0),
    C(CurrTyres, ANY, 0, 0),
    C(PitTyres, ANY, 0, 0),
    C(throttle, RANGE, 0, 4095),
    C(brake, RANGE, 0, 4095),
    C(steer, RANGE, -4095, 4095),
    C(digital_brake, ANY, 0, 0),
    C(ReverseFlag, ANY, 0, 0),
    C(UpGearFlag, ANY, 0, 0),
    C(DnGearFlag, ANY, 0, 0),
    C(ShiftHold, ANY, 0, 0),
    C(HandBrakeFlag, ANY, 0, 0),
    C(ReverseViewFlag, ANY, 0, 0),
    C(ChangeTyreFlag, ANY, 0, 0),
    C(Pad9, ANY, 0, 0),
    C(wheelsurface, RANGE, 0, 15),
    C(wheelcof, ANY, 0, 0),
    C(wheelonkerb, ANY, 0, 0),
    C(wheelheight, ANY, 0, 0),
    C(WheelGroundAngle, ANY, 0, 0),
    C(WheelVSpeed, ANY, 0, 0),
    C(PadB, ANY, 0, 0),
    C(groundheight, WORLD, 0, 0),
    C(TrackRoughness, ANY, 0, 0),
    C(WheelBumpTimer, ANY, 0, 0),
    C(PitStopsPlanned, RANGE, 0, 100),
    C(PitStopsDone, RANGE, 0, 100),
    C(LapsToNextStop, RANGE, -1000, 1000),
    C(PitStopWait, RANGE, 0, TIME_MOST),
    C(PitStopTime, RANGE, 0, TIME_MOST),
    C(RollFlags, ANY, 0, 0),
    C(RollAngle, ANY, 0, 0),
    C(SpinTimer, ANY, 0, 0),
    C(RollSpinRate, ANY, 0, 0),
    C(TargetHeading, ANY, 0, 0),
    C(KickTimer, ANY, 0, 0),
    C(DAngle, ANY, 0, 0),
    C(Bank, ANY, 0, 0),
    C(BodyLean, ANY, 0, 0),
    C(SmoothBank, ANY, 0, 0),
    C(WheelLoad, ANY, 0, 0),
    C(Odometer, RANGE, 0, TIME_MOST),
    C(RoadGradient, ANY, 0, 0),
    C(BikeGradient, ANY, 0, 0),
    PART(CarControl, WheelPos, 0, 3, 1, WORLD, 0, 0),
    PART(CarControl, WheelPos, 3, 1, 1, ANY, 0, 0),
    PART(CarControl, WheelPos, 4, 3, 1, WORLD, 0, 0),
    PART(CarControl, WheelPos, 7, 1, 1, ANY, 0, 0),
    PART(CarControl, WheelPos, 8, 3, 1, WORLD, 0, 0),
    PART(CarControl, WheelPos, 11, 1, 1, ANY, 0, 0),
    PART(CarControl, WheelPos, 12, 3, 1, WORLD, 0, 0),
    PART(CarControl, WheelPos, 15, 1, 1, ANY, 0, 0),
    C(RoadCamber, ANY, 0, 0),
    C(EngineSoundPitch, ANY, 0, 0),
    C(EngineSoundVolume, ANY, 0, 0),
    C(Pad10, ANY, 0, 0),
    C(AIFlags, ANY, 0, 0),
    C(AIMaxSpeed, RANGE, 0, 65535),
    C(AICornerCount, ANY, 0, 0),
    C(AIStraightCount, ANY, 0, 0),
    C(GroundProbe, ANY, 0, 0),
    C(PenaltyBits, ANY, 0, 0),
    C(Pad11, ANY, 0, 0),
    C(StopGoServeTime, ANY, 0, 0),
    C(LastTrackCollTime, ANY, 0, 0),
    C(PrevPos, WORLD, 0, 0),
    C(TargetPoint, WORLD, 0, 0),
    C(LapsSinceStop, ANY, 0, 0),
    C(SpinHeading, ANY, 0, 0),
    C(PitPenaltyTimer, RANGE, 0, TIME_MOST),
    C(FinishTime, ANY, 0, 0),
    C(FinishOrder, ANY, 0, 0),
    C(OvertakeTarget, ANY, 0, 0),
    C(Pad12, ANY, 0, 0),
    C(OvertakeStart, ANY, 0, 0),
    C(OvertakeWait, ANY, 0, 0),
    C(HeldLateral, RANGE, -LATERAL_MOST, LATERAL_MOST),
    C(StraightsAhead, RANGE, 0, MAX_TRACK_SECTIONS),
    C(SoundWords, ANY, 0, 0),
    C(DistanceWord, ANY, 0, 0),
    C(WheelSteerAngle, ANY, 0, 0),
    C(WheelState, ANY, 0, 0),
    C(WheelEffect, ANY, 0, 0),
    C(SkidTrail, TRAIL, 0, 0),
    C(SkidResetTime, ANY, 0, 0),
    C(EffectBlock, ANY, 0, 0),
    C(BonusFlags, ANY, 0, 0),
    C(Pad13, ANY, 0, 0),
    C(BonusBlock, ANY, 0, 0),
    C(SpeedMph, ANY, 0, 0),
    C(AISpeedFactor, ANY, 0, 0),
    C(AIStartLane, RANGE, -LATERAL_MOST, LATERAL_MOST),
    C(OffRoadTimer, ANY, 0, 0),
    C(AIGear, RANGE, 0, 5),
    C(AIRpm, ANY, 0, 0),
    C(SpeedHistory, ANY, 0, 0),
    C(Curvature, ANY, 0, 0),
    C(Reserved, ANY, 0, 0),
};

// The model up to its Owner word. Its tables are the set-up's (the file's own,
// which the race may not have), so they are bounded rather than compared.
const Rule MODEL_RULES[] = {
    M(TDirt, ANY, 0, 0),
    M(TDirtDir, ANY, 0, 0),
    M(SpinTurnFlag, ANY, 0, 0),
    M(xp, WORLD, 0, 0),
    M(yp, WORLD, 0, 0),
    M(zp, WORLD, 0, 0),
    M(xv, ANY, 0, 0),
    M(zv, ANY, 0, 0),
    M(xa, ANY, 0, 0),
    M(za, ANY, 0, 0),
    M(ya, ANY, 0, 0),
    M(SpareA, ANY, 0, 0),
    M(xag, RANGE, 0, 4095),
    M(yag, RANGE, 0, 4095),
    M(zag, RANGE, 0, 4095),
    M(Pad0, ANY, 0, 0),
    M(fxv, ANY, 0, 0),
    M(fyv, ANY, 0, 0),
    M(fzv, ANY, 0, 0),
    M(YVel, RANGE, -0x40000000, 0x40000000),
    M(YPos, ANY, 0, 0),
    M(mass, RANGE, 256, 8192),  // divides the forces
    M(SlideVel, ANY, 0, 0),
    M(SlideLatch, ANY, 0, 0),
    M(SpareB, ANY, 0, 0),
    M(ITmp, ANY, 0, 0),
    M(MTmp, ANY, 0, 0),
    M(OTmp, ANY, 0, 0),
    M(TPres, ANY, 0, 0),
    M(STPres, ANY, 0, 0),
    M(TGrip, RANGE, 0, I16_MAX),
    M(TWear, ANY, 0, 0),
    M(FGrip, ANY, 0, 0),
    M(RGrip, ANY, 0, 0),
    M(gr_sel, ANY, 0, 0),
    M(gear, RANGE, 0, 6),  // reverse is 0xFFFF
    M(TSkidFlag, ANY, 0, 0),
    M(RearSpinCount, ANY, 0, 0),
    M(TLongGrip, ANY, 0, 0),
    M(TLatGrip, ANY, 0, 0),
    M(SpareC, ANY, 0, 0),
    M(RemFuel, RANGE, 0, TIME_MOST),  // the mass follows it
    M(GravelTrapFlag, ANY, 0, 0),
    M(GrassLoss, ANY, 0, 0),
    M(KickSteer, ANY, 0, 0),
    M(KickTimer, ANY, 0, 0),
    M(SprayFlags, ANY, 0, 0),
    M(SpareD, ANY, 0, 0),
    M(FrontLockCount, ANY, 0, 0),
    M(RearLockCount, ANY, 0, 0),
    M(SkidState, ANY, 0, 0),
    M(SpareE, ANY, 0, 0),
    M(BumpPitch, ANY, 0, 0),
    M(BumpRoll, ANY, 0, 0),
    M(BumpPitchTarget, ANY, 0, 0),
    M(BumpRollTarget, ANY, 0, 0),
    M(StMaxCopy, ANY, 0, 0),
    M(HoldTimer, ANY, 0, 0),
    M(wy, ANY, 0, 0),
    M(Vw, ANY, 0, 0),
    M(rpm, ANY, 0, 0),
    M(Pad2, ANY, 0, 0),
    M(old_rpm, RANGE, -TIME_MOST, TIME_MOST),
    M(EngineTemp, FINITE, -1000, 1000),
    M(LaunchRpm, RANGE, -TIME_MOST, TIME_MOST),
    M(LaunchCount, RANGE, 0, 60),
    M(LaunchFlag, ANY, 0, 0),
    M(Pad3, ANY, 0, 0),
    M(kv, ANY, 0, 0),
    M(TargKv, ANY, 0, 0),
    M(TTmp, ANY, 0, 0),
    M(GearChanged, ANY, 0, 0),
    M(ThrottleTimer, ANY, 0, 0),
    M(AutoGear, ANY, 0, 0),
    M(geoi, ANY, 0, 0),
    M(geok, ANY, 0, 0),
    M(SpareF, ANY, 0, 0),
    M(fxa, ANY, 0, 0),
    M(fya, ANY, 0, 0),
    M(fza, ANY, 0, 0),
    M(YAcc, ANY, 0, 0),
    M(CarIAcc, ANY, 0, 0),
    M(CarKAcc, ANY, 0, 0),
    M(TyrFkTbl, RANGE, -(1 << 24), 1 << 24),
    M(TyrFiTbl, RANGE, -(1 << 24), 1 << 24),
    M(InflPres, ANY, 0, 0),
    M(TWorn, ANY, 0, 0),
    M(TWearRteSlow, ANY, 0, 0),
    M(TWearRteFast, ANY, 0, 0),
    M(TyreDist, FINITE, 0, 1e9),
    M(TGrade, ANY, 0, 0),
    M(BrkTbl, RANGE, -(1 << 24), 1 << 24),
    M(BrkBias, RANGE, 0, 16384),
    M(rpm_chg_up, ANY, 0, 0),
    M(rpm_chg_dn, ANY, 0, 0),
    M(SpareG, ANY, 0, 0),
    M(grs, RANGE, 1, 1 << 16),
    M(GrChgUpSpds, ANY, 0, 0),
    M(GrChgDnSpds, ANY, 0, 0),
    M(RadiatorDamage, RANGE, 0, 1 << 24),
    M(SteerDamage, ANY, 0, 0),
    M(Pad4, ANY, 0, 0),
    M(SpareH, ANY, 0, 0),
    M(SpareI, ANY, 0, 0),
    M(FaringDamage, ANY, 0, 0),
    M(SpareJ, ANY, 0, 0),
    M(Pad5, ANY, 0, 0),
    M(cd, RANGE, 0, 1 << 20),
    M(FWingAng, ANY, 0, 0),
    M(RWingAng, ANY, 0, 0),
    M(FWingCd, RANGE, 0, 1 << 20),
    M(FWingCl, RANGE, 0, 1 << 20),
    M(RWingCd, RANGE, 0, 1 << 20),
    M(RWingCl, RANGE, 0, 1 << 20),
    M(SusStf, ANY, 0, 0),
    M(FuelCon, ANY, 0, 0),
    M(DispXAng, ANY, 0, 0),
    M(DispYAng, ANY, 0, 0),
    M(DispZAng, ANY, 0, 0),
    M(SteerSkewFlag, ANY, 0, 0),
    M(SteeringAssistFlag, ANY, 0, 0),
    M(BrakeAssistFlag, ANY, 0, 0),
    M(Silent, ANY, 0, 0),
    M(AmbientTemp, RANGE, 0, 1 << 26),
    M(Reserved, ANY, 0, 0),
};
// Ties the snapshot's model size to the place of Owner, so the copied bytes end just before that
// word. A field added ahead of Owner stops the build until the constant is changed, and the table
// then needs a row for it too.
static_assert(offsetof(CarModel, Owner) == REFRESH_MODEL_BYTES);

// Places within reach of the loaded track: its centre, racing and pit points
// on every axis, and a margin of 200 sections' length round them.
struct Reach {
    // One span serves X, Y and Z alike, so a height is held to the same limits as a ground
    // coordinate.
    i64 lo, hi;
};
// Takes the smallest and largest coordinate of all the sections' points and widens both by the
// margin. With points from -3000 to 50000 the reach is -3000 - MARGIN to 50000 + MARGIN.
Reach TrackReach() {
    constexpr i64 MARGIN = 200 * (i64)SECTION_LENGTH;
    // Starting from 0 keeps the origin within reach whatever the track: if all points lie between
    // 2000 and 9000, lo stays 0.
    i64 lo = 0, hi = 0;
    // Without a section table the loop does not run, and the reach is the margin either side of
    // the origin.
    for (i32 s = 0; TrackSections && s < NumSections(); ++s)
        for (const SplinePoint *p : {&TrackSections[s].CentrePoint, &TrackSections[s].RacingPoint,
                                     &TrackSections[s].PitPoint})
            for (i32 v : {p->X, p->Y, p->Z}) {
                if (v < lo) lo = v;
                if (v > hi) hi = v;
            }
    return Reach{lo - MARGIN, hi + MARGIN};
}

// Widens a value of 1, 2 or 4 bytes to i64 by the row's sign, so one comparison serves all types.
// The bytes FF FF give -1 for a signed row and 65535 for an unsigned one.
i64 ValueAt(const u8 *at, const Rule &r) {
    switch (r.size) {
    case 1: return r.sign ? (i64)(i8)*at : (i64)*at;
    case 2: {
        u16 v;
        // Copied rather than read through a cast pointer, since the image is plain bytes and
        // promises no alignment for the value.
        memcpy(&v, at, 2);
        return r.sign ? (i64)(i16)v : (i64)v;
    }
    default: {
        u32 v;
        memcpy(&v, at, 4);
        return r.sign ? (i64)(i32)v : (i64)v;
    }
    }
}

// Tests one value. at points into the file's image and own at the same place in the loaded car, or
// is null when there is no car to compare with.
bool ValueFits(const u8 *at, const u8 *own, const Rule &r, const Reach &reach) {
    if (r.kind == ANY) return true;
    // Compares raw bytes, so neither sign nor type matters. Without a car to compare with the
    // value is refused, not passed.
    if (r.kind == SAME) return own && !memcmp(at, own, r.size);
    // Has to be settled before ValueAt, which would take the float's bit pattern for a whole
    // number.
    if (r.kind == FINITE) {
        float f;
        memcpy(&f, at, sizeof f);
        // NaN and the infinities are refused, as they would spread through every later sum. The
        // bounds come from whole numbers, so a row cannot express a fractional limit.
        return std::isfinite(f) && f >= (float)r.lo && f <= (float)r.hi;
    }
    const i64 v = ValueAt(at, r);
    switch (r.kind) {
    case RANGE: return v >= r.lo && v <= r.hi;
    case SECTION: return v >= 0 && v < NumSections();
    case WORLD: return v >= reach.lo && v <= reach.hi;
    // Widened before the addition so that the sum cannot overflow. In a race of 5 laps, 0 to 6
    // pass and 7 is refused.
    case LAPS: return v >= 0 && v <= (i64)NumRaceLaps + 1;
    // The count itself is allowed, unlike for an index: with 20 cars, 0 to 20 pass.
    case PLACE: return v >= 0 && v <= NumCars;
    // 0xFFFF is compared as an unsigned value, so the row's field must be unsigned; a signed one
    // would arrive as -1 and be refused.
    case TRAIL: return v == 0xFFFF || v < SKID_TRAILS;
    // A kind added to the enum without a case here refuses every value rather than letting it
    // through.
    default: return false;
    }
}

// The first value a file holds that the race cannot take, for the report.
char Refusal[96];

// Writes the report and returns false, so a check can refuse and leave in one statement. Each call
// replaces the text before it; the first fault is the one kept because the checks stop there.
bool Refuse(const char *what, i64 value) {
    snprintf(Refusal, sizeof Refusal, "%s %lld", what, (long long)value);
    return false;
}

// Applies every row to a record and stops at the first value that fails. record is the word put
// before the field's name in the report. own may be null, but then a SAME row can never pass.
template <size_t N> bool ImageFits(const Rule (&rules)[N], const u8 *image, const u8 *own, const char *record) {
    // Worked out once per image, since it walks every section of the track.
    const Reach reach = TrackReach();
    for (const Rule &r : rules)
        for (u32 k = 0; k < r.count; ++k) {
            // stride counts values, so it is multiplied by the size to give bytes: with offset 40,
            // size 2 and stride 2, the value k = 3 lies at 40 + 3 * 2 * 2 = 52.
            const u32 at = r.offset + k * r.stride * r.size;
            if (ValueFits(image + at, own ? own + at : nullptr, r, reach)) continue;
            char what[64];
            snprintf(what, sizeof what, "%s %s", record, r.name);
            // A float is reported as 0, because ValueAt would show its bit pattern as a
            // meaningless whole number.
            return Refuse(what, r.kind == FINITE ? 0 : ValueAt(image + at, r));
        }
    return true;
}

// Checks a table against its record's layout: each byte in from..to-1 must belong to exactly one
// value, and no byte outside may belong to any. It catches a field left without a row as well as
// two rows that overlap.
template <size_t N> bool CoverOnce(const Rule (&rules)[N], u32 from, u32 to) {
    // Sized for CarControl, the larger of the two records, so it has room for the model's 648
    // bytes as well.
    u8 seen[sizeof(CarControl)] = {};
    for (const Rule &r : rules)
        for (u32 k = 0; k < r.count; ++k)
            for (u32 b = 0; b < r.size; ++b) {
                const u32 at = r.offset + k * r.stride * r.size + b;
                // The increment returns the old count, so a byte's first visit passes with 0 and a
                // second one, from an overlapping row, fails with 1.
                if (at >= sizeof seen || seen[at]++) return false;
            }
    // Runs to the end of the array and not just to the limit, so a row that reaches past the
    // checked part is found too.
    for (u32 at = 0; at < sizeof seen; ++at)
        if (seen[at] != (at >= from && at < to)) return false;
    return true;
}

// Frame lengths a race steps by, a clock far from wrapping.
constexpr u16 LEAST_TICKS = 2, MOST_TICKS = 10;
// A sixteenth of what a u32 holds. As every earlier clock has passed this limit, adding a frame's
// ticks to it in the check below cannot wrap.
constexpr u32 CLOCK_MOST = 1u << 28;
// Rain levels and spray distances the weather reaches.
constexpr u16 RAIN_MOST = 1000, SPRAY_MOST = 16384;

} // namespace

// Checks the first recorded entries in slot order; slots beyond them are not looked at. Each clock
// must equal the one before plus its own ticks: after 1000, a frame of 4 ticks must hold 1004. The
// first entry has no predecessor, so only the upper limit binds its clock.
bool ReplayFramesFit(const PBGlobal *frames, u32 recorded) {
    for (u32 k = 0; k < recorded; ++k) {
        const PBGlobal &e = frames[k];
        if (e.FrameTicks < LEAST_TICKS || e.FrameTicks > MOST_TICKS) return Refuse("frame ticks", e.FrameTicks);
        if (e.Refresh > 1 || e.AIDamageEffects > 1) return Refuse("frame flag", e.Refresh | e.AIDamageEffects);
        if (e.RainLevel > RAIN_MOST || e.SprayDistance > SPRAY_MOST) return Refuse("frame weather", e.RainLevel);
        // The clock is recorded after each frame's advance.
        if (e.RaceClock > CLOCK_MOST || (k > 0 && e.RaceClock != frames[k - 1].RaceClock + e.FrameTicks))
            return Refuse("frame clock", e.RaceClock);
    }
    return true;
}

// Holds the recorded controls to the limits CAR_RULES sets for the same controls in a car.
// Steering runs both ways from 0, while the pedals start at 0 although their type could hold a
// negative value.
bool ReplayInputsFit(const PlayBackInput *inputs, u32 recorded) {
    for (u32 k = 0; k < recorded; ++k) {
        const PlayBackInput &in = inputs[k];
        if (in.steer < -4095 || in.steer > 4095) return Refuse("input steer", in.steer);
        if (in.brake < 0 || in.brake > 4095) return Refuse("input brake", in.brake);
        if (in.throttle < 0 || in.throttle > 4095) return Refuse("input throttle", in.throttle);
    }
    return true;
}

// Compares with the car as it stands in the table, so it has to run before the snapshot is copied
// over that car. The index and the table entry are tested first, because the image is compared
// with the car behind them.
bool CarImageFits(i16 car, const u8 *image) {
    if (car < 0 || car >= NumCars || !CarTable[car]) return false;
    return ImageFits(CAR_RULES, image, (const u8 *)CarTable[car], "car");
}

// The gear row allows 0 to 6, which the reverse word fails. For that case the check runs on a copy
// with the gear set to 0, so every other value is still tested and the caller's image keeps its
// 0xFFFF.
bool ModelImageFits(const u8 *image) {
    // A reverse gear is kept as the word 0xFFFF.
    u16 gear;
    memcpy(&gear, image + offsetof(CarModel, gear), sizeof gear);
    if (gear == 0xFFFF) {
        u8 copy[REFRESH_MODEL_BYTES];
        memcpy(copy, image, sizeof copy);
        memset(copy + offsetof(CarModel, gear), 0, sizeof gear);
        return ImageFits(MODEL_RULES, copy, nullptr, "model");
    }
    // No car is passed because the model's table has no SAME row. Adding one would refuse every
    // model until a car is given here.
    return ImageFits(MODEL_RULES, image, nullptr, "model");
}

// Runs on the header's settings, before a race has been loaded from them, so its limits are fixed
// ones or come from the track list and not from the current race's car count. The first setting
// that fails is the one reported.
bool ReplaySettingsFit(const GameConfigRecord &c) {
    // Must come before the loop over the cars below, which uses this count to index ModelTypes and
    // Positions.
    if (c.Vehicles < 1 || c.Vehicles > 24) return Refuse("settings Vehicles", c.Vehicles);
    if (c.Players < 1 || c.Players > 2) return Refuse("settings Players", c.Players);
    if (c.RaceType < 0 || c.RaceType > 2) return Refuse("settings RaceType", c.RaceType);
    if (!TrackIsListed(c.Track)) return Refuse("settings Track", c.Track);
    if (c.Multiplayer != 0) return Refuse("settings Multiplayer", c.Multiplayer);
    // Besides 1 to 99 the single value 666 is accepted, so 100 is refused although it is smaller.
    if ((c.Laps < 1 || c.Laps > 99) && c.Laps != 666) return Refuse("settings Laps", c.Laps);
    // The players drive cars of the race; every car's model is one of the
    // class's (one without shapes is given another when the cars open) and
    // every car has a slot of the grid.
    // (A player's car past the race's cars is reported and moved when the
    // race loads; one below 0 is not.)
    for (u16 player = 0; player < (u16)c.Players; ++player) {
        // The slot comes from the running game, not from the file. As a u16 a number below 0
        // becomes a large one, so the single test against 10 refuses both ends before PlayerCars
        // is indexed.
        const u16 slot = player ? MyCar2 : MyCar;
        if (slot >= 10 || c.PlayerCars[slot] < 0 || c.PlayerCars[slot] >= (i16)MAX_CARS)
            return Refuse("settings PlayerCars", slot < 10 ? c.PlayerCars[slot] : slot);
    }
    // Only the entries of cars that take part are tested; those past Vehicles are left alone.
    for (i16 car = 0; car < c.Vehicles; ++car) {
        if (c.ModelTypes[car] < 0 || c.ModelTypes[car] >= (i16)CAR_MODELS)
            return Refuse("settings ModelTypes", c.ModelTypes[car]);
        if (c.Positions[car] < 0 || c.Positions[car] >= 32) return Refuse("settings Positions", c.Positions[car]);
    }
    // Unlike the loop above this covers the whole array, whatever the number of cars.
    for (i32 metres : c.Metreometers)
        if (metres < 0 || metres > (i32)TIME_MOST) return Refuse("settings Metreometers", metres);
    if (c.RemoveStationaryPlayersCount < 0 || c.RemoveStationaryPlayersCount > (i32)TIME_MOST)
        return Refuse("settings RemoveStationaryPlayersCount", c.RemoveStationaryPlayersCount);
    return true;
}

// Leaves the test to RaceBlockImageFits and uses the block name it fills in for the report. The
// name starts zeroed, so it is a valid empty text if none is written.
bool RaceImageFits(const u8 *image, u32 bytes) {
    char block[RACE_BLOCK_NAME_BYTES] = {};
    if (RaceBlockImageFits(image, bytes, block)) return true;
    char what[64];
    snprintf(what, sizeof what, "race state %s", block);
    // Refuse always prints a number, and there is no single value to show here, so the report
    // simply ends in 0.
    return Refuse(what, 0);
}

// Gives the shared buffer itself, not a copy: the text changes with the next refusal and is empty
// after a clear. NoteRefused relies on that empty text to know that no check gave a reason.
const char *ReplayRefusal() { return Refusal; }

// OpenReplay calls this before each file, so a reason left by an earlier file cannot be reported
// for the next.
void ClearReplayRefusal() { Refusal[0] = 0; }

// The text goes in through "%s" because it may quote bytes of the file, and a percent sign among
// them must not be taken as a format. Anything past 95 characters is cut off.
void NoteReplayRefusal(const char *what) { snprintf(Refusal, sizeof Refusal, "%s", what); }

// True when both tables match their records byte for byte: the car from the end of its view block
// to its last byte, the model up to Owner. Run it after any change to either struct or table,
// since a missing row is not a compile error.
bool ReplayRulesCoverTheRecords() {
    return CoverOnce(CAR_RULES, CAR_VIEW_BLOCK_BYTES, sizeof(CarControl)) &&
           CoverOnce(MODEL_RULES, 0, REFRESH_MODEL_BYTES);
}
