// The mirror viewports and their switches, and the sprite mirror's
// placement: each car behind within range becomes a sprite whose frame turns
// with its heading and whose size and place follow its distance. Sides follow
// the track's lateral sign: right is positive.
#include "game/presentation/mirror.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/core/trig.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/viewport.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"

u16 MirrorMode;
u16 MirrorViewPorts[2] = {0xFFFF, 0xFFFF};
u16 MirrorHorizonMode;

namespace {

struct MirrorState {
    u16 port;  // the sprite mirror's port, 0xFFFF: none
    MirrorPlacement placed[MIRROR_SPRITES];
};
MirrorState M = {0xFFFF, {}};

constexpr i32 PARKED = 1000;

void Park() {
    for (MirrorPlacement &p : M.placed) p = MirrorPlacement{0xFFFF, 0, PARKED, PARKED};
}

bool Open(u16 viewport) { return viewport != 0xFFFF && ViewPortPointer(viewport); }

// Runs f with the viewport current, then gives the current viewport back.
template <typename F> void WithViewPort(u16 viewport, F f) {
    if (!Open(viewport)) return;
    const u16 before = CurrentViewPortNumber;
    if (SetCurrentViewPort(viewport) == 0) f();
    if (Open(before)) SetCurrentViewPort(before);
}

void BendHorizon(u16 viewport) {
    if (Open(viewport)) SetHorizonCurve(viewport, MirrorHorizonMode == 1 ? MIRROR_HORIZON_CURVE : 0, 0);
}

i16 CameraIndex(const CameraControl *camera) {
    for (i16 k = 0; k < 2; ++k)
        if (camera && CameraControls[k] == camera) return k;
    return -1;
}

}  // namespace

void OpenMirrorViewPort(const CameraControl *camera, u16 index) {
    if (!camera || index > 1 || !(SystemFlags & SF_3D_OPEN)) return;
    // A strip a third of the view wide and a sixth high, near its top.
    const u16 *r = camera->ViewPortRect;
    const i16 w = (i16)(r[2] / 3 > 2 ? r[2] / 3 : 2), h = (i16)(r[3] / 6 > 2 ? r[3] / 6 : 2);
    const i16 x = (i16)(r[0] + (r[2] - w) / 2), y = (i16)(r[1] + r[3] / 24);
    const i16 distance = (i16)camera->ProjectionScales[0], vertical = (i16)camera->ProjectionScales[1];
    u16 &handle = MirrorViewPorts[index];
    if (Open(handle)) {
        WithViewPort(handle, [&] {
            SetViewPort(0, 0, 0, x, y, w, h, distance, vertical, 300, 50, 130000, 150000, 0, 20000, 0, RaceWindow);
        });
        return;
    }
    const u16 opened = OpenViewPort(0, 0, 0, x, y, w, h, distance, vertical, 300, 50, 130000, 150000, 0, 20000, 0,
                                    RaceWindow, PlaceholderObjectList, TrackLightList, camera->ViewPortFlags);
    handle = Open(opened) ? opened : 0xFFFF;
    WithViewPort(handle, [] {
        ViewPortOff();
        SetViewPortMirror();
    });
    BendHorizon(handle);
}

void CloseMirrorViewPorts() {
    for (u16 &handle : MirrorViewPorts) {
        if (Open(handle)) CloseViewPort(handle);
        handle = 0xFFFF;
    }
}

void SwitchMirror(u16 car, bool off) {
    if (!CarIsValid((i16)car)) return;
    const i16 k = CameraIndex(CarLinks[car].camera);
    if (k < 0) return;
    WithViewPort(MirrorViewPorts[k], [off] {
        if (off) ViewPortOff();
        else ViewPortOn();
    });
}

void ToggleMirrorMode() { MirrorMode ^= 1; }

void ToggleMirrorHorizon() {
    MirrorHorizonMode = MirrorHorizonMode == 1 ? 0 : 1;
    for (u16 handle : MirrorViewPorts) BendHorizon(handle);
}

void UpdateMirror(u16 car) {
    if (!CarIsValid((i16)car)) return;
    const CameraControl *camera = CarLinks[car].camera;
    const bool mirror = camera && (ViewFlags(camera->View) & VF_MIRROR);
    SwitchMirror(car, !(MirrorMode == 1 && mirror));
    PlaceMirrorSprites(car, MirrorMode == 0 && mirror);
}

bool PlaceInMirror(const CarControl *car, const CarControl *other, u16 headingOffset, i32 xOffset,
                   bool large, MirrorPlacement *out) {
    const i32 heading = car->angleY & 4095;
    const i32 a = 4096 - ((heading + headingOffset) & 4095);
    const i64 dx = (i64)other->xp - car->xp + xOffset, dz = (i64)other->zp - car->zp;
    const i64 sinA = Sin(a), cosA = Cos(a);
    const i64 d = -((cosA * dz + sinA * dx) / 65536);
    if (d < 0 || d > MIRROR_RANGE) return false;
    const i64 w = MIRROR_RANGE - d;
    i64 s = w * 256 / MIRROR_RANGE;
    if (large) s *= 2;
    out->frame = (u16)((((other->angleY & 4095) - heading) / 128) & 31);
    out->x = (i32)(24 + ((cosA * dx - sinA * dz) / 65536 * s / 256) * 48 / 600);
    out->y = (i32)(w * 12 / MIRROR_RANGE);
    return true;
}

void PlaceMirrorSprites(u16 car, bool shown) {
    if (MirrorMode != 0 || !shown || !CarIsValid((i16)car)) return;
    if (M.port == 0xFFFF) {
        Error(ERR_MINOR, EC_TABLES, "No mirror sprite port\n");
        return;
    }
    Park();
    const CarControl *c = CarTable[car];
    const i32 sections = NumSections();
    if (sections <= 0) return;
    const i32 step = c->WrongWay ? 1 : -1;
    const bool large = GameConfig.WindowHeight > 240;
    u16 used = 0;
    i32 section = c->TrackSection;
    for (i32 k = 0; k < 5 && used < MIRROR_SPRITES; ++k, section += step) {
        section = (section % sections + sections) % sections;
        const u32 mask = SectionCarMask((i16)section);
        for (u16 other = 0; other < MAX_CARS && used < MIRROR_SPRITES; ++other) {
            if (other == car || !(mask >> other & 1) || !CarIsValid((i16)other)) continue;
            MirrorPlacement p{};
            if (!PlaceInMirror(c, CarTable[other], 0, 0, large, &p)) continue;
            p.car = other;
            M.placed[used++] = p;
        }
    }
}

const MirrorPlacement *MirrorPlacements() { return M.placed; }
