// The race camera: one record per human player, laid out once for the whole
// game so that every camera routine reads the same words.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

struct CarControl;

// Bits of CameraControl.Flags.
enum : u32 {
    CCF_MIRROR = 0x1,
    CCF_RESCALE = 0x2,
    CCF_DETAIL_5 = 0x8,  // detail option 5 is on
    CCF_MATRIX_MODE = 0x10,
};

struct CameraControl {
    u32 Flags;
    i16 HeadingLagLimit;
    i16 HeadingRate;
    i16 SectionWindow[4];  // ahead, behind (negative), two further extents
    i32 Eye[3];
    i32 LookAt[3];
    u16 CameraSection;
    u16 Pad0;
    i32 SwingHeight;
    i16 SwingRadius;
    i16 SwingOffset;
    u16 SwingHeading;
    i16 SwingSpeed;
    u8 WindowChanged;
    u8 Pad1;
    u16 ViewPort;
    u16 OwnCar;
    u16 HelpShown;
    u16 RacingLine;
    u16 HelpLevel;
    u16 PanelSwitches[4];
    u16 View;
    u16 ViewChangeState;
    u8 TrackCamera;
    u8 Pad2;
    u16 DemoFrameCount;
    u8 Demo;
    u8 Pad3;
    u16 FollowedCar;
    CarControl *FollowedCarRecord;
    u16 Heading;
    u16 Pitch;
    u16 ViewPortFlags;
    u16 Snap;
    u16 ViewPortRect[4];  // left, top, width, height
    u16 ProjectionScales[2];
    u16 HorizonOffset;
    i16 CentreOffset;
    u16 AimHeading;
    u16 Zoom;
    i16 EdgeLiftTimer;
    u8 Reserved[74];  // the rest of the camera's 200 bytes

    // Words the track and its effects keep in the camera.
    i32 *TrackCameraPosition;  // the trackside camera's position record in use
    i16 Spray;
    i16 PreviousSpray;
    i16 Visibility;  // 0..13
    u16 FogSwitch;
};
static_assert(offsetof(CameraControl, Eye) == 16);
static_assert(offsetof(CameraControl, LookAt) == 28);
static_assert(offsetof(CameraControl, CameraSection) == 40);
static_assert(offsetof(CameraControl, SwingHeight) == 44);
static_assert(offsetof(CameraControl, WindowChanged) == 56);
static_assert(offsetof(CameraControl, ViewPort) == 58);
static_assert(offsetof(CameraControl, PanelSwitches) == 68);
static_assert(offsetof(CameraControl, TrackCamera) == 80);
static_assert(offsetof(CameraControl, FollowedCar) == 86);
static_assert(offsetof(CameraControl, FollowedCarRecord) == 88);
static_assert(offsetof(CameraControl, ViewPortRect) == 104);
static_assert(offsetof(CameraControl, HorizonOffset) == 116);
static_assert(offsetof(CameraControl, EdgeLiftTimer) == 124);
static_assert(offsetof(CameraControl, TrackCameraPosition) == 200);
static_assert(offsetof(CameraControl, Spray) == 208);
static_assert(offsetof(CameraControl, FogSwitch) == 214);
static_assert(sizeof(CameraControl) == 216);

// [0] player 1, [1] player 2; null outside a race.
extern CameraControl *CameraControls[2];
