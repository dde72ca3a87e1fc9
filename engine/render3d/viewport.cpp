// Viewports: the handle table, opening and closing, the current viewport, and
// setting a viewport again in place.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "platform/display.h"

namespace {

// The range test comes first, so a handle past the end of the table is turned down without Windows
// being read.
bool WindowIsOpen(u16 window) {
    return window < MAXWINDOWS && Windows[window];
}

// Projection sizes from the port size and the view sizes.
void SetProjection(ViewPort *vp, i16 width, i16 height) {
    // The view sizes and ProjectionDistance must already be in the record. The casts keep the
    // fraction: a port 320 wide over a ViewWidth of 256 gives 1.25 pixels per unit, and with a
    // ProjectionDistance of 200 ScaleX becomes 250.
    vp->PixelsPerUnitX = (float)width / (float)vp->ViewWidth;
    vp->PixelsPerUnitY = (float)height / (float)vp->ViewHeight;
    vp->ScaleX = (float)vp->ProjectionDistance * vp->PixelsPerUnitX;
    vp->ScaleY = (float)vp->ProjectionDistance * vp->PixelsPerUnitY;
}

FloatVector4 Point(i32 x, i32 y, i32 z) {
    FloatVector4 p;
    p.X = (float)x, p.Y = (float)y, p.Z = (float)z, p.W = 0.0f;
    return p;
}

// The horizon texture's flat colour is its bitmap's first pixel.
void TakeHorizonColour(Texture *t) {
    if (!t || !t->Pixels) return;
    // A 32-bit pixel fills Red, Green and Blue, so 0x00336699 gives 0x33, 0x66 and 0x99. The
    // 16-bit and 8-bit cases set Colour instead, and other depths leave the texture as it was.
    if (t->Bits == 32) {
        u32 pixel;
        memcpy(&pixel, t->Pixels, sizeof pixel);
        t->Red = (u8)(pixel >> 16), t->Green = (u8)(pixel >> 8), t->Blue = (u8)pixel;
    } else if (t->Bits == 16) {
        u16 pixel;
        memcpy(&pixel, t->Pixels, sizeof pixel);
        t->Colour = pixel;
    } else if (t->Bits == 8) {
        t->Colour = t->Pixels[0];
    }
}

// A closed viewport is forgotten by everything that pointed at it.
void Forget(ViewPort *vp) {
    // Pointer and number are cleared together so that they never disagree here; CurrentObjectList
    // and CurrentLightList keep their values.
    if (vp == CurrentViewPort) {
        CurrentViewPort = nullptr;
        CurrentViewPortNumber = NO_HANDLE;
    }
    if (vp == RasterViewPort) RasterViewPort = nullptr;
}

} // namespace

// The steps that can refuse the call come before the record enters ViewPorts, so a failed open
// leaves the handle free. The unnamed i32 is ignored.
u16 OpenViewPort(i32 eyeX, i32 eyeY, i32 eyeZ, i16 portX, i16 portY, i16 width, i16 height,
                 i16 viewWidth, i16 viewHeight, i16 projectionDistance, i32 nearDistance,
                 i32 farDistance, i32 targetX, i32 targetY, i32 targetZ, i32, u16 window,
                 u16 objectList, u16 lightList, u16 flags) {
    if (!(SystemFlags & SF_3D_OPEN)) {
        ErrorMessage("Call Open3d before OpenViewPort.", "", ERR_FATAL, 4);
        return NO_HANDLE;
    }
    if (!WindowIsOpen(window)) {
        ErrorMessage("Trying to assign a ViewPort to a NULL window.", "", ERR_FATAL, 6);
        return NO_HANDLE;
    }
    if (objectList >= MAXOBJECTLISTS || lightList >= MAXLIGHTLISTS) return NO_HANDLE;
    // The lowest free handle is taken, so one given up by CloseViewPort is used again.
    u16 handle = 0;
    while (handle < MAXVIEWPORTS && ViewPorts[handle]) ++handle;
    if (handle == MAXVIEWPORTS) {
        ErrorMessage("No more free viewport handles.", "", ERR_SERIOUS, 4);
        return NO_HANDLE;
    }
    ViewPort *vp = (ViewPort *)QMalloc(sizeof(ViewPort), "New viewport.");
    if (!vp) return NO_HANDLE;
    // Zeroing leaves the attached objects and horizon tables null and the angles and lag at 0;
    // only fields that start otherwise are set below.
    memset((void *)vp, 0, sizeof *vp);
    vp->Eye = Point(eyeX, eyeY, eyeZ);
    vp->ViewWidth = viewWidth;
    vp->ViewHeight = viewHeight;
    vp->ProjectionDistance = projectionDistance;
    vp->Near = (float)nearDistance;
    vp->Far = (float)farDistance;
    SetProjection(vp, width, height);
    vp->ObjectList = objectList;
    vp->LightList = lightList;
    vp->Flags = flags;
    vp->Target = Point(targetX, targetY, targetZ);
    // Used, wanted and lagged positions start equal, so the camera has no distance to catch up on
    // its first update.
    vp->WantedEye = vp->CameraEye = vp->Eye;
    vp->WantedTarget = vp->CameraTarget = vp->Target;
    for (u16 z = 0; z < DEPTH_ZONES; ++z) {
        vp->ZoneLevel[z] = 0xFFFF;
        // Every map starts as the identity: entry 5 holds 5 in each zone.
        for (u16 t = 0; t < ZONE_MAP_TYPES; ++t) vp->ZoneMap[z][t] = t;
    }
    SetIdentityMatrix(&vp->ViewMatrix);

    // A viewport without its port is given back whole.
    vp->PortHandle = OpenPort(PORT_VIEWPORT, handle, portX, portY, (i16)(portX + width - 1),
                              (i16)(portY + height - 1), window);
    if (vp->PortHandle == NO_HANDLE) {
        QFree(vp);
        return NO_HANDLE;
    }
    // Entered before the horizon is opened, because OpenHorizon is given the handle and not the
    // record.
    ViewPorts[handle] = vp;

    vp->GroundTexture = FindTexture("ground");
    vp->SkyTexture = FindTexture("sky");
    vp->HorizonTexture = FindTexture("horizon");
    TakeHorizonColour(vp->HorizonTexture);
    UpdateCamera(vp);
    if (vp->Flags & VPF_HORIZON)
        OpenHorizon(handle, HorizonCurveTop, HorizonCurveBottom, (u16)DefaultHorizonDetail,
                    (i16)DefaultHorizonOffset, (u16)DefaultHorizonShift);
    // The port decides this flag, overriding whatever the caller passed in flags.
    if (PortIs3D(vp->PortHandle) > 0)
        vp->Flags |= VPF_ZBUFFER;
    else
        vp->Flags &= (u16)~VPF_ZBUFFER;
    SelectPolygonEmitter(vp);
    return handle;
}

// The order matters: the port handle is read from the record before it is freed, and the table
// entry stays until CloseHorizon, which is given only the handle, has returned.
i16 CloseViewPort(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) return -1;
    Forget(vp);
    ClosePort(vp->PortHandle);
    CloseHorizon(handle);
    QFree(vp);
    ViewPorts[handle] = nullptr;
    return 0;
}

// Also switches the current object and light lists to the viewport's own. A bad handle leaves the
// previous viewport and lists current.
i16 SetCurrentViewPort(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) {
        ErrorMessage("Can't make a NULL ViewPort current.", "", ERR_FATAL, EC_TABLES);
        return -1;
    }
    CurrentViewPort = vp;
    CurrentViewPortNumber = handle;
    CurrentObjectList = vp->ObjectList;
    CurrentLightList = vp->LightList;
    return 0;
}

// The wanted and lagged positions are the callers' to set afterwards; a new
// window takes the port over from the old one.
i16 SetViewPort(i32 eyeX, i32 eyeY, i32 eyeZ, i16 portX, i16 portY, i16 width, i16 height,
                i16 viewWidth, i16 viewHeight, i16 projectionDistance, i32 nearDistance,
                i32 farDistance, i32 targetX, i32 targetY, i32 targetZ, i32, u16 window) {
    ViewPort *vp = CurrentViewPort;
    ::Port *port = vp ? PortPointer(vp->PortHandle) : nullptr;
    if (!vp || !port) {
        ErrorMessage("Viewport does not exist.", "", ERR_SERIOUS, 4);
        return -1;
    }
    if (!WindowIsOpen(window)) return -1;
    // Measured before the port is overwritten. Edges are inclusive, so X0 = 0 and X1 = 319 count
    // as 320 wide; a port that only moves is not resized.
    const bool resized = port->X1 - port->X0 + 1 != width || port->Y1 - port->Y0 + 1 != height;
    vp->Eye = Point(eyeX, eyeY, eyeZ);
    vp->Target = Point(targetX, targetY, targetZ);
    port->X0 = portX, port->Y0 = portY;
    port->X1 = (i16)(portX + width - 1), port->Y1 = (i16)(portY + height - 1);
    port->Width = width, port->Height = height;
    // The old window must be detached while port->Window still holds its number; a negative number
    // means there is none to leave.
    if (port->Window != (i16)window) {
        if (port->Window >= 0) DetachPort(vp->PortHandle, (u16)port->Window);
        port->Window = (i16)window;
        AttachPort(vp->PortHandle, window);
    }
    vp->ViewWidth = viewWidth;
    vp->ViewHeight = viewHeight;
    vp->ProjectionDistance = projectionDistance;
    vp->Near = (float)nearDistance;
    vp->Far = (float)farDistance;
    SetProjection(vp, width, height);
    // The horizon tables have one entry per column: a new size needs new ones.
    if (resized) FitHorizonTables(vp);
    // Left until last so that the camera is worked out from the new eye, target, port and
    // projection.
    UpdateCamera(vp);
    return 0;
}

// Null stands for both a handle out of range and a free one.
ViewPort *ViewPortPointer(u16 handle) {
    return handle < MAXVIEWPORTS ? ViewPorts[handle] : nullptr;
}

// Stores the pointer as given: a record already there is neither closed nor freed, and
// CurrentViewPort does not change.
i16 SetViewPortPointer(u16 handle, ViewPort *record) {
    if (handle >= MAXVIEWPORTS) return -1;
    ViewPorts[handle] = record;
    return 0;
}

ViewPort *GetCurrentViewPort() {
    return CurrentViewPort;
}

// Success answers the list number, not 0. The viewport's own LightList is untouched, so the next
// successful SetCurrentViewPort replaces this choice.
i16 SetCurrentLightList(u16 list) {
    if (list >= MAXLIGHTLISTS) return -1;
    CurrentLightList = list;
    return (i16)list;
}

LightListNode *LightListPointer(u16 list) {
    return list < MAXLIGHTLISTS ? LightLists[list] : nullptr;
}

i16 SetAmbientLight(i16 level) {
    AmbientLight = level;
    return 0;
}
