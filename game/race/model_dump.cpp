// Diagnostic dumps of the handling model and the car record, driven by one
// field table per record; the same table names where two images differ.
#include <cstddef>
#include <cstring>
#include "game/race/car_control.h"
#include "game/race/model.h"

namespace {

// Prints a car record as text, one line per field, and names the first field in which two handling
// models differ. Both jobs run off constant tables that give each field's name, offset, element
// type and count, so the records are read as raw bytes and need no code per member. Dump walks a
// table and hands each element to PrintValue, while FirstModelDifference compares the same byte
// ranges. Covers checks both tables during compilation, which ties them to the layout of the
// structures.
enum FieldType : u8 { FT_U8, FT_I16, FT_U16, FT_I32, FT_U32, FT_F32, FT_POINT };

// One row describes a run of equal elements at a fixed place in a record. The rows hold no pointer
// into a record, so one constant table serves every car.
struct DumpField {
    // Serves as the label in the dump, as the key by which Dump finds the position triple, and as
    // the result of FirstModelDifference. Renaming a row therefore changes the output.
    const char *name;
    // Bytes from the start of the record, taken with offsetof so that it follows when members
    // move.
    u32 offset;
    FieldType type;
    // Number of elements, not bytes. A count of 1 also selects the plain line format without a
    // trailing space.
    u32 count;
};

// Gives the bytes of one element. It has to be constexpr because Covers calls it during
// compilation. Types not named here count as 4 bytes, which fits FT_I32, FT_U32 and FT_F32; a new
// type of another width needs its own branch, or every later element would be read from the wrong
// place.
constexpr u32 FieldSize(FieldType t) {
    return t == FT_U8 ? 1 : t == FT_I16 || t == FT_U16 ? 2 : t == FT_POINT ? 8 : 4;
}

// Rows stand in memory order and include the spare and padding members, because no byte may be
// left out. TDirt takes 4 times 2 bytes, so TDirtDir must sit at 8, SpinTurnFlag at 10 and xp at
// 12. When a member is added to CarModel, moved or resized, its row must change in the same place.
// The rows xp, yp and zp must also stay next to each other, since Dump prints them as one line.
constexpr DumpField MODEL_FIELDS[] = {
    {"TDirt", offsetof(CarModel, TDirt), FT_I16, 4},
    {"TDirtDir", offsetof(CarModel, TDirtDir), FT_I16, 1},
    {"SpinTurnFlag", offsetof(CarModel, SpinTurnFlag), FT_I16, 1},
    {"xp", offsetof(CarModel, xp), FT_I32, 1},
    {"yp", offsetof(CarModel, yp), FT_I32, 1},
    {"zp", offsetof(CarModel, zp), FT_I32, 1},
    {"xv", offsetof(CarModel, xv), FT_I16, 1},
    {"zv", offsetof(CarModel, zv), FT_I16, 1},
    {"xa", offsetof(CarModel, xa), FT_I16, 1},
    {"za", offsetof(CarModel, za), FT_I16, 1},
    {"ya", offsetof(CarModel, ya), FT_I32, 1},
    {"SpareA", offsetof(CarModel, SpareA), FT_I32, 1},
    {"xag", offsetof(CarModel, xag), FT_I16, 1},
    {"yag", offsetof(CarModel, yag), FT_I16, 1},
    {"zag", offsetof(CarModel, zag), FT_I16, 1},
    {"Pad0", offsetof(CarModel, Pad0), FT_U16, 1},
    {"fxv", offsetof(CarModel, fxv), FT_I32, 1},
    {"fyv", offsetof(CarModel, fyv), FT_I32, 1},
    {"fzv", offsetof(CarModel, fzv), FT_I32, 1},
    {"YVel", offsetof(CarModel, YVel), FT_I32, 1},
    {"YPos", offsetof(CarModel, YPos), FT_I32, 1},
    {"mass", offsetof(CarModel, mass), FT_I16, 1},
    {"SlideVel", offsetof(CarModel, SlideVel), FT_I16, 1},
    {"SlideLatch", offsetof(CarModel, SlideLatch), FT_U8, 1},
    {"SpareB", offsetof(CarModel, SpareB), FT_U8, 3},
    {"ITmp", offsetof(CarModel, ITmp), FT_I32, 4},
    {"MTmp", offsetof(CarModel, MTmp), FT_I32, 4},
    {"OTmp", offsetof(CarModel, OTmp), FT_I32, 4},
    {"TPres", offsetof(CarModel, TPres), FT_I16, 4},
    {"STPres", offsetof(CarModel, STPres), FT_I16, 4},
    {"TGrip", offsetof(CarModel, TGrip), FT_I16, 4},
    {"TWear", offsetof(CarModel, TWear), FT_I32, 4},
    {"FGrip", offsetof(CarModel, FGrip), FT_I16, 1},
    {"RGrip", offsetof(CarModel, RGrip), FT_I16, 1},
    {"gr_sel", offsetof(CarModel, gr_sel), FT_I16, 1},
    {"gear", offsetof(CarModel, gear), FT_U16, 1},
    {"TSkidFlag", offsetof(CarModel, TSkidFlag), FT_U8, 4},
    {"RearSpinCount", offsetof(CarModel, RearSpinCount), FT_I16, 1},
    {"TLongGrip", offsetof(CarModel, TLongGrip), FT_I16, 4},
    {"TLatGrip", offsetof(CarModel, TLatGrip), FT_I16, 4},
    {"SpareC", offsetof(CarModel, SpareC), FT_I16, 1},
    {"RemFuel", offsetof(CarModel, RemFuel), FT_I32, 1},
    {"GravelTrapFlag", offsetof(CarModel, GravelTrapFlag), FT_I16, 1},
    {"GrassLoss", offsetof(CarModel, GrassLoss), FT_I16, 1},
    {"KickSteer", offsetof(CarModel, KickSteer), FT_I16, 1},
    {"KickTimer", offsetof(CarModel, KickTimer), FT_I16, 1},
    {"SprayFlags", offsetof(CarModel, SprayFlags), FT_I16, 2},
    {"SpareD", offsetof(CarModel, SpareD), FT_I16, 4},
    {"FrontLockCount", offsetof(CarModel, FrontLockCount), FT_U16, 1},
    {"RearLockCount", offsetof(CarModel, RearLockCount), FT_U16, 1},
    {"SkidState", offsetof(CarModel, SkidState), FT_U8, 1},
    {"SpareE", offsetof(CarModel, SpareE), FT_U8, 1},
    {"BumpPitch", offsetof(CarModel, BumpPitch), FT_I16, 1},
    {"BumpRoll", offsetof(CarModel, BumpRoll), FT_I16, 1},
    {"BumpPitchTarget", offsetof(CarModel, BumpPitchTarget), FT_I16, 1},
    {"BumpRollTarget", offsetof(CarModel, BumpRollTarget), FT_I16, 1},
    {"StMaxCopy", offsetof(CarModel, StMaxCopy), FT_I16, 1},
    {"HoldTimer", offsetof(CarModel, HoldTimer), FT_U16, 1},
    {"wy", offsetof(CarModel, wy), FT_I16, 1},
    {"Vw", offsetof(CarModel, Vw), FT_I16, 4},
    {"rpm", offsetof(CarModel, rpm), FT_I16, 1},
    {"Pad2", offsetof(CarModel, Pad2), FT_U16, 1},
    {"old_rpm", offsetof(CarModel, old_rpm), FT_I32, 1},
    {"EngineTemp", offsetof(CarModel, EngineTemp), FT_F32, 1},
    {"LaunchRpm", offsetof(CarModel, LaunchRpm), FT_I32, 1},
    {"LaunchCount", offsetof(CarModel, LaunchCount), FT_I16, 1},
    {"LaunchFlag", offsetof(CarModel, LaunchFlag), FT_U8, 1},
    {"Pad3", offsetof(CarModel, Pad3), FT_U8, 1},
    {"kv", offsetof(CarModel, kv), FT_I16, 1},
    {"TargKv", offsetof(CarModel, TargKv), FT_I16, 1},
    {"TTmp", offsetof(CarModel, TTmp), FT_I32, 4},
    {"GearChanged", offsetof(CarModel, GearChanged), FT_I16, 1},
    {"ThrottleTimer", offsetof(CarModel, ThrottleTimer), FT_I16, 1},
    {"AutoGear", offsetof(CarModel, AutoGear), FT_U16, 1},
    {"geoi", offsetof(CarModel, geoi), FT_I16, 4},
    {"geok", offsetof(CarModel, geok), FT_I16, 4},
    {"SpareF", offsetof(CarModel, SpareF), FT_I16, 1},
    {"fxa", offsetof(CarModel, fxa), FT_I32, 1},
    {"fya", offsetof(CarModel, fya), FT_I32, 1},
    {"fza", offsetof(CarModel, fza), FT_I32, 1},
    {"YAcc", offsetof(CarModel, YAcc), FT_I32, 1},
    {"CarIAcc", offsetof(CarModel, CarIAcc), FT_I16, 1},
    {"CarKAcc", offsetof(CarModel, CarKAcc), FT_I16, 1},
    {"TyrFkTbl", offsetof(CarModel, TyrFkTbl), FT_POINT, 6},
    {"TyrFiTbl", offsetof(CarModel, TyrFiTbl), FT_POINT, 6},
    {"InflPres", offsetof(CarModel, InflPres), FT_I16, 4},
    {"TWorn", offsetof(CarModel, TWorn), FT_I32, 4},
    {"TWearRteSlow", offsetof(CarModel, TWearRteSlow), FT_I16, 4},
    {"TWearRteFast", offsetof(CarModel, TWearRteFast), FT_I16, 4},
    {"TyreDist", offsetof(CarModel, TyreDist), FT_F32, 1},
    {"TGrade", offsetof(CarModel, TGrade), FT_U8, 4},
    {"BrkTbl", offsetof(CarModel, BrkTbl), FT_POINT, 4},
    {"BrkBias", offsetof(CarModel, BrkBias), FT_I16, 1},
    {"rpm_chg_up", offsetof(CarModel, rpm_chg_up), FT_I16, 1},
    {"rpm_chg_dn", offsetof(CarModel, rpm_chg_dn), FT_I16, 1},
    {"SpareG", offsetof(CarModel, SpareG), FT_I16, 1},
    {"grs", offsetof(CarModel, grs), FT_I32, 6},
    {"GrChgUpSpds", offsetof(CarModel, GrChgUpSpds), FT_I16, 6},
    {"GrChgDnSpds", offsetof(CarModel, GrChgDnSpds), FT_I16, 6},
    {"RadiatorDamage", offsetof(CarModel, RadiatorDamage), FT_I32, 1},
    {"SteerDamage", offsetof(CarModel, SteerDamage), FT_I16, 1},
    {"Pad4", offsetof(CarModel, Pad4), FT_U16, 1},
    {"SpareH", offsetof(CarModel, SpareH), FT_I32, 1},
    {"SpareI", offsetof(CarModel, SpareI), FT_I16, 1},
    {"FaringDamage", offsetof(CarModel, FaringDamage), FT_I16, 1},
    {"SpareJ", offsetof(CarModel, SpareJ), FT_I16, 1},
    {"Pad5", offsetof(CarModel, Pad5), FT_U16, 1},
    {"cd", offsetof(CarModel, cd), FT_I32, 1},
    {"FWingAng", offsetof(CarModel, FWingAng), FT_I16, 1},
    {"RWingAng", offsetof(CarModel, RWingAng), FT_I16, 1},
    {"FWingCd", offsetof(CarModel, FWingCd), FT_I32, 1},
    {"FWingCl", offsetof(CarModel, FWingCl), FT_I32, 1},
    {"RWingCd", offsetof(CarModel, RWingCd), FT_I32, 1},
    {"RWingCl", offsetof(CarModel, RWingCl), FT_I32, 1},
    {"SusStf", offsetof(CarModel, SusStf), FT_I16, 4},
    {"FuelCon", offsetof(CarModel, FuelCon), FT_I32, 1},
    {"DispXAng", offsetof(CarModel, DispXAng), FT_I32, 1},
    {"DispYAng", offsetof(CarModel, DispYAng), FT_I32, 1},
    {"DispZAng", offsetof(CarModel, DispZAng), FT_I32, 1},
    {"SteerSkewFlag", offsetof(CarModel, SteerSkewFlag), FT_I16, 1},
    {"SteeringAssistFlag", offsetof(CarModel, SteeringAssistFlag), FT_I16, 1},
    {"BrakeAssistFlag", offsetof(CarModel, BrakeAssistFlag), FT_I16, 1},
    {"Silent", offsetof(CarModel, Silent), FT_U16, 1},
    {"AmbientTemp", offsetof(CarModel, AmbientTemp), FT_I32, 1},
    {"Reserved", offsetof(CarModel, Reserved), FT_U8, 4},
    {"Owner", offsetof(CarModel, Owner), FT_U32, 1},};

// Rows stand in memory order, but here gaps between them are allowed, such as alignment bytes
// after a one-byte flag. A member without a row is simply not printed, and nothing in the build
// points it out, so a new member of CarControl needs its row added by hand. As in the model table,
// xp, yp and zp are kept together for the joint line; wp follows on a line of its own.
constexpr DumpField CAR_FIELDS[] = {
    {"PreferredView", offsetof(CarControl, PreferredView), FT_U16, 1},
    {"ViewOffset", offsetof(CarControl, ViewOffset), FT_I16, 3},
    {"SpeedZoom", offsetof(CarControl, SpeedZoom), FT_I16, 1},
    {"LookBack", offsetof(CarControl, LookBack), FT_U16, 1},
    {"SavedView", offsetof(CarControl, SavedView), FT_U16, 1},
    {"ViewBlockSpare", offsetof(CarControl, ViewBlockSpare), FT_U16, 1},
    {"StoppedCount", offsetof(CarControl, StoppedCount), FT_I32, 1},
    {"CrashTimer", offsetof(CarControl, CrashTimer), FT_I16, 1},
    {"PartDamage", offsetof(CarControl, PartDamage), FT_I16, 12},
    {"TrackCollFlag", offsetof(CarControl, TrackCollFlag), FT_U8, 1},
    {"Push", offsetof(CarControl, Push), FT_I16, 2},
    {"BounceVel", offsetof(CarControl, BounceVel), FT_I16, 2},
    {"BounceDir", offsetof(CarControl, BounceDir), FT_U16, 1},
    {"CarAheadFlag", offsetof(CarControl, CarAheadFlag), FT_U8, 1},
    {"CarAheadDist", offsetof(CarControl, CarAheadDist), FT_I32, 1},
    {"CarAheadZp", offsetof(CarControl, CarAheadZp), FT_I32, 1},
    {"CarAheadVX", offsetof(CarControl, CarAheadVX), FT_I16, 1},
    {"CarAheadVZ", offsetof(CarControl, CarAheadVZ), FT_I16, 1},
    {"xp", offsetof(CarControl, xp), FT_I32, 1},
    {"yp", offsetof(CarControl, yp), FT_I32, 1},
    {"zp", offsetof(CarControl, zp), FT_I32, 1},
    {"wp", offsetof(CarControl, wp), FT_I32, 1},
    {"FrameStart", offsetof(CarControl, FrameStart), FT_I32, 4},
    {"FrameStartHeading", offsetof(CarControl, FrameStartHeading), FT_U16, 1},
    {"StartPos", offsetof(CarControl, StartPos), FT_I32, 3},
    {"CarType", offsetof(CarControl, CarType), FT_U16, 1},
    {"PlayerNum", offsetof(CarControl, PlayerNum), FT_U16, 1},
    {"ModelNum", offsetof(CarControl, ModelNum), FT_U16, 1},
    {"Flags", offsetof(CarControl, Flags), FT_U32, 1},
    {"Flags2", offsetof(CarControl, Flags2), FT_U32, 1},
    {"ModelSteer", offsetof(CarControl, ModelSteer), FT_I16, 1},
    {"SteerStraight", offsetof(CarControl, SteerStraight), FT_I16, 1},
    {"CarTrackAngle", offsetof(CarControl, CarTrackAngle), FT_I16, 1},
    {"OldPerc", offsetof(CarControl, OldPerc), FT_I16, 1},
    {"DefaultAutoRate", offsetof(CarControl, DefaultAutoRate), FT_I16, 1},
    {"angleX", offsetof(CarControl, angleX), FT_I16, 1},
    {"angleY", offsetof(CarControl, angleY), FT_I16, 1},
    {"angleZ", offsetof(CarControl, angleZ), FT_I16, 1},
    {"speed", offsetof(CarControl, speed), FT_I16, 1},
    {"dist", offsetof(CarControl, dist), FT_I32, 1},
    {"dx", offsetof(CarControl, dx), FT_I32, 1},
    {"dz", offsetof(CarControl, dz), FT_I32, 1},
    {"sin", offsetof(CarControl, sin), FT_I32, 1},
    {"cos", offsetof(CarControl, cos), FT_I32, 1},
    {"CarIndex", offsetof(CarControl, CarIndex), FT_U16, 1},
    {"FamilyHandle", offsetof(CarControl, FamilyHandle), FT_U16, 1},
    {"Controller", offsetof(CarControl, Controller), FT_U16, 1},
    {"JoyNum", offsetof(CarControl, JoyNum), FT_U16, 1},
    {"lastgearkey", offsetof(CarControl, lastgearkey), FT_U16, 1},
    {"WrongWay", offsetof(CarControl, WrongWay), FT_U16, 1},
    {"WrongWayCount", offsetof(CarControl, WrongWayCount), FT_U16, 1},
    {"CarCollFlag", offsetof(CarControl, CarCollFlag), FT_U8, 1},
    {"OtherCarIndex", offsetof(CarControl, OtherCarIndex), FT_U8, 1},
    {"cornercode", offsetof(CarControl, cornercode), FT_U8, 1},
    {"CrashFlag", offsetof(CarControl, CrashFlag), FT_U8, 1},
    {"SpinRate", offsetof(CarControl, SpinRate), FT_I16, 1},
    {"AutoBrakeFlag", offsetof(CarControl, AutoBrakeFlag), FT_U8, 1},
    {"SteeringAssistFlag", offsetof(CarControl, SteeringAssistFlag), FT_U8, 1},
    {"AutoBrakeOnOffTick", offsetof(CarControl, AutoBrakeOnOffTick), FT_I32, 1},
    {"AutoBrakeOnOffFlag", offsetof(CarControl, AutoBrakeOnOffFlag), FT_U16, 1},
    {"AutoTyreFlag", offsetof(CarControl, AutoTyreFlag), FT_U16, 1},
    {"TargetSpeed", offsetof(CarControl, TargetSpeed), FT_I32, 1},
    {"oldDspeed", offsetof(CarControl, oldDspeed), FT_I16, 1},
    {"AutoRate", offsetof(CarControl, AutoRate), FT_I16, 1},
    {"OverLapFlag", offsetof(CarControl, OverLapFlag), FT_U16, 1},
    {"RaceDistance", offsetof(CarControl, RaceDistance), FT_I32, 1},
    {"TrackSection", offsetof(CarControl, TrackSection), FT_I16, 1},
    {"SectionDist", offsetof(CarControl, SectionDist), FT_I32, 1},
    {"SectionX", offsetof(CarControl, SectionX), FT_I32, 1},
    {"Lap", offsetof(CarControl, Lap), FT_I16, 1},
    {"LapClocks", offsetof(CarControl, LapClocks), FT_I32, 1},
    {"LastLapClocks", offsetof(CarControl, LastLapClocks), FT_I32, 1},
    {"BestLapClocks", offsetof(CarControl, BestLapClocks), FT_I32, 1},
    {"RacePos", offsetof(CarControl, RacePos), FT_I16, 1},
    {"TimeHoldCount", offsetof(CarControl, TimeHoldCount), FT_I16, 1},
    {"LastSection", offsetof(CarControl, LastSection), FT_I16, 1},
    {"HalfLapFlag", offsetof(CarControl, HalfLapFlag), FT_U8, 1},
    {"AutoGearFlag", offsetof(CarControl, AutoGearFlag), FT_U8, 1},
    {"HelpHoldCount", offsetof(CarControl, HelpHoldCount), FT_I16, 1},
    {"HelpNum", offsetof(CarControl, HelpNum), FT_I16, 1},
    {"VX", offsetof(CarControl, VX), FT_I16, 1},
    {"VZ", offsetof(CarControl, VZ), FT_I16, 1},
    {"FuelDangerFlag", offsetof(CarControl, FuelDangerFlag), FT_U16, 1},
    {"TyreDangerFlag", offsetof(CarControl, TyreDangerFlag), FT_U16, 1},
    {"DamageDangerFlag", offsetof(CarControl, DamageDangerFlag), FT_U16, 1},
    {"InPitLane", offsetof(CarControl, InPitLane), FT_U16, 1},
    {"PitMode", offsetof(CarControl, PitMode), FT_U16, 1},
    {"PitStart", offsetof(CarControl, PitStart), FT_I32, 1},
    {"CurrTyres", offsetof(CarControl, CurrTyres), FT_U8, 1},
    {"PitTyres", offsetof(CarControl, PitTyres), FT_U8, 1},
    {"throttle", offsetof(CarControl, throttle), FT_I16, 1},
    {"brake", offsetof(CarControl, brake), FT_I16, 1},
    {"steer", offsetof(CarControl, steer), FT_I16, 1},
    {"digital_brake", offsetof(CarControl, digital_brake), FT_I16, 1},
    {"ReverseFlag", offsetof(CarControl, ReverseFlag), FT_U8, 1},
    {"UpGearFlag", offsetof(CarControl, UpGearFlag), FT_U8, 1},
    {"DnGearFlag", offsetof(CarControl, DnGearFlag), FT_U8, 1},
    {"ShiftHold", offsetof(CarControl, ShiftHold), FT_U8, 1},
    {"HandBrakeFlag", offsetof(CarControl, HandBrakeFlag), FT_U8, 1},
    {"ReverseViewFlag", offsetof(CarControl, ReverseViewFlag), FT_U8, 1},
    {"ChangeTyreFlag", offsetof(CarControl, ChangeTyreFlag), FT_U8, 1},
    {"wheelsurface", offsetof(CarControl, wheelsurface), FT_I16, 4},
    {"wheelcof", offsetof(CarControl, wheelcof), FT_I16, 4},
    {"wheelonkerb", offsetof(CarControl, wheelonkerb), FT_U16, 4},
    {"wheelheight", offsetof(CarControl, wheelheight), FT_I16, 4},
    {"WheelGroundAngle", offsetof(CarControl, WheelGroundAngle), FT_U16, 4},
    {"WheelVSpeed", offsetof(CarControl, WheelVSpeed), FT_I16, 4},
    {"groundheight", offsetof(CarControl, groundheight), FT_I32, 4},
    {"TrackRoughness", offsetof(CarControl, TrackRoughness), FT_I16, 1},
    {"WheelBumpTimer", offsetof(CarControl, WheelBumpTimer), FT_I16, 4},
    {"PitStopsPlanned", offsetof(CarControl, PitStopsPlanned), FT_I16, 1},
    {"PitStopsDone", offsetof(CarControl, PitStopsDone), FT_I16, 1},
    {"LapsToNextStop", offsetof(CarControl, LapsToNextStop), FT_I16, 1},
    {"PitStopWait", offsetof(CarControl, PitStopWait), FT_I32, 1},
    {"PitStopTime", offsetof(CarControl, PitStopTime), FT_I32, 1},
    {"RollFlags", offsetof(CarControl, RollFlags), FT_U16, 1},
    {"RollAngle", offsetof(CarControl, RollAngle), FT_I16, 1},
    {"SpinTimer", offsetof(CarControl, SpinTimer), FT_I16, 1},
    {"RollSpinRate", offsetof(CarControl, RollSpinRate), FT_I16, 1},
    {"TargetHeading", offsetof(CarControl, TargetHeading), FT_U16, 1},
    {"KickTimer", offsetof(CarControl, KickTimer), FT_I16, 1},
    {"DAngle", offsetof(CarControl, DAngle), FT_I16, 1},
    {"Bank", offsetof(CarControl, Bank), FT_I16, 1},
    {"BodyLean", offsetof(CarControl, BodyLean), FT_I16, 1},
    {"SmoothBank", offsetof(CarControl, SmoothBank), FT_I16, 1},
    {"WheelLoad", offsetof(CarControl, WheelLoad), FT_I16, 4},
    {"Odometer", offsetof(CarControl, Odometer), FT_I32, 1},
    {"RoadGradient", offsetof(CarControl, RoadGradient), FT_U16, 1},
    {"BikeGradient", offsetof(CarControl, BikeGradient), FT_U16, 1},
    {"WheelPos", offsetof(CarControl, WheelPos), FT_I32, 16},
    {"RoadCamber", offsetof(CarControl, RoadCamber), FT_I16, 1},
    {"EngineSoundPitch", offsetof(CarControl, EngineSoundPitch), FT_I16, 1},
    {"EngineSoundVolume", offsetof(CarControl, EngineSoundVolume), FT_I16, 1},
    {"AIFlags", offsetof(CarControl, AIFlags), FT_U32, 1},
    {"AIMaxSpeed", offsetof(CarControl, AIMaxSpeed), FT_I32, 1},
    {"AICornerCount", offsetof(CarControl, AICornerCount), FT_I16, 1},
    {"AIStraightCount", offsetof(CarControl, AIStraightCount), FT_I16, 1},
    {"GroundProbe", offsetof(CarControl, GroundProbe), FT_I32, 1},
    {"PenaltyBits", offsetof(CarControl, PenaltyBits), FT_U8, 1},
    {"StopGoServeTime", offsetof(CarControl, StopGoServeTime), FT_I16, 1},
    {"LastTrackCollTime", offsetof(CarControl, LastTrackCollTime), FT_U32, 1},
    {"PrevPos", offsetof(CarControl, PrevPos), FT_I32, 3},
    {"TargetPoint", offsetof(CarControl, TargetPoint), FT_I32, 2},
    {"LapsSinceStop", offsetof(CarControl, LapsSinceStop), FT_U16, 1},
    {"SpinHeading", offsetof(CarControl, SpinHeading), FT_I16, 1},
    {"PitPenaltyTimer", offsetof(CarControl, PitPenaltyTimer), FT_I32, 1},
    {"FinishTime", offsetof(CarControl, FinishTime), FT_U32, 1},
    {"FinishOrder", offsetof(CarControl, FinishOrder), FT_U16, 1},
    {"OvertakeTarget", offsetof(CarControl, OvertakeTarget), FT_U8, 1},
    {"OvertakeStart", offsetof(CarControl, OvertakeStart), FT_U32, 1},
    {"OvertakeWait", offsetof(CarControl, OvertakeWait), FT_I32, 1},
    {"HeldLateral", offsetof(CarControl, HeldLateral), FT_I32, 1},
    {"StraightsAhead", offsetof(CarControl, StraightsAhead), FT_I16, 1},
    {"SoundWords", offsetof(CarControl, SoundWords), FT_U16, 3},
    {"DistanceWord", offsetof(CarControl, DistanceWord), FT_I32, 1},
    {"WheelSteerAngle", offsetof(CarControl, WheelSteerAngle), FT_I16, 4},
    {"WheelState", offsetof(CarControl, WheelState), FT_U32, 4},
    {"WheelEffect", offsetof(CarControl, WheelEffect), FT_U16, 4},
    {"SkidTrail", offsetof(CarControl, SkidTrail), FT_U16, 4},
    {"SkidResetTime", offsetof(CarControl, SkidResetTime), FT_U32, 1},
    {"EffectBlock", offsetof(CarControl, EffectBlock), FT_U16, 16},
    {"BonusFlags", offsetof(CarControl, BonusFlags), FT_U8, 1},
    {"BonusBlock", offsetof(CarControl, BonusBlock), FT_U16, 4},};

// The tables cover their records exactly, in order.
constexpr bool Covers(const DumpField *f, u32 n, u32 bytes, bool gaps) {
    // Holds the end of the row before, the first byte not yet covered. It starts at 0, so without
    // gaps the first row must begin at the start of the record.
    u32 at = 0;
    for (u32 i = 0; i < n; ++i) {
        // Strict mode: a row must begin exactly where the last one ended. A missing member shows
        // up here as an offset that is too large, a wrong width or count as one that does not
        // match.
        if (!gaps && f[i].offset != at) return false;
        // Matters when gaps are allowed: a row that begins inside the one before is refused, which
        // catches duplicates and rows out of order.
        if (f[i].offset < at) return false;
        // Only widths enter the sum. Taking a four-element FT_I32 field for FT_I16 would put the
        // end 8 bytes short, but swapping FT_I16 and FT_U16, or FT_I32 and FT_F32, passes the
        // check and shows only in the printed values.
        at = f[i].offset + FieldSize(f[i].type) * f[i].count;
    }
    // The last row must end exactly with the record in strict mode, so trailing padding needs a
    // row as well. With gaps it must merely not reach past the end, which keeps PrintValue inside
    // the record.
    return gaps ? at <= bytes : at == bytes;
}
// Stops the build when CarModel and its table disagree. FirstModelDifference depends on this: only
// with every byte covered does its null result mean that the two images are equal.
static_assert(Covers(MODEL_FIELDS, sizeof MODEL_FIELDS / sizeof *MODEL_FIELDS, sizeof(CarModel), false));
// Passes true for gaps, so it proves order, no overlap and no overrun, but not that the table is
// complete.
static_assert(Covers(CAR_FIELDS, sizeof CAR_FIELDS / sizeof *CAR_FIELDS, sizeof(CarControl), true));

// Prints element i of a field and nothing around it; separators and line ends belong to Dump. The
// index is not checked here, so it must be below the field's count.
void PrintValue(FILE *file, const u8 *base, const DumpField &f, u32 i) {
    // Elements lie one after another, so the index is scaled by the element's width: TWear at
    // index 2 is read 8 bytes after the field's start.
    const u8 *p = base + f.offset + FieldSize(f.type) * i;
    // There is no default case. A type added to FieldType prints an empty value until it gets a
    // case here.
    switch (f.type) {
    case FT_U8: fprintf(file, "%d", *p); break;
    // The bytes are copied into a local of the right type, here and in the cases below, because
    // reading them through a cast pointer would break the aliasing rules of the language. The
    // signed local is also what makes a negative word print with its sign.
    case FT_I16: { i16 v; memcpy(&v, p, 2); fprintf(file, "%d", v); break; }
    // Unsigned words print as positive numbers, so a gear word of GEAR_REVERSE appears as 65535
    // and not as -1.
    case FT_U16: { u16 v; memcpy(&v, p, 2); fprintf(file, "%d", v); break; }
    case FT_I32: { i32 v; memcpy(&v, p, 4); fprintf(file, "%d", v); break; }
    // Needs its own format: with the signed one, values from 2147483648 up would come out
    // negative.
    case FT_U32: { u32 v; memcpy(&v, p, 4); fprintf(file, "%u", v); break; }
    // A float is passed to fprintf as a double, and the format gives six decimals, so 1.5 prints
    // as 1.500000. Small differences can vanish in the text although FirstModelDifference still
    // finds them.
    case FT_F32: { float v; memcpy(&v, p, 4); fprintf(file, "%f", (double)v); break; }
    // One element is a pair of 32-bit values joined by a comma, so a curve of six points prints as
    // six pairs with spaces between them.
    case FT_POINT: { i32 v[2]; memcpy(v, p, 8); fprintf(file, "%d,%d", v[0], v[1]); break; }
    }
}

// Writes one line per row in table order, except for the position triple. The record must be of
// the type the table was built for, since only its address is passed and the rows alone decide
// what is read.
void Dump(FILE *file, const void *record, const DumpField *fields, u32 n) {
    // A missing file or record makes the dump do nothing, so callers may pass on a failed open
    // without a test of their own.
    if (!file || !record) return;
    const u8 *base = (const u8 *)record;
    for (u32 k = 0; k < n; ++k) {
        const DumpField &f = fields[k];
        // Joins the position into one line wherever a row named xp has zp two rows later. The test
        // on k + 2 comes before the second comparison so that the table is not read past its end.
        // The row between is taken as yp without a look at its name.
        if (!strcmp(f.name, "xp") && k + 2 < n && !strcmp(fields[k + 2].name, "zp")) {
            fprintf(file, "xp,yp,zp : ");
            for (u32 j = 0; j < 3; ++j) {
                if (j) fputc(',', file);
                // Index 0 is enough because each of the three rows has a count of 1. For a
                // position of 5, 0 and 7 the line reads "xp,yp,zp : 5,0,7".
                PrintValue(file, base, fields[k + j], 0);
            }
            fputc('\n', file);
            // Skips two rows here and the third through the loop's own step, so yp and zp are not
            // printed a second time.
            k += 2;
            continue;
        }
        fprintf(file, "%s : ", f.name);
        // Single values end right before the line break, while arrays put a space after every
        // element, the last one included. A tool that compares dumps as text has to expect that
        // trailing space.
        if (f.count == 1) {
            PrintValue(file, base, f, 0);
        } else {
            for (u32 i = 0; i < f.count; ++i) {
                PrintValue(file, base, f, i);
                fputc(' ', file);
            }
        }
        fputc('\n', file);
    }
}

} // namespace

// The row count is worked out from the table itself, so adding or removing a row needs no change
// here. Spare and padding members are printed too.
void DumpCarModel(FILE *file, const CarModel *model) {
    Dump(file, model, MODEL_FIELDS, sizeof MODEL_FIELDS / sizeof *MODEL_FIELDS);
}

void DumpCarState(FILE *file, const CarControl *car) {
    Dump(file, car, CAR_FIELDS, sizeof CAR_FIELDS / sizeof *CAR_FIELDS);
}

// Compares in table order, which is also memory order, so the result is the differing field at the
// lowest offset. For an array it names the field but not the element. Neither pointer is tested,
// so both models must exist. The name is a string literal from the table: it stays valid and must
// not be freed.
const char *FirstModelDifference(const CarModel *a, const CarModel *b) {
    // The comparison is by bytes. Spare and padding members therefore count as differences, and so
    // do floats of equal value but different bits, such as 0.0 and -0.0. Owner is compared as
    // well, so otherwise equal models with different owners still differ, at the last row.
    for (const DumpField &f : MODEL_FIELDS)
        if (memcmp((const u8 *)a + f.offset, (const u8 *)b + f.offset, FieldSize(f.type) * f.count))
            return f.name;
    // Reached only when every row matched.
    return nullptr;
}
