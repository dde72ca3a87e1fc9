// The per-viewport draw set-up: sections in the camera's window, the cars in
// view ranked nearest first, and each car's parts by rank and damage.
#include "game/presentation/car_drawing.h"
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/world3d/placement.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/presentation/replay.h"
#include "game/race/car_objects.h"
#include "game/race/car_geometry.h"
#include "game/race/car_collide.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/track/track_data_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/tools/tool_state.h"

// Decides what one viewport draws. SelectViewSections shows the object groups around the followed
// car's section and lists the cars inside that window; ShowAndHideCars ranks them by distance, and
// DrawCarModel or HideCarModel switches their parts. CarDrawRank keeps the resulting rank, 0xFFFF
// for a hidden car. It has one entry per car, not per camera, so a second camera's selection
// overwrites the first's.
u16 CarDrawRank[24];

namespace {

constexpr u16 ALWAYS_SHOWN_GROUP = 30000;

// Positions count from 1 while the frame table counts from 0. A part without a handle is skipped,
// so callers need not know which parts a car has.
void SetPosition(u16 car, u16 position, bool show) {
    if (position < 1 || position > CAR_PARTS) return;
    const u16 handle = CarModelFrames[car][position - 1];
    if (handle != NO_HANDLE) SetRamObjectVisible(nullptr, show ? 1 : 0, handle);
}

bool PartIsLost(u16 car, u16 part) {
    const i16 d = PartDamageOf(car, part);
    return d >= 100 || d == -1;
}

// On a closed lap the window may run across the start, which leaves lower above upper: 95 to 5
// accepts 97 and 3 but rejects 50.
bool InWindow(i32 section, i32 lower, i32 upper) {
    if (lower <= upper) return section >= lower && section <= upper;
    return section >= lower || section <= upper;
}

}  // namespace

void ShowAllCarParts(u16 car, bool show) {
    for (u16 p = 1; p <= CAR_PARTS; ++p) SetPosition(car, p, show);
}

// These rules only hide parts, so ShowAllCarParts has to run first or a part hidden earlier would
// stay hidden.
void ApplyCarPartRules(u16 car, const CameraControl *camera) {
    if (camera && camera->FollowedCar == car && (ViewFlags(camera->View) & VF_SHOW_FARING))
        for (u16 p : {6, 9, 10, 13, 14, 16}) SetPosition(car, p, false);
    // A damage part's number is one below its position: losing part 6 hides position 7 and also
    // position 11, losing part 9 hides 10 and 14.
    for (u16 w = 0; w < 4; ++w)
        if (PartIsLost(car, (u16)(6 + w))) {
            SetPosition(car, (u16)(7 + w), false);
            SetPosition(car, (u16)(11 + w), false);
        }
    if (PartIsLost(car, 2)) SetPosition(car, 3, false), SetPosition(car, 15, false);
    if (PartIsLost(car, 3)) SetPosition(car, 4, false), SetPosition(car, 16, false);
    if (CarCrashTimeOverrun(car))
        for (u16 p : {5, 11, 12, 13, 14, 15, 16}) SetPosition(car, p, false);
}

void DrawCarModel(u16 car, CameraControl *camera, u16 rank) {
    if (!CarIsValid((i16)car)) return;
    ShowAllCarParts(car, true);
    if (rank < GameConfig.LimitRenderVehicles) {
        ApplyCarPartRules(car, camera);
    } else {
        // Cars ranked at or past the limit keep only positions 1 and 2; a limit of 0 does this to
        // every car.
        for (u16 p = 3; p <= CAR_PARTS; ++p) SetPosition(car, p, false);
    }
    CarDrawRank[car] = rank;
}

void HideCarModel(u16 car) {
    if (!CarIsValid((i16)car)) return;
    ShowAllCarParts(car, false);
    CarDrawRank[car] = 0xFFFF;
}

void ShowCarWithRules(u16 car) {
    if (!CarIsValid((i16)car)) return;
    ShowAllCarParts(car, true);
    ApplyCarPartRules(car, nullptr);
}

void ShowCarUnlessHidden(u16 car, u32 viewFlags) {
    ShowCarWithRules(car);
    // Hiding after showing also sets the rank to 0xFFFF; showing alone leaves the old rank in
    // place.
    if (viewFlags & VF_HIDE_CAR) HideCarModel(car);
}

void ShowAndHideCars(CameraControl *camera, const u8 *listed) {
    i64 key[MAX_CARS];
    bool visible[MAX_CARS] = {};
    u16 count = 0;
    for (i16 car = 0; car < NumCars && car < MAX_CARS; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        if (car == camera->FollowedCar) {
            // No squared distance is below 0, so key -1 gives the followed car rank 0, whether or
            // not it is listed or in the cone.
            visible[car] = true, key[car] = -1, ++count;
            continue;
        }
        const i32 at[3] = {c->xp, c->yp, c->zp};
        if (listed[car] && InViewCone(camera->Eye, camera->AimHeading, at)) {
            // Squares need 64 bits: a difference of 100000 already gives 10000000000. Height is
            // left out of the ranking.
            const i64 dx = (i64)c->xp - camera->Eye[0], dz = (i64)c->zp - camera->Eye[2];
            visible[car] = true, key[car] = dx * dx + dz * dz, ++count;
        } else {
            HideCarModel((u16)car);
        }
    }
    // A selection sort: at most 24 cars, and nothing allocated.
    bool taken[MAX_CARS] = {};
    for (u16 rank = 0; rank < count; ++rank) {
        i16 best = -1;
        for (i16 car = 0; car < NumCars && car < MAX_CARS; ++car)
            if (visible[car] && !taken[car] && (best < 0 || key[car] < key[best])) best = car;
        if (best < 0) {
            Error(ERR_MINOR, EC_TABLES, "No cars found to draw in ShowAndHideCars() %d/%d\n", rank, count);
            return;
        }
        taken[best] = true;
        // A maximum of 0 means no limit; a maximum of 3 draws ranks 0 to 2 and hides the rest.
        if (GameConfig.MaxRenderVehicles == 0 || rank < GameConfig.MaxRenderVehicles)
            DrawCarModel((u16)best, camera, rank);
        else
            HideCarModel((u16)best);
    }
}

void ShowViewedSections(u16 section) {
    if (section >= MAX_TRACK_SECTIONS) return;
    const ViewSectionRow &row = ViewSectionList[section];
    u16 groups[VIEW_SECTION_ROW_ENTRIES];
    u32 count = 0;
    // A row ends at 0xFFFF or when full. Group numbers are section numbers plus one, so section 0
    // is group 1.
    for (; count < VIEW_SECTION_ROW_ENTRIES && row.Sections[count] != 0xFFFF; ++count)
        groups[count] = (u16)(row.Sections[count] + 1);
    ShowRamObjectGroups(groups, count);
}

void SelectViewSections(CameraControl *camera, u16 alternate) {
    if (!camera) return;
    const CarControl *followed = CarIsValid((i16)camera->FollowedCar) ? CarTable[camera->FollowedCar] : nullptr;
    if (!followed) return;
    SetCarRomFrames(camera, false);
    u8 listed[MAX_CARS] = {};
    // Only the first camera clears and sets CF_IN_WINDOW, so the flag keeps its meaning when
    // another camera is processed.
    if (camera == CameraControls[0])
        for (i16 car = 0; car < NumCars; ++car)
            if (CarIsValid(car)) CarTable[car]->Flags &= ~CF_IN_WINDOW;
    const i32 n = NumSections();
    const i16 s = n > 0 ? WrapSection(followed->TrackSection) : 0;
    const i16 *w = camera->SectionWindow + (alternate ? 2 : 0);
    const i16 upper = n > 0 ? WrapSection((i16)(s + w[0])) : 0;
    const i16 lower = n > 0 ? WrapSection((i16)(s + w[1])) : 0;
    camera->WindowChanged = 0;
    camera->CameraSection = (u16)s;
    PlaceRacingLineMarkers(camera->FollowedCar, PlayBackPlaying ? 0 : camera->RacingLine);
    // This must come before the groups and cars are shown, since it would hide them again.
    HideAllRamObjects();
    // The limited render of the view-section editor shows a row on its own.
    const bool limited = ToolSwitches.LimitedRender != 0;
    if (!limited) {
        if (lower == upper)
            ShowRamObjectGroup((u16)(lower + 1));
        else
            ShowRamObjectGroupRange((u16)(lower + 1), (u16)(upper + 1), (u16)n);
    }
    for (i16 car = 0; car < NumCars; ++car) {
        // A car with this crash flag is never listed, so it gets hidden below unless it is the
        // followed car in the ranked branch.
        if (!CarIsValid(car) || (CarTable[car]->Flags & CF_CRASH_1100)) continue;
        if (n > 0 && InWindow(WrapSection(CarTable[car]->TrackSection), lower, upper)) {
            listed[car] = 1;
            if (camera == CameraControls[0]) CarTable[car]->Flags |= CF_IN_WINDOW;
        }
    }
    if (GameConfig.LevelOfDetail != 0 || limited) ShowViewedSections((u16)s);
    // Trackside views give every listed car rank 0, with no cone test and no MaxRenderVehicles
    // limit.
    if (ViewFlags(camera->View) & VF_TRACKCAM) {
        for (i16 car = 0; car < NumCars; ++car) {
            if (!CarIsValid(car)) continue;
            if (listed[car])
                DrawCarModel((u16)car, camera, 0);
            else
                HideCarModel((u16)car);
        }
    } else {
        ShowAndHideCars(camera, listed);
    }
    ShowRamObjectGroup(ALWAYS_SHOWN_GROUP);
}

i32 WindowSizeScale(i32 size) {
    i32 s = size;
    if (GameConfig.WindowHeight > 240) s *= 2;
    const CameraControl *camera = CameraControls[0];
    if (camera && camera->Zoom > 250) {
        // With size 100 and no doubling, zoom 325 gives f = 375 * 5500 / 750 = 2750 and a result
        // of 375. From zoom 700 on, f stays at 5500 and the result at 650.
        i32 f = ((i32)camera->Zoom + 50) * 5500 / 750;
        if (f > 5500) f = 5500;
        s += (i32)((i64)s * f / 1000);
    }
    return s;
}

u16 SkidTrailSteps(i32 length, u16 *ringIndex) {
    // Longer trails use coarser steps: length 32 gives two steps of 16, length 100 one step of 64,
    // and 0 to 15 none. The index wraps at 256, so 255 plus 2 steps becomes 1.
    const i32 step = length >= 65 ? 64 : length >= 49 ? 48 : length >= 33 ? 32 : 16;
    const u16 steps = (u16)(length / step);
    *ringIndex = (u16)((*ringIndex + steps) & 255);
    return steps;
}
