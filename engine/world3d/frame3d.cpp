// The viewport and frame routines kept with the 3D layer: the per-frame list
// reset, closing every viewport, and the current viewport's port settings.
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_port.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/layer3d.h"

void ResetFrameLists() {
    CoordListNext = CoordListPool;
    PolygonTreeNext = PolygonTreePool;
    HardPolygonNext = HardPolygonPool;
    NumHardPolygons = 0;
    for (DepthBucket &b : DepthBuckets) {
        b.Count = 0;
        b.Root = nullptr;
    }
    // A group lives as long as its nodes, and the facet and texture last
    // emitted may be freed with the layer: none survives the lists.
    ForgetCurrentPolygon();
}

// Nothing may go on pointing at a closed viewport: the current one and the one
// being drawn are forgotten with it.
i16 CloseAllHorizons() {
    for (ViewPort *&vp : ViewPorts) {
        if (!vp) continue;
        if (vp == CurrentViewPort) {
            CurrentViewPort = nullptr;
            CurrentViewPortNumber = NO_HANDLE;
        }
        if (vp == RasterViewPort) RasterViewPort = nullptr;
        ClosePort(vp->PortHandle);
        Release3d(vp->HorizonUpper);
        Release3d(vp->HorizonLower);
        Release3d(vp);
    }
    return 0;
}

i16 SetViewPortPriority(i16 priority) {
    if (!CurrentViewPort) return -1;
    return SetPortPriority(CurrentViewPort->PortHandle, priority);
}

i16 SetViewPortBackground(u16 bitmap) {
    if (!CurrentViewPort) return -1;
    return SetPortBackground(CurrentViewPort->PortHandle, bitmap);
}
