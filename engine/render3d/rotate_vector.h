// Directions turned by the rotation part of a 3x4 matrix, in place; the
// translation column is never read.
#pragma once
#include "engine/world3d/math3d_types.h"

// v := (row0 . v, row1 . v, row2 . v): object direction to world direction.
void RotateVector(FloatVector *v, const Matrix *m);
// v := transpose(rotation) v: world direction back to object direction.
void InverseRotateVector(FloatVector *v, const Matrix *m);
