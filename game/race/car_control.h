// The car record: one CarControl per car of a race, its links to the records a
// human car owns, and the table of cars. The record is a plain image (no
// pointer, no implicit padding, little-endian) so that it can be hashed,
// copied by replays and sent to the other machines of a network race.
#pragma once
#include <bit>
#include <cstddef>
#include <type_traits>
#include "engine/core/qtypes.h"

constexpr u16 MAX_CARS = 24;

// CarType.
enum : u16 { CAR_USER = 1, CAR_AUTO = 2 };

// Bits of CarControl.Flags.
enum : u32 {
    CF_WING_LOST = 0x2,
    CF_GAINED_PLACE = 0x4,
    CF_LOST_PLACE = 0x8,
    CF_CALL_IN = 0x800,
    CF_STARTED_IN_BOX = 0x1000,
    CF_OUT_OF_CONTROL = 0x4000,
    CF_FINISHED = 0x8000,
    CF_VIEW_BY_KEY = 0x10000,
    CF_VIEW_LOCKED = 0x20000,
    CF_OUT_LAP = 0x40000,
    CF_RETIRED = 0x80000,
    CF_IN_WINDOW = 0x100000,
    CF_GROUND_PROBED = 0x400000,
    CF_ON_KERB = 0x800000,
    CF_CRASH_TIMER = 0x1000000,
    CF_CRASH_600 = 0x2000000,
    CF_CRASH_1100 = 0x4000000,
};

// Bits of CarControl.Flags2.
enum : u32 {
    CF2_LAP = 0x1,
    CF2_SHARP_TURN = 0x2,
    CF2_OUT_OF_RACE = 0x10,
    CF2_STOP_AND_GO = 0x20,
    CF2_ODD_TICK = 0x40,
    CF2_PIT_LANE = 0x1000,
    CF2_PIT_SPEEDING = 0x2000,
    CF2_ON_ROAD = 0x10000,
    CF2_APPROACH_BOX = 0x20000,
    CF2_PIT_STOP_DONE = 0x40000,
    CF2_ENTER_BOX = 0x80000,
    CF2_PIT_STOP = 0x100000,
};

// The computer driver's flag: waiting on the grid.
constexpr u32 AIF_ON_GRID = 0x80;

// Bytes of the view block at the head of the record; a replay refresh keeps
// them and the race hash skips them.
constexpr u32 CAR_VIEW_BLOCK_BYTES = 16;

struct CarControl {
    // The view block: the car's camera view, the eye offset that glides
    // toward the view's, the speed zoom, the look-back word and the view the
    // look-back left.
    u16 PreferredView;
    i16 ViewOffset[3];
    i16 SpeedZoom;
    u16 LookBack;
    u16 SavedView;
    u16 ViewBlockSpare;

    i32 StoppedCount;
    i16 CrashTimer;
    // Damage pairs: front wing, rear wing, the four wheels (FL, FR, RL, RR);
    // [0] the damage (100 = lost), [1] the danger word cleared with it.
    i16 PartDamage[6][2];
    u8 TrackCollFlag;
    u8 Pad0;
    i16 Push[2];
    i16 BounceVel[2];
    u16 BounceDir;
    u8 CarAheadFlag;
    u8 Pad1;
    i32 CarAheadDist;
    i32 CarAheadZp;
    i16 CarAheadVX, CarAheadVZ;
    i32 xp, yp, zp, wp;
    i32 FrameStart[4];
    u16 FrameStartHeading;
    u16 Pad2;
    i32 StartPos[3];

    u16 CarType;
    u16 PlayerNum;
    u16 ModelNum;
    u16 Pad3;
    u32 Flags;
    u32 Flags2;
    i16 ModelSteer, SteerStraight, CarTrackAngle, OldPerc, DefaultAutoRate;
    i16 angleX, angleY, angleZ;
    i16 speed;
    u16 Pad4;
    i32 dist, dx, dz;
    i32 sin, cos;
    u16 CarIndex;
    u16 FamilyHandle;
    u16 Controller, JoyNum, lastgearkey, WrongWay, WrongWayCount;
    u8 CarCollFlag, OtherCarIndex, cornercode, CrashFlag;
    i16 SpinRate;
    u8 AutoBrakeFlag, SteeringAssistFlag;
    u16 PadA;
    i32 AutoBrakeOnOffTick;
    u16 AutoBrakeOnOffFlag, AutoTyreFlag;
    i32 TargetSpeed;
    i16 oldDspeed, AutoRate;
    u16 OverLapFlag;
    u16 Pad5;
    i32 RaceDistance;
    i16 TrackSection;
    u16 Pad6;
    i32 SectionDist, SectionX;
    i16 Lap;
    u16 Pad7;
    i32 LapClocks, LastLapClocks, BestLapClocks;
    i16 RacePos, TimeHoldCount, LastSection;
    u8 HalfLapFlag, AutoGearFlag;
    i16 HelpHoldCount, HelpNum, VX, VZ;
    u16 FuelDangerFlag, TyreDangerFlag, DamageDangerFlag, InPitLane, PitMode;
    u16 Pad8;
    i32 PitStart;
    u8 CurrTyres, PitTyres;
    i16 throttle, brake, steer, digital_brake;
    u8 ReverseFlag, UpGearFlag, DnGearFlag, ShiftHold, HandBrakeFlag, ReverseViewFlag,
        ChangeTyreFlag;
    u8 Pad9;
    i16 wheelsurface[4], wheelcof[4];
    u16 wheelonkerb[4];
    i16 wheelheight[4];
    u16 WheelGroundAngle[4];
    i16 WheelVSpeed[4];
    u16 PadB;
    i32 groundheight[4];
    i16 TrackRoughness;
    i16 WheelBumpTimer[4];
    i16 PitStopsPlanned, PitStopsDone, LapsToNextStop;
    i32 PitStopWait, PitStopTime;
    // The roll block, cleared at start, with the track look-ahead words.
    u16 RollFlags;
    i16 RollAngle, SpinTimer, RollSpinRate;
    u16 TargetHeading;
    i16 KickTimer;
    i16 DAngle, Bank, BodyLean, SmoothBank;
    i16 WheelLoad[4];
    i32 Odometer;
    u16 RoadGradient, BikeGradient;
    i32 WheelPos[4][4];
    i16 RoadCamber;
    i16 EngineSoundPitch, EngineSoundVolume;
    u16 Pad10;
    u32 AIFlags;
    i32 AIMaxSpeed;
    i16 AICornerCount, AIStraightCount;
    i32 GroundProbe;
    u8 PenaltyBits;
    u8 Pad11;
    i16 StopGoServeTime;
    u32 LastTrackCollTime;

    // Words of the car movement, laps and pits, clocks, collisions, the
    // computer drivers, the cameras, replays and the track's effects.
    i32 PrevPos[3];
    i32 TargetPoint[2];
    u16 LapsSinceStop;
    i16 SpinHeading;
    i32 PitPenaltyTimer;
    u32 FinishTime;
    u16 FinishOrder;
    u8 OvertakeTarget;
    u8 Pad12;
    u32 OvertakeStart;
    i32 OvertakeWait;
    i32 HeldLateral;
    i16 StraightsAhead;
    u16 SoundWords[3];
    i32 DistanceWord;
    i16 WheelSteerAngle[4];
    u32 WheelState[4];
    u16 WheelEffect[4];
    u16 SkidTrail[4];
    u32 SkidResetTime;
    u16 EffectBlock[16];
    u8 BonusFlags;
    u8 Pad13;
    u16 BonusBlock[4];

    // The computer driver's speed words.
    u16 SpeedMph;
    i32 AISpeedFactor;  // 16.16, 100.0 leaves the target unchanged
    i32 AIStartLane;
    i16 OffRoadTimer, AIGear, AIRpm;
    i16 SpeedHistory[16];
    i16 Curvature;

    // Room for words later work names; the record never grows or reorders.
    u8 Reserved[92];
};
static_assert(sizeof(CarControl) == 812);
static_assert(std::has_unique_object_representations_v<CarControl>);
static_assert(offsetof(CarControl, StoppedCount) == CAR_VIEW_BLOCK_BYTES);
// Images are sent and stored as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// What a car's record links to, kept beside the table by car number: none of
// it is in the record's image.
struct CameraControl;
struct CarModel;
struct CarSetup;
struct CarLinkSet {
    CameraControl *camera;
    CarModel *model;
    CarSetup *setup;     // the working set-up
    CarSetup *defaults;  // the default set-up
    u8 *steerTable;      // STEER_TABLE_BYTES
    i32 *gripTable;      // the handling model's grip demand, GRIP_TABLE_BYTES
    void *refresh;       // the replay's refresh record
    void *playBackInput; // the replay's input ring (human cars)
};
constexpr u32 STEER_TABLE_BYTES = 16384;

extern CarControl *CarTable[MAX_CARS];
extern CarLinkSet CarLinks[MAX_CARS];
// Each car's 3D family, NO_HANDLE for none.
extern u16 CarFamilies[MAX_CARS];
// 1 between OpenCars and CloseCars.
extern u32 CarsSetUpFlag;
