// The small settings of a viewport: near and far, attached target and eye,
// flags, lag, outline, and what its port does (on, clear, move, mirror). Each
// acts on the current viewport and answers -1 without one, unless it takes a
// handle.
#include "engine/core/error.h"
#include "engine/display2d/port.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/ram_object.h"

namespace {

u16 CurrentPort() {
    return CurrentViewPort ? CurrentViewPort->PortHandle : NO_HANDLE;
}

// One more update takes the camera to where the object puts it; then the eye
// (or target) stays there as the wanted and the lagged position, so neither
// the next update nor the lag moves it until the caller does.
void Detach(FloatVector4 *used, FloatVector4 *camera, FloatVector4 *wanted) {
    UpdateCamera(CurrentViewPort);
    *camera = *used;
    *wanted = *used;
}

} // namespace

i16 SetViewPortFar(float farDistance) {
    if (!CurrentViewPort) {
        ErrorMessage("Viewport does not exist.", "", ERR_SERIOUS, 4);
        return -1;
    }
    CurrentViewPort->Far = farDistance;
    UpdateCamera(CurrentViewPort);
    return 0;
}

i16 SetViewPortNear(float nearDistance) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Near = nearDistance;
    UpdateCamera(CurrentViewPort);
    return 0;
}

i16 AttachViewPortTarget(const char *objectName) {
    if (!CurrentViewPort) return -1;
    RamObject *object = FindRamObject(objectName, CurrentObjectList);
    if (!object) return -1;
    CurrentViewPort->TargetObject = object;
    CurrentViewPort->Flags |= VPF_TARGET_ATTACHED;
    UpdateCamera(CurrentViewPort);
    return 0;
}

i16 DetachViewPortEye() {
    ViewPort *vp = CurrentViewPort;
    if (!vp || !(vp->Flags & VPF_EYE_ATTACHED)) return -1;
    Detach(&vp->Eye, &vp->CameraEye, &vp->WantedEye);
    vp->Flags &= (u16)~VPF_EYE_ATTACHED;
    vp->EyeObject = nullptr;
    UpdateCamera(vp);
    return 0;
}

i16 DetachViewPortTarget() {
    ViewPort *vp = CurrentViewPort;
    if (!vp || !(vp->Flags & VPF_TARGET_ATTACHED)) return -1;
    Detach(&vp->Target, &vp->CameraTarget, &vp->WantedTarget);
    vp->Flags &= (u16)~VPF_TARGET_ATTACHED;
    vp->TargetObject = nullptr;
    UpdateCamera(vp);
    return 0;
}

i16 ViewPortEyeAttached() {
    return CurrentViewPort && (CurrentViewPort->Flags & VPF_EYE_ATTACHED) ? 1 : 0;
}

i16 ViewPortOn() {
    return PortOn(CurrentPort());
}

i16 ViewPortOff() {
    return PortOff(CurrentPort());
}

i16 ViewPortNoClear() {
    return SetPortNoClear(CurrentPort());
}

i16 SetViewPortClear(u16 colour) {
    return SetPortClear(CurrentPort(), colour);
}

i16 ClearViewPort(u16 handle) {
    const ViewPort *vp = ViewPortPointer(handle);
    return vp ? ClearPort(vp->PortHandle) : -1;
}

i16 DumpViewPort(u16 handle) {
    const ViewPort *vp = ViewPortPointer(handle);
    if (!vp || SelectPort(vp->PortHandle) != 0) return -1;
    return DumpPort(vp->PortHandle);
}

i16 MoveViewPort(i16 x, i16 y) {
    return MovePort(CurrentPort(), x, y);
}

i16 GetViewPortPosition(u16 *x, u16 *y) {
    return GetPortPosition(CurrentPort(), x, y);
}

i16 SetViewPortCentre(i16 dx, i16 dy) {
    return SetPortCentreOffset(CurrentPort(), dx, dy);
}

u16 GetViewPortFlags() {
    return CurrentViewPort ? CurrentViewPort->Flags : 0;
}

i16 PutViewPortFlags(u16 flags) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags = flags;
    return 0;
}

i16 SetViewPortFlags(u16 bits) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags |= bits;
    return 0;
}

i16 MaskViewPortFlags(u16 mask) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags &= mask;
    return 0;
}

i16 SetViewPortOutline(u16 colour) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->Flags |= VPF_OUTLINE;
    CurrentViewPort->OutlineColour = colour;
    return 0;
}

i16 ClearViewPortOutline() {
    return MaskViewPortFlags((u16)~VPF_OUTLINE);
}

i16 SetViewPortLag(float x, float y, float z) {
    if (!CurrentViewPort) return -1;
    CurrentViewPort->LagX = x;
    CurrentViewPort->LagY = y;
    CurrentViewPort->LagZ = z;
    CurrentViewPort->Flags |= VPF_LAG;
    return 0;
}

i16 ViewPortLagOff() {
    return MaskViewPortFlags((u16)~VPF_LAG);
}

i16 MirrorViewPort() {
    return MirrorPort(CurrentPort());
}

i16 SetViewPortMirror() {
    return SetPortFlags(CurrentPort(), PF_MIRROR);
}

i16 ClearViewPortMirror() {
    return MaskPortFlags(CurrentPort(), (u16)~PF_MIRROR);
}
