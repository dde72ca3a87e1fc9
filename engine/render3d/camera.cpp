// The viewport camera: the lagged eye and target, attached to objects or not;
// in look-at mode the view matrix is built from eye, target and roll, in
// matrix mode it is given and only kept orthonormal.
#include "engine/render3d/camera.h"
#include <cmath>
#include "engine/core/trig.h"
#include "engine/display2d/port.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"

namespace {

// Angle changes in matrix mode between re-orthonormalisations.
constexpr u8 MATRIX_UPDATES_KEPT = 20;
// The vertical offset taken when eye and target coincide.
constexpr float COINCIDENT_RISE = 8191.0f;

// At most the limit's size per update, either way.
float Lagged(float camera, float wanted, float limit) {
    float d = wanted - camera;
    const float most = std::fabs(limit);
    if (std::fabs(d) > most) d = d > 0 ? most : -most;
    return camera + d;
}

void Lag(FloatVector4 *camera, const FloatVector4 &wanted, const ViewPort *vp) {
    camera->X = Lagged(camera->X, wanted.X, vp->LagX);
    camera->Y = Lagged(camera->Y, wanted.Y, vp->LagY);
    camera->Z = Lagged(camera->Z, wanted.Z, vp->LagZ);
}

// Offsets in an object's space are shape coordinates: truncated, and held
// within 16 bits (a float outside an integer's range has no conversion).
i16 ShapeCoordinate(float f) {
    if (!(f == f)) return 0;
    if (f <= -32768.0f) return -32768;
    if (f >= 32767.0f) return 32767;
    return (i16)f;
}

// The offset carried up the object's parent chain into the world; the fourth
// word of the result is the offset's own.
void OffsetToWorld(const FloatVector4 &offset, const RamObject *object, FloatVector4 *out) {
    const ShapePoint p{ShapeCoordinate(offset.X), ShapeCoordinate(offset.Y),
                       ShapeCoordinate(offset.Z)};
    FloatVector world;
    RamObjectPointToWorld(&p, object, &world);
    out->X = world.X, out->Y = world.Y, out->Z = world.Z;
    out->W = offset.W;
}

void SetRow(Matrix *m, u32 r, const FloatVector &v) {
    m->Row[r][0] = v.X, m->Row[r][1] = v.Y, m->Row[r][2] = v.Z, m->Row[r][3] = 0.0f;
}

// Right, up and forward from the line of sight with the world's up, then
// rolled about the line of sight. Straight up or down the forward row is
// tipped towards x so that it never lies along the world's up.
void BuildLookAtMatrix(ViewPort *vp) {
    FloatVector forward{vp->Target.X - vp->Eye.X, vp->Target.Y - vp->Eye.Y,
                        vp->Target.Z - vp->Eye.Z};
    if (forward.X == 0.0f && forward.Z == 0.0f) forward.X = 1.0f;
    FloatVector up{0.0f, 1.0f, 0.0f}, right;
    NormaliseFloatVector(&up);
    NormaliseFloatVector(&forward);
    CrossFloatVector(&up, &forward, &right);
    NormaliseFloatVector(&forward);
    NormaliseFloatVector(&right);
    CrossFloatVector(&forward, &right, &up);
    NormaliseFloatVector(&right);
    SetRow(&vp->ViewMatrix, 0, right);
    SetRow(&vp->ViewMatrix, 1, up);
    SetRow(&vp->ViewMatrix, 2, forward);
    if (vp->Roll != 0) RotateMatrixZ((u16)vp->Roll, &vp->ViewMatrix);
}

void SetDirectionValues(ViewPort *vp) {
    const float dx = vp->Target.X - vp->Eye.X;
    float dy = vp->Target.Y - vp->Eye.Y;
    const float dz = vp->Target.Z - vp->Eye.Z;
    if (dx == 0.0f && dy == 0.0f && dz == 0.0f) dy = COINCIDENT_RISE;
    const float h = std::sqrt(dx * dx + dz * dz);
    const float d = std::sqrt(h * h + dy * dy);
    if (h == 0.0f) {
        vp->YawSin = 1.0f;
        vp->YawCos = 0.0f;
    } else {
        vp->YawSin = dx / h;
        vp->YawCos = dz / h;
    }
    vp->PitchCos = h / d;
    vp->PitchSin = -dy / d;
}

} // namespace

void UpdateCamera(ViewPort *vp) {
    if (!vp) return;
    if (vp->Flags & VPF_LAG) {
        Lag(&vp->CameraEye, vp->WantedEye, vp);
        Lag(&vp->CameraTarget, vp->WantedTarget, vp);
    } else {
        vp->CameraEye = vp->WantedEye;
        vp->CameraTarget = vp->WantedTarget;
    }

    const bool matrixMode = vp->Flags & VPF_MATRIX_MODE;
    if (matrixMode) {
        if (vp->MatrixUpdates >= MATRIX_UPDATES_KEPT) {
            OrthonormaliseRotation(&vp->ViewMatrix);
            vp->MatrixUpdates = 0;
        }
        vp->Eye = vp->CameraEye;
        const float *forward = vp->ViewMatrix.Row[2];
        vp->Target = vp->Eye;
        vp->Target.X += forward[0] * 0.00390625f;
        vp->Target.Y += forward[1] * 0.00390625f;
        vp->Target.Z += forward[2] * 0.00390625f;
    } else {
        if ((vp->Flags & VPF_EYE_ATTACHED) && vp->EyeObject)
            OffsetToWorld(vp->CameraEye, vp->EyeObject, &vp->Eye);
        else
            vp->Eye = vp->CameraEye;
        if ((vp->Flags & VPF_TARGET_ATTACHED) && vp->TargetObject)
            OffsetToWorld(vp->CameraTarget, vp->TargetObject, &vp->Target);
        else
            vp->Target = vp->CameraTarget;
    }

    SetDirectionValues(vp);
    if (matrixMode) {
        vp->RollSin = -vp->ViewMatrix.Row[1][0];
        vp->RollCos = vp->ViewMatrix.Row[1][1];
    } else {
        vp->RollCos = (float)Cos(vp->Roll) / 65536.0f;
        vp->RollSin = (float)Sin(vp->Roll) / 65536.0f;
        BuildLookAtMatrix(vp);
    }

    vp->Port = PortPointer(vp->PortHandle);
    UpdatePortGeometry(vp->PortHandle);
}
