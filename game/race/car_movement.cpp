// The car movement step.
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/split_times.h"
#include "game/race/car_collide.h"
#include "game/race/ai_decide.h"
#include "game/race/ai_drive.h"
#include "game/race/car_movement.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/trig.h"
#include "engine/world3d/family.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "game/race/car_attitude.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/car_objects.h"
#include "game/race/cars.h"
#include "game/race/driver_assists.h"
#include "game/presentation/game_views.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/car_track.h"
#include "game/track/race_world.h"
#include "game/track/track_records.h"

// Steps every valid car once a frame and poses its objects for drawing. UpdateCars runs
// MoveAllCars, then race distances and positions, then records the car ahead of each human car.
// MoveAllCars goes over the cars in several passes, so collisions are worked out only after all of
// them have been driven. M carries what one pass learned to a later one, and LastSection is
// renewed at the very end because section crossings are found by comparing TrackSection with it.
i16 HumanLeadLap;

namespace {

// The order matters: index w is also PartDamage row 2 + w, w below 2 means a front wheel, and an
// odd w means the right side.
constexpr u16 WHEELS[4] = {PART_FRONTLEFT, PART_FRONTRIGHT, PART_BACKLEFT, PART_BACKRIGHT};
constexpr i32 FUEL_DANGER = 0x1990000;

i32 Abs(i32 v) { return v < 0 ? -v : v; }

// A demo run hands human cars to the AI too, but their CarType stays CAR_USER, so tests on CarType
// alone still treat them as human.
bool DrivenByComputer(u16 car) {
    return CarTable[car]->CarType != CAR_USER || (GameConfig.Flags & GCF_DEMO_RUN);
}

struct MoveState {
    // Set in the first pass of MoveAllCars and cleared there when the car has not left its last
    // section; the final pass reads it to decide on split times.
    bool wasRacing[MAX_CARS];
    float wheelSpin[MAX_CARS];  // the wheels' turn, 4096 a revolution
};
MoveState M;

// A car with two or more wheels at damage 100 is out of the race. Once CF_CRASH_TIMER is up, only
// CrashTimerStep runs; otherwise CF_RETIRED makes sure the message, the timer and the finish
// happen once.
void RetirementCheck(u16 car) {
    CarControl *c = CarTable[car];
    i16 wheelsLeft = 0;
    for (u16 w = 0; w < 4; ++w) wheelsLeft += c->PartDamage[2 + w][0] < 100;
    if (wheelsLeft <= 2) c->Flags2 |= CF2_OUT_OF_RACE;
    if (c->Flags & CF_CRASH_TIMER) {
        CrashTimerStep(car);
        return;
    }
    if (c->Flags & CF_RETIRED) return;
    // An out-of-control car is retired only when it has slowed below 223, whereas CF2_OUT_OF_RACE
    // retires it at any speed.
    if ((c->Flags2 & CF2_OUT_OF_RACE) || ((c->Flags & CF_OUT_OF_CONTROL) && Abs(c->speed) < 223)) {
        c->Flags |= CF_RETIRED;
        ShowCarOutMessage(car);
        StartCrashTimer(car);
        CarFinishRace(car, 0);
    }
}

// Leaving the road holds StoppedCount where it is; only a speed of 44 or more clears it. With a
// limit of 3000 the warning shows from 2000 and the car is marked out at 3000, which
// RetirementCheck acts on in the next MoveAllCars.
void StationaryCheck(u16 car) {
    CarControl *c = CarTable[car];
    const i32 limit = GameConfig.RemoveStationaryPlayersCount;
    if (!GameConfig.RaceType || !limit) return;
    if (!(c->Flags2 & CF2_ON_ROAD) || (c->Flags2 & CF2_OUT_OF_RACE)) return;
    if (Abs(c->speed) >= 44) {
        c->StoppedCount = 0;
        return;
    }
    c->StoppedCount += FrameTicks;
    if (c->StoppedCount >= limit - 1000) {
        char text[96];
        snprintf(text, sizeof text, "%s %s", PlayerDisplayName(car), GameText(TEXT_STATIONARY_WARNING));
        ShowMessageToAll(text, 13);
    }
    if (c->StoppedCount >= limit) c->Flags2 |= CF2_OUT_OF_RACE;
}

// Step 2.4 of the move: the driver, the laps and the stationary check.
void CarRaceStep(u16 car) {
    CarControl *c = CarTable[car];
    if (DrivenByComputer(car)) {
        // Taken before AIDriveCar runs, so ModelSteer keeps the steering the car came into this
        // step with.
        c->ModelSteer = c->steer;
        AIDriveCar(car, car);
    } else {
        if (CarIsRacing((i16)car) && c->Lap > HumanLeadLap) HumanLeadLap = c->Lap;
        // Overrides the player's input before the assists and the handling model read it, so the
        // car brakes to a stop.
        if (c->Flags & (CF_RETIRED | CF_OUT_OF_CONTROL)) {
            c->brake = 4095;
            c->steer = 0;
            c->throttle = 0;
        }
        if (c->SteeringAssistFlag) SteeringAssist(car);
        CrashControls(car);
        if (CarLinks[car].model) StepCarModel(car, CarLinks[car].model);
        HumanControlFrame(car);
    }
    UpdateCarLaps(car);
    StationaryCheck(car);
}

// Without a handling model the revs are faked by folding speed every 1428 units: speed 2142 leaves
// 714, giving 8192 and a pitch of 1408. ApproachValue then smooths the sudden drop at each fold.
void EngineSoundWords(u16 car) {
    CarControl *c = CarTable[car];
    const i32 speed = Abs(c->speed);
    const i32 e = DrivenByComputer(car) || !CarLinks[car].model
                      ? (speed % 1428) * 16384 / 1428
                      : CarLinks[car].model->rpm;
    i32 pitch = e * 2560 / 16384 + 128;
    if (pitch < 768) pitch = 768;
    i32 volume = speed * 4096 / 15643 + 725;
    if (volume < 0) volume = 0;
    c->EngineSoundPitch = (i16)ApproachValue(pitch, c->EngineSoundPitch, 2048);
    c->EngineSoundVolume = (i16)ApproachValue(volume, c->EngineSoundVolume, 2048);
}

void PoseAndGroup(u16 car) {
    SetCarWheelFrames(car);
}

} // namespace

void ResetCarMovement() {
    M = MoveState{};
    HumanLeadLap = 0;
}

// The danger flags are only raised here, never lowered, while WrongWay is rewritten on each call.
// Tyre wear counts down, so a wheel is in danger once TWear falls below TWorn.
void HumanControlFrame(u16 car) {
    CarControl *c = CarTable[car];
    c->sin = Sin(c->angleY);
    c->cos = Cos(c->angleY);
    FindCarTrackPosition(car);
    CalcCarAttitude(car, false);
    if (c->yp < -10000) Error(ERR_MINOR, EC_TABLES, "D. Illegal y value %d\n", c->yp);
    const CarModel *m = CarLinks[car].model;
    if (m) {
        if (m->RemFuel < FUEL_DANGER) c->FuelDangerFlag = 1;
        for (u16 w = 0; w < 4; ++w)
            if (m->TWear[w] < m->TWorn[w]) c->TyreDangerFlag = 1;
    }
    for (u16 k = 0; k < 6; ++k)
        if (c->PartDamage[k][1] >= 1) c->DamageDangerFlag = 1;
    c->WrongWay = CarFacesWrongWay(car);
}

void SetCarWheelFrames(u16 car) {
    CarControl *c = CarTable[car];
    const u16 *frames = CarModelFrames[car];
    const u16 parent = frames[PART_PARENT];
    if (parent == NO_HANDLE || parent == 0) {
        // Without a parent object there is nothing to pose, but the family still follows the car's
        // section.
        SetFamilyGroup((i16)CarFamilies[car], (u16)(c->TrackSection + 1));
        return;
    }
    SetRamObjectPosition(nullptr, c->xp, c->yp, c->zp, parent);
    SetRamObjectAngles(nullptr, (u16)(c->angleX & 0xFFF), (u16)(c->angleY & 0xFFF),
                       (u16)(c->angleZ & 0xFFF), parent);
    const i32 steer = c->CarType == CAR_USER && CarLinks[car].model ? c->ModelSteer / 32 : c->steer / 32;
    // The wheels turn by the distance covered: 0.0031847 turns a unit.
    if (!c->HandBrakeFlag) {
        // At speed 1000 with 10 ticks the car covers 100 units, which turns the wheels by about
        // 1304 of 4096. The handbrake skips this, so the wheels stand still.
        const float turned = (float)(c->speed * FrameTicks / 100) * 0.0031847f * 4096.0f;
        M.wheelSpin[car] += turned;
        while (M.wheelSpin[car] >= 4096.0f) M.wheelSpin[car] -= 4096.0f;
        while (M.wheelSpin[car] < 0.0f) M.wheelSpin[car] += 4096.0f;
    }
    const i32 spin = (i32)M.wheelSpin[car];
    const i32 speed = Abs(c->speed);
    const u8 frame = speed < 893 ? 0 : (speed < 1787 ? 1 : 2);
    for (u16 w = 0; w < 4; ++w) {
        const u16 handle = frames[WHEELS[w]];
        if (handle == NO_HANDLE) continue;
        // A wheel damaged beyond 20 sits 102 off its spin angle, about 9 degrees, with opposite
        // signs on the left and right.
        const i32 bent = c->PartDamage[2 + w][0] > 20 ? (w & 1 ? -102 : 102) : 0;
        // Only the front pair takes the steering angle. The mask wraps negative angles, so -63
        // becomes 4033.
        SetRamObjectAngles(nullptr, (u16)((spin + bent) & 0xFFF), (u16)((w < 2 ? steer : 0) & 0xFFF),
                           0, handle);
        if (SetRamObjectFrame(nullptr, frame, handle) == -1)
            Error(ERR_FATAL, EC_TABLES, "Could not set car %d wheel base frame\n", car);
    }
    SetFamilyGroup((i16)CarFamilies[car], (u16)(c->TrackSection + 1));
}

// Each car leaves the section table before its step can change TrackSection and enters it again in
// the last pass, after collisions and posing.
void MoveAllCars() {
    RunAllAICars();
    for (i16 n = 0; n < NumCars; ++n) {
        if (!CarIsValid(n)) continue;
        const u16 car = (u16)n;
        CarControl *c = CarTable[car];
        M.wasRacing[car] = CarIsRacing(n);
        LeaveSectionOccupancy(car);
        RetirementCheck(car);
        CarRaceStep(car);
        // Widened to 64 bits before the multiply. Reversing adds to the odometer as well, since
        // the sign is dropped.
        const i64 travelled = (i64)FrameTicks * c->speed / 264;
        c->Odometer += (i32)(travelled < 0 ? -travelled : travelled);
        EngineSoundWords(car);
        if (c->TrackSection == c->LastSection) M.wasRacing[car] = false;
    }
    DoCarCollisions();
    for (i16 n = 0; n < NumCars; ++n) {
        if (!CarIsValid(n)) continue;
        if (CarTable[n]->CarType == CAR_USER) TrackCollisionResponse((u16)n);
        KerbTyreDamage((u16)n);
    }
    for (i16 n = 0; n < NumCars; ++n)
        if (CarIsValid(n) && (CarTable[n]->RollFlags & 0x60)) CalcCarAttitude((u16)n, true);
    const i32 sections = NumSections();
    for (i16 n = 0; n < NumCars; ++n) {
        if (!CarIsValid(n)) continue;
        const u16 car = (u16)n;
        CarControl *c = CarTable[car];
        if (c->CarType == CAR_USER) {
            MarkSectionVisited(c, 0, 0);
            PitLanePenaltyStep(car);
        }
        PoseAndGroup(car);
        ShadeCarByGround(c);
        UpdateCarWheelEffects(car);
        EnterSectionOccupancy(car);
        if (c->TrackSection != c->LastSection && M.wasRacing[car]) {
            // Splits fall at the quarters of the lap, rounded down: with 202 sections they are 0,
            // 50, 101 and 151.
            for (i32 q = 0; q < 4; ++q)
                if (c->TrackSection == sections * q / 4) ShowSplitTime(car, (i16)q);
            if (c->TrackSection == 0) ReviewPitPlan(car, 2);
        }
    }
}

void UpdateCars() {
    if (RacePaused) {
        // While paused the cars still take their race step and are posed, but collisions,
        // retirement, race order and LastSection are left alone.
        for (i16 n = 0; n < NumCars; ++n) {
            if (!CarIsValid(n)) continue;
            LeaveSectionOccupancy((u16)n);
            CarRaceStep((u16)n);
            SetCarWheelFrames((u16)n);
            EnterSectionOccupancy((u16)n);
        }
        return;
    }
    MoveAllCars();
    CalcRaceDistances();
    CalcRacePositions();
    for (i16 n = 0; n < NumCars; ++n)
        if (CarIsValid(n) && CarTable[n]->CarType != CAR_USER) UpdateCarWheelEffects((u16)n);
    for (i16 n = 0; n < NumCars; ++n) {
        if (!CarIsValid(n) || CarTable[n]->CarType != CAR_USER) continue;
        CarControl *c = CarTable[n];
        i32 distance = 0;
        const u16 ahead = FindCarInRange((u16)n, 5, true, &distance, false, 100, true);
        if (ahead != 0xFFFF && CarIsValid((i16)ahead)) {
            const CarControl *a = CarTable[ahead];
            c->CarAheadFlag = 1;
            c->CarAheadDist = distance;
            c->CarAheadZp = a->zp;
            c->CarAheadVX = a->VX;
            c->CarAheadVZ = a->VZ;
        } else {
            // Only the flag is cleared; the other CarAhead fields keep old values, so they mean
            // something only while the flag is 1.
            c->CarAheadFlag = 0;
        }
    }
    // Must follow MoveAllCars: renewing LastSection earlier would hide this frame's section
    // crossings from it.
    for (i16 n = 0; n < NumCars; ++n)
        if (CarIsValid(n)) CarTable[n]->LastSection = CarTable[n]->TrackSection;
    HitTimersStep();
}

void SetDriverSteerFrames(u16 car) {
    const CarControl *c = CarTable[car];
    const CameraControl *camera = CameraControls[0];
    if (!camera || !(ViewFlags(camera->View) & VIEW_COCKPIT)) return;
    // Scales the steering to frames 0 to 14: 1023 gives 7, and a full 2047 gives 15, cut to 14.
    // Frame 0 has no side letter; the others take r for positive steering and l for negative.
    i32 frame = Abs(c->steer) * 15 / 2047;
    if (frame > 14) frame = 14;
    char name[16];
    if (frame == 0)
        snprintf(name, sizeof name, "%s00", "steer");
    else
        snprintf(name, sizeof name, "steer%c%02d", c->steer > 0 ? 'r' : 'l', (int)frame);
    if (SetRomObject(nullptr, name, CarModelFrames[car][PART_HELMET]) == -1)
        Error(ERR_MINOR, EC_TABLES, "Cant set rom object for animating driver \"%s\"\n", name);
}
