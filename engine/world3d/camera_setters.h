// The camera setters of the current viewport: the wanted eye and target, the
// roll (look-at mode) or the view matrix (matrix mode). Each recomputes the
// camera at once; without a current viewport each does nothing and answers -1.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

i16 SetViewPortEye(float x, float y, float z);
i16 MoveViewPortEye(float dx, float dy, float dz);
i16 SetViewPortTarget(float x, float y, float z);
i16 MoveViewPortTarget(float dx, float dy, float dz);
// Look-at mode: only the roll (the third camera angle) := a3. Matrix mode: the
// view matrix := Rx(a1) Ry(a2) Rz(a3), a change counted unless all are 0.
i16 SetViewPortAngles(u16 a1, u16 a2, u16 a3);
// Look-at mode: the three camera angles moved by the deltas. Matrix mode: the
// view matrix turned about its own axes, M := M Rx Ry Rz.
i16 RotateViewPort(u16 d1, u16 d2, u16 d3);
// The camera's eye after lag, four words.
i16 GetViewPortEye(FloatVector4 *out);
