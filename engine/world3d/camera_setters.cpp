// The camera setters of the current viewport. Each writes what it is given and
// lets UpdateCamera work the rest out, so a setter and a frame never disagree.
#include "engine/world3d/camera_setters.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/matrix.h"

namespace {

i16 Updated(ViewPort *vp) {
    UpdateCamera(vp);
    return 0;
}

void Move(FloatVector4 *v, float dx, float dy, float dz) {
    v->X += dx;
    v->Y += dy;
    v->Z += dz;
}

// A change of the view matrix by angles about its own axes; a zero turn is
// skipped, and only a real change counts towards re-orthonormalising.
void TurnViewMatrix(ViewPort *vp, u16 a1, u16 a2, u16 a3) {
    if (!(a1 | a2 | a3)) return;
    ++vp->MatrixUpdates;
    if (a1) PostRotateMatrixX(a1, &vp->ViewMatrix);
    if (a2) PostRotateMatrixY(a2, &vp->ViewMatrix);
    if (a3) PostRotateMatrixZ(a3, &vp->ViewMatrix);
}

} // namespace

i16 SetViewPortEye(float x, float y, float z) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    vp->WantedEye.X = x, vp->WantedEye.Y = y, vp->WantedEye.Z = z;
    return Updated(vp);
}

i16 MoveViewPortEye(float dx, float dy, float dz) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    Move(&vp->WantedEye, dx, dy, dz);
    return Updated(vp);
}

i16 SetViewPortTarget(float x, float y, float z) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    vp->WantedTarget.X = x, vp->WantedTarget.Y = y, vp->WantedTarget.Z = z;
    return Updated(vp);
}

i16 MoveViewPortTarget(float dx, float dy, float dz) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    Move(&vp->WantedTarget, dx, dy, dz);
    return Updated(vp);
}

i16 SetViewPortAngles(u16 a1, u16 a2, u16 a3) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    if (vp->Flags & VPF_MATRIX_MODE) {
        SetIdentityMatrix(&vp->ViewMatrix);
        TurnViewMatrix(vp, a1, a2, a3);
    } else {
        vp->Roll = (i16)a3;
    }
    return Updated(vp);
}

i16 RotateViewPort(u16 d1, u16 d2, u16 d3) {
    ViewPort *vp = CurrentViewPort;
    if (!vp) return -1;
    if (vp->Flags & VPF_MATRIX_MODE) {
        TurnViewMatrix(vp, d1, d2, d3);
    } else {
        const u16 d[3] = {d1, d2, d3};
        for (u16 k = 0; k < 3; ++k) vp->Angles[k] = (i16)(u16)((u16)vp->Angles[k] + d[k]);
    }
    return Updated(vp);
}

i16 GetViewPortEye(FloatVector4 *out) {
    if (!CurrentViewPort || !out) return -1;
    *out = CurrentViewPort->CameraEye;
    return 0;
}
