// The race cameras' set-up and per-frame step: where the eye and the look-at
// point go for the view, how the heading and pitch trail the car's, and which
// car and view a camera shows.
#include "game/presentation/race_camera.h"
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/core/trig.h"
#include "engine/render3d/depth_queue.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/camera_setters.h"
#include "game/presentation/game_views.h"
#include "game/presentation/hud.h"
#include "game/presentation/messages.h"
#include "game/presentation/mirror.h"
#include "game/presentation/replay.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/car_collide.h"
#include "game/race/cars.h"
#include "game/race/race_keys.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_loop.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/weather.h"
#include "game/track/road_data.h"
#include "game/track/track_cameras.h"
#include "game/track/track_geometry.h"
#include "game/track/track_graphics.h"
#include "game/track/track_records.h"
#include "engine/world3d/spline.h"

// Places each race camera's eye and look-at point from the car it follows and passes them to its
// 3D view port. StepCamera is the frame's entry: it may move a demo camera to another car, then
// UpdateRaceCamera takes one of four paths by the view's flags (track camera, swinging camera,
// still camera, or an eye carried by the car), and ChooseSectionWindow uses the resulting aim, so
// it has to come after. SetCameraCar and SetCameraView change what is shown and set Snap, which
// makes the next update jump rather than trail. The cameras must be allocated before InitCamera
// can link one to a car.
u16 FlyBySplines[2] = {0xFFFF, 0xFFFF};

namespace {

// One copy serves all the cameras, so the zoom toggle, the random sequence and the last window
// kind are shared between the two halves of a split screen.
struct CameraState {
    u16 lastWindowKind;
    u16 zoomToggle;
    u32 random;
};
CameraState state;

// The lift timer is set back to this value on each frame the eye is beyond the barriers, so the
// raised eye stays up for 200 ticks after the last such frame instead of bobbing at the edge.
constexpr i16 LIFT_TICKS = 200;

// Builds the root from the top bit down, keeping a bit when the square still fits, so the result
// is rounded down: for 10, the bit 2 is kept (4), then 3 (9), giving 3. The square is taken in 128
// bits because a trial may use all 64.
u64 SquareRoot(unsigned __int128 n) {
    u64 root = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const u64 trial = root | ((u64)1 << bit);
        if ((unsigned __int128)trial * trial <= n) root = trial;
    }
    return root;
}
constexpr i32 LIFT_HEIGHT = 300;

CarControl *FollowedRecord(CameraControl *camera) { return camera ? camera->FollowedCarRecord : nullptr; }

// True only when the physics model may be read. The index is checked before CarLinks is touched,
// and a user car without a model falls back to its record's angles.
bool UserCar(const CarControl *c) {
    return c->CarType == CAR_USER && c->CarIndex < MAX_CARS && CarLinks[c->CarIndex].model;
}

// A user car's heading comes from its model, any other car's from its record. The mask keeps it in
// 0..4095, where 4096 is a full turn, so a heading of -1 becomes 4095.
u16 CarHeading(const CarControl *c) {
    return (u16)((UserCar(c) ? CarLinks[c->CarIndex].model->yag : c->angleY) & 4095);
}

u16 CarPitch(const CarControl *c) {
    return (u16)((UserCar(c) ? CarLinks[c->CarIndex].model->xag : c->angleX) & 4095);
}

// The view number is wrapped before it indexes the table, so a stray number in the camera cannot
// read past the end.
const GameView &CameraView(const CameraControl *camera) { return GameViews[WrapViewNumber(camera->View)]; }

// Turns an offset in the car's frame by the pitch and then the heading.
void RotateOffset(const i16 offset[3], i32 x, u16 heading, u16 pitch, i32 out[3]) {
    const i32 negPitch = -(i32)pitch;
    const i32 cp = Cos(negPitch), sp = Sin(negPitch);
    const i32 z0 = offset[2], y0 = offset[1];
    const i32 z = (i32)(((i64)cp * z0 - (i64)sp * y0) / 65536);
    const i32 y = (i32)(((i64)cp * y0 + (i64)sp * z0) / 65536);
    const i64 ch = Cos(heading), sh = Sin(heading);
    // The z part enters with the sense of an eye offset, backward being positive: at heading 0 and
    // pitch 0 the offset (0, 100, 300) gives (0, 100, -300), which is behind a car facing +z. The
    // x comes in separately so that TiltSwing can change it without touching the view table.
    out[0] = (i32)((ch * x + sh * z) / 65536);
    out[1] = y;
    out[2] = (i32)((sh * x - ch * z) / 65536);
}

i32 SectionCentre(i16 section, int axis) {
    const SplinePoint &p = TrackSections[WrapSection(section)].CentrePoint;
    return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
}

// The eye stands beyond the barriers of the camera's section.
bool EyeOutsideBarriers(const CameraControl *camera) {
    if (!TrackSections || NumSections() <= 0) return false;
    const i16 s = WrapSection((i16)camera->CameraSection);
    const i64 dx = (i64)camera->Eye[0] - SectionCentre(s, 0);
    const i64 dz = (i64)camera->Eye[2] - SectionCentre(s, 2);
    const u16 h = TrackSections[s].Heading;
    // The offset from the centre line is projected on the axis across the section, which at
    // heading 0 is plain x. Both barrier distances are on this signed axis, so the eye is inside
    // while left <= lateral <= right.
    const i64 lateral = (dx * Cos(h) + dz * Sin(h)) / 65536;
    i16 left = 0, right = 0;
    BarrierDistances(s, &left, &right);
    return lateral < left || lateral > right;
}

// Closes a quarter of the gap per call, held between minStep and maxStep, so large gaps do not
// whip the view and small ones still end. With limits 6 and 51, a gap of 400 moves 51, a gap of
// 100 moves 25 and a gap of 5 lands on the target.
void SetPitch(CameraControl *camera, u16 target, bool at_once, i32 minStep, i32 maxStep) {
    if (at_once) {
        camera->Pitch = target;
        return;
    }
    const i32 g = WrapDifference((i16)target, (i16)camera->Pitch, 4096);
    const i32 size = g < 0 ? -g : g;
    if (size < minStep) {
        camera->Pitch = target;
        return;
    }
    i32 step = size / 4;
    if (step < minStep) step = minStep;
    if (step > maxStep) step = maxStep;
    camera->Pitch = (u16)((camera->Pitch + (g < 0 ? -step : step)) & 4095);
}

// Turns by a time-based step plus a small share of the gap, never past the target, and then pulls
// the heading to within HeadingLagLimit of it. With 10 ticks, rate 256 and a gap of 600 the step
// is 25 + 1 = 26; the 574 left exceeds a limit of 256, so the heading ends exactly 256 behind.
void SetHeading(CameraControl *camera, u16 target, bool at_once) {
    if (at_once) {
        camera->Heading = target;
        return;
    }
    const i32 g = WrapDifference((i16)target, (i16)camera->Heading, 4096);
    const i32 size = g < 0 ? -g : g;
    i32 step = (i32)FrameTicks * camera->HeadingRate / 100 + size / 512;
    if (step > size) step = size;
    camera->Heading = (u16)((camera->Heading + (g < 0 ? -step : step)) & 4095);
    const i32 left = WrapDifference((i16)target, (i16)camera->Heading, 4096);
    const i32 limit = camera->HeadingLagLimit;
    if (left > limit) camera->Heading = (u16)((target - limit) & 4095);
    if (left < -limit) camera->Heading = (u16)((target + limit) & 4095);
}

// Shifts the eye sideways with the car's lean, in proportion to the sine of the tilt. At a sine of
// one half (32768), the plain swing flag adds 120 units. Several flags may add up.
i32 TiltSwing(u32 flags, u16 tilt, i32 x) {
    const i64 s = Sin(tilt);
    if (flags & VF_SWING_WITH_TILT) x += (i32)(s * 240 / 65536);
    if (flags & VF_SWING_WITH_TILT_4) x += (i32)(s * 960 / 65536);
    if (flags & VF_SWING_BEHIND) x += (i32)(s * 1200 / 2 / 65536);
    if (flags & VF_NEG_SWING_WITH_TILT_4) x -= (i32)(s * 960 / 65536);
    // This case replaces x instead of adding to it, dropping the table's offset and the swings
    // above, so it has to stay last.
    if (flags & VF_SWING_WITH_TILT_16) x = (i32)(s * 3840 / 65536);
    return x;
}

void SetEyeAt(CameraControl *camera, i32 x, i32 y, i32 z) {
    camera->Eye[0] = x;
    camera->Eye[1] = y;
    camera->Eye[2] = z;
}

void SetLookAtPoint(CameraControl *camera, i32 x, i32 y, i32 z) {
    camera->LookAt[0] = x;
    camera->LookAt[1] = y;
    camera->LookAt[2] = z;
}

// The height above a car's position that is kept in the picture.
constexpr i32 CAR_MIDDLE_HEIGHT = 50;

// Every view puts its projection centre well above the middle of the picture
// (the horizon of a driving view sits high, the road and the car below it),
// so a view that looks at the base of its car shows the car near the top
// edge. With a long zoom (view 14 of the starting table) the car's middle
// then lies above the picture and the car is not shown at all: only then is
// the camera aimed higher, until the car's middle lies on the middle row.
// Only the look-at height changes: the aim heading, and with it the section
// window, stays. Driving views are left as their offsets say.
void FrameFollowedCar(CameraControl *camera, const CarControl *c) {
    // Without a car there is nothing to frame, and ApplyCameraView may pass a null record.
    if (!c || (ViewFlags(camera->View) & VF_DRIVING_VIEW)) return;
    const i64 tx = (i64)camera->LookAt[0] - camera->Eye[0], tz = (i64)camera->LookAt[2] - camera->Eye[2];
    const i64 dx = (i64)c->xp - camera->Eye[0], dz = (i64)c->zp - camera->Eye[2];
    const i64 v = (i64)c->yp + CAR_MIDDLE_HEIGHT - camera->Eye[1];
    const i64 vT = (i64)camera->LookAt[1] - camera->Eye[1];
    // Beyond 2^24 units (far past any track) the products below would not fit.
    constexpr i64 FAR = (i64)1 << 24;
    for (i64 d : {tx, tz, dx, dz, v, vT})
        if (d > FAR || d < -FAR) return;
    // The horizontal length of the aim. The distance to the car measured along the aim is dot /
    // across, and the slopes below are multiplied through by these two so that no division loses
    // precision.
    const i64 across = (i64)SquareRoot((unsigned __int128)(tx * tx + tz * tz));
    if (across == 0) return;  // looking straight down: nothing to raise toward
    const i64 dot = dx * tx + dz * tz;
    if (dot <= 0) return;  // the car is behind the camera
    // A row r above the projection centre lies at an angle whose tangent is
    // r x P / Z (P the vertical projection value, Z the zoom times the
    // picture's height): the centre lies k rows above the middle row and
    // the top row h / 2 - k rows above the centre.
    const i64 k = -(i64)ViewCentreOffset(camera);
    const i64 P = camera->ProjectionScales[1];
    const i64 Z = (i64)camera->Zoom * camera->ViewPortRect[3];
    if (Z <= 0 || P == 0) return;
    const i64 K = k * P, T = ((i64)camera->ViewPortRect[3] / 2 - k) * P;
    // The car's middle is in the picture while the aim's slope is at least
    // tan(car angle - top angle), over `across` units of the aim.
    const __int128 topNum = (__int128)v * Z * across - (__int128)T * dot;
    // Numerator and denominator of tan(a - b) = (tan a - tan b) / (1 + tan a tan b), with tan a =
    // v x across / dot for the car and tan b = T / Z for the top row. The comparison below
    // multiplies crosswise, which keeps its direction only because topDen and across are positive.
    const __int128 topDen = (__int128)dot * Z + (__int128)v * T * across;
    if (topDen <= 0 || topNum * across <= (__int128)vT * topDen) return;
    // The slope of the aim that puts the car's middle on the middle row:
    // tan(car angle + centre angle).
    const __int128 num = (__int128)v * Z * across + (__int128)K * dot;
    const __int128 den = (__int128)dot * Z - (__int128)v * K * across;
    // A denominator of zero or less means the wanted aim would be vertical or past it, so the
    // look-at point is left alone.
    if (den <= 0) return;
    // An aim close to straight up stays a finite point.
    const __int128 y = (__int128)camera->Eye[1] + (__int128)across * num / den;
    // A very small den makes the quotient larger than an i32 can hold, hence the cap before the
    // cast.
    camera->LookAt[1] = y > INT32_MAX ? INT32_MAX : (i32)y;
}

// Only x and z count, so the height that FrameFollowedCar may have raised does not alter the aim.
// The eye and look-at point must both be set for this frame before the call.
void UpdateAim(CameraControl *camera) {
    camera->AimHeading = ArcTan2(camera->LookAt[0] - camera->Eye[0], camera->Eye[2] - camera->LookAt[2]);
}

void StillCamera(CameraControl *camera, const CarControl *c) {
    if (!TrackSections || NumSections() <= 0) return;
    // Groups of eight sections share one still camera.
    const i16 s = WrapSection((i16)((c->TrackSection + 8) & 0xFF9));
    // The camera looks toward lower section numbers, at the centre two sections before its own.
    // Both points are raised by 400, so the view slopes just as the track does between them.
    const i16 t = WrapSection((i16)(s - 2));
    SetEyeAt(camera, SectionCentre(s, 0), SectionCentre(s, 1) + 400, SectionCentre(s, 2));
    SetLookAtPoint(camera, SectionCentre(t, 0), SectionCentre(t, 1) + 400, SectionCentre(t, 2));
    ApplyCameraView(camera);
    UpdateAim(camera);
}

// Picks the message from the state of the whole race as well as the car's: once any car has
// finished, a car no longer racing is reported as finished, or as session over when GridStartMode
// is 1. The car must be valid, since its record is read unchecked; SetCameraCar tests that first.
void ShowStatusMessage(u16 car) {
    const CarControl *c = CarTable[car];
    bool someoneFinished = false;
    for (i16 k = 0; k < NumCars; ++k)
        if (CarIsValid(k) && (CarTable[k]->Flags & CF_FINISHED)) someoneFinished = true;
    if (someoneFinished && !CarIsRacing((i16)car)) {
        if (GridStartMode == 1)
            ShowSessionOverMessage(car);
        else
            ShowCarFinishedMessage(car);
    } else if (!(c->Flags & (CF_FINISHED | CF_CRASH_1100))) {
        ShowCarNameMessage(car);
    } else if (GridStartMode == 1) {
        ShowSessionOverMessage(car);
    } else {
        ShowCarOutMessage(car);
    }
}

// A view that shows the fairing is offered only for user cars, and a view not marked selectable is
// offered for none.
bool ViewSuits(const CarControl *c, u16 view) {
    const u32 f = ViewFlags(view);
    if (!(f & VF_SELECTABLE)) return false;
    return c->CarType == CAR_USER || !(f & VF_SHOW_FARING);
}

// No car keeps a link to the camera: the link would outlive the camera.
void UnlinkCars(const CameraControl *camera) {
    for (CarLinkSet &l : CarLinks)
        if (l.camera == camera) l.camera = nullptr;
}

}  // namespace

i32 ScaleByTrig(i32 trig, i32 value) { return (i32)((i64)trig * value / 65536); }

void SeedCameraRandom(u32 seed) { state.random = seed ? seed : 1; }

// Steps a linear congruential generator modulo 2^32. The low 8 bits are dropped because in such a
// generator they repeat after short periods. With n 0 the answer is 0, but the state still moves
// on.
u32 CameraRandom(u32 n) {
    state.random = state.random * 1664525u + 1013904223u;
    return n ? (state.random >> 8) % n : 0;
}

void AllocCameraControls() {
    // Each race starts its cameras alike, whatever the last race left.
    state.zoomToggle = 0;
    state.lastWindowKind = 0;
    for (CameraControl *&camera : CameraControls) {
        // A camera that is already allocated is kept with its contents, so a repeated call fills
        // only the empty slots.
        if (camera) continue;
        camera = (CameraControl *)QMalloc(sizeof(CameraControl), "CameraControl structure");
        if (!camera) {
            Error(ERR_FATAL, EC_TABLES, "Cannot allocate camera structures\n");
            return;
        }
        memset(camera, 0, sizeof *camera);
        // The cleared memory would leave 0 here, which the tests against NO_HANDLE would take for
        // an open view port.
        camera->ViewPort = NO_HANDLE;
    }
}

void FreeCameraControls() {
    CloseMirrorViewPorts();
    for (CameraControl *&camera : CameraControls) {
        if (!camera) continue;
        // The links are dropped and the view port closed while the camera can still be read; after
        // QFree neither its address nor its handle may be used.
        UnlinkCars(camera);
        if (camera->ViewPort != NO_HANDLE) CloseViewPort(camera->ViewPort);
        QFree(camera);
        camera = nullptr;
    }
}

void InitCamera(CameraControl *camera, u16 player, u16 car, u16 withCar, u16 reopen) {
    if (!camera) return;
    camera->EdgeLiftTimer = 0;
    // The first update then takes the car's angles without trailing and raises CCF_RESCALE. That
    // matters because the scales computed below use the view held before the car's preferred one
    // is taken up.
    camera->Snap = 1;
    camera->WindowChanged = 1;
    camera->CentreOffset = 0;
    const u16 height = SplitScreen ? (u16)(RaceViewHeight / 2) : (u16)RaceViewHeight;
    camera->ViewPortRect[0] = 0;
    // In a split screen player 2 gets the lower half: with a race view 480 high, each half is 240
    // high and this one starts at row 240.
    camera->ViewPortRect[1] = SplitScreen && player == 2 ? height : 0;
    camera->ViewPortRect[2] = (u16)RaceViewWidth;
    camera->ViewPortRect[3] = height;
    camera->ViewPortFlags = GameConfig.WindowHeight > 240 ? 1028 : 4;
    i16 distance = 0, vertical = 0;
    ScaleViewForScreen(&distance, &vertical, camera->View, RaceViewWidth, RaceViewHeight);
    camera->ProjectionScales[0] = (u16)distance;
    camera->ProjectionScales[1] = (u16)vertical;
    const u16 *r = camera->ViewPortRect;
    if (reopen) {
        if (camera->ViewPort != NO_HANDLE && SetCurrentViewPort(camera->ViewPort) == 0)
            SetViewPort(0, 0, 0, (i16)r[0], (i16)r[1], (i16)r[2], (i16)r[3], distance, vertical,
                        (i16)camera->Zoom, 20, 130000, 150000, 0, 20000, 0, RaceWindow);
    } else if (SystemFlags & SF_3D_OPEN) {
        const u16 port = OpenViewPort(0, 0, 0, (i16)r[0], (i16)r[1], (i16)r[2], (i16)r[3], distance, vertical,
                                      300, 50, 130000, 150000, 0, 20000, 0, RaceWindow,
                                      PlaceholderObjectList, TrackLightList, camera->ViewPortFlags);
        // A failed open leaves the camera without a view port. It can still be stepped, as the
        // code that uses the port tests for NO_HANDLE first.
        camera->ViewPort = port == (u16)-1 ? NO_HANDLE : port;
    }
    OpenMirrorViewPort(camera, player == 2 ? 1 : 0);
    LayoutMessagesAndPanel(camera);
    if (withCar && CarIsValid((i16)car)) {
        CarControl *c = CarTable[car];
        camera->Flags = 0;
        camera->OwnCar = camera->FollowedCar = car;
        camera->FollowedCarRecord = c;
        UnlinkCars(camera);  // a camera set up again with another car leaves the first
        CarLinks[car].camera = camera;
        camera->View = WrapViewNumber(c->PreferredView);
        // In any state but 1, GlideViewOffset copies the view's offset at once, so the camera
        // starts in place instead of gliding there.
        camera->ViewChangeState = 2;
        GlideViewOffset(camera);
        camera->HorizonOffset = (u16)CurrentTrackInformation.HorizonHeight;
        camera->Heading = CarHeading(c);
        camera->DemoFrameCount = 0;
        camera->Demo = (u8)DemoMode;
        const u16 slot = CarPlayerNumber((i16)car);
        // A car without a player slot below 8 takes the settings of the screen's player instead:
        // index 1 for player 2, otherwise 0.
        const u16 p = slot < 8 ? slot : (player == 2 ? 1 : 0);
        if (!DemoMode) {
            camera->HelpShown = 1;
            camera->HelpLevel = GameConfig.UseHelp[p];
            camera->RacingLine = GameConfig.RaceLine[p];
            if (GameConfig.UseMirrors[p]) camera->Flags |= CCF_MIRROR;
        } else {
            camera->HelpShown = camera->HelpLevel = camera->RacingLine = 0;
        }
        camera->PanelSwitches[0] = 0;
        camera->PanelSwitches[1] = 1;
        camera->PanelSwitches[2] = camera->PanelSwitches[3] = 0;
        camera->HeadingLagLimit = 256;
        camera->HeadingRate = 256;
        // Seeding from the car number makes the camera's random choices repeat from one run to the
        // next for the same car.
        SeedCameraRandom(0x51ED270Bu + car);
        if (HeavyRain && camera->ViewPort != NO_HANDLE) {
            Printf("BadWeather() ");
            if (SetCurrentViewPort(camera->ViewPort) == 0) ResetDepthQueue();
            BadWeather(camera);
        }
    }
    // Taken after the block above because that may have changed the view; PlaceViewCamera then
    // works with the new zoom.
    camera->Zoom = CameraView(camera).Zoom;
    PlaceViewCamera(camera);
}

void StepCamera(CameraControl *camera) {
    if (!camera || !FollowedRecord(camera)) return;
    if (camera->ViewPort != NO_HANDLE) SetCurrentViewPort(camera->ViewPort);
    if (!PlayBackPlaying && camera->Demo) {
        // The count passes 100 on the 101st frame, which moves the camera to another car and
        // starts the count again. In demo mode the view changes too.
        if (++camera->DemoFrameCount > 100) {
            camera->DemoFrameCount = 0;
            SetCameraCar(camera, NextCarToWatch(camera->FollowedCar, true));
            if (DemoMode) NextCameraView(camera);
        }
    }
    UpdateRaceCamera(camera);
    ChooseSectionWindow(camera);
    // The record is read again here because the demo step above may have moved the camera to
    // another car.
    const CarControl *c = FollowedRecord(camera);
    if (c && c->CarType == CAR_USER) CarHelpStep(camera);
}

// Works out the lag limits and zoom first, then places the camera by view type. Track, swinging
// and still cameras return early and leave Heading and Pitch untouched; coming back to a
// car-mounted view is still smooth, since SetCameraView sets Snap.
void UpdateRaceCamera(CameraControl *camera) {
    CarControl *c = FollowedRecord(camera);
    if (!c) return;
    const u32 f = ViewFlags(camera->View);
    const i32 T = FrameTicks;
    const bool paused = (PlayBackPlaying && PlayBackActive) || RacePaused;
    const i32 minStep = T * 64 / 100, maxStep = T * 512 / 100;
    const bool snap = camera->Snap != 0;
    // The request is used up here, so one change of car or view causes one jump. The local copy
    // serves the rest of the frame.
    camera->Snap = 0;

    const bool hard = c->speed < 0 || CarIsCrashing(c->CarIndex);
    // When the car reverses or crashes the heading may trail by up to 2048, half a turn, which in
    // effect lifts the limit, and the turning rate is halved. The view then does not spin with the
    // car.
    const i32 lagTarget = hard ? 2048 : 256, rateTarget = hard ? 128 : 256;
    if (snap) {
        camera->HeadingLagLimit = (i16)lagTarget;
        camera->HeadingRate = (i16)rateTarget;
    } else {
        camera->HeadingLagLimit = (i16)ApproachValue(lagTarget, camera->HeadingLagLimit, 1024);
        camera->HeadingRate = (i16)ApproachValue(rateTarget, camera->HeadingRate, 8192);
    }

    if (f & VF_TRACKCAM) {
        const u16 home = SectionCameraHome(c->TrackSection);
        // 0xFFFF means the car's section has no home section for a camera, and the car's own
        // section stands in.
        const u16 section = home == 0xFFFF ? (u16)c->TrackSection : home;
        if (section != camera->CameraSection) {
            // Each change of section flips between a long zoom and a short one, so successive
            // track cameras alternate between 2000 and 800.
            state.zoomToggle ^= 1;
            camera->Zoom = state.zoomToggle ? 2000 : 800;
        }
        camera->CameraSection = section;
    } else {
        camera->CameraSection = (u16)c->TrackSection;
    }

    if ((f & VF_TV_ZOOM) && !InGameMenuActive && !TrackCamIsPanning(camera)) {
        const i64 dx = (i64)c->xp - camera->Eye[0], dy = (i64)c->yp - camera->Eye[1],
                  dz = (i64)c->zp - camera->Eye[2];
        const u64 d = SquareRoot((unsigned __int128)(dx * dx) + (unsigned __int128)(dy * dy) +
                                 (unsigned __int128)(dz * dz));
        // The zoom grows by 3 for every 20 units of distance, so a car 4000 away asks for 800 +
        // 600 = 1400. The distance is measured from the eye of the previous placement, because
        // this frame's eye is set further down.
        const i32 wanted = (i32)(800 + (i64)d * 3 / 20);
        const i32 zoom = ApproachValue(wanted, camera->Zoom, 1000);
        if ((u16)zoom != camera->Zoom) {
            camera->Zoom = (u16)zoom;
            PlaceViewCamera(camera);
        }
    }
    // ApplyCameraView clears this flag once it has recomputed the projection for the current view.
    if (snap) camera->Flags |= CCF_RESCALE;

    if (f & VF_TRACKCAM) {
        camera->TrackCamera = CarTrackCamera(c);
        UseTrackCamera(camera, camera->TrackCamera);
        UpdateAim(camera);
        return;
    }
    if (f & VF_HELICAM) {
        SwingCamera(camera, snap);
        UpdateAim(camera);
        return;
    }
    if (f & VF_STILL_CAMERA) {
        StillCamera(camera, c);
        return;
    }

    const u16 targetHeading = CarHeading(c);
    // Forward speed only: 25600 gives 100, while reversing gives 0 rather than a negative zoom.
    c->SpeedZoom = (f & VF_SPEED_ZOOM) ? (i16)(c->speed / 256 > 0 ? c->speed / 256 : 0) : 0;
    // While paused or in an active playback the angles jump straight to the car's, as they do for
    // a locked axis. The pitch comes before the offsets are turned, since both angles feed
    // RotateOffset.
    SetPitch(camera, CarPitch(c), snap || paused || (f & VF_LOCK_X_ANGLE), minStep, maxStep);
    SetHeading(camera, targetHeading, (f & VF_LOCK_Y_ANGLE) || snap || paused);

    const GameView &g = CameraView(camera);
    const i32 x = TiltSwing(f, (u16)(c->angleZ & 4095), g.Eye[0]);
    i32 eye[3];
    RotateOffset(g.Eye, x, camera->Heading, camera->Pitch, eye);
    eye[0] += c->xp;
    eye[1] += c->yp;
    eye[2] += c->zp;
    // Stored before the lift because EyeOutsideBarriers reads the eye from the camera. The test
    // thus sees the unraised eye, and the final position is stored again below.
    SetEyeAt(camera, eye[0], eye[1], eye[2]);

    if (f & (VF_SHOW_FARING | VF_LOOK_BACK_ON_BIKE)) {
        camera->EdgeLiftTimer = 0;
    } else {
        // A car in the pit lane does not start the lift, but a lift already running still counts
        // down.
        if (!c->InPitLane && !(c->Flags2 & CF2_PIT_LANE) && EyeOutsideBarriers(camera))
            camera->EdgeLiftTimer = LIFT_TICKS;
        if (camera->EdgeLiftTimer) {
            eye[1] += LIFT_HEIGHT;
            camera->EdgeLiftTimer = (i16)(camera->EdgeLiftTimer > T ? camera->EdgeLiftTimer - T : 0);
        }
    }
    SetEyeAt(camera, eye[0], eye[1], eye[2]);

    // The table's eye offsets run backward along the car (a chase eye's z is
    // positive) but its look-at offsets run forward (the in-car view looks at
    // 300 ahead), as SetCameraLookAt reads them; turned with the eye's sense
    // an in-car view would look back over the car's own body.
    const i16 ahead[3] = {g.LookAt[0], g.LookAt[1], (i16)-g.LookAt[2]};
    i32 look[3];
    RotateOffset(ahead, ahead[0], camera->Heading, camera->Pitch, look);
    look[0] += c->xp;
    look[1] += c->yp;
    look[2] += c->zp;
    // Half of one wheel's travel is added to the look-at height only, so the view nods with the
    // suspension while the eye holds its height.
    if (f & VF_SUSPENSION_ROLL) look[1] += c->wheelheight[0] / 2;
    SetLookAtPoint(camera, look[0], look[1], look[2]);
    ApplyCameraView(camera);
    UpdateAim(camera);
}

void SwingCamera(CameraControl *camera, u16 snap) {
    CarControl *c = FollowedRecord(camera);
    if (!c) return;
    // The offset sweeps between -3000 and 3000, turning round only after a limit is passed.
    // Between the limits the speed keeps its value, 50 units per 16 ticks once a limit has set it.
    if (camera->SwingOffset > 3000) camera->SwingSpeed = -50;
    if (camera->SwingOffset < -3000) camera->SwingSpeed = 50;
    camera->SwingOffset = (i16)(camera->SwingOffset + (i32)FrameTicks * camera->SwingSpeed / 16);
    const u16 sectionHeading =
        TrackSections && NumSections() > 0 ? TrackSections[WrapSection(c->TrackSection)].Heading : 0;
    if (snap) {
        camera->SwingHeading = (u16)(sectionHeading & 4095);
    } else {
        i32 d = ((i32)sectionHeading - camera->SwingHeading) & 4095;
        if (d >= 2048) d -= 4096;
        // Follows the road by a sixteenth of the gap per call, the short way round. The shift
        // rounds down, so a gap of 160 moves 10, a gap of 10 moves 0 and a gap of -1 still moves
        // -1.
        camera->SwingHeading = (u16)((camera->SwingHeading + (d >> 4)) & 4095);
    }
    const i32 offset = camera->SwingOffset, radius = camera->SwingRadius;
    // The distance to the side is greatest when the eye is level with the car and falls to 0 at
    // either end of the sweep: with radius 2000 and offset 1500 it is 1000. Its sign follows the
    // sweep's direction, so the eye goes up one side of the car and back down the other.
    i32 fwd = radius - (offset < 0 ? -offset : offset) * radius / 3000;
    if (camera->SwingSpeed < 0) fwd = -fwd;
    const i64 ch = Cos(camera->SwingHeading), sh = Sin(camera->SwingHeading);
    SetEyeAt(camera, c->xp + (i32)((fwd * ch - offset * sh) / 65536), c->yp + camera->SwingHeight,
             c->zp + (i32)((fwd * sh + offset * ch) / 65536));
    SetCameraLookAt(camera);
    ApplyCameraView(camera);
}

// Turns the view's look-at offset by the car's own angles, not by the camera's trailing ones, with
// forward positive. Swinging and track cameras aim 100 higher, and the speed zoom is cleared.
void SetCameraLookAt(CameraControl *camera) {
    CarControl *c = FollowedRecord(camera);
    if (!c) return;
    const u16 h = CarHeading(c), p = CarPitch(c);
    c->SpeedZoom = 0;
    const GameView &g = CameraView(camera);
    const i64 ch = Cos(h), sh = Sin(h), cp = Cos(p), sp = Sin(p);
    i32 y = c->yp + (i32)((sp * g.LookAt[2] + cp * g.LookAt[1]) / 65536);
    if (g.Flags & (VF_HELICAM | VF_TRACKCAM)) y += 100;
    SetLookAtPoint(camera, c->xp + (i32)((ch * g.LookAt[0] - sh * g.LookAt[2]) / 65536), y,
                   c->zp + (i32)((sh * g.LookAt[0] + ch * g.LookAt[2]) / 65536));
}

// Hands the finished eye and look-at point to the view port. The look-at height is corrected
// first, even without a view port, so the camera's record agrees with what would be drawn.
void ApplyCameraView(CameraControl *camera) {
    CarControl *c = FollowedRecord(camera);
    if (!camera) return;
    FrameFollowedCar(camera, c);
    if (camera->ViewPort == NO_HANDLE || SetCurrentViewPort(camera->ViewPort) != 0) return;
    u16 roll = 0;
    // The wheels are compared in pairs, 1 and 3 against 0 and 2, so equal travel gives no roll. A
    // negative result wraps in the u16 but keeps its angle: -20 becomes 65516, which is 4076 in a
    // turn of 4096.
    if (c && (ViewFlags(camera->View) & VF_SUSPENSION_ROLL))
        roll = (u16)(2 * (c->wheelheight[1] + c->wheelheight[3] - c->wheelheight[0] - c->wheelheight[2]));
    SetViewPortAngles(0, 0, roll);
    SetViewPortTarget((float)camera->LookAt[0], (float)camera->LookAt[1], (float)camera->LookAt[2]);
    SetViewPortEye((float)camera->Eye[0], (float)camera->Eye[1], (float)camera->Eye[2]);
    PositionSkydome(0, camera->Eye[0], camera->Eye[1], camera->Eye[2]);
    // Reached only with a usable view port, so a request made without one stays pending.
    if (camera->Flags & CCF_RESCALE) {
        camera->Flags &= ~CCF_RESCALE;
        i16 distance = 0, vertical = 0;
        ScaleViewForScreen(&distance, &vertical, camera->View, RaceViewWidth, RaceViewHeight);
        camera->ProjectionScales[0] = (u16)distance;
        camera->ProjectionScales[1] = (u16)vertical;
        PlaceViewCamera(camera);
    }
}

u16 GlideViewOffset(CameraControl *camera) {
    CarControl *c = FollowedRecord(camera);
    if (!c) return 0;
    const GameView &g = CameraView(camera);
    if (camera->ViewChangeState == 1) {
        bool moving = false;
        for (int i = 0; i < 3; ++i) {
            const i32 gap = (i32)g.Eye[i] - c->ViewOffset[i];
            // Each axis moves at most 200 per call. A gap of 450 takes steps of 200, 200 and 50,
            // and the third call already answers 0.
            const i32 step = gap > 200 ? 200 : gap < -200 ? -200 : gap;
            c->ViewOffset[i] = (i16)(c->ViewOffset[i] + step);
            if (c->ViewOffset[i] != g.Eye[i]) moving = true;
        }
        if (moving) return 1;
    }
    for (int i = 0; i < 3; ++i) c->ViewOffset[i] = g.Eye[i];
    return 0;
}

void SetCameraCar(CameraControl *camera, u16 car) {
    if (!camera || !CarIsValid((i16)car)) return;
    CarControl *next = CarTable[car];
    const CarControl *present = FollowedRecord(camera);
    u16 view = camera->View;
    // Between two computer-driven cars the camera keeps its present view; in every other case it
    // takes the one the next car prefers.
    if (!(present && present->CarType == CAR_AUTO && next->CarType == CAR_AUTO)) view = next->PreferredView;
    camera->FollowedCar = car;
    // Has to change before SetCameraView, which writes the view into the followed car's record and
    // would otherwise alter the car being left.
    camera->FollowedCarRecord = next;
    camera->Heading = CarHeading(next);
    camera->ViewChangeState = 2;
    SetCameraView(camera, view);
    camera->ViewChangeState = 2;
    GlideViewOffset(camera);
    UpdateRaceCamera(camera);
    if (ViewFlags(camera->View) & VF_HELICAM) ResetCameraSwing(camera, 1);
    if (camera == CameraControls[0]) camera->CentreOffset = 0;
    ShowStatusMessage(car);
}

void SwitchCamerasWatching(u16 car, u16 to) {
    for (CameraControl *camera : CameraControls)
        if (camera && camera->FollowedCar == car) SetCameraCar(camera, to);
}

void NextCameraView(CameraControl *camera) {
    CarControl *c = FollowedRecord(camera);
    if (!c || (c->Flags & (CF_OUT_OF_CONTROL | CF_VIEW_LOCKED))) return;
    camera->ViewChangeState = 1;
    // Without a suitable view the search would never end: the view stays and
    // nothing is drawn.
    bool any = false;
    for (u16 v = 0; v < NUM_GAME_VIEWS; ++v) any = any || ViewSuits(c, v);
    camera->ViewChangeState = 2;
    if (!any) return;
    u16 view = WrapViewNumber(c->PreferredView);
    do {
        // Stepping wraps round the table, and since at least one view suits the car, the search
        // ends, at worst back on the view it started from. Demo mode draws at random and may
        // repeat the present view.
        view = DemoMode ? (u16)CameraRandom(NUM_GAME_VIEWS) : (u16)((view + 1) % NUM_GAME_VIEWS);
    } while (!ViewSuits(c, view));
    c->Flags |= CF_VIEW_BY_KEY;
    if (ViewFlags(view) & VF_HELICAM) ResetCameraSwing(camera, 1);
    c->LookBack = 0xFFFF;
    SetCameraView(camera, view);
}

void SetCameraView(CameraControl *camera, u16 view) {
    if (!camera) return;
    view = WrapViewNumber(view);
    camera->HorizonOffset = (u16)CurrentTrackInformation.HorizonHeight;
    if (camera->ViewPort != NO_HANDLE) SetHorizonOffset(camera->ViewPort, (i16)camera->HorizonOffset);
    camera->View = view;
    // The choice is kept with the car, so a camera that returns to it later finds the same view.
    if (CarControl *c = FollowedRecord(camera)) c->PreferredView = view;
    if (ViewFlags(view) & VF_TV_ZOOM) state.zoomToggle ^= 1;
    camera->Snap = 1;
    camera->Zoom = GameViews[view].Zoom;
    PlaceViewCamera(camera);
}

void ResetCameraView(CameraControl *camera) {
    // A camera already on its own car is left as it is, view included.
    if (camera && CarIsValid((i16)camera->OwnCar) && camera->FollowedCar != camera->OwnCar)
        SetCameraCar(camera, camera->OwnCar);
}

u16 ChooseSectionWindow(CameraControl *camera) {
    const u32 f = ViewFlags(camera->View);
    const i32 D = DrawDistance;
    i16 w[4];
    u16 kind;
    if (f & (VF_HELICAM | VF_TRACKCAM)) {
        kind = (f & VF_HELICAM) ? 1 : 7;
        // The first two entries reach equally far both ways, as these cameras may look either way
        // along the track: a draw distance of 60 gives 45 and -45.
        w[0] = (i16)(3 * D / 4), w[1] = (i16)(-3 * D / 4), w[2] = 1, w[3] = (i16)(-D / 2);
    } else {
        const CarControl *c = FollowedRecord(camera);
        const u16 sectionHeading = c && TrackSections && NumSections() > 0
                                       ? TrackSections[WrapSection(c->TrackSection)].Heading
                                       : 0;
        // Adding 512, an eighth of a turn, centres the four quarters on ahead, across, back and
        // across. An aim of 100 on a section heading of 4000 differs by 196, giving 708 and thus
        // the ahead case.
        const u16 turn = (u16)((((i32)camera->AimHeading - sectionHeading) + 512) & 4095);
        if (turn < 1024) {
            kind = 2, w[0] = (i16)D, w[1] = (i16)(-D / 6), w[2] = 1, w[3] = (i16)(-D / 2);
        } else if (turn < 2048) {
            kind = 3, w[0] = (i16)(D / 2), w[1] = (i16)(-D / 2), w[2] = (i16)(D / 4), w[3] = (i16)(-D / 4);
        } else if (turn < 3072) {
            kind = 4, w[0] = (i16)(D / 6), w[1] = (i16)(-D), w[2] = (i16)(D / 2), w[3] = 0;
        } else {
            kind = 5, w[0] = (i16)(D / 2), w[1] = (i16)(-D / 2), w[2] = (i16)(D / 4), w[3] = (i16)(-D / 4);
        }
    }
    memcpy(camera->SectionWindow, w, sizeof w);
    if (kind != state.lastWindowKind) camera->WindowChanged = 1;
    state.lastWindowKind = kind;
    return kind;
}

u16 LastSectionWindowKind() { return state.lastWindowKind; }

i16 CarHeadingToSection(u16 car) {
    if (!CarIsValid((i16)car) || !TrackSections || NumSections() <= 0) return 0;
    const CarControl *c = CarTable[car];
    const u16 size = HeadingDifference(TrackSections[WrapSection(c->TrackSection)].Heading, c->angleY);
    // A car pointing back along its section goes below 0, down to -1024 when fully reversed. The 0
    // for a bad car or a missing track is the same answer as for a car lying across.
    return (i16)(1024 - (i32)size);
}

void OpenFlyBySplines() {
    static SplinePoint points[MAX_CARS * 4];
    i16 order[MAX_CARS];
    i16 count = 0;
    // The cars are listed from last place to first, so the flight runs up through the field. A car
    // whose position lies outside 1..NumCars is left out.
    for (i16 pos = NumCars; pos >= 1 && count < MAX_CARS; --pos)
        for (i16 car = 0; car < NumCars; ++car)
            if (CarIsValid(car) && CarTable[car]->RacePos == pos) order[count++] = car;
    i16 n = 0;
    // A B-spline normally passes near its control points, not through them; repeating each car's
    // position four times draws the curve onto the car.
    for (i16 i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) {
            const CarControl *c = CarTable[order[i]];
            points[n++] = SplinePoint{c->xp, c->yp, c->zp, 0};
        }
    FlyBySplines[0] = OpenSpline(points, n, 64, SPLINE_BSPLINE, 0);
    if (FlyBySplines[0] == 0xFFFF) {
        Error(ERR_FATAL, EC_FILES, "Error opening fly by spline\n");
        return;
    }
    for (i16 i = 0; i < count; ++i) {
        const CarControl *c = CarTable[order[i]];
        // The second spline passes the cars on alternate sides, 700 across from each and 300
        // above, beginning at -700 for the car in last place.
        const i32 o = (i % 2 == 0) ? -700 : 700;
        const u16 h = (u16)(c->angleY & 4095);
        points[i] = SplinePoint{c->xp + ScaleByTrig(Cos(h), o), c->yp + 300, c->zp + ScaleByTrig(Sin(h), o), 0};
    }
    FlyBySplines[1] = OpenSpline(points, count, 256, SPLINE_BSPLINE, 0);
    if (FlyBySplines[1] == 0xFFFF) Error(ERR_FATAL, EC_FILES, "Error opening fly by 2 spline\n");
}

void CloseFlyBySplines() {
    // Handles go back to 0xFFFF, the mark for no spline, so closing again, or after a failed open,
    // skips them.
    for (u16 &h : FlyBySplines) {
        if (h < 0xFFFF) CloseSpline((i16)h);
        h = 0xFFFF;
    }
}
