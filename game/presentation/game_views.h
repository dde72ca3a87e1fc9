// Game views: the 22 ways of looking at a car (eye and look-at offsets in the
// car's frame, projection, and a word of flags choosing the camera's
// behaviour), their lookups, and the placing of a camera's viewport for one.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

struct CameraControl;

constexpr u16 NUM_GAME_VIEWS = 22;
constexpr u16 NO_QUICK_VIEW = 0xFFFF;

// View flags.
enum : u32 {
    VF_TILT = 0x1,
    VF_TILT_WITH_WHEELIE = 0x2,
    VF_SPEED_ZOOM = 0x4,
    VF_LOCK_Y_ANGLE = 0x8,
    VF_FULL_TILT = 0x10,
    VF_MOVE_WITH_VEHICLE = 0x20,
    VF_SWING_WITH_TILT = 0x40,
    VF_SWING_WITH_TILT_4 = 0x80,
    VF_NEG_SWING_WITH_TILT_4 = 0x100,
    VF_SUSPENSION_ROLL = 0x200,
    VF_HIDE_CAR = 0x400,
    VF_SWING_BEHIND = 0x800,
    VF_SWING_WITH_TILT_16 = 0x1000,
    VF_STILL_CAMERA = 0x2000,
    VF_SELECTABLE = 0x4000,
    VF_DRIVING_VIEW = 0x8000,
    VF_SHOW_BONNET = 0x10000,
    VF_DEMO_VIEW = 0x20000,
    VF_MIRROR = 0x40000,
    VF_LOCK_X_ANGLE = 0x80000,
    VF_SHOW_DIALS = 0x100000,
    VF_LOOK_BACK_ON_BIKE = 0x200000,
    VF_HELICAM = 0x400000,
    VF_TRACKCAM = 0x800000,
    VF_HIDE_PANEL = 0x1000000,
    VF_FULL_DETAIL_ALWAYS = 0x2000000,
    VF_ACTION_ONLY_VIEW = 0x4000000,
    VF_SHOW_FARING = 0x8000000,
    VF_SUSPENSION_HALF = 0x10000000,
    VF_TV_ZOOM = 0x20000000,
    VF_REVERSE_TILT = 0x40000000,
    VF_LOOK_BACK_OFF_BIKE = 0x80000000u,
};

// One view, the same in memory and in the views file.
struct GameView {
    i16 Eye[3];
    i16 LookAt[3];
    u16 Zoom;
    i16 ProjectionDistance;
    i16 VerticalProjection;
    i16 VerticalCentre;  // percent of the view height
    u32 Flags;
    i16 DistanceAdjust;
    i16 VerticalAdjust;
    u8 Reserved[28];
};
static_assert(sizeof(GameView) == 56);
static_assert(offsetof(GameView, Flags) == 20);

extern GameView GameViews[NUM_GAME_VIEWS];
extern u16 QuickViews[2];  // look-back on a bike, off a bike

// The program's own table back in place.
void ResetGameViews();
u16 WrapViewNumber(u32 view);
u32 ViewFlags(u16 view);
u16 ViewIsTrackCam(u16 view);
u16 NextViewWithFlags(u16 view, u32 flags);
u16 NextViewMatching(u16 view, u32 wanted, u32 unwanted);
// The angle from the view's eye offset to its look-at offset.
u16 ViewDirection(u16 view);
// Valid cars inside the few sections the view looks at from the car.
u16 CarsInViewDirection(u16 car, u16 view);
bool ActionViewLacksCars(u16 car, u16 view);
// The next view after the camera's with ACTION ONLY VIEW and two cars to
// show, else NO_QUICK_VIEW.
u16 NextActionView(CameraControl *camera);
void ScaleViewForScreen(i16 *outDistance, i16 *outVertical, u16 view, i32 width, i32 height);
void PlaceViewCamera(CameraControl *camera);
u16 ViewReducesDetail(const CameraControl *camera);
// Every valid car's detail levels and shapes for the camera's view.
void SetCarsDetailForView(const CameraControl *camera);
i16 SaveGameViews();
i16 LoadGameViews();
void GameViewsFileName(char *out, size_t size);
void SetQuickViews(u16 view);
void ResetQuickViews();
void FindQuickView(u16 car);
// The low bits (1..32) of value as '0' and '1', most significant first.
void FormatBits(char *out, u32 value, u16 bits);
// The view editor's help line: the first character shown at tick position p
// (negative: an indent), or -1 once the line has scrolled past its end.
i32 ViewTickerStart(const char *text, i32 position);
