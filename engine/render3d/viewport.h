// Viewports: up to ten views of an object list and a light list through a
// camera, each drawn into a port of a window.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Port;
struct Texture;
struct RamObject;

constexpr u16 MAXVIEWPORTS = 10;
constexpr u16 DEPTH_ZONES = 8;
constexpr u16 ZONE_MAP_TYPES = 33;
constexpr u32 HORIZON_TABLE_BYTES = 6400;

// Viewport flags.
enum : u16 {
    VPF_HORIZON_DETAIL = 0x0003,
    VPF_HORIZON = 0x0004,
    VPF_EYE_ATTACHED = 0x0008,
    VPF_TARGET_ATTACHED = 0x0010,
    VPF_OUTLINE = 0x0020,
    VPF_DEPTH_QUEUE = 0x0040,
    VPF_MATRIX_MODE = 0x0080,
    VPF_FLOOR = 0x0100,
    VPF_LAG = 0x0200,
    VPF_RASTER_FLAG10 = 0x0400,
    VPF_ZBUFFER = 0x0800, // its window has a Z buffer
};

// A viewport's polygon emitter: the current polygon into the depth-sorted tree
// or the hard-polygon list, with a depth bias and polygon flags.
typedef i16 (*AddPolygonRoutine)(i16 bias, u16 flags);

struct ViewPort {
    float ScaleX; // ProjectionDistance x PixelsPerUnitX
    float ScaleY; // ProjectionDistance x PixelsPerUnitY
    float Near;
    float Far;
    ::Port *Port;        // the record of PortHandle, refreshed by every camera update
    FloatVector4 Eye;    // used for this frame
    FloatVector4 Target; // looked at this frame
    FloatVector4 WantedEye;
    FloatVector4 WantedTarget;
    FloatVector4 CameraEye; // after lag
    FloatVector4 CameraTarget;
    // Camera angles, 4096 per turn: the third is the roll about the line of
    // sight in look-at mode; the second is read by facet frame selection.
    union {
        i16 Angles[3];
        struct {
            i16 AngleX;
            i16 AngleY;
            i16 Roll;
        };
    };
    i16 ViewWidth; // world units across at ProjectionDistance
    i16 ViewHeight;
    i16 ProjectionDistance;
    float PixelsPerUnitX; // port width / ViewWidth
    float PixelsPerUnitY;
    float PitchSin;
    float PitchCos;
    float YawSin;
    float YawCos;
    float RollSin;
    float RollCos;
    u16 ObjectList;
    u16 LightList;
    u16 Flags;
    RamObject *EyeObject;
    RamObject *TargetObject;
    u16 ZoneLevel[DEPTH_ZONES];
    i32 ZoneDistance[DEPTH_ZONES];
    u16 ZoneKind[DEPTH_ZONES];
    u16 ZoneMap[DEPTH_ZONES][ZONE_MAP_TYPES];
    u16 ZoneCount;
    u8 MatrixUpdates;
    Matrix ViewMatrix; // row 0 right, row 1 up, row 2 forward
    u32 *HorizonUpper; // HORIZON_TABLE_BYTES each, or null
    u32 *HorizonLower;
    u16 PortHandle;
    Texture *GroundTexture;
    Texture *SkyTexture;
    Texture *HorizonTexture;
    i32 HorizonTop;
    i32 HorizonBottom;
    i16 HorizonOffset;
    u16 HorizonDetail;
    u16 OutlineColour;
    float LagX, LagY, LagZ;
    u16 HorizonShift;
    AddPolygonRoutine AddPolygon;
};

extern ViewPort *ViewPorts[MAXVIEWPORTS]; // null: handle free
extern ViewPort *CurrentViewPort;
extern u16 CurrentViewPortNumber;

// Opening, closing and choosing viewports. OpenViewPort answers the handle
// 0..9, or -1; the rest answer 0, or -1 for a bad handle or no current
// viewport.
u16 OpenViewPort(i32 eyeX, i32 eyeY, i32 eyeZ, i16 portX, i16 portY, i16 width, i16 height,
                 i16 viewWidth, i16 viewHeight, i16 projectionDistance, i32 nearDistance,
                 i32 farDistance, i32 targetX, i32 targetY, i32 targetZ, i32 reserved, u16 window,
                 u16 objectList, u16 lightList, u16 flags);
i16 CloseViewPort(u16 handle);
i16 SetCurrentViewPort(u16 handle);
// The current viewport set again in place: eye, target, port rectangle and
// window, view sizes, projection distance, near and far.
i16 SetViewPort(i32 eyeX, i32 eyeY, i32 eyeZ, i16 portX, i16 portY, i16 width, i16 height,
                i16 viewWidth, i16 viewHeight, i16 projectionDistance, i32 nearDistance,
                i32 farDistance, i32 targetX, i32 targetY, i32 targetZ, i32 reserved, u16 window);
ViewPort *ViewPortPointer(u16 handle);
i16 SetViewPortPointer(u16 handle, ViewPort *record);
ViewPort *GetCurrentViewPort();

// Settings of the current viewport (ClearViewPort and DumpViewPort take a
// handle).
i16 SetCurrentLightList(u16 list); // the list, or -1 outside 0..9
i16 SetViewPortFar(float farDistance);
i16 SetViewPortNear(float nearDistance);
i16 AttachViewPortTarget(const char *objectName);
i16 DetachViewPortEye();
i16 DetachViewPortTarget();
i16 ViewPortEyeAttached();
i16 ViewPortOn();
i16 ViewPortOff();
i16 ViewPortNoClear();
i16 SetViewPortClear(u16 colour);
i16 ClearViewPort(u16 handle);
i16 DumpViewPort(u16 handle);
i16 MoveViewPort(i16 x, i16 y);
i16 GetViewPortPosition(u16 *x, u16 *y);
i16 SetViewPortCentre(i16 dx, i16 dy);
u16 GetViewPortFlags();
i16 PutViewPortFlags(u16 flags);
i16 SetViewPortFlags(u16 bits);
i16 MaskViewPortFlags(u16 mask);
i16 SetViewPortOutline(u16 colour);
i16 ClearViewPortOutline();
i16 SetViewPortLag(float x, float y, float z);
i16 ViewPortLagOff();
i16 MirrorViewPort();
i16 SetViewPortMirror();
i16 ClearViewPortMirror();
struct LightListNode;
LightListNode *LightListPointer(u16 list); // null outside 0..9
i16 SetAmbientLight(i16 level);
