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
    VPF_3D_DEVICE = 0x0800,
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
