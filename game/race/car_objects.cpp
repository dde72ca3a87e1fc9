// The objects a car is drawn with.
#include "game/race/car_objects.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/world3d/family.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"

// Builds the objects a car is drawn with and later swaps their shapes to suit the view. BindCar
// settles the car's model, has CreateCarObjects make and parent the parts, then sets the detail
// levels, family group and base frames. The handles land in CarModelFrames by car and part, and
// the later calls reach the objects through that table, so a car must be bound before its detail
// or view shapes can change.
u16 CarModelFrames[MAX_CARS][CAR_PARTS];
CarOffsetEdit AdjustedCarOffset;

namespace {

constexpr u16 CAR_GROUP = 1000;
constexpr i32 CAR_PARK_SPACING = 400;
constexpr u32 CAR_FAMILY_FLAG = 0x4000;
constexpr u32 DETAIL_OFF_DISTANCE = 100000;

// Creation order, each part's parent and the label of its fatal report.
struct PartStep {
    u16 part;
    i16 parent;  // -1: none
    const char *label;
};
// Each parent's row must come before its children's, because CreateCarObjects adopts a part
// through the parent handle it has already stored. The helmet hangs from the back wing, not the
// body.
const PartStep PART_STEPS[CAR_PARTS] = {
    {PART_PARENT, -1, "PARENT"},
    {PART_BODY, PART_PARENT, "BODY"},
    {PART_FRONTWING, PART_BODY, "FRONT WING"},
    {PART_BACKWING, PART_BODY, "BACK WING"},
    {PART_HELMET, PART_BACKWING, "HELMET"},
    {PART_FRONTLEFT, PART_BODY, "FRONT LEFT"},
    {PART_FRONTRIGHT, PART_BODY, "FRONT RIGHT"},
    {PART_BACKLEFT, PART_BODY, "BACK LEFT"},
    {PART_BACKRIGHT, PART_BODY, "BACK RIGHT"},
    {PART_BSHADOW, PART_PARENT, "BODY SHADOW"},
    {PART_FRONTLEFTS, PART_PARENT, "FRONT LEFT SHADOW"},
    {PART_FRONTRIGHTS, PART_PARENT, "FRONT RIGHT SHADOW"},
    {PART_BACKLEFTS, PART_PARENT, "BACK LEFT SHADOW"},
    {PART_BACKRIGHTS, PART_PARENT, "BACK RIGHT SHADOW"},
    {PART_FRONTWINGS, PART_FRONTWING, "FRONT WING SHADOW"},
    {PART_BACKWINGS, PART_BACKWING, "BACK WING SHADOW"},
};

constexpr const char *PARENT_SHAPE = "ghost";

// The parent always uses the fixed shape, whatever its offset record names; both the check in
// CarModelHasShapes and the creation go through here, so they agree.
const char *PartShape(const CarPartOffset *offsets, u16 part) {
    return part == PART_PARENT ? PARENT_SHAPE : offsets[part].Names[0];
}

const u16 BODY_PARTS[] = {PART_BODY, PART_FRONTWING, PART_BACKWING, PART_HELMET};
const u16 WHEEL_PARTS[] = {PART_FRONTLEFT, PART_FRONTRIGHT, PART_BACKLEFT, PART_BACKRIGHT};

} // namespace

// On failure *handle is left untouched, so callers should preset it, while *instance is written
// even when it is null. The handle is looked up by the instance's own name rather than by
// shapeName.
i16 CreateRamObjectHandle(const char *shapeName, RamObject **instance, u16 *handle) {
    RamObject *o = CreateRamObject(shapeName, shapeName);
    if (instance) *instance = o;
    if (!o) return -1;
    u16 h = GetRamObjectHandle(o->Name);
    if (h == NO_HANDLE) {
        Error(ERR_FATAL, EC_TABLES, "Could not create %s handle\n", shapeName);
        return -1;
    }
    if (handle) *handle = h;
    return 0;
}

bool CarModelHasShapes(i16 model) {
    if (model < 0 || model >= (i16)CAR_MODELS) return false;
    for (const PartStep &step : PART_STEPS)
        if (!FindRomObject(PartShape(CarOffsets[model], step.part))) return false;
    return true;
}

// A failure returns early and leaves *family as the caller set it, which is why BindCar starts it
// at NO_HANDLE.
void CreateCarObjects(const CarPartOffset *offsets, u16 *frames, u16 *family) {
    RamObject *objects[CAR_PARTS] = {};
    for (const PartStep &step : PART_STEPS) {
        const char *shape = PartShape(offsets, step.part);
        RamObject *o = nullptr;
        u16 handle = NO_HANDLE;
        if (CreateRamObjectHandle(shape, &o, &handle) != 0) {
            Error(ERR_FATAL, EC_TABLES, "%s:Could not create \"%s\"\n", step.label, shape);
            return;
        }
        objects[step.part] = o;
        frames[step.part] = handle;
        if (step.parent >= 0 &&
            AdoptRamObject(nullptr, nullptr, frames[step.parent], handle) == -1) {
            Error(ERR_FATAL, EC_TABLES, "Error adopting \"%s\"\n", shape);
            return;
        }
        // The parent gets no offset or depth bias here; BindCar places it. The other positions are
        // offsets in the frame of the part's own parent.
        if (step.part != PART_PARENT) {
            const CarPartOffset &p = offsets[step.part];
            if (p.DepthBias) SetRamObjectDepthBias(o->Name, (i16)p.DepthBias);
            SetRamObjectPosition(nullptr, p.Position[0], p.Position[1], p.Position[2], handle);
        }
    }
    i16 f = CreateFamily(objects[PART_PARENT]);
    *family = f < 0 ? NO_HANDLE : (u16)f;
}

void BindCar(u16 car) {
    CarControl *c = CarTable[car];
    c->CarIndex = car;
    i16 type = GameConfig.ModelTypes[car];
    if (type < 0 || type >= (i16)CAR_MODELS)
        Error(ERR_MINOR, EC_TABLES, "Car %d has illegal model type %d\n", car, type);
    // The model comes from CarModelType, not from the type checked above, which only serves the
    // report. It must be set before the objects and detail levels, since both pick their offsets
    // by ModelNum.
    c->ModelNum = CarModelType((i16)car);
    u16 family = NO_HANDLE;
    CreateCarObjects(CarOffsets[c->ModelNum], CarModelFrames[car], &family);
    c->FamilyHandle = family;
    CarFamilies[car] = family;
    OrFamilyFlags((i16)family, CAR_FAMILY_FLAG);
    SetCarDetailLevels(car, true, NO_CAMERA_DETAIL);
    SetFamilyGroup((i16)family, CAR_GROUP);
    // Spaces the cars out before they have a place on the track: car 3 waits at z 1200.
    SetRamObjectPosition(nullptr, 0, 0, car * CAR_PARK_SPACING, CarModelFrames[car][PART_PARENT]);
    for (u16 part : BODY_PARTS)
        if (SetRamObjectFrame(nullptr, 0, CarModelFrames[car][part]) == -1)
            Error(ERR_FATAL, EC_TABLES, "Could not set car %d base frame\n", car);
    for (u16 part : WHEEL_PARTS)
        if (SetRamObjectFrame(nullptr, 0, CarModelFrames[car][part]) == -1)
            Error(ERR_FATAL, EC_TABLES, "Could not set car %d wheel base frame\n", car);
}

i32 ScaleByLevelOfDetail(i32 a, i32 b) {
    // The product is taken in 64 bits so that it cannot overflow before the division. With b at
    // 312, a distance of 5000 stays 5000, or becomes 2500 at detail level 0 and 10000 at level 2.
    i64 scaled = (i64)a * b / 312;
    if (GameConfig.LevelOfDetail == 0) scaled /= 2;
    else if (GameConfig.LevelOfDetail == 2) scaled *= 2;
    return (i32)scaled;
}

// Needs the car's ModelNum and handles in place. Switching off rewrites all four levels too, so no
// shape from an earlier call remains in the upper ones.
void SetCarDetailLevels(u16 car, bool on, i32 factor) {
    const CarControl *c = CarTable[car];
    const CarPartOffset *offsets = CarOffsets[c->ModelNum];
    for (u16 part = 0; part < CAR_PARTS; ++part) {
        const CarPartOffset &p = offsets[part];
        // The parent, and parts whose first shape name is empty, have no detail levels to set.
        if (part == PART_PARENT || !p.Names[0][0]) continue;
        u16 handle = CarModelFrames[car][part];
        for (i16 level = 0; level < 4; ++level) {
            // When off, level 0 keeps the first shape at the far distance and levels 1 to 3 get a
            // null shape at distance 0.
            const char *shape = on ? p.Names[level] : level == 0 ? p.Names[0] : nullptr;
            u32 distance = on ? (u32)ScaleByLevelOfDetail(p.Distances[level], factor)
                              : DETAIL_OFF_DISTANCE;
            if (!on && level > 0) distance = 0;
            if (SetRamObjectDetailLevel(nullptr, level, shape, distance, handle) == -1)
                Error(ERR_MINOR, EC_TABLES, "Problem setting detail level \"%s\"\n",
                      shape ? shape : "NULL");
        }
    }
}

void SetCarRomFramesForFlags(u32 viewFlags, bool allCars) {
    // Before the cars are set up their handles cannot be used, so an early view change does
    // nothing here.
    if (!CarsSetUpFlag) return;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        if (!allCars && c->CarType != CAR_USER) continue;
        const CarPartOffset *offsets = CarOffsets[c->ModelNum];
        const u16 *frames = CarModelFrames[car];
        const bool cockpit = viewFlags & VIEW_COCKPIT;
        const bool rear = viewFlags & VIEW_COCKPIT_REAR;
        const char *body = cockpit ? GlobalInfo.CockpitBodyName : offsets[PART_BODY].Names[0];
        if (SetRomObject(nullptr, body, frames[PART_BODY]) == -1)
            Error(ERR_MINOR, EC_TABLES, "Error with car body ROM Frame \"%s\"\n", body);
        const char *cockpitWheels[4] = {GlobalInfo.CockpitWheelName0, GlobalInfo.CockpitWheelName1,
                                        GlobalInfo.CockpitWheelName2, GlobalInfo.CockpitWheelName3};
        for (u16 w = 0; w < 4; ++w) {
            // The two pairs switch separately: the cockpit flag replaces the front wheels and the
            // rear cockpit flag the back ones. With only the cockpit flag set, wheels 0 and 1 take
            // the cockpit shapes while 2 and 3 keep the model's own.
            const bool own = w < 2 ? !cockpit : !rear;
            const char *shape = own ? offsets[WHEEL_PARTS[w]].Names[0] : cockpitWheels[w];
            if (SetRomObject(nullptr, shape, frames[WHEEL_PARTS[w]]) == -1)
                Error(ERR_MINOR, EC_TABLES, "Error with wheel %d ROM Frame \"%s\"\n", w, shape);
        }
        // SetDriverSteerFrames looks at camera 0's view for itself, so it changes nothing if that
        // camera is not in a cockpit view, whatever flags were passed here.
        if (cockpit) SetDriverSteerFrames((u16)car);
    }
}

void SetCarRomFrames(const CameraControl *camera, bool allCars) {
    if (camera) SetCarRomFramesForFlags(ViewFlags(camera->View), allCars);
}

i16 SetCarFrameOffset(u16 useAdjusted, const u16 *frames, const CarPartOffset *offsets) {
    const u16 part = AdjustedCarOffset.Part;
    // The range test on part has to come before frames[part], or a bad part number from the editor
    // would read past the car's row.
    if (!frames || !offsets || part == PART_PARENT || part >= CAR_PARTS || frames[part] == NO_HANDLE) return -1;
    i16 at[3];
    for (int k = 0; k < 3; ++k)
        at[k] = useAdjusted ? AdjustedCarOffset.Offset[k] : (i16)offsets[part].Position[k];
    return SetRamObjectPosition(nullptr, at[0], at[1], at[2], frames[part]) == -1 ? -1 : 0;
}
